#pragma once

#include "base/coreerror.h"

#include <string>

enum class GEMDOSErrorKind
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

// Every failure of the file system layer. Errors of the image layer (DiskImageError) pass
// through the file system unchanged.
class GEMDOSError : public TypedError<GEMDOSErrorKind>
{
public:
    static GEMDOSError fileNotFound(std::string name);
    static GEMDOSError fileAlreadyExists(std::string name);
    static GEMDOSError invalidName(std::string name);
    static GEMDOSError notADirectory(std::string name);
    static GEMDOSError notAFile(std::string name);
    static GEMDOSError corruptFilesystem(std::string text);
    static GEMDOSError nameTooLong(std::string name);
    static GEMDOSError diskFull();
    // While writing the named file or folder.
    static GEMDOSError diskFull(std::string name);
    // The folder is shown as a path, "\\" for the root.
    static GEMDOSError directoryFull(std::string folder);
    // A folder moved into itself or into a folder inside it.
    static GEMDOSError moveIntoItself(std::string name);

private:
    GEMDOSError(Kind kind, std::string detail, std::string description);
};
