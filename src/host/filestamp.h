#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace host {

// What tells one version of a file from another without reading it: which file the name
// leads to, how long it is and when it was last written.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file the location leads to (links followed); nothing when there is none or
// it cannot be examined.
std::optional<FileStamp> fileStamp(const std::filesystem::path &location);
// The stamp of what stat() said about a file.
FileStamp fileStampFrom(const struct stat &info);
// The stamp of an open file.
std::optional<FileStamp> fileStampOf(int fd);

} // namespace host
