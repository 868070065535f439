#include "host/filelock.h"

#include "host/filestamp.h"
#include "host/hosterror.h"
#include "host/temporaryfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace fs = std::filesystem;

namespace host {

namespace {

FileDescriptor openForLock(const fs::path &location)
{
    // Non-blocking, so that a FIFO planted at the name cannot hang the open.
    FileDescriptor file(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), location);
    if (!file.isOpen())
        file.fail();
    return file;
}

// The lock is on an open file: once another save has renamed a new file over the name, the
// one locked is no longer the one that name leads to.
bool stillAtItsName(const FileDescriptor &file)
{
    const auto held = fileStampOf(file.get());
    const auto named = fileStamp(file.location());
    return held && named && held->device == named->device && held->inode == named->inode;
}

} // namespace

FileLock::FileLock(const fs::path &location, std::chrono::milliseconds wait) : m_file(-1, location)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        FileDescriptor file = openForLock(location);
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            if (stillAtItsName(file)) {
                m_file = std::move(file);
                break;
            }
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            file.fail();
        if (std::chrono::steady_clock::now() >= deadline)
            throw HostError::inUse(location);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::error_code error;
    const fs::path target =
        fs::is_symlink(location, error) ? fs::canonical(location, error) : location;
    if (!error)
        removeStaleTemporaries(target, fs::file_time_type::clock::now());
}

} // namespace host
