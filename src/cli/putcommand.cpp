/*
 * Runs the "put" command. Every host source is first checked to exist; then ImageFile::edit opens
 * the image and calls back with its volume, where each source is imported in turn into one folder
 * and renamings gather in a shared ImportLog. A volume failure is thrown as HostError out of the
 * callback, which abandons the edit; per-item problems are printed and the run goes on. Only after
 * the edit returns are renamings reported, on stderr and, with --json, as JSON. Any incomplete
 * item makes the exit status a failure.
 */
#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "cli/jsonwriter.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hosttransfer.h"
#include "host/hostfilesystem.h"
#include "host/interrupted.h"

#include <ostream>

namespace {

// A failure of the volume (disk or directory full) names the host item it stopped at; the
// host's own errors name their file already.
std::string failureNaming(const hosttransfer::Report &report, const std::string &hostItem)
{
    // Rethrowing is how the report's failure is sorted by its type; an interruption passes
    // straight through to run.
    try {
        report.rethrowFailure();
    } catch (const host::Interrupted &) {
        throw;
    } catch (const GEMDOSError &error) {
        // Only a disk-full or directory-full error that carries no detail of its own gets the
        // quoted host item appended.
        const bool unnamed =
            error.detail().empty() && (error.kind() == GEMDOSErrorKind::diskFull ||
                                       error.kind() == GEMDOSErrorKind::directoryFull);
        return unnamed ? error.description() + ": " + host::quoted(hostItem) : error.description();
    } catch (const std::exception &error) {
        return error.what();
    }
    // Reached only when rethrowFailure returns without throwing.
    return {};
}

// args[0] is IMAGE and the rest are host sources; there is at least one, since putCommand asks for
// two positionals.
int run(const CommandLine &line, Console &console)
{
    const std::vector<std::string> &args = line.positionals();
    const auto output = line.value("--output");
    // A missing source is found before the image is even loaded.
    for (std::size_t i = 1; i < args.size(); ++i)
        host::requireItem(args[i]);

    const bool force = line.has("--force");
    // One overwrite policy, taken from --force, serves every item.
    const auto askOverwrite = overwriteOnlyWhen(force);
    bool complete = true;
    hosttransfer::ImportLog log;
    try {
        ImageFile::edit(
            args.front(), line.value("--member"), output, force,
            [&](GEMDOSFilesystem &volume) {
                // The target folder is resolved once, before any import. Without --to the items go
                // into the root.
                const std::uint16_t cluster =
                    ImageLocation::resolve(volume, line.value("--to").value_or("/"))
                        .directoryCluster(volume);
                for (std::size_t i = 1; i < args.size(); ++i) {
                    const hosttransfer::Report report =
                        hosttransfer::importItem(volume, args[i], cluster, askOverwrite, log);
                    for (const std::string &problem : report.problems)
                        console.err << problem << '\n';
                    // A failure of the volume leaves the image unsaved; what was left out is named
                    // and the rest goes on.
                    if (report.failure)
                        throw host::HostError(args[i], failureNaming(report, args[i]));
                    // Stays false once any item was left incomplete, while the loop still imports
                    // the rest.
                    complete &= report.complete;
                }
            },
            partitionNumber(line));
    } catch (const host::Interrupted &stop) {
        // The image is saved only when every item is in.
        throw host::Interrupted(stop.signalNumber(), "the image was not changed");
    }
    // Told only once the image holds them.
    for (const hosttransfer::ShortNaming &naming : log.renamed)
        console.err << "Stored " << naming.hostItem.string() << " as " << naming.shortName << '\n';
    // Writes {"renamed":[{"host":…,"name":…}]} with the same pairs that went to stderr, followed
    // by a newline.
    if (line.has("--json")) {
        JsonWriter json(console.out);
        json.beginObject().key("renamed").beginArray();
        for (const hosttransfer::ShortNaming &naming : log.renamed) {
            json.beginObject()
                .key("host")
                .string(naming.hostItem.string())
                .key("name")
                .string(naming.shortName)
                .endObject();
        }
        json.endArray().endObject();
        console.out << '\n';
    }
    return complete ? kExitSuccess : kExitFailure;
}

} // namespace

// Takes at least two positionals (IMAGE and one HOSTSRC) with no upper bound, plus the shared
// member and partition options.
Command putCommand()
{
    return {"put",
            "IMAGE HOSTSRC... [--to DIR] [--force] [--json] [-o FILE]",
            "Copies host files and folders into the image under sanitised 8.3 names;\n"
            "folders go in with their trees, hidden items inside them are left out, and\n"
            "links to folders are not followed. Time stamps are not carried over.\n"
            "Items whose names shorten alike never replace each other: the later ones get\n"
            "a numeric tail (QUARTE~1.TXT), and each such item is named on stderr.\n"
            "  --to DIR       the folder in the image to copy into (default: the root)\n"
            "  -f, --force    replace an entry that was there before, with everything\n"
            "                 inside it, and with -o an existing FILE\n"
            "  --json         {renamed: [{host, name}]}: the items named on stderr\n" +
                imagecontainer::outputOptionHelp() + memberOptionHelp(),
            {{"--to", "", true},
             {"--force", "-f", false},
             {"--json", "", false},
             {"--output", "-o", true},
             kMemberOption,
             kPartitionOption},
            2,
            Command::kAny,
            run};
}
