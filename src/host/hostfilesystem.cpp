#include "host/hostfilesystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace host {

HostError::HostError(fs::path location, std::error_code code)
    : CoreError(location.empty() ? code.message() : location.string() + ": " + code.message()),
      m_location(std::move(location)), m_code(code)
{
}

HostError::HostError(fs::path location, std::string description)
    : CoreError(std::move(description)), m_location(std::move(location))
{
}

namespace {

std::optional<testing::AtomicWriteStep> g_failingStep;
int g_failingError = EIO;

[[noreturn]] void throwError(int errorNumber, const fs::path &location)
{
    throw HostError(location, std::error_code(errorNumber, std::generic_category()));
}

[[noreturn]] void throwLastError(const fs::path &location)
{
    throwError(errno, location);
}

void throwIf(const std::error_code &code, const fs::path &location)
{
    if (code)
        throw HostError(location, code);
}

// True, with errno set, when a test has asked this step to fail.
bool injectedFailure(testing::AtomicWriteStep step)
{
    if (g_failingStep != step)
        return false;
    errno = g_failingError;
    return true;
}

// An open file descriptor that is closed on every path out of a scope. Its failures are about
// the location it was opened for.
class FileDescriptor
{
public:
    FileDescriptor(int fd, fs::path location) : m_fd(fd), m_location(std::move(location)) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Throws the error errno holds.
    [[noreturn]] void fail() const { throwLastError(m_location); }
    // Closes now so that a failing close, which can report a lost write, is seen.
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail();
    }

    void writeAll(ByteView data) const
    {
        while (!data.empty()) {
            const ssize_t written = ::write(m_fd, data.data(), data.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail();
            }
            data = data.subspan(std::size_t(written));
        }
    }

    // Reads into buffer until it is full or the file ends; returns the bytes read.
    std::size_t readInto(std::uint8_t *buffer, std::size_t size) const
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

private:
    int m_fd;
    fs::path m_location;
};

// Permissions for the replacement: those of the file it replaces, or those a new file gets.
mode_t replacementMode(const fs::path &target)
{
    struct stat info;
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Without this the rename may not survive a crash. Errors are ignored: the new content is
// already in place, so reporting a failure now would wrongly say the old file was kept.
void syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isInside(const fs::path &inner, const fs::path &outer)
{
    std::error_code ignored;
    const fs::path a = fs::weakly_canonical(inner, ignored);
    const fs::path b = fs::weakly_canonical(outer, ignored);
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

bool occupied(const fs::path &location)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(location, ignored));
}

} // namespace

namespace {

// Non-blocking, so that opening a FIFO cannot hang; only regular files are read.
int openRegularFile(const fs::path &location, std::uint64_t &size)
{
    const int fd = ::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwLastError(location);
    FileDescriptor file(fd, location);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        file.fail();
    if (S_ISDIR(info.st_mode))
        throwError(EISDIR, location);
    if (!S_ISREG(info.st_mode))
        throw HostError(location, location.string() + ": Not a regular file");
    size = std::uint64_t(info.st_size);
    return file.release();
}

} // namespace

Bytes readFile(const fs::path &location)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    try {
        Bytes data(static_cast<std::size_t>(size));
        const std::size_t filled = file.readInto(data.data(), data.size());
        if (filled < data.size()) {
            data.resize(filled);
            return data;
        }
        // The file may have grown since it was examined: read on to its end.
        std::uint8_t chunk[65536];
        while (const std::size_t got = file.readInto(chunk, sizeof chunk))
            data.insert(data.end(), chunk, chunk + got);
        return data;
    } catch (const std::bad_alloc &) {
        throwError(ENOMEM, location);
    }
}

Bytes readFileRange(const fs::path &location, std::uint64_t offset, std::size_t count)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    if (offset >= size)
        return {};
    Bytes data(std::size_t(std::min<std::uint64_t>(count, size - offset)));
    if (::lseek(file.get(), off_t(offset), SEEK_SET) < 0)
        file.fail();
    data.resize(file.readInto(data.data(), data.size()));
    return data;
}

std::uint64_t fileSize(const fs::path &location)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    return size;
}

void writeFileAtomically(const fs::path &location, ByteView data)
{
    std::error_code ignored;
    // Replace what a link points to, not the link itself.
    const fs::path target =
        fs::is_symlink(location, ignored) ? fs::weakly_canonical(location, ignored) : location;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A hidden name in the same folder, so that the rename cannot cross file systems.
    std::string temporary =
        (folder / ("." + target.filename().string().substr(0, 100) + ".XXXXXX")).string();
    if (injectedFailure(testing::AtomicWriteStep::createTemporary))
        throwLastError(location);
    // Failures are about the file being replaced, not the temporary one.
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC), location);
    if (file.get() < 0)
        file.fail();
    try {
        if (::fchmod(file.get(), replacementMode(target)) != 0)
            file.fail();
        if (injectedFailure(testing::AtomicWriteStep::write))
            file.fail();
        file.writeAll(data);
        if (injectedFailure(testing::AtomicWriteStep::flush) || ::fsync(file.get()) != 0)
            file.fail();
        file.close();
        if (injectedFailure(testing::AtomicWriteStep::rename) ||
            ::rename(temporary.c_str(), target.c_str()) != 0)
            throwLastError(location);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

void writeFile(const fs::path &location, ByteView data)
{
    FileDescriptor file(::open(location.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666),
                        location);
    if (file.get() < 0)
        file.fail();
    file.writeAll(data);
    file.close();
}

bool exists(const fs::path &location)
{
    return occupied(location);
}

std::optional<bool> isDirectory(const fs::path &location)
{
    std::error_code code;
    const fs::file_status status = fs::status(location, code);
    if (code || !fs::exists(status))
        return std::nullopt;
    return fs::is_directory(status);
}

std::vector<fs::path> listDirectory(const fs::path &folder)
{
    std::error_code code;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        const fs::path &child = it->path();
        if (!child.filename().string().starts_with('.'))
            children.push_back(child);
    }
    throwIf(code, folder);
    return children;
}

void createDirectories(const fs::path &folder)
{
    std::error_code code;
    fs::create_directories(folder, code);
    throwIf(code, folder);
}

void remove(const fs::path &location)
{
    if (!occupied(location))
        throwError(ENOENT, location);
    std::error_code code;
    fs::remove_all(location, code);
    throwIf(code, location);
}

void move(const fs::path &source, const fs::path &target)
{
    int error = 0;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (error == EINVAL && !occupied(target)) // a file system without the no-replace rename
        error = ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (error == 0)
        return;
    if (error != EXDEV)
        throwError(error, error == EEXIST || error == ENOTEMPTY ? target : source);
    host::copy(source, target);
    host::remove(source);
}

void copy(const fs::path &source, const fs::path &target)
{
    std::error_code code;
    const fs::file_status status = fs::symlink_status(source, code);
    throwIf(code, source);
    if (occupied(target))
        throwError(EEXIST, target);
    if (fs::is_directory(status) && isInside(target, source))
        throwError(EINVAL, source);
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code) {
        // The target did not exist before: take back what was made of it.
        std::error_code ignored;
        fs::remove_all(target, ignored);
        throw HostError(source, code);
    }
}

fs::path homeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    throwError(ENOENT, "~");
}

fs::path temporaryDirectory()
{
    std::error_code code;
    fs::path folder = fs::temp_directory_path(code);
    throwIf(code, folder);
    return folder;
}

namespace testing {

void failAtomicWriteAt(std::optional<AtomicWriteStep> step, int errorNumber)
{
    g_failingStep = step;
    g_failingError = errorNumber;
}

} // namespace testing

} // namespace host
