/*
 * The image-editing subcommands mkdir, rm, mv and ren. Each run function gives edit() a change
 * that works on the opened volume, and edit() passes that change to ImageFile::edit along with the
 * image path, member, output, force and partition. The first positional is the image, so the loops
 * start at index 1; mv takes the last positional as the target folder.
 */
#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"

namespace {

const OptionSpec kOutputOption{"--output", "-o", true};
const OptionSpec kForceOption{"--force", "-f", false};
const std::string kForceHelp = "  -f, --force    with -o: replace an existing FILE\n";

void edit(const CommandLine &line, const std::function<void(GEMDOSFilesystem &)> &change)
{
    ImageFile::edit(line.positionals().front(), line.value("--member"), line.value("--output"),
                    line.has("--force"), change, partitionNumber(line));
}

// The entry a path names; the root cannot be removed, moved or renamed.
GEMDOSEntry existingEntry(const GEMDOSFilesystem &volume, std::string_view path)
{
    // resolve leaves entry empty for the root, which has no entry of its own, and that case is
    // reported as the invalid name "/".
    const ImageLocation location = ImageLocation::resolve(volume, path);
    if (!location.entry)
        throw GEMDOSError::invalidName("/");
    return *location.entry;
}

void makeFolder(GEMDOSFilesystem &volume, std::string_view path, bool withParents)
{
    const std::vector<std::string> parts = ImageLocation::split(path);
    // An empty path names the root: without -p it already exists; with -p the loop simply does
    // nothing.
    if (parts.empty() && !withParents)
        throw GEMDOSError::fileAlreadyExists("/");
    ImageLocation current;
    std::string walked;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const auto entries = current.list(volume);
        // The name is looked up first as typed, then in its 8.3-sanitised form, so a name that
        // sanitises to an existing entry counts as that entry.
        auto found = gemdostree::findByName(entries, parts[i]);
        if (!found)
            found = gemdostree::findByName(entries, Filename83::sanitise(parts[i]));
        // With -p, an existing folder at any depth is reused; without it, the last part must be
        // new and every earlier part must already exist.
        if (found && last && !withParents)
            throw GEMDOSError::fileAlreadyExists(found->displayName());
        if (!found && !last && !withParents)
            throw GEMDOSError::fileNotFound(walked + "/" + parts[i]);
        const std::uint16_t parent = current.directoryCluster(volume);
        // Moves current down one level: the found or newly created folder is where the next part
        // is looked up, and parent is kept as its parent cluster.
        current.entry = found ? *found : volume.createDirectory(parts[i], parent);
        current.parentCluster = parent;
        walked += "/" + current.entry->displayName();
        current.path = walked;
        // An existing file met on the way ends the walk with notADirectory for the path walked so
        // far.
        if (!current.entry->isDirectory())
            throw GEMDOSError::notADirectory(walked);
    }
}

int runMkdir(const CommandLine &line, Console &)
{
    const auto &args = line.positionals();
    edit(line, [&](GEMDOSFilesystem &volume) {
        // Paths are made in turn within the one edit, and a throw on any of them ends the loop.
        for (std::size_t i = 1; i < args.size(); ++i)
            makeFolder(volume, args[i], line.has("--parents"));
    });
    return kExitSuccess;
}

int runRm(const CommandLine &line, Console &)
{
    const auto &args = line.positionals();
    edit(line, [&](GEMDOSFilesystem &volume) {
        for (std::size_t i = 1; i < args.size(); ++i)
            gemdostree::deleteTree(volume, existingEntry(volume, args[i]));
    });
    return kExitSuccess;
}

int runMv(const CommandLine &line, Console &)
{
    const auto &args = line.positionals();
    edit(line, [&](GEMDOSFilesystem &volume) {
        for (std::size_t i = 1; i + 1 < args.size(); ++i) {
            // Found afresh each time: an earlier move gives the target folder's entries new
            // places.
            const GEMDOSEntry entry = existingEntry(volume, args[i]);
            // The destination is the last positional: with IMAGE a b DIR, a is moved into DIR and
            // then b.
            const auto target =
                ImageLocation::resolve(volume, args.back()).directoryCluster(volume);
            gemdostree::moveEntry(volume, entry, target);
        }
    });
    return kExitSuccess;
}

int runRen(const CommandLine &line, Console &)
{
    const auto &args = line.positionals();
    edit(line, [&](GEMDOSFilesystem &volume) {
        // renCommand below allows exactly three positionals (IMAGE PATH NEWNAME), and
        // parentCluster is passed to rename with the entry.
        const ImageLocation location = ImageLocation::resolve(volume, args[1]);
        if (!location.entry)
            throw GEMDOSError::invalidName("/");
        volume.rename(*location.entry, args[2], location.parentCluster);
    });
    return kExitSuccess;
}

} // namespace

// Needs the image and at least one folder; -o and -f work as in the other edit commands.
Command mkdirCommand()
{
    return {
        "mkdir",
        "IMAGE DIR... [-p] [-o FILE [--force]]",
        "Creates folders in the image; the name is sanitised to 8.3.\n"
        "  -p, --parents  create missing parent folders; an existing folder is no error\n" +
            imagecontainer::outputOptionHelp() + kForceHelp + memberOptionHelp(),
        {{"--parents", "-p", false}, kOutputOption, kForceOption, kMemberOption, kPartitionOption},
        2,
        Command::kAny,
        runMkdir};
}

Command rmCommand()
{
    return {"rm",
            "IMAGE PATH... [-o FILE [--force]]",
            "Removes files and folders from the image, folders with everything inside them.\n" +
                imagecontainer::outputOptionHelp() + kForceHelp + memberOptionHelp(),
            {kOutputOption, kForceOption, kMemberOption, kPartitionOption},
            2,
            Command::kAny,
            runRm};
}

Command mvCommand()
{
    return {"mv",
            "IMAGE PATH... DIR [-o FILE [--force]]",
            "Moves files and folders into the folder DIR of the image. Only their entries\n"
            "move: data, dates and attributes stay, so a move needs no free space unless\n"
            "DIR must grow.\n" +
                imagecontainer::outputOptionHelp() + kForceHelp + memberOptionHelp(),
            {kOutputOption, kForceOption, kMemberOption, kPartitionOption},
            3,
            Command::kAny,
            runMv};
}

Command renCommand()
{
    return {"ren",
            "IMAGE PATH NEWNAME [-o FILE [--force]]",
            "Renames an entry in place; the new name is sanitised to 8.3 and must not be\n"
            "used by another entry of the same folder.\n" +
                imagecontainer::outputOptionHelp() + kForceHelp + memberOptionHelp(),
            {kOutputOption, kForceOption, kMemberOption, kPartitionOption},
            3,
            3,
            runRen};
}
