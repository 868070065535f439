#pragma once

#include "support/externalprogram.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// mtools on image files, set up for stable output: no check of the media byte (Atari boot
// sectors are not PC ones), 8.3 names only, times in UTC.
bool mtoolsInstalled();
// Runs one of its programs by name (argv[0], "mdir"); "-i IMAGE" is for the caller to pass.
ProgramRun runMtools(std::vector<std::string> argv);

// One entry as mdir lists it.
struct MtoolsEntry
{
    bool isDirectory = false;
    std::uint32_t size = 0;
    std::string stamp; // "YYYY-MM-DD HH:MM"

    bool operator==(const MtoolsEntry &) const = default;
};
std::ostream &operator<<(std::ostream &out, const MtoolsEntry &entry);

// Everything mdir tells about a disk: its label, each entry by path ("DIR/NAME.EXT"), and the
// bytes free.
struct MtoolsListing
{
    std::string label;
    std::map<std::string, MtoolsEntry> entries;
    std::int64_t bytesFree = -1;
};
MtoolsListing mtoolsListing(const std::filesystem::path &image);

// The paths of its recursive bare listing, sorted, folders ending in "/".
std::vector<std::string> mtoolsPaths(const std::filesystem::path &image);

// Copies the whole disk into the folder, which it makes.
void extractWithMtools(const std::filesystem::path &image, const std::filesystem::path &folder);
