#pragma once

#include "host/filedescriptor.h"

#include <cstdint>

namespace host {

// Makes to, an empty file, a copy of the first size bytes of from without passing them through
// this process: its blocks shared with from where the file system can (a reflink), else copied
// by the kernel range by range, holes left as holes. The bytes from skipFrom to skipTo are left
// out (they read as zeros) where that saves work: the caller writes them itself. Failures are
// HostErrors about to's location.
void copyFileByKernel(const FileDescriptor &from, const FileDescriptor &to, std::uint64_t size,
                      std::uint64_t skipFrom, std::uint64_t skipTo);

} // namespace host
