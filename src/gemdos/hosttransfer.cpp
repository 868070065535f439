#include "gemdos/hosttransfer.h"

#include "base/coreerror.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"
#include "gemdos/missingsectors.h"
#include "gemdos/uniqueshortname.h"
#include "host/hostfilesystem.h"
#include "host/hostfolder.h"
#include "host/interrupted.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace hosttransfer {

namespace {

// Folders already copied in this call: a folder pointing back to an ancestor, or two folders
// sharing their clusters, are copied once, never in a loop.
using CopiedFolders = std::set<std::uint16_t>;

// Something, even a dangling link, is at the location.
bool isOccupied(const fs::path &location)
{
    std::error_code error;
    const auto type = fs::symlink_status(location, error).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool isLink(const fs::path &location)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(location, error));
}

// The name the item is known by, also for "folder/" or ".".
fs::path itemName(const fs::path &hostItem)
{
    const fs::path name = hostItem.filename();
    if (!name.empty() && name != "." && name != "..")
        return name;
    fs::path normal = fs::absolute(hostItem).lexically_normal();
    if (!normal.has_filename())
        normal = normal.parent_path();
    return normal.filename();
}

using Problems = std::vector<std::string>;

// Runs a copy, keeping its problems and whatever stops it in the report.
template <typename Copy> Report reportOf(Copy &&copy)
{
    Report report;
    try {
        report.complete = copy(report);
    } catch (...) {
        report.complete = false;
        report.failure = std::current_exception();
    }
    return report;
}

// The space a file of that size takes on the volume, in whole clusters.
std::uint64_t clusterRounded(std::uint64_t size, std::int64_t clusterBytes)
{
    const auto cluster = std::uint64_t(clusterBytes);
    return (size + cluster - 1) / cluster * cluster;
}

// The bytes of a host file that fits into room; a larger one is found from its size and read
// no further than that.
Bytes readFitting(const fs::path &hostItem, std::uint64_t room, std::int64_t clusterBytes)
{
    // The largest size whose clusters fit.
    const auto cluster = std::uint64_t(clusterBytes);
    std::optional<Bytes> data = host::readFileWithin(hostItem, room / cluster * cluster);
    if (!data)
        throw GEMDOSError::diskFull();
    return std::move(*data);
}

// The hidden items directly inside a folder, which listing it leaves out, in name order.
std::vector<fs::path> hiddenChildren(const fs::path &folder)
{
    std::vector<fs::path> hidden;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with('.'))
            hidden.push_back(it->path());
    }
    std::sort(hidden.begin(), hidden.end());
    return hidden;
}

// One import under way: the volume, the question, the operation's log and the item's report.
struct Import
{
    GEMDOSFilesystem &volume;
    const OverwriteQuestion &askOverwrite;
    ImportLog &log;
    Report &report;
};

void noteRenamed(ImportLog &log, ShortNaming naming)
{
    if (std::find(log.renamed.begin(), log.renamed.end(), naming) == log.renamed.end())
        log.renamed.push_back(std::move(naming));
}

// parentPath is the image path of the folder copied into, below the directory the copy
// started in; a failed write leaves the path of its entry in the report's stoppedAt.
bool importTree(Import &import, const fs::path &hostItem, std::uint16_t cluster,
                const std::string &parentPath)
{
    host::stopIfRequested();
    GEMDOSFilesystem &volume = import.volume;
    Problems &problems = import.report.problems;
    // A location the host cannot examine counts as a file; reading it gives the error.
    std::error_code error;
    const fs::file_status status = fs::status(hostItem, error);
    const bool isFolder = fs::is_directory(status);
    // A link the user picked is followed; links met inside a folder are not, so no tree can
    // lead back into itself.
    if (isFolder && isLink(hostItem) && !parentPath.empty()) {
        problems.push_back("Skipped link to a folder: " + hostItem.string());
        return false;
    }
    if (!isFolder && fs::exists(status) && !fs::is_regular_file(status)) {
        // Reading a pipe or a device could block for ever.
        problems.push_back("Skipped special file: " + hostItem.string());
        return false;
    }

    std::string name = Filename83::sanitise(itemName(hostItem).string());
    const auto clash = volume.find(name, cluster);
    // An entry this operation made is never replaced: the item gets a name of its own.
    const auto ownClash = clash ? import.log.created.find({cluster, clash->displayName()})
                                : import.log.created.end();
    const bool replaces = clash && ownClash == import.log.created.end();
    const auto naming = [&](const auto &write) {
        try {
            return write();
        } catch (const GEMDOSError &) {
            import.report.stoppedAt = parentPath.empty() ? name : parentPath + '\\' + name;
            throw;
        }
    };
    // Read before anything is replaced, so that an unreadable item costs no entry. An item
    // that cannot be read is left out, and the rest goes on.
    Bytes data;
    std::vector<fs::path> children;
    try {
        if (isFolder) {
            children = host::listDirectory(hostItem);
            // Name order, so that a copy cut short has done a predictable part.
            std::sort(children.begin(), children.end());
        } else {
            const VolumeUsage usage = volume.usage();
            const std::uint64_t freed = replaces && !clash->isDirectory()
                                            ? clusterRounded(clash->fileSize, usage.clusterBytes)
                                            : 0;
            data = naming([&] {
                return readFitting(hostItem, std::uint64_t(usage.freeBytes) + freed,
                                   usage.clusterBytes);
            });
        }
    } catch (const host::HostError &unreadable) {
        problems.push_back(unreadable.what());
        return false;
    }

    const auto isTaken = [&](std::string_view candidate) {
        return volume.find(candidate, cluster).has_value();
    };
    // The item's own entry under storedName; a folder's contents go in with fill.
    const auto store = [&](const std::string &storedName) {
        return naming([&] {
            return isFolder ? volume.createDirectory(storedName, cluster)
                            : volume.writeFile(storedName, data, cluster);
        });
    };
    const auto fill = [&](const GEMDOSEntry &folder) {
        const std::vector<fs::path> hidden = hiddenChildren(hostItem);
        import.report.hiddenLeftOut.insert(import.report.hiddenLeftOut.end(), hidden.begin(),
                                           hidden.end());
        bool complete = true;
        for (const fs::path &child : children)
            complete &= importTree(import, child, folder.startCluster,
                                   parentPath.empty() ? name : parentPath + '\\' + name);
        return complete;
    };

    if (replaces) {
        if (!import.askOverwrite(name))
            return false;
        // A file over a file keeps the old one until the new contents are in place.
        if (!isFolder && clash->attributes.isFile()) {
            const GEMDOSEntry file = naming([&] { return volume.replaceFile(*clash, data); });
            import.log.created[{cluster, file.displayName()}] = hostItem;
            return true;
        }
        // Anything else is built whole under a temporary name beside the old entry, which
        // goes only then: a failure part-way leaves the old one as it was.
        const std::string temporary = uniqueShortName(name, isTaken);
        const GEMDOSEntry built = store(temporary);
        bool complete = true;
        try {
            if (isFolder)
                complete = fill(built);
            gemdostree::deleteTree(volume, *clash);
        } catch (...) {
            try {
                gemdostree::deleteTree(volume, built);
            } catch (const GEMDOSError &) {
                // The failure that matters is the one rethrown; check reports the rest.
            }
            throw;
        }
        naming([&] { volume.rename(built, name, cluster); });
        import.log.created[{cluster, name}] = hostItem;
        return complete;
    }
    if (clash) {
        // Two host names that shorten alike both stay.
        name = uniqueShortName(name, isTaken);
        noteRenamed(import.log, {ownClash->second, clash->displayName()});
        noteRenamed(import.log, {hostItem, name});
    }

    const GEMDOSEntry entry = store(name);
    import.log.created[{cluster, entry.displayName()}] = hostItem;
    return !isFolder || fill(entry);
}

// One export under way. askOverwrite is null for the silent export, which replaces without
// asking.
struct Export
{
    const GEMDOSFilesystem &volume;
    const OverwriteQuestion *askOverwrite;
    bool salvage;
    Problems &problems;
    ExportLog &log;
    CopiedFolders copiedFolders;
    std::size_t damagedMet = 0; // files and folders that could not be read

    // True the first time this copy meets the name; later it is a problem, so that nothing
    // this copy wrote is ever replaced by it.
    bool claim(const host::HostFolder &hostFolder, const std::string &name,
               const std::string &path)
    {
        if (log.written.insert(hostFolder.path() / name).second)
            return true;
        problems.push_back(visibleName(path) + " was not copied: another entry of this copy has " +
                           "the same name");
        return false;
    }
};

// Where the entry lies in the copy, "GAMES\PACMAN.PRG", for messages.
std::string childPath(const std::string &parentPath, const std::string &name)
{
    return parentPath.empty() ? name : parentPath + '\\' + name;
}

// The first clusters of a damaged file that its chain reaches intact, at most its size:
// the longest prefix that reads without an error, found by halving.
Bytes readablePart(const GEMDOSFilesystem &volume, const GEMDOSEntry &entry)
{
    const std::int64_t clusterBytes = volume.bootSector().bytesPerCluster();
    const auto sizeOf = [&](std::int64_t clusters) {
        return std::uint32_t(std::min<std::int64_t>(entry.fileSize, clusters * clusterBytes));
    };
    const auto reads = [&](std::int64_t clusters) {
        GEMDOSEntry prefix = entry;
        prefix.fileSize = sizeOf(clusters);
        try {
            volume.readFile(prefix);
            return true;
        } catch (const CoreError &) {
            return false;
        }
    };
    std::int64_t good = 0;
    std::int64_t bad = (std::int64_t(entry.fileSize) + clusterBytes - 1) / clusterBytes;
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (reads(middle) ? good : bad) = middle;
    }
    if (good == 0)
        return {};
    GEMDOSEntry prefix = entry;
    prefix.fileSize = sizeOf(good);
    return volume.readFile(prefix);
}

bool extractTree(Export &run, const GEMDOSEntry &entry, const host::HostFolder &hostFolder,
                 const std::string &parentPath);

bool extractChildren(Export &run, const std::vector<GEMDOSEntry> &children,
                     const host::HostFolder &into, const std::string &path)
{
    bool complete = true;
    for (const GEMDOSEntry &child : children)
        complete &= extractTree(run, child, into, path);
    return complete;
}

// A folder entry over an existing host item: the new folder is built beside it under a
// temporary name and takes its place only when complete, so a failure keeps the old one.
bool replaceWithFolder(Export &run, const std::vector<GEMDOSEntry> &children,
                       const host::HostFolder &hostFolder, const std::string &name,
                       const std::string &path)
{
    const std::string temporary = hostFolder.createTemporaryFolder(name);
    const auto removeTemporary = [&] {
        try {
            hostFolder.removeTree(temporary);
        } catch (const host::HostError &) {
            // Named so that it is recognisably ours; what matters is told otherwise.
        }
    };
    const std::size_t damagedBefore = run.damagedMet;
    // A tree with damage never takes the old item's place, so nothing is salvaged into it.
    const bool salvage = std::exchange(run.salvage, false);
    try {
        const bool complete = extractChildren(run, children, hostFolder.child(temporary), path);
        run.salvage = salvage;
        // What is there may be the only copy of what the image has lost.
        if (run.damagedMet != damagedBefore) {
            removeTemporary();
            run.problems.push_back(visibleName(path) +
                                   " was not copied over the existing item: not all of it can "
                                   "be read");
            return false;
        }
        // The old item may refuse to leave (kept by the user): the new one goes then.
        hostFolder.replace(temporary, name);
        return complete;
    } catch (...) {
        run.salvage = salvage;
        removeTemporary();
        throw;
    }
}

// A damaged file is never written half: with salvage its readable part goes beside it, under
// a name that says so.
bool writeDamagedFile(Export &run, const GEMDOSEntry &entry, const host::HostFolder &hostFolder,
                      const std::string &path, const CoreError &damage)
{
    const std::string shown = visibleName(path);
    ++run.damagedMet;
    if (!run.salvage) {
        run.problems.push_back(shown + " was not copied: " + damage.what());
        return false;
    }
    const Bytes part = readablePart(run.volume, entry);
    if (part.empty()) {
        run.problems.push_back(shown +
                               " was not copied, none of it can be read: " + damage.what());
        return false;
    }
    const std::string name = entry.displayName() + std::string(kPartialSuffix);
    const bool occupied = hostFolder.typeOf(name) != host::HostFolder::ItemType::none;
    if (run.askOverwrite && occupied) {
        // Told before asking: a no, or a question that stops the copy, still names the damage.
        run.problems.push_back(shown + " was not copied: " + damage.what());
        if (!(*run.askOverwrite)(name))
            return false;
        run.problems.pop_back();
    }
    hostFolder.writeFile(name, part, occupied);
    run.problems.push_back(shown + " is damaged: its first " + std::to_string(part.size()) +
                           " of " + std::to_string(entry.fileSize) + " bytes were saved as " +
                           visibleName(name) + ": " + damage.what());
    return false;
}

// True when a cluster the file's data lies in is reached by another entry's chain too: then
// at most one of them holds its own data. Unknown (false) when the volume cannot be walked.
bool isCrossLinked(const GEMDOSFilesystem &volume, const GEMDOSEntry &entry)
{
    try {
        const std::vector<int> &users = volume.clusterUsers();
        std::vector<std::uint16_t> chain = volume.fat().clusterChain(entry.startCluster);
        const std::int64_t clusterBytes = volume.bootSector().bytesPerCluster();
        chain.resize(std::min(
            chain.size(),
            std::size_t((std::int64_t(entry.fileSize) + clusterBytes - 1) / clusterBytes)));
        return std::any_of(chain.begin(), chain.end(),
                           [&](std::uint16_t cluster) { return users[cluster] > 1; });
    } catch (const CoreError &) {
        return false;
    }
}

// Writes the entry under name; an existing item there is replaced only when replacing.
bool writeEntry(Export &run, const GEMDOSEntry &entry, const host::HostFolder &hostFolder,
                const std::string &name, bool replacing, const std::string &path)
{
    if (!entry.isDirectory()) {
        // Read whole before the host is touched: a damaged image costs no host file.
        Bytes data;
        try {
            data = run.volume.readFile(entry);
        } catch (const CoreError &damage) {
            return writeDamagedFile(run, entry, hostFolder, path, damage);
        }
        hostFolder.writeFile(name, data, replacing);
        if (!isCrossLinked(run.volume, entry))
            return true;
        // Which of the entries holds its own data cannot be told: written, but not whole.
        run.problems.push_back(visibleName(path) +
                               " was copied, but its clusters are shared with another entry: "
                               "its contents may be that entry's");
        return false;
    }
    if (!run.copiedFolders.insert(entry.startCluster).second) {
        const auto error = GEMDOSError::corruptFilesystem(
            visibleName(entry.displayName()) + " uses the clusters of a folder already copied");
        run.problems.push_back(error.description());
        return false;
    }
    // Listed before anything is made, so a folder that cannot be read leaves nothing behind.
    std::vector<GEMDOSEntry> children;
    std::optional<std::int64_t> missing;
    try {
        children = run.volume.listDirectory(entry.startCluster);
        missing = run.volume.firstMissingByteOfFolder(entry.startCluster);
    } catch (const CoreError &damage) {
        ++run.damagedMet;
        run.problems.push_back(visibleName(path) + " was not copied: " + damage.what());
        return false;
    }
    const auto existing = hostFolder.typeOf(name);
    const bool intoNew = existing == host::HostFolder::ItemType::none;
    // The silent export adds to a folder that is there already.
    const bool addTo = !run.askOverwrite && existing == host::HostFolder::ItemType::folder;
    if (missing) {
        ++run.damagedMet;
        // What is there may be the only copy of what the image has lost.
        if (!intoNew && !addTo) {
            run.problems.push_back(visibleName(path) +
                                   " was not copied over the existing item: it " +
                                   missingBytesText(*missing));
            return false;
        }
        // What it still lists is copied; the entries it lost cannot even be named.
        run.problems.push_back(visibleName(path) + " is copied only in part: it " +
                               missingBytesText(*missing));
    }
    if (intoNew)
        return extractChildren(run, children, hostFolder.createFolder(name), path) && !missing;
    if (addTo)
        return extractChildren(run, children, hostFolder.child(name), path) && !missing;
    return replaceWithFolder(run, children, hostFolder, name, path);
}

bool extractTree(Export &run, const GEMDOSEntry &entry, const host::HostFolder &hostFolder,
                 const std::string &parentPath)
{
    host::stopIfRequested();
    const std::string name = entry.displayName();
    if (!isSafeHostName(name)) {
        run.problems.push_back(GEMDOSError::invalidName(visibleName(name)).description());
        return false;
    }
    const std::string path = childPath(parentPath, name);
    if (!run.claim(hostFolder, name, path))
        return false;
    const bool occupied = hostFolder.typeOf(name) != host::HostFolder::ItemType::none;
    if (run.askOverwrite && occupied && !(*run.askOverwrite)(name))
        return false;
    try {
        return writeEntry(run, entry, hostFolder, name, occupied, path);
    } catch (const host::HostError &unwritable) {
        // This item could not be written; the others may still be.
        run.problems.push_back(unwritable.what());
        return false;
    }
}

// True when inner is folder itself or lies somewhere below it.
bool isWithin(const fs::path &inner, const fs::path &folder)
{
    const auto resolved = [](const fs::path &location) {
        std::error_code error;
        fs::path path = fs::weakly_canonical(fs::absolute(location, error), error);
        return path.has_filename() ? path : path.parent_path();
    };
    const fs::path a = resolved(inner);
    const fs::path b = resolved(folder);
    auto [endOfFolder, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return endOfFolder == b.end();
}

} // namespace

std::string Report::failureText() const
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const GEMDOSError &error) {
        if (stoppedAt.empty())
            return error.what();
        // The volume names only the entry; the report knows where it lies in the copy.
        if (error.kind() == GEMDOSError::Kind::diskFull)
            return GEMDOSError::diskFull(visibleName(stoppedAt)).description();
        return error.what() + (" while writing '" + visibleName(stoppedAt) + "'");
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

void Report::rethrowFailure() const
{
    if (failure)
        std::rethrow_exception(failure);
}

Report importItem(GEMDOSFilesystem &fs, const std::filesystem::path &hostItem,
                  std::uint16_t directoryCluster, const OverwriteQuestion &askOverwrite,
                  ImportLog &log)
{
    return reportOf([&](Report &report) {
        Import import{fs, askOverwrite, log, report};
        return importTree(import, hostItem, directoryCluster, {});
    });
}

Report extractEntry(const GEMDOSFilesystem &fs, const GEMDOSEntry &entry,
                    const std::filesystem::path &hostFolder, const OverwriteQuestion &askOverwrite,
                    Salvage salvage, ExportLog *log)
{
    return reportOf([&](Report &report) {
        ExportLog ownLog;
        Export run{fs,
                   &askOverwrite,
                   salvage == Salvage::readablePart,
                   report.problems,
                   log ? *log : ownLog,
                   {}};
        return extractTree(run, entry, host::HostFolder::open(hostFolder), {});
    });
}

Report exportDirectory(const GEMDOSFilesystem &fs, const GEMDOSEntry &directory,
                       const std::filesystem::path &hostFolder)
{
    return reportOf([&](Report &report) {
        ExportLog log;
        Export run{fs, nullptr, false, report.problems, log, {directory.startCluster}};
        return extractChildren(run, fs.listDirectory(directory.startCluster),
                               host::HostFolder::open(hostFolder), {});
    });
}

bool isSafeHostName(std::string_view displayName)
{
    // No real Atari name holds a control character: such a name is a damaged entry's, and a
    // line break or an escape in a host name misleads every listing of it.
    const auto isControl = [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    };
    return !displayName.empty() && displayName != "." && displayName != ".." &&
           displayName.find_first_of("/\\") == std::string_view::npos &&
           std::none_of(displayName.begin(), displayName.end(), isControl);
}

std::string visibleName(std::string_view name)
{
    std::string text;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          unsigned(static_cast<unsigned char>(c)));
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

Report copyHostItem(const std::filesystem::path &source,
                    const std::filesystem::path &destinationFolder,
                    const OverwriteQuestion &askOverwrite)
{
    return reportOf([&](Report &) {
        const fs::path name = itemName(source);
        const fs::path target = destinationFolder / name;
        std::error_code error;
        if (fs::equivalent(source, target, error))
            return false;
        if (host::isDirectory(source).value_or(false) && !isLink(source) &&
            isWithin(destinationFolder, source))
            throw host::HostError(source,
                                  "Cannot copy the folder " + name.string() + " into itself");
        // Replacing the target would delete the source with it.
        if (isOccupied(target) && isWithin(source, target))
            throw host::HostError(target,
                                  "Cannot replace " + name.string() + " with an item inside it");
        if (!isOccupied(target)) {
            host::copy(source, target);
            return true;
        }
        if (!askOverwrite(name.string()))
            return false;
        // Copied beside the old item first, which is replaced only by the complete copy.
        const host::HostFolder folder = host::HostFolder::open(destinationFolder);
        const std::string temporary = folder.createTemporaryFolder(name.string());
        folder.removeTree(temporary);
        host::copy(source, destinationFolder / temporary);
        try {
            folder.replace(temporary, name.string());
        } catch (...) {
            host::remove(destinationFolder / temporary);
            throw;
        }
        return true;
    });
}

std::vector<ShortNaming> changedNames(const ImportLog &log)
{
    std::vector<ShortNaming> changed = log.renamed;
    for (const auto &[place, hostItem] : log.created) {
        const std::string &stored = place.second;
        if (stored != Filename83::toUpper(itemName(hostItem).string()))
            changed.push_back({hostItem, stored});
    }
    std::sort(changed.begin(), changed.end(), [](const ShortNaming &a, const ShortNaming &b) {
        return std::tie(a.hostItem, a.shortName) < std::tie(b.hostItem, b.shortName);
    });
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

} // namespace hosttransfer
