/*
 * Lists a folder by stat-ing each entry relative to the open directory stream, so names are never
 * joined to the folder path. An entry that cannot be stat'ed keeps only its name, with hasModified
 * false.
 */
#include "host/folderentries.h"

#include "host/hosterror.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

struct DirectoryStream
{
    DIR *stream;
    ~DirectoryStream() { closedir(stream); }
};

FolderEntry entryFor(int folder, const char *name)
{
    FolderEntry entry;
    entry.name = name;
    struct stat info
    {
    };
    // The link is followed first; when that fails, the link itself is stat'ed, so a link that
    // leads nowhere still shows its own size and time.
    if (fstatat(folder, name, &info, 0) != 0 &&
        fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return entry;
    entry.isDirectory = S_ISDIR(info.st_mode);
    entry.size = entry.isDirectory ? 0 : std::uint64_t(info.st_size);
    entry.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    entry.hasModified = true;
    return entry;
}

} // namespace

std::vector<FolderEntry> listFolderEntries(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwSystemError(errno, folder);
    DIR *opened = fdopendir(fd);
    if (!opened) {
        const int error = errno;
        ::close(fd);
        throwSystemError(error, folder);
    }
    const DirectoryStream stream{opened};
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on error; errno, cleared before each call,
        // tells the two apart.
        errno = 0;
        const dirent *child = readdir(stream.stream);
        if (!child)
            break;
        if (child->d_name[0] != '.')
            entries.push_back(entryFor(dirfd(stream.stream), child->d_name));
    }
    if (errno != 0)
        throwSystemError(errno, folder);
    return entries;
}

} // namespace host
