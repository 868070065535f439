#pragma once

#include "base/bytes.h"
#include "base/coreerror.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// File operations on the computer's own file system. Every failure is a HostError about the
// location it concerns.
namespace host {

class HostError : public CoreError
{
public:
    // The system's error about the item at location: "LOCATION: the system's description".
    HostError(std::filesystem::path location, std::error_code code);
    // A refusal in this program's own words, which name the item.
    HostError(std::filesystem::path location, std::string description);

    const std::filesystem::path &location() const { return m_location; }
    // The system's error behind the failure; empty for a refusal of this program's own.
    std::error_code code() const { return m_code; }

private:
    std::filesystem::path m_location;
    std::error_code m_code;
};

// The whole file; only regular files are read.
Bytes readFile(const std::filesystem::path &location);
// Up to count bytes from offset on; fewer where the file ends.
Bytes readFileRange(const std::filesystem::path &location, std::uint64_t offset,
                    std::size_t count);
std::uint64_t fileSize(const std::filesystem::path &location);
// Replaces the target only by the complete new content; on failure the old file is intact and
// no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path &location, ByteView data);
// Creates or replaces the file in place.
void writeFile(const std::filesystem::path &location, ByteView data);

bool exists(const std::filesystem::path &location);
// No answer when the item cannot be examined.
std::optional<bool> isDirectory(const std::filesystem::path &location);
// One level, in the host's order; names starting with "." are left out.
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path &folder);
// Succeeds when the folder already exists.
void createDirectories(const std::filesystem::path &folder);
// A file, or a folder with everything in it.
void remove(const std::filesystem::path &location);
// Fails when the target exists.
void move(const std::filesystem::path &source, const std::filesystem::path &target);
// A file or a whole folder tree; fails when the target exists.
void copy(const std::filesystem::path &source, const std::filesystem::path &target);

std::filesystem::path homeDirectory();
std::filesystem::path temporaryDirectory();

namespace testing {

// The steps of writeFileAtomically, in the order they run.
enum class AtomicWriteStep
{
    createTemporary,
    write,
    flush,
    rename
};

// Makes every later atomic write fail at the given step with the system error errorNumber, until
// called with no step. Running as root, tests cannot make a write fail through permissions.
void failAtomicWriteAt(std::optional<AtomicWriteStep> step, int errorNumber = EIO);

} // namespace testing

} // namespace host
