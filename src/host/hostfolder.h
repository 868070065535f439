#pragma once

#include "base/bytes.h"
#include "host/filedescriptor.h"

#include <filesystem>
#include <string>

namespace host {

// A folder on the host, opened once. Everything made inside it is made relative to the open
// folder and never through a link, so nothing lands outside it even when its names are
// swapped for links meanwhile. New files are written under a temporary name and take their
// name only when complete.
class HostFolder
{
public:
    enum class ItemType
    {
        none,
        file,
        folder,
        other // links (never followed), pipes, devices
    };

    // The folder location names; a link there is followed, as the user named it.
    static HostFolder open(const std::filesystem::path &location);

    const std::filesystem::path &path() const { return m_folder.location(); }
    ItemType typeOf(const std::string &name) const;

    // An existing subfolder, never reached through a link.
    HostFolder child(const std::string &name) const;
    // A new, empty subfolder; fails when the name is taken.
    HostFolder createFolder(const std::string &name) const;
    // A new, empty subfolder under a temporary name for an item called forName; returns that
    // name, to be filled and put in place by replace().
    std::string createTemporaryFolder(const std::string &forName) const;

    // Writes the file complete under a temporary name, then gives it the name. Whatever had
    // the name (only when replacing) is handed to the replaced-item handler first; without
    // replacing, a taken name fails with EEXIST.
    void writeFile(const std::string &name, ByteView data, bool replacing) const;
    // Gives the finished item at temporaryName the name, handing what had it to the
    // replaced-item handler.
    void replace(const std::string &temporaryName, const std::string &name) const;
    // Removes the item and, for a folder, everything in it, never following a link.
    void removeTree(const std::string &name) const;

private:
    explicit HostFolder(FileDescriptor folder);
    void rename(const std::string &from, const std::string &to, bool replacing) const;
    void exchangeAndRemoveOld(const std::string &from, const std::string &to) const;

    FileDescriptor m_folder;
};

} // namespace host
