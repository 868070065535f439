#pragma once

#include "base/bytes.h"
#include "host/filestamp.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace host {

// Saves data as the file at location (through a link, to the file it points to) so that at
// every moment the name holds either the whole old content or the whole new one, and returns
// the stamp of the file written.
//
// The new content goes to a temporary file beside the old one, which takes the old one's
// permissions, owner, group and extended attributes and is renamed over it once it is on the
// disk. Where that would lose something (the file has more than one name, or its owner or
// attributes cannot be given to a new file), the new content is written into the existing
// file instead, after a complete copy of the old content was put beside it; that copy is put
// back on failure, and if even that fails it stays, and the error names it.
//
// Refused before anything is written: a file without write permission (HostError::readOnly)
// and, when unchangedSince is given, a file that is no longer the one with that stamp
// (HostError::changedOnDisk; a file that is gone is written anew). Other failures are the system's
// errors about location.
FileStamp writeFileAtomically(const std::filesystem::path &location, ByteView data,
                              const std::optional<FileStamp> &unchangedSince = std::nullopt);

// Saves, as the file at location, a copy of the file at source (which may be the same file) with
// data in place of its bytes from offset on, with the guarantees and refusals of
// writeFileAtomically. The copy is made by the kernel (see copyFileByKernel), so a large file
// costs little more than data. Also refused, before anything is written: a source that is no
// longer the one with sourceStamp, when given (HostError::changedOnDisk about source). Where
// the file must be written where it lies (it has several names), only the bytes from offset are
// rewritten, the old ones kept beside it until done; a file other than the source is then
// refused.
FileStamp writePatchedCopyAtomically(const std::filesystem::path &location,
                                     const std::filesystem::path &source,
                                     const std::optional<FileStamp> &sourceStamp,
                                     std::uint64_t offset, ByteView data,
                                     const std::optional<FileStamp> &unchangedSince);

// Throws HostError::readOnly when the existing file at location may not be written; nothing
// when there is no such file.
void requireWritableFile(const std::filesystem::path &location);

namespace testing {

// The steps of writeFileAtomically, in the order they run.
enum class AtomicWriteStep
{
    createTemporary,
    write,
    flush,
    rename,
    // Writing the new content into the existing file, when that is the way chosen.
    copyBack,
};

// Makes every later atomic write fail at the given step with the system error errorNumber, until
// called with no step. Running as root, tests cannot make a write fail through permissions.
void failAtomicWriteAt(std::optional<AtomicWriteStep> step, int errorNumber = EIO);

} // namespace testing

} // namespace host
