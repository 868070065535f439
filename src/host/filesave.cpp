#include "host/filesave.h"

#include "host/hosterror.h"
#include "host/kernelcopy.h"
#include "host/temporaryfile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace host {

namespace {

std::optional<testing::AtomicWriteStep> g_failingStep;
int g_failingError = EIO;

// True, with errno set, when a test has asked this step to fail.
bool injectedFailure(testing::AtomicWriteStep step)
{
    if (g_failingStep != step)
        return false;
    errno = g_failingError;
    return true;
}

bool isReadOnly(int folderFd, const std::string &name, const struct stat &info)
{
    // Even root, who may write anything, is stopped by a file nobody may write.
    if ((info.st_mode & 0222) == 0)
        return true;
    return ::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Copies every extended attribute (ACLs among them); false when one cannot be set.
bool copyAttributes(int from, int to)
{
    const ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length <= 0)
        return length == 0 || errno == ENOTSUP;
    std::string names(std::size_t(length), '\0');
    const ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed < 0)
        return false;
    names.resize(std::size_t(listed));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char *name = names.c_str() + at;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return false;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), std::size_t(got), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file what the old one had; false when something would be lost.
bool takeOverIdentity(int folderFd, const std::string &name, const struct stat &old, int fd)
{
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: changing it clears set-user-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    const int oldFd =
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (oldFd < 0)
        return false; // its attributes cannot be known, so they could be lost
    const bool copied = copyAttributes(oldFd, fd);
    ::close(oldFd);
    return copied;
}

bool isZero(ByteView block)
{
    // A block of zeros starts with one and equals itself shifted by a byte: memcmp compares
    // many bytes at a time where a loop over them takes a tenth of a millisecond a disk.
    return block.empty() ||
           (block[0] == 0 && std::memcmp(block.data(), block.data() + 1, block.size() - 1) == 0);
}

// Into a new, empty file. Its whole size is reserved first, so it reads as zeros and cannot
// run out of room later; then only the blocks that are not all zeros are written, leaving less
// to flush (a fresh disk image is mostly zeros). Where nothing can be reserved, all is written.
void writeIntoNewFile(const FileDescriptor &file, ByteView data)
{
    constexpr std::size_t kBlock = 4096;
    if (data.empty() || ::fallocate(file.get(), 0, 0, off_t(data.size())) != 0)
        return file.writeAll(data);
    std::size_t offset = 0;
    while (offset < data.size()) {
        const auto blockAt = [&](std::size_t at) {
            return data.subspan(at, std::min(kBlock, data.size() - at));
        };
        if (isZero(blockAt(offset))) {
            offset += kBlock;
            continue;
        }
        std::size_t end = offset + kBlock;
        while (end < data.size() && !isZero(blockAt(end)))
            end += kBlock;
        end = std::min(end, data.size());
        if (::lseek(file.get(), off_t(offset), SEEK_SET) < 0)
            file.fail();
        file.writeAll(data.subspan(offset, end - offset));
        offset = end;
    }
}

FileStamp finish(FileDescriptor &file, bool fail)
{
    if (fail || ::fsync(file.get()) != 0)
        file.fail();
    const auto stamp = fileStampOf(file.get());
    if (!stamp)
        file.fail();
    file.close();
    return *stamp;
}

// Without this the rename may not survive a crash. Errors are ignored: the new content is
// already in place, so reporting a failure now would wrongly say the old file was kept.
void syncFolder(int folderFd)
{
    ::fsync(folderFd);
}

Bytes readWhole(const FileDescriptor &file, std::uint64_t size)
{
    Bytes content(static_cast<std::size_t>(size));
    content.resize(file.readInto(content.data(), content.size()));
    return content;
}

void overwrite(const FileDescriptor &file, ByteView data)
{
    if (::lseek(file.get(), 0, SEEK_SET) < 0)
        file.fail();
    file.writeAll(data);
    if (::ftruncate(file.get(), off_t(data.size())) != 0 || ::fsync(file.get()) != 0)
        file.fail();
}

// The new content written into the existing file, with the old content kept beside it until
// the write is done.
FileStamp copyBack(int folderFd, const fs::path &folder, const std::string &name,
                   const fs::path &location, ByteView data)
{
    FileDescriptor file(::openat(folderFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC),
                        location);
    if (!file.isOpen())
        file.fail();
    const auto before = fileStampOf(file.get());
    if (!before)
        file.fail();
    const Bytes old = readWhole(file, before->size);
    TemporaryFile backup(folderFd, folder, name, location);
    backup.file().writeAll(old);
    if (::fsync(backup.file().get()) != 0)
        backup.file().fail();
    try {
        if (injectedFailure(testing::AtomicWriteStep::copyBack))
            file.fail();
        overwrite(file, data);
    } catch (const HostError &failure) {
        try {
            overwrite(file, old);
        } catch (const HostError &) {
            const fs::path kept = backup.path();
            backup.keep();
            throw HostError(location, std::string(failure.what()) +
                                          "; the old content is kept in " + quoted(kept));
        }
        throw;
    }
    const auto stamp = fileStampOf(file.get());
    file.close();
    return stamp.value_or(FileStamp{});
}

// The file a save replaces, examined and found fit to be replaced.
struct Destination
{
    fs::path folder;
    std::string name;
    FileDescriptor folderFd;
    bool exists = false;
    struct stat old = {};
};

Destination examineDestination(const fs::path &location,
                               const std::optional<FileStamp> &unchangedSince)
{
    std::error_code ignored;
    // Replace what a link points to, not the link itself.
    const fs::path target =
        fs::is_symlink(location, ignored) ? fs::weakly_canonical(location, ignored) : location;
    Destination d{target.has_parent_path() ? target.parent_path() : fs::path("."),
                  target.filename().string(), FileDescriptor(-1, location)};
    d.folderFd =
        FileDescriptor(::open(d.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), location);
    if (!d.folderFd.isOpen())
        d.folderFd.fail();
    d.exists = ::fstatat(d.folderFd.get(), d.name.c_str(), &d.old, AT_SYMLINK_NOFOLLOW) == 0;
    if (d.exists && S_ISDIR(d.old.st_mode))
        throwSystemError(EISDIR, location);
    if (d.exists && !S_ISREG(d.old.st_mode))
        throw HostError(location, "Not a regular file: " + quoted(location));
    if (d.exists && isReadOnly(d.folderFd.get(), d.name, d.old))
        throw HostError::readOnly(location);
    // A file that is gone holds nothing to lose: it is written anew.
    if (unchangedSince && d.exists && fileStampFrom(d.old) != *unchangedSince)
        throw HostError::changedOnDisk(location);
    return d;
}

// Gives the new file the old one's identity, or for a new file the usual permissions; false
// when something of the old one would be lost.
bool takeOverIdentity(const Destination &d, const FileDescriptor &file)
{
    if (d.exists)
        return takeOverIdentity(d.folderFd.get(), d.name, d.old, file.get());
    if (::fchmod(file.get(), defaultMode()) != 0)
        file.fail();
    return true;
}

// Puts the finished temporary file in place of the destination.
FileStamp commit(const Destination &d, TemporaryFile &temporary, const fs::path &location)
{
    const FileStamp stamp =
        finish(temporary.file(), injectedFailure(testing::AtomicWriteStep::flush));
    if (injectedFailure(testing::AtomicWriteStep::rename))
        throwSystemError(errno, location);
    temporary.commitAs(d.name);
    syncFolder(d.folderFd.get());
    return stamp;
}

void writeAt(const FileDescriptor &file, std::uint64_t offset, ByteView data)
{
    if (::lseek(file.get(), off_t(offset), SEEK_SET) < 0)
        file.fail();
    file.writeAll(data);
}

// The bytes from offset replaced in the existing file, the old ones kept beside it until the
// write is done and put back on failure, as copyBack does for a whole file.
FileStamp patchInPlace(const Destination &d, const fs::path &location, std::uint64_t offset,
                       ByteView data)
{
    FileDescriptor file(
        ::openat(d.folderFd.get(), d.name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC), location);
    if (!file.isOpen())
        file.fail();
    Bytes old(data.size());
    const ssize_t got = ::pread(file.get(), old.data(), old.size(), off_t(offset));
    if (got < 0)
        file.fail();
    old.resize(std::size_t(got));
    TemporaryFile backup(d.folderFd.get(), d.folder, d.name, location);
    backup.file().writeAll(old);
    if (::fsync(backup.file().get()) != 0)
        backup.file().fail();
    try {
        if (injectedFailure(testing::AtomicWriteStep::copyBack))
            file.fail();
        writeAt(file, offset, data);
        if (::fsync(file.get()) != 0)
            file.fail();
    } catch (const HostError &failure) {
        try {
            writeAt(file, offset, old);
            // The same content again, and the same stamp: a later save is not refused as if
            // another program had changed the file.
            const struct timespec times[2] = {d.old.st_atim, d.old.st_mtim};
            if (::futimens(file.get(), times) != 0 || ::fsync(file.get()) != 0)
                file.fail();
        } catch (const HostError &) {
            const fs::path kept = backup.path();
            backup.keep();
            throw HostError(location, std::string(failure.what()) + "; the old bytes from " +
                                          std::to_string(offset) + " on are kept in " +
                                          quoted(kept));
        }
        throw;
    }
    const auto stamp = fileStampOf(file.get());
    file.close();
    return stamp.value_or(FileStamp{});
}

} // namespace

void requireWritableFile(const fs::path &location)
{
    struct stat info;
    if (::stat(location.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (isReadOnly(AT_FDCWD, location.string(), info))
        throw HostError::readOnly(location);
}

namespace {

// Writes a new file beside location through fill and puts it in location's place; nothing
// when the file is to be written where it lies instead: it has a second name that would keep
// the old content, or an identity a new file cannot take over.
std::optional<FileStamp> replaceThroughTemporary(const Destination &d, const fs::path &location,
                                                 const std::function<void(FileDescriptor &)> &fill)
{
    if (d.exists && d.old.st_nlink > 1)
        return std::nullopt;
    if (injectedFailure(testing::AtomicWriteStep::createTemporary))
        throwSystemError(errno, location);
    TemporaryFile temporary(d.folderFd.get(), d.folder, d.name, location);
    FileDescriptor &file = temporary.file();
    if (!takeOverIdentity(d, file))
        return std::nullopt;
    if (injectedFailure(testing::AtomicWriteStep::write))
        file.fail();
    fill(file);
    return commit(d, temporary, location);
}

} // namespace

FileStamp writeFileAtomically(const fs::path &location, ByteView data,
                              const std::optional<FileStamp> &unchangedSince)
{
    const Destination d = examineDestination(location, unchangedSince);
    if (const auto stamp = replaceThroughTemporary(
            d, location, [&](FileDescriptor &file) { writeIntoNewFile(file, data); }))
        return *stamp;
    const FileStamp stamp = copyBack(d.folderFd.get(), d.folder, d.name, location, data);
    syncFolder(d.folderFd.get());
    return stamp;
}

FileStamp writePatchedCopyAtomically(const fs::path &location, const fs::path &source,
                                     const std::optional<FileStamp> &sourceStamp,
                                     std::uint64_t offset, ByteView data,
                                     const std::optional<FileStamp> &unchangedSince)
{
    const Destination d = examineDestination(location, unchangedSince);
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC), source);
    struct stat sourceInfo;
    if (!from.isOpen() || ::fstat(from.get(), &sourceInfo) != 0)
        from.fail();
    if (sourceStamp && fileStampFrom(sourceInfo) != *sourceStamp)
        throw HostError::changedOnDisk(source);
    if (const auto stamp = replaceThroughTemporary(d, location, [&](FileDescriptor &file) {
            copyFileByKernel(from, file, std::uint64_t(sourceInfo.st_size), offset,
                             offset + data.size());
            writeAt(file, offset, data);
        }))
        return *stamp;
    // Only the file itself may be patched where it lies; another one is not copied into.
    const bool sameFile =
        d.exists && d.old.st_dev == sourceInfo.st_dev && d.old.st_ino == sourceInfo.st_ino;
    if (!sameFile)
        throw HostError(location, "Cannot replace " + quoted(location) +
                                      ": it has several names or attributes a new file "
                                      "cannot take");
    const FileStamp stamp = patchInPlace(d, location, offset, data);
    syncFolder(d.folderFd.get());
    return stamp;
}

namespace testing {

void failAtomicWriteAt(std::optional<AtomicWriteStep> step, int errorNumber)
{
    g_failingStep = step;
    g_failingError = errorNumber;
}

} // namespace testing

} // namespace host
