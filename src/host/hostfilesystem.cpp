/*
 * Wraps the host's file system in functions that throw a HostError about the location concerned.
 * Every reader opens through openRegularFile, which refuses anything but a regular file and
 * reports the size seen when it was opened. The readers then allow for the file growing or
 * shrinking while they read, and move and copy refuse an existing target.
 */
#include "host/hostfilesystem.h"

#include "host/filedescriptor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace host {

namespace {

[[noreturn]] void throwError(int errorNumber, const fs::path &location)
{
    throwSystemError(errorNumber, location);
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

// True when inner is outer or lies under it, comparing resolved paths component by component:
// outer /a/b holds /a/b/c but not /a/bc, because component bc differs from b.
bool isInside(const fs::path &inner, const fs::path &outer)
{
    std::error_code ignored;
    const fs::path a = fs::weakly_canonical(inner, ignored);
    const fs::path b = fs::weakly_canonical(outer, ignored);
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

// symlink_status does not follow the link, so a link whose target is missing still counts as
// taking the name.
bool occupied(const fs::path &location)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(location, ignored));
}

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
    // A folder gets the system's own EISDIR text, while pipes, devices and sockets get this
    // program's refusal.
    if (S_ISDIR(info.st_mode))
        throwError(EISDIR, location);
    if (!S_ISREG(info.st_mode))
        throw HostError(location, "Not a regular file: " + quoted(location));
    size = std::uint64_t(info.st_size);
    return file.release();
}

// At most limit + 1 bytes of a file whose size was size when it was opened: it may change while
// it is read.
Bytes readUpTo(const FileDescriptor &file, std::uint64_t size, std::uint64_t limit)
{
    // One byte over the limit is enough to show the file is too large: limit 10 reads at most 11
    // bytes.
    const std::uint64_t wanted = limit + 1;
    Bytes data;
    // Reserving no more than the file's size keeps a large limit from allocating memory that a
    // small file never needs.
    data.reserve(std::size_t(std::min(size, wanted)));
    std::uint8_t chunk[65536];
    while (data.size() < wanted) {
        const auto piece =
            std::size_t(std::min<std::uint64_t>(sizeof chunk, wanted - data.size()));
        const std::size_t got = file.readInto(chunk, piece);
        data.insert(data.end(), chunk, chunk + got);
        // A short read is taken as the end of the file.
        if (got < piece)
            break;
    }
    return data;
}

} // namespace

Bytes readFile(const fs::path &location)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    try {
        // Sized from the open-time size, so an unchanged file is read in one call; a short read
        // means the file shrank.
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
        // An allocation failure becomes an ENOMEM HostError about the file instead of escaping as
        // std::bad_alloc.
        throwError(ENOMEM, location);
    }
}

Bytes readFileRange(const fs::path &location, std::uint64_t offset, std::size_t count)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    // Reading starts within the size seen at opening. Size 100, offset 90 and count 50 read 10
    // bytes.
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

Bytes readFileUpTo(const fs::path &location, std::uint64_t limit)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    return readUpTo(file, size, limit);
}

std::optional<Bytes> readFileWithin(const fs::path &location, std::uint64_t limit)
{
    std::uint64_t size = 0;
    FileDescriptor file(openRegularFile(location, size), location);
    // The size is checked before reading and the data again afterwards, since a file that grew
    // after opening can still exceed the limit.
    if (size > limit)
        return std::nullopt;
    Bytes data = readUpTo(file, size, limit);
    if (data.size() > limit)
        return std::nullopt;
    return data;
}

void writeFile(const fs::path &location, ByteView data)
{
    // O_TRUNC empties an existing file in place, and the process umask narrows mode 0666.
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

void requireItem(const fs::path &location)
{
    struct stat info;
    // lstat does not follow links, so a link with a missing target counts as present. ENOENT and
    // ENOTDIR both mean nothing is there.
    if (::lstat(location.c_str(), &info) == 0)
        return;
    if (errno == ENOENT || errno == ENOTDIR)
        throw HostError(location, "File not found: " + quoted(location));
    throwLastError(location);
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
    // An error in opening or advancing stops the loop and is thrown after it, about the folder.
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
    std::error_code ignored;
    // A link to a missing target where the folder belongs shows as file_exists, so that case gets
    // a message naming where the link points.
    if (code == std::errc::file_exists && fs::is_symlink(fs::symlink_status(folder, ignored)) &&
        !fs::exists(fs::status(folder, ignored)))
        throw HostError(folder, "Folder not found: " + quoted(folder) +
                                    " is a link to the missing " +
                                    quoted(fs::read_symlink(folder, ignored)));
    throwIf(code, folder);
}

void remove(const fs::path &location)
{
    // remove_all reports no error for a missing item, so absence is checked first in order to fail
    // with ENOENT.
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
    // EEXIST and ENOTEMPTY name the target, and other failures name the source. EXDEV, a target on
    // another file system, falls through to a copy followed by removal of the source.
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
    // A folder copied into itself or into one of its own subfolders would recurse without end, so
    // it fails with EINVAL.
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

} // namespace host
