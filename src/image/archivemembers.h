#pragma once

#include "base/bytes.h"
#include "image/diskimageformat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The members of a .zip or .lzh archive held in memory. Members are
// only ever read into memory: their paths, "../" or not, name them and nothing else.
// Every failure is a DiskImageError::invalidFormat.
namespace archivemembers {

// Reading stops with an error past this many members, disk images or not.
inline constexpr std::size_t kMaxMembers = 4096;

// Every member of an archive, for a disk made from its tree.
struct ArchivedItem
{
    enum class Kind
    {
        file,
        folder,
        link,
        special, // devices, pipes and the like
    };
    std::string path; // as the archive names it
    Kind kind = Kind::file;
    Bytes data;                           // a file's contents
    std::optional<std::int64_t> modified; // seconds since 1970, when the archive keeps it
};

// All members in archive order, every file read. Refused: an encrypted file, and files that
// unpack to more than totalLimit bytes together, reading no further than that.
std::vector<ArchivedItem> allMembers(ByteView archive, DiskImageFormat kind,
                                     std::uint64_t totalLimit);

// The paths inside the archive of the members whose extension names a disk image container
// other than an archive, in archive order.
std::vector<std::string> diskImageNames(ByteView archive, DiskImageFormat kind);

struct Member
{
    std::string name;
    Bytes data;
};

// The disk image called name: its whole path or, when only one has it, its file name, in any
// case. Without a name the archive must hold exactly one; the error for several lists them.
// A member that is encrypted or would unpack to more than limit bytes is refused, reading no
// further than that.
Member extractDiskImage(ByteView archive, DiskImageFormat kind,
                        const std::optional<std::string> &name, std::uint64_t limit);

} // namespace archivemembers
