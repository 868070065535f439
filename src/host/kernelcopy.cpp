#include "host/kernelcopy.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

// Through a buffer, for file systems (or kernels) that cannot copy between these two files.
void copyThroughBuffer(const FileDescriptor &from, const FileDescriptor &to, std::uint64_t at,
                       std::uint64_t end)
{
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    while (at < end) {
        const auto want = std::size_t(std::min<std::uint64_t>(buffer.size(), end - at));
        const ssize_t got = ::pread(from.get(), buffer.data(), want, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            to.fail();
        if (got == 0)
            return; // the file ended early: the rest stays a hole
        std::size_t done = 0;
        while (done < std::size_t(got)) {
            const ssize_t put = ::pwrite(to.get(), buffer.data() + done, std::size_t(got) - done,
                                         off_t(at + done));
            if (put < 0 && errno != EINTR)
                to.fail();
            done += put > 0 ? std::size_t(put) : 0;
        }
        at += std::uint64_t(got);
    }
}

void copyRange(const FileDescriptor &from, const FileDescriptor &to, std::uint64_t at,
               std::uint64_t end)
{
    while (at < end) {
        auto in = loff_t(at);
        auto out = loff_t(at);
        const ssize_t copied =
            ::copy_file_range(from.get(), &in, to.get(), &out, std::size_t(end - at), 0);
        if (copied > 0) {
            at += std::uint64_t(copied);
            continue;
        }
        if (copied == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            return copyThroughBuffer(from, to, at, end);
        to.fail();
    }
}

// The data in at .. end, skipping holes: each piece is copied, the holes between stay holes.
void copyData(const FileDescriptor &from, const FileDescriptor &to, std::uint64_t at,
              std::uint64_t end)
{
    while (at < end) {
        const off_t data = ::lseek(from.get(), off_t(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                return;                          // nothing but a hole up to the end of the file
            return copyRange(from, to, at, end); // holes cannot be told: copy all
        }
        if (std::uint64_t(data) >= end)
            return;
        off_t hole = ::lseek(from.get(), data, SEEK_HOLE);
        if (hole < 0)
            hole = off_t(end);
        const std::uint64_t pieceEnd = std::min<std::uint64_t>(std::uint64_t(hole), end);
        copyRange(from, to, std::uint64_t(data), pieceEnd);
        at = pieceEnd;
    }
}

} // namespace

void copyFileByKernel(const FileDescriptor &from, const FileDescriptor &to, std::uint64_t size,
                      std::uint64_t skipFrom, std::uint64_t skipTo)
{
    // A reflink shares every block at once, the skipped ones too, and costs next to nothing.
    if (::ioctl(to.get(), FICLONE, from.get()) == 0 && ::ftruncate(to.get(), off_t(size)) == 0)
        return;
    if (::ftruncate(to.get(), 0) != 0)
        to.fail();
    skipFrom = std::min(skipFrom, size);
    skipTo = std::clamp(skipTo, skipFrom, size);
    copyData(from, to, 0, skipFrom);
    copyData(from, to, skipTo, size);
    // Holes at the end are not copied: the length makes them.
    if (::ftruncate(to.get(), off_t(size)) != 0)
        to.fail();
}

} // namespace host
