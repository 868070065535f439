/*
 * Builds FileStamps from stat results, by path with links followed or by open descriptor; a failed
 * stat gives nothing rather than an error.
 */
#include "host/filestamp.h"

#include <sys/stat.h>

namespace host {

FileStamp fileStampFrom(const struct stat &info)
{
    // Seconds and nanoseconds merge into one count: 2 s and 5 ns give 2000000005.
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
            std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::optional<FileStamp> fileStamp(const std::filesystem::path &location)
{
    struct stat info;
    if (::stat(location.c_str(), &info) != 0)
        return std::nullopt;
    return fileStampFrom(info);
}

std::optional<FileStamp> fileStampOf(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return fileStampFrom(info);
}

} // namespace host
