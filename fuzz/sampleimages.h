#pragma once

#include "image/diskimage.h"

#include <memory>

// Small clean volumes made by our own code: the starting points of the fuzzers.
inline constexpr int kSampleImageCount = 5;
std::shared_ptr<DiskImage> makeSampleImage(int variant);
