#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <filesystem>

namespace host {

// An open file descriptor, closed on every path out of a scope. Its failures are HostErrors
// about the location it was opened for.
class FileDescriptor
{
public:
    FileDescriptor(int fd, std::filesystem::path location);
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    const std::filesystem::path &location() const { return m_location; }
    int release();
    // Throws the error errno holds.
    [[noreturn]] void fail() const;
    // Closes now so that a failing close, which can report a lost write, is seen.
    void close();

    void writeAll(ByteView data) const;
    // Reads into buffer until it is full or the file ends; returns the bytes read.
    std::size_t readInto(std::uint8_t *buffer, std::size_t size) const;

private:
    int m_fd;
    std::filesystem::path m_location;
};

} // namespace host
