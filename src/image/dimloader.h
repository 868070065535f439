#pragma once

#include "base/bytes.h"
#include "image/stdiskimage.h"

#include <memory>

// "Double Image" floppy files: a 32-byte header followed by plain sector data.

// True when the file starts with the DIM magic; other .dim files are raw dumps.
bool hasDIMHeader(ByteView file);
// Throws DiskImageError::invalidFormat for headers that cannot be read.
std::unique_ptr<STDiskImage> decodeDIM(ByteView file);
