#pragma once

#include "image/containersource.h"
#include "image/stdiskimage.h"

#include <memory>

// Takes the first partition of an Atari hard-disk image when it is a GEM or BGM partition,
// reading only the root sector and the partition. Throws DiskImageError::invalidFormat when
// there is none to take.
std::unique_ptr<STDiskImage> decodeAHD(const ContainerSource &source);
