/*
 * Builds every DiskImageError case from a kind, a detail string, a number and the text shown to
 * the user; each factory fixes its own wording and the number it carries. The open and save
 * failures share reasonOf, which reduces a cause to its bare reason so that the file appears only
 * once, quoted, in the text. about rebuilds an error with the same kind, detail and number and
 * appends the file to the text.
 */
#include "image/diskimageerror.h"

#include "host/hostfilesystem.h"

namespace {

std::string quoted(const std::filesystem::path &file)
{
    return "'" + file.string() + "'";
}

// What went wrong, without the location that a host error puts first.
std::string reasonOf(const std::exception &cause)
{
    // A host error is recognized by its dynamic type; any other exception gives its what() text as
    // it stands.
    const auto *hostError = dynamic_cast<const host::HostError *>(&cause);
    if (!hostError)
        return cause.what();
    // A system error code, when present, supplies its own message in place of the host's
    // description.
    if (hostError->code())
        return hostError->code().message();
    const std::string text = hostError->description();
    const std::string location = hostError->location().string() + ": ";
    // A leading "location: " is stripped: for location "a.st" and description "a.st: locked", the
    // reason is "locked".
    return text.starts_with(location) ? text.substr(location.size()) : text;
}

} // namespace

DiskImageError::DiskImageError(Kind kind, std::string detail, std::int64_t number,
                               std::string description)
    : TypedError(kind, std::move(detail), std::move(description)), m_number(number)
{
}

DiskImageError DiskImageError::fileNotFound(const std::filesystem::path &location)
{
    const std::string name = location.filename().string();
    // Only the file name, not the full path, goes into both the detail and the text.
    return {Kind::fileNotFound, name, 0, "File not found: " + name};
}

DiskImageError DiskImageError::invalidFormat(std::string text)
{
    std::string description = "Invalid disk image format: " + text;
    return {Kind::invalidFormat, std::move(text), 0, std::move(description)};
}

DiskImageError DiskImageError::unknownGeometry(std::int64_t fileSize)
{
    return {Kind::unknownGeometry,
            {},
            fileSize,
            "Cannot determine disk geometry for " + std::to_string(fileSize) + " bytes"};
}

DiskImageError DiskImageError::sectorOutOfRange(std::int64_t sector)
{
    return {Kind::sectorOutOfRange,
            {},
            sector,
            "Sector " + std::to_string(sector) + " is out of range"};
}

DiskImageError DiskImageError::ioError(std::string underlyingDescription)
{
    std::string description = "I/O error: " + underlyingDescription;
    return {Kind::ioError, std::move(underlyingDescription), 0, std::move(description)};
}

DiskImageError DiskImageError::readOnly()
{
    return {Kind::readOnly, {}, 0, "Disk image is read-only"};
}

DiskImageError DiskImageError::cannotOpen(const std::filesystem::path &file,
                                          const std::exception &cause)
{
    std::string reason = reasonOf(cause);
    std::string description = "Cannot open " + quoted(file) + ": " + reason;
    // The detail holds the bare reason, while the text adds the verb and the quoted file.
    return {Kind::ioError, std::move(reason), 0, std::move(description)};
}

DiskImageError DiskImageError::cannotSave(const std::filesystem::path &file,
                                          const std::exception &cause)
{
    std::string reason = reasonOf(cause);
    std::string description = "Cannot save " + quoted(file) + ": " + reason;
    return {Kind::ioError, std::move(reason), 0, std::move(description)};
}

DiskImageError DiskImageError::about(const std::filesystem::path &file) const
{
    // The number is kept, so a sector error from an archive member still reports its sector.
    return {kind(), detail(), m_number, description() + " (" + quoted(file) + ")"};
}
