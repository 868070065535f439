#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hosttransfer.h"
#include "host/hostfilesystem.h"

#include <ostream>

namespace {

// A failure of the volume (disk or directory full) names the host item it stopped at; the
// host's own errors name their file already.
std::string failureNaming(const hosttransfer::Report &report, const std::string &hostItem)
{
    try {
        report.rethrowFailure();
    } catch (const GEMDOSError &error) {
        const bool unnamed = error.kind() == GEMDOSErrorKind::diskFull ||
                             error.kind() == GEMDOSErrorKind::directoryFull;
        return unnamed ? error.description() + ": " + host::quoted(hostItem) : error.description();
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

int run(const CommandLine &line, Console &console)
{
    const std::vector<std::string> &args = line.positionals();
    const auto output = line.value("--output");
    // A missing source is found before the image is even loaded.
    for (std::size_t i = 1; i < args.size(); ++i)
        host::requireItem(args[i]);

    const bool force = line.has("--force");
    const auto askOverwrite = overwriteOnlyWhen(force);
    bool complete = true;
    ImageFile::edit(args.front(), output, force, [&](GEMDOSFilesystem &volume) {
        const std::uint16_t cluster =
            ImageLocation::resolve(volume, line.value("--to").value_or("/")).directoryCluster();
        for (std::size_t i = 1; i < args.size(); ++i) {
            const hosttransfer::Report report =
                hosttransfer::importItem(volume, args[i], cluster, askOverwrite);
            for (const std::string &problem : report.problems)
                console.err << problem << '\n';
            // A failure of the volume leaves the image unsaved; what was left out is named and
            // the rest goes on.
            if (report.failure)
                throw host::HostError(args[i], failureNaming(report, args[i]));
            complete &= report.complete;
        }
    });
    return complete ? kExitSuccess : kExitFailure;
}

} // namespace

Command putCommand()
{
    return {"put",
            "IMAGE HOSTSRC... [--to DIR] [--force] [-o FILE]",
            "Copies host files and folders into the image under sanitised 8.3 names;\n"
            "folders go in with their trees, hidden items inside them are left out, and\n"
            "links to folders are not followed. Time stamps are not carried over.\n"
            "  --to DIR       the folder in the image to copy into (default: the root)\n"
            "  -f, --force    replace an entry of the same name with everything inside it,\n"
            "                 and with -o an existing FILE\n" +
                imagecontainer::outputOptionHelp(),
            {{"--to", "", true}, {"--force", "-f", false}, {"--output", "-o", true}},
            2,
            Command::kAny,
            run};
}
