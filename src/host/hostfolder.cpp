/*
 * Works on items inside one open folder descriptor, by names relative to it and without following
 * links, so replacing a name with a link cannot redirect a write or removal. New files are written
 * whole under a temporary name and then renamed. rename decides how an existing item gives way:
 * the replaced-item handler, a plain rename over a non-folder, or an exchange when a folder is
 * involved.
 */
#include "host/hostfolder.h"

#include "host/hosterror.h"
#include "host/replaceditemhandler.h"
#include "host/temporaryfile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::vector<std::string> namesIn(const FileDescriptor &folder)
{
    // fdopendir takes over its descriptor and closedir closes it, so a fresh one is opened on "."
    // to keep the folder's own descriptor open.
    const int fd = ::openat(folder.get(), ".", kFolderFlags);
    DIR *stream = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        folder.fail();
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(stream);
    return names;
}

} // namespace

HostFolder::HostFolder(FileDescriptor folder) : m_folder(std::move(folder)) {}

HostFolder HostFolder::open(const fs::path &location)
{
    FileDescriptor folder(::open(location.c_str(), kFolderFlags), location);
    if (!folder.isOpen())
        folder.fail();
    return HostFolder(std::move(folder));
}

HostFolder::ItemType HostFolder::typeOf(const std::string &name) const
{
    struct stat info;
    // AT_SYMLINK_NOFOLLOW makes a link report as other, not as its target; only ENOENT means none.
    if (::fstatat(m_folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return ItemType::none;
        throwSystemError(errno, path() / name);
    }
    if (S_ISREG(info.st_mode))
        return ItemType::file;
    if (S_ISDIR(info.st_mode))
        return ItemType::folder;
    return ItemType::other;
}

HostFolder HostFolder::child(const std::string &name) const
{
    // O_NOFOLLOW makes a link fail instead of being entered, and O_DIRECTORY makes any non-folder
    // fail.
    FileDescriptor folder(::openat(m_folder.get(), name.c_str(), kFolderFlags | O_NOFOLLOW),
                          path() / name);
    if (!folder.isOpen())
        folder.fail();
    return HostFolder(std::move(folder));
}

HostFolder HostFolder::createFolder(const std::string &name) const
{
    if (::mkdirat(m_folder.get(), name.c_str(), 0777) != 0)
        throwSystemError(errno, path() / name);
    return child(name);
}

std::string HostFolder::createTemporaryFolder(const std::string &forName) const
{
    // Only a name that is already taken is retried; after 100 collisions the call fails with
    // EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(forName);
        if (::mkdirat(m_folder.get(), name.c_str(), 0777) == 0)
            return name;
        if (errno != EEXIST)
            throwSystemError(errno, path() / forName);
    }
    throwSystemError(EEXIST, path() / forName);
}

void HostFolder::writeFile(const std::string &name, ByteView data, bool replacing) const
{
    TemporaryFile temporary(m_folder.get(), path(), name, path() / name, 0666);
    // The file is complete and closed before the rename. keep() runs only after a successful
    // rename, so on failure the temporary's destructor deletes the file.
    temporary.file().writeAll(data);
    temporary.file().close();
    rename(temporary.name(), name, replacing);
    temporary.keep();
}

void HostFolder::replace(const std::string &temporaryName, const std::string &name) const
{
    rename(temporaryName, name, true);
}

void HostFolder::rename(const std::string &from, const std::string &to, bool replacing) const
{
    const int fd = m_folder.get();
    const ItemType existing = typeOf(to);
    if (existing != ItemType::none && !replacing)
        throwSystemError(EEXIST, path() / to);
    // Without a handler a file is put over a file, a link or the like by the rename itself, in
    // one step; otherwise the old item must have gone, and the name is never taken twice.
    unsigned flags = RENAME_NOREPLACE;
    // With a handler the flags stay no-replace, so an old item the handler left in place makes the
    // rename fail with EEXIST. A folder on either side needs the exchange, because rename cannot
    // put one kind over the other.
    if (existing != ItemType::none) {
        if (const ReplacedItemHandler &handler = replacedItemHandler())
            handler(path() / to);
        else if (existing == ItemType::folder || typeOf(from) == ItemType::folder)
            return exchangeAndRemoveOld(from, to);
        else
            flags = 0;
    }
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), flags) == 0)
        return;
    // The name is checked to still be free before the plain rename, which would overwrite.
    if (errno == EINVAL && flags != 0 && typeOf(to) == ItemType::none &&
        ::renameat(fd, from.c_str(), fd, to.c_str()) == 0)
        return; // a file system without the no-replace rename
    throwSystemError(errno, path() / to);
}

void HostFolder::exchangeAndRemoveOld(const std::string &from, const std::string &to) const
{
    const int fd = m_folder.get();
    // The new item takes the name first: an old tree that cannot be removed whole (a locked
    // file deep inside) never costs the new one its place.
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL)
            throwSystemError(errno, path() / to);
        // A file system without the exchange: the old item goes first.
        removeTree(to);
        // The old item is already gone here, so a failed rename leaves nothing under the name.
        if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0)
            throwSystemError(errno, path() / to);
        return;
    }
    try {
        // After the exchange the old item sits under from, and a failure to remove it is reported
        // as a replacement with a leftover.
        removeTree(from);
    } catch (const HostError &error) {
        throw HostError(path() / to, "'" + to +
                                         "' was replaced, but not all of the old one could be "
                                         "removed; what is left of it is '" +
                                         from + "': " + error.what());
    }
}

void HostFolder::removeTree(const std::string &name) const
{
    // A link to a folder is typed other and unlinked itself. A real folder is emptied depth-first
    // through its own descriptor before AT_REMOVEDIR.
    if (typeOf(name) == ItemType::folder) {
        const HostFolder inner = child(name);
        for (const std::string &innerName : namesIn(inner.m_folder))
            inner.removeTree(innerName);
        if (::unlinkat(m_folder.get(), name.c_str(), AT_REMOVEDIR) != 0)
            throwSystemError(errno, path() / name);
        return;
    }
    if (::unlinkat(m_folder.get(), name.c_str(), 0) != 0)
        throwSystemError(errno, path() / name);
}

} // namespace host
