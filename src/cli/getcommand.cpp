/*
 * The get subcommand copies entries out of an opened image into a host folder. Every source is
 * resolved first, so a bad path fails before anything is written. Each entry then goes through
 * hosttransfer::extractEntry with one shared ExportLog; its problems are printed, and incomplete
 * items only change the exit status. A failure stops the loop with a summary of how far the copy
 * got.
 */
#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hosttransfer.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"
#include "host/interrupted.h"

#include <new>
#include <ostream>

namespace {

int run(const CommandLine &line, Console &console)
{
    const std::vector<std::string> &args = line.positionals();
    ImageFile file(args.front(), line.value("--member"), partitionNumber(line));
    const GEMDOSFilesystem &volume = file.volume();
    const std::filesystem::path destination = args.back();

    // Every source is found before anything is written.
    std::vector<GEMDOSEntry> entries;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        const ImageLocation location = ImageLocation::resolve(volume, args[i]);
        if (location.entry) {
            entries.push_back(*location.entry);
        } else {
            // A source that names the root stands for all the root's entries, in its place in the
            // list.
            const auto root = volume.listRootDirectory();
            entries.insert(entries.end(), root.begin(), root.end());
        }
    }
    host::createDirectories(destination);

    const auto askOverwrite = overwriteOnlyWhen(line.has("--force"));
    const auto salvage = line.has("--salvage") ? hosttransfer::Salvage::readablePart
                                               : hosttransfer::Salvage::nothing;
    // The same log is passed to every extractEntry call of this copy.
    hosttransfer::ExportLog log;
    bool refused = false;
    std::size_t copied = 0;
    const auto summary = [&] {
        return std::to_string(copied) + " of " + std::to_string(entries.size()) +
               " items were copied whole to " + host::quoted(destination);
    };
    for (const GEMDOSEntry &entry : entries) {
        const hosttransfer::Report report =
            hosttransfer::extractEntry(volume, entry, destination, askOverwrite, salvage, &log);
        for (const std::string &problem : report.problems)
            console.err << problem << '\n';
        // An incomplete item lets the loop go on; it only sets the exit status to 1 and adds the
        // summary line at the end.
        refused |= !report.complete;
        if (report.failure) {
            const std::string stop = summary() + "; '" +
                                     hosttransfer::visibleName(entry.displayName()) +
                                     "' was where it stopped";
            // rethrowFailure raises the stored error so that its type decides the outcome: an
            // interruption is rethrown with the stop summary as its text, an out-of-memory error
            // passes through unchanged, and any other error is printed with the summary and ends
            // with status 1.
            try {
                report.rethrowFailure();
            } catch (const host::Interrupted &interruption) {
                throw host::Interrupted(interruption.signalNumber(), stop);
            } catch (const std::bad_alloc &) {
                throw;
            } catch (const std::exception &error) {
                console.err << error.what() << '\n' << stop << '\n';
                return kExitFailure;
            }
        }
        // The failing entry is never counted because the return comes first: if the third of five
        // entries fails after two whole copies, the summary reads "2 of 5".
        copied += report.complete ? 1 : 0;
    }
    if (refused)
        console.err << summary() << '\n';
    return refused ? kExitFailure : kExitSuccess;
}

} // namespace

Command getCommand()
{
    return {"get",
            "IMAGE SRC... HOSTDEST [--force] [--salvage]",
            "Copies files and folders (with their trees) out of the image into the host\n"
            "folder HOSTDEST, which is created when missing. SRC \"/\" copies the whole root.\n"
            "An entry whose name could leave HOSTDEST or another entry of this copy has\n"
            "taken, a damaged file and a folder that cannot be read are each named on\n"
            "stderr with the reason, and the rest goes on; the exit status is then 1, after\n"
            "a line saying how many items were copied whole. A damaged file is never\n"
            "written in part; a file whose clusters another entry shares is written, and\n"
            "named.\n"
            "  -f, --force  replace existing host items (a folder as a whole)\n"
            "  --salvage    write the readable start of a damaged file as NAME.partial\n" +
                memberOptionHelp(),
            {{"--force", "-f", false}, {"--salvage", "", false}, kMemberOption, kPartitionOption},
            3,
            Command::kAny,
            run};
}
