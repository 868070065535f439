#pragma once

#include <exception>
#include <string>

// Every failure of the file system layer. what() is the text the user sees. Errors of the
// image layer (DiskImageError) pass through the file system unchanged.
class GEMDOSError : public std::exception
{
public:
    enum class Kind
    {
        fileNotFound,
        fileAlreadyExists,
        invalidName,
        notADirectory,
        notAFile,
        corruptFilesystem,
        nameTooLong,
        diskFull,
        directoryFull,
        moveIntoItself,
    };

    static GEMDOSError fileNotFound(std::string name);
    static GEMDOSError fileAlreadyExists(std::string name);
    static GEMDOSError invalidName(std::string name);
    static GEMDOSError notADirectory(std::string name);
    static GEMDOSError notAFile(std::string name);
    static GEMDOSError corruptFilesystem(std::string text);
    static GEMDOSError nameTooLong(std::string name);
    static GEMDOSError diskFull();
    static GEMDOSError directoryFull();
    // A folder moved into itself or into a folder inside it.
    static GEMDOSError moveIntoItself(std::string name);

    Kind kind() const { return m_kind; }
    // The name or text the case carries; empty for diskFull and directoryFull.
    const std::string &detail() const { return m_detail; }
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

private:
    GEMDOSError(Kind kind, std::string detail, std::string description);

    Kind m_kind;
    std::string m_detail;
    std::string m_description;
};
