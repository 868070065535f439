/*
 * Wraps a POSIX descriptor so that it is closed once: moving hands it over and leaves -1 behind,
 * the destructor and move assignment close one still held, and release gives it up unclosed. Reads
 * and writes retry on EINTR; other failures go through fail, which throws errno as a HostError
 * about the location.
 */
#include "host/filedescriptor.h"

#include "host/hosterror.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace host {

FileDescriptor::FileDescriptor(int fd, std::filesystem::path location)
    : m_fd(fd), m_location(std::move(location))
{
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_location(std::move(other.m_location))
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_location = std::move(other.m_location);
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

void FileDescriptor::fail() const
{
    throwSystemError(errno, m_location);
}

void FileDescriptor::close()
{
    const int fd = std::exchange(m_fd, -1);
    // m_fd is already -1 when close runs, so the destructor does not close it again, even when
    // close throws.
    if (::close(fd) != 0)
        fail();
}

void FileDescriptor::writeAll(ByteView data) const
{
    while (!data.empty()) {
        const ssize_t written = ::write(m_fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        // After a short write the rest stays in data: 100 of 300 bytes written leaves 200 for the
        // next round.
        data = data.subspan(std::size_t(written));
    }
}

std::size_t FileDescriptor::readInto(std::uint8_t *buffer, std::size_t size) const
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(m_fd, buffer + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    return filled;
}

} // namespace host
