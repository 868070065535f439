#pragma once

#include "base/coreerror.h"

#include <cstdint>
#include <filesystem>
#include <string>

enum class DiskImageErrorKind
{
    fileNotFound,
    invalidFormat,
    unknownGeometry,
    sectorOutOfRange,
    ioError,
    readOnly
};

// Every failure of the container layer.
class DiskImageError : public TypedError<DiskImageErrorKind>
{
public:
    static DiskImageError fileNotFound(const std::filesystem::path &location);
    static DiskImageError invalidFormat(std::string text);
    static DiskImageError unknownGeometry(std::int64_t fileSize);
    static DiskImageError sectorOutOfRange(std::int64_t sector);
    static DiskImageError ioError(std::string underlyingDescription);
    static DiskImageError readOnly();
    // The container file could not be read or written: ioErrors whose text names the file,
    // "Cannot open 'game.st': No such file or directory".
    static DiskImageError cannotOpen(const std::filesystem::path &file,
                                     const std::exception &cause);
    static DiskImageError cannotSave(const std::filesystem::path &file,
                                     const std::exception &cause);

    // The same error, its text followed by the file it is about: "... ('game.st')".
    DiskImageError about(const std::filesystem::path &file) const;

    // The number the case carries (file size or sector), 0 otherwise.
    std::int64_t number() const { return m_number; }

private:
    DiskImageError(Kind kind, std::string detail, std::int64_t number, std::string description);

    std::int64_t m_number;
};
