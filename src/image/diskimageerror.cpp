#include "image/diskimageerror.h"

DiskImageError::DiskImageError(Kind kind, std::string detail, std::int64_t number,
                               std::string description)
    : TypedError(kind, std::move(detail), std::move(description)), m_number(number)
{
}

DiskImageError DiskImageError::fileNotFound(const std::filesystem::path &location)
{
    const std::string name = location.filename().string();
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
