/*
 * Builds HostErrors, each carrying the location, a reason and the message shown; the other two
 * constructors delegate to the one taking a reason. System errors keep their error_code and add
 * the quoted location to the message unless the location is empty; the named factories give
 * refusals with fixed wording.
 */
#include "host/hosterror.h"

namespace fs = std::filesystem;

namespace host {

std::string quoted(const fs::path &location)
{
    return "'" + location.string() + "'";
}

HostError::HostError(fs::path location, std::error_code code)
    : HostError(location, HostErrorReason::system,
                location.empty() ? code.message() : code.message() + ": " + quoted(location))
{
    m_code = code;
}

HostError::HostError(fs::path location, std::string description)
    : HostError(std::move(location), HostErrorReason::refusal, std::move(description))
{
}

HostError::HostError(fs::path location, HostErrorReason reason, std::string description)
    : CoreError(std::move(description)), m_location(std::move(location)), m_reason(reason)
{
}

HostError HostError::readOnly(const fs::path &location)
{
    return {location, HostErrorReason::readOnly, quoted(location) + " is read-only"};
}

HostError HostError::inUse(const fs::path &location)
{
    return {location, HostErrorReason::inUse, quoted(location) + " is in use by another program"};
}

HostError HostError::changedOnDisk(const fs::path &location)
{
    return {location, HostErrorReason::changedOnDisk,
            quoted(location) + " was changed by another program since it was opened"};
}

void throwSystemError(int errorNumber, const fs::path &location)
{
    // generic_category reads the number as a POSIX errno value, so the message is the standard
    // text for it.
    throw HostError(location, std::error_code(errorNumber, std::generic_category()));
}

} // namespace host
