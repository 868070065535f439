#pragma once

#include "image/bytes.h"
#include "image/stdiskimage.h"

#include <memory>

// Takes the first partition of an Atari hard-disk image when it is a GEM or BGM partition.
// Throws DiskImageError::invalidFormat when there is none to take.
std::unique_ptr<STDiskImage> decodeAHD(ByteView file);
