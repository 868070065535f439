#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

// Every failure of the container layer. what() is the text the user sees.
class DiskImageError : public std::exception
{
public:
    enum class Kind
    {
        fileNotFound,
        invalidFormat,
        unknownGeometry,
        sectorOutOfRange,
        ioError,
        readOnly
    };

    static DiskImageError fileNotFound(const std::filesystem::path &location);
    static DiskImageError invalidFormat(std::string text);
    static DiskImageError unknownGeometry(std::int64_t fileSize);
    static DiskImageError sectorOutOfRange(std::int64_t sector);
    static DiskImageError ioError(std::string underlyingDescription);
    static DiskImageError readOnly();

    Kind kind() const { return m_kind; }
    // The text or name the case carries (empty for number cases).
    const std::string &detail() const { return m_detail; }
    // The number the case carries (file size or sector), 0 otherwise.
    std::int64_t number() const { return m_number; }
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

private:
    DiskImageError(Kind kind, std::string detail, std::int64_t number, std::string description);

    Kind m_kind;
    std::string m_detail;
    std::int64_t m_number;
    std::string m_description;
};
