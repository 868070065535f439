#pragma once

#include "host/filedescriptor.h"

#include <chrono>
#include <filesystem>

namespace host {

// An exclusive advisory lock on an existing file for one load-change-save, shared by every
// copy of this program: the second waits for the first. The lock is on the file the name
// leads to when it is taken; a file replaced meanwhile is locked anew. Taking it also removes
// temporary files that an earlier, killed save of the same file left behind.
class FileLock
{
public:
    static constexpr std::chrono::milliseconds kDefaultWait{3000};

    // Throws HostError::inUse when the lock is still held by another after wait, or the
    // system's error when the file cannot be opened.
    explicit FileLock(const std::filesystem::path &location,
                      std::chrono::milliseconds wait = kDefaultWait);

private:
    FileDescriptor m_file;
};

} // namespace host
