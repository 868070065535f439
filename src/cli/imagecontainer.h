#pragma once

#include "image/diskimage.h"
#include "image/diskimageformat.h"

#include <filesystem>
#include <memory>

// Choosing and converting the container a command writes.
namespace imagecontainer {

// .st or .msa by the file's extension; a UsageError for anything the tool cannot write.
DiskImageFormat writableFormat(const std::filesystem::path &file);
// The same sectors in the given container; the image itself when it already is one, so that
// saving it keeps everything its container holds.
std::shared_ptr<DiskImage> inContainer(std::shared_ptr<DiskImage> image, DiskImageFormat format);
// A fresh image of that container, every byte 0xE5.
std::shared_ptr<DiskImage> blank(DiskImageFormat format, const DiskGeometry &geometry);

} // namespace imagecontainer
