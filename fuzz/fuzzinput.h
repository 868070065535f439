/*
 * Each call takes the next unread bytes in order, so one input always replays the same values, and
 * reading past the end is harmless.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Hands out the fuzzer's bytes as small values; zeros once they run out.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t word() { return std::uint16_t(byte() | byte() << 8); }
    std::string text(std::size_t maxLength)
    {
        std::string s;
        // The length byte is taken modulo maxLength + 1, so with 14 a byte of 20 gives 6
        // characters, each of any byte value, zero included.
        const std::size_t length = byte() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            s += char(byte());
        return s;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
