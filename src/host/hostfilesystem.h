#pragma once

#include "base/bytes.h"
#include "host/filesave.h"
#include "host/hosterror.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// File operations on the computer's own file system. Every failure is a HostError about the
// location it concerns.
namespace host {

// The whole file; only regular files are read.
Bytes readFile(const std::filesystem::path &location);
// Up to count bytes from offset on; fewer where the file ends.
Bytes readFileRange(const std::filesystem::path &location, std::uint64_t offset,
                    std::size_t count);
std::uint64_t fileSize(const std::filesystem::path &location);
// The whole file when it holds at most limit bytes, otherwise its first limit + 1 bytes: enough
// to tell that it is too large without reading, or holding, more.
Bytes readFileUpTo(const std::filesystem::path &location, std::uint64_t limit);
// The whole file, or nothing when it holds more than limit bytes: one open, and a file whose
// size shows it too large is not read at all.
std::optional<Bytes> readFileWithin(const std::filesystem::path &location, std::uint64_t limit);
// Creates or replaces the file in place.
void writeFile(const std::filesystem::path &location, ByteView data);

bool exists(const std::filesystem::path &location);
// Throws "File not found: 'LOCATION'" when nothing is there, or the system's reason when the
// location cannot be examined (a folder on the way that may not be entered).
void requireItem(const std::filesystem::path &location);
// No answer when the item cannot be examined.
std::optional<bool> isDirectory(const std::filesystem::path &location);
// One level, in the host's order; names starting with "." are left out.
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path &folder);
// Succeeds when the folder already exists.
void createDirectories(const std::filesystem::path &folder);
// A file, or a folder with everything in it.
void remove(const std::filesystem::path &location);
// Fails when the target exists.
void move(const std::filesystem::path &source, const std::filesystem::path &target);
// A file or a whole folder tree; fails when the target exists.
void copy(const std::filesystem::path &source, const std::filesystem::path &target);

} // namespace host
