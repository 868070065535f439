#pragma once

#include "base/coreerror.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace host {

// Why a host operation failed, where the callers act on it rather than only show it.
enum class HostErrorReason
{
    system,        // the system refused; code() says why
    refusal,       // this program refused, in its own words
    readOnly,      // the file may not be written
    inUse,         // another program holds the file's lock
    changedOnDisk, // another program replaced or changed the file since it was read
};

// A failure about one item on the host. Its text names the item.
class HostError : public CoreError
{
public:
    // The system's error about the item: "Permission denied: 'LOCATION'".
    HostError(std::filesystem::path location, std::error_code code);
    // A refusal in this program's own words, which name the item.
    HostError(std::filesystem::path location, std::string description);

    // "'disk.st' is read-only"
    static HostError readOnly(const std::filesystem::path &location);
    // "'disk.st' is in use by another program"
    static HostError inUse(const std::filesystem::path &location);
    // "'disk.st' was changed by another program since it was opened"
    static HostError changedOnDisk(const std::filesystem::path &location);

    const std::filesystem::path &location() const { return m_location; }
    HostErrorReason reason() const { return m_reason; }
    // The system's error behind the failure; empty for a refusal of this program's own.
    std::error_code code() const { return m_code; }

private:
    HostError(std::filesystem::path location, HostErrorReason reason, std::string description);

    std::filesystem::path m_location;
    HostErrorReason m_reason;
    std::error_code m_code;
};

// The location in quotes, as messages name it.
std::string quoted(const std::filesystem::path &location);

[[noreturn]] void throwSystemError(int errorNumber, const std::filesystem::path &location);

} // namespace host
