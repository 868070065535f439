#pragma once

#include "base/bytes.h"
#include "host/filestamp.h"

#include <cerrno>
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
