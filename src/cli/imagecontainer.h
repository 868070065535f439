#pragma once

#include "image/diskimage.h"
#include "image/diskimageformat.h"

#include <filesystem>
#include <memory>

// Choosing and converting the container a command writes.
namespace imagecontainer {

// .st or .msa by the file's extension; a UsageError for anything the tool cannot write.
DiskImageFormat writableFormat(const std::filesystem::path &file);
// Saves the image's sectors to file in the given container. An image already held in that
// container is saved whole, keeping everything its container holds.
void save(DiskImage &image, DiskImageFormat format, const std::filesystem::path &file);
// A fresh image of that container, every byte 0xE5.
std::shared_ptr<DiskImage> blank(DiskImageFormat format, const DiskGeometry &geometry);

} // namespace imagecontainer
