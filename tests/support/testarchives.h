#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Archive files built in memory, byte by byte or by libarchive's writer, for fixtures whose
// member names, counts or methods the command-line tools cannot give.
struct ArchiveMemberFile
{
    enum class Kind
    {
        file,
        folder,
        link, // to the path in data
    };
    std::string path;
    std::vector<std::uint8_t> data;
    Kind kind = Kind::file;
    std::int64_t modified = 0; // seconds since 1970; 0 leaves the time unset
};

// A .zip file of deflated members, in this order.
std::vector<std::uint8_t> zipArchive(const std::vector<ArchiveMemberFile> &members);
// A .lzh file of stored (-lh0-) members with level-0 headers, in this order.
std::vector<std::uint8_t> lzhArchive(const std::vector<ArchiveMemberFile> &members);
