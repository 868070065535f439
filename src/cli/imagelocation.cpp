/*
 * Turns a path typed by the user into a directory entry of a GEMDOS volume. resolve walks the path
 * one part at a time, listing each folder it reaches through list and matching names with
 * gemdostree::findByName, and records the entry, its parent's cluster and the display path walked.
 * list and directoryCluster then work from that entry, where no entry means the root, which they
 * treat as cluster 0.
 */
#include "cli/imagelocation.h"

#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"

std::vector<GEMDOSEntry> ImageLocation::list(const GEMDOSFilesystem &volume) const
{
    if (!entry)
        return volume.listRootDirectory();
    if (!entry->isDirectory())
        throw GEMDOSError::notADirectory(path);
    return volume.listDirectory(entry->startCluster);
}

std::uint16_t ImageLocation::directoryCluster(const GEMDOSFilesystem &volume) const
{
    if (!entry)
        return 0;
    if (!entry->isDirectory())
        throw GEMDOSError::notADirectory(path);
    // Only clusters from 2 to the FAT's last cluster are accepted as a folder's own storage.
    if (entry->startCluster < 2 || entry->startCluster > volume.fat().lastCluster())
        throw GEMDOSError::corruptFilesystem(path + " has no clusters of its own");
    return entry->startCluster;
}

ImageLocation ImageLocation::resolve(const GEMDOSFilesystem &volume, std::string_view path)
{
    ImageLocation location;
    std::string walked;
    std::string_view rest = path;
    while (true) {
        // Skips any run of separators; when rest holds only separators find_first_not_of gives
        // npos, the min turns that into the whole size, and rest becomes empty, so "//A" becomes
        // "A" and "//" ends the walk.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of("/\\")));
        if (rest.empty())
            break;
        if (location.entry && !location.entry->isDirectory())
            throw GEMDOSError::notADirectory(walked);
        const std::vector<GEMDOSEntry> entries = location.list(volume);
        // A name stored with a separator in it (written by another tool) is found whole.
        const std::size_t end = rest.find_first_of("/\\");
        // The whole remainder is tried first, so a stored name "A/B" wins over folder A followed
        // by B; only then is the part up to the next separator tried.
        auto found = gemdostree::findByName(entries, rest);
        if (found)
            rest = {};
        else if ((found = gemdostree::findByName(entries, rest.substr(0, end))))
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        else
            throw GEMDOSError::fileNotFound(std::string(path));
        // The entry being replaced is the folder that holds the one just found; for the root it is
        // 0.
        location.parentCluster = location.entry ? location.entry->startCluster : 0;
        location.entry = found;
        walked += "/" + found->displayName();
    }
    // An empty or separators-only path never walks a step and resolves to the root.
    location.path = walked.empty() ? "/" : walked;
    return location;
}

std::vector<std::string> ImageLocation::split(std::string_view path)
{
    std::vector<std::string> parts;
    std::string part;
    // Separators of either kind split the path and empty parts are dropped, so "//a\\b/" gives
    // {"a", "b"}.
    for (const char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}
