/*
 * Builds each kind of file-system error. Each factory pairs a kind with a detail, usually the name
 * it was given, and a readable sentence.
 */
#include "gemdos/gemdoserror.h"

// Private, so every error comes from one of the factories below.
GEMDOSError::GEMDOSError(Kind kind, std::string detail, std::string description)
    : TypedError(kind, std::move(detail), std::move(description))
{
}

GEMDOSError GEMDOSError::fileNotFound(std::string name)
{
    return {Kind::fileNotFound, name, "File not found: " + name};
}

GEMDOSError GEMDOSError::fileAlreadyExists(std::string name)
{
    return {Kind::fileAlreadyExists, name, "File already exists: " + name};
}

GEMDOSError GEMDOSError::invalidName(std::string name)
{
    return {Kind::invalidName, name, "Invalid filename: " + name};
}

GEMDOSError GEMDOSError::notADirectory(std::string name)
{
    return {Kind::notADirectory, name, name + " is not a directory"};
}

GEMDOSError GEMDOSError::notAFile(std::string name)
{
    return {Kind::notAFile, name, name + " is not a file"};
}

GEMDOSError GEMDOSError::corruptFilesystem(std::string text)
{
    return {Kind::corruptFilesystem, text, "Corrupt filesystem: " + text};
}

GEMDOSError GEMDOSError::nameTooLong(std::string name)
{
    return {Kind::nameTooLong, name, "Name too long (max 8.3): " + name};
}

GEMDOSError GEMDOSError::diskFull()
{
    // The detail is left empty. Callers that catch this error test for that empty detail and throw
    // the named form in its place.
    return {Kind::diskFull, {}, "Disk is full"};
}

GEMDOSError GEMDOSError::diskFull(std::string name)
{
    return {Kind::diskFull, name, "Disk is full while writing '" + name + "'"};
}

GEMDOSError GEMDOSError::directoryFull(std::string folder)
{
    // The folder text is passed in by the caller, for example as the path that directoryPath
    // builds.
    return {Kind::directoryFull, folder, "Directory is full (max entries reached): " + folder};
}

GEMDOSError GEMDOSError::moveIntoItself(std::string name)
{
    return {Kind::moveIntoItself, name, "Cannot move a folder into itself: " + name};
}
