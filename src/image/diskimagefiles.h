#pragma once

#include "image/diskimage.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Opening, creating and saving disk image files in any container: the one place that knows
// every container. All failures are DiskImageErrors; host failures become ioErrors.

// Opens a file in the container its extension names; any other extension is refused before
// the file is read. A hard-disk image is read only where its partition lies (the one
// numbered, or the first that may hold a GEMDOS volume; see listDiskPartitions), any other
// container whole, and a partition number for it is refused. A gzip'd container is unpacked
// first. From an archive the disk image called member is taken (see
// archivemembers::extractDiskImage), or its only one; the image then stands for the archive, a
// read-only source. member is not looked at for other containers.
std::unique_ptr<DiskImage> loadDiskImage(const std::filesystem::path &filePath,
                                         const std::optional<std::string> &member = {},
                                         std::optional<int> partitionNumber = std::nullopt);
// The same for a file already in memory; filePath names it, chooses the container and becomes the
// image's source.
std::unique_ptr<DiskImage>
loadDiskImageFromData(const std::filesystem::path &filePath, ByteView file,
                      const std::optional<std::string> &member = {},
                      std::optional<int> partitionNumber = std::nullopt);
// The disk images an archive holds, by their paths inside it, for a choice of member; nothing
// for a file of any other container.
std::vector<std::string> diskImagesInArchive(const std::filesystem::path &filePath);
// Whether the file's container holds partitions to choose from.
bool isPartitionedImage(const std::filesystem::path &filePath);

// A new image of a writable container, every byte 0xE5. Throws invalidFormat for a geometry the
// container cannot hold.
std::shared_ptr<DiskImage> blankDiskImage(DiskImageFormat format, const DiskGeometry &geometry);

// Writes the sectors into the file at filePath, in the writable container its extension names,
// with the guarantees and errors of DiskImage::save (see requireWritableFormat for refused
// names). An image of that container is saved itself, with everything it holds, and then
// stands for the file; returns whether it was.
bool writeDiskImage(DiskImage &image, const std::filesystem::path &filePath);
// Save As: writes as writeDiskImage and returns the image that stands for the new file, so that
// later edits reach it: the same image, or a new one of that container with the same sectors.
std::shared_ptr<DiskImage> saveDiskImageAs(const std::shared_ptr<DiskImage> &image,
                                           const std::filesystem::path &filePath);
