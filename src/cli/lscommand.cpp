#include "cli/command.h"
#include "cli/entryformat.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "cli/jsonwriter.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hosttransfer.h"

#include <ostream>
#include <set>

namespace {

struct Row
{
    GEMDOSEntry entry;
    std::string path; // relative to the listed folder
};

struct Listing
{
    std::vector<Row> rows;
    // Folders left unlisted because their clusters were already listed, one line each.
    std::vector<std::string> problems;
    std::set<std::uint16_t> listedFolders;
};

// Collected whole before anything is printed, so a failure prints no partial listing.
void collect(const GEMDOSFilesystem &volume, const std::vector<GEMDOSEntry> &entries,
             const std::string &prefix, bool recursive, Listing &listing)
{
    for (const GEMDOSEntry &entry : entries) {
        const std::string path = prefix + entry.displayName();
        listing.rows.push_back({entry, path});
        if (!recursive || !entry.isDirectory() || entry.startCluster < 2)
            continue;
        // A folder pointing back to an ancestor would otherwise be listed for ever; the rest
        // of the tree is still worth seeing.
        if (!listing.listedFolders.insert(entry.startCluster).second) {
            listing.problems.push_back(
                GEMDOSError::corruptFilesystem(hosttransfer::visibleName(path) +
                                               " uses the clusters of a folder already listed")
                    .description());
            continue;
        }
        collect(volume, volume.listDirectory(entry.startCluster), path + "/", recursive, listing);
    }
}

void printJson(const std::vector<Row> &rows, std::ostream &out)
{
    JsonWriter json(out);
    json.beginArray();
    for (const Row &row : rows) {
        const GEMDOSEntry &e = row.entry;
        json.beginObject()
            .key("name")
            .string(e.displayName())
            .key("path")
            .string(row.path)
            .key("isDir")
            .boolean(e.isDirectory())
            .key("size")
            .number(e.fileSize)
            .key("attributes")
            .number(e.attributes.rawValue)
            .key("date")
            .string(entryformat::isoDate(e.fatDate, e.fatTime))
            .endObject();
    }
    json.endArray();
    out << '\n';
}

int run(const CommandLine &line, Console &console)
{
    ImageFile file(line.positionals()[0], partitionNumber(line));
    const GEMDOSFilesystem &volume = file.volume();
    const std::string dir = line.positionals().size() > 1 ? line.positionals()[1] : "/";
    const ImageLocation location = ImageLocation::resolve(volume, dir);

    Listing listing;
    if (location.entry && location.entry->startCluster >= 2)
        listing.listedFolders.insert(location.entry->startCluster);
    collect(volume, location.list(volume), "", line.has("--recursive"), listing);
    const std::vector<Row> &rows = listing.rows;
    for (const std::string &problem : listing.problems)
        console.err << problem << '\n';
    const int status = listing.problems.empty() ? kExitSuccess : kExitFailure;

    if (line.has("--json")) {
        printJson(rows, console.out);
        return status;
    }
    for (const Row &row : rows) {
        const std::string shown =
            hosttransfer::visibleName(row.path) + (row.entry.isDirectory() ? "/" : "");
        if (line.has("--long"))
            console.out << entryformat::longLine(row.entry, shown) << '\n';
        else
            console.out << shown << '\n';
    }
    return status;
}

} // namespace

Command lsCommand()
{
    return {"ls",
            "IMAGE [DIR] [-l] [-R] [--json]",
            "Lists a folder of the image (the root by default), one entry a line; folders\n"
            "end in \"/\".\n"
            "  -l, --long       attribute letters (RHSA), size and date columns\n"
            "  -R, --recursive  the whole tree, as paths relative to DIR; a folder that\n"
            "                   shares the clusters of one already listed is named on\n"
            "                   stderr and not entered, and the exit status is 1\n"
            "  --json           an array of {name, path, isDir, size, attributes, date},\n"
            "                   the date in ISO 8601: the stored local time and its offset\n",
            {{"--long", "-l", false},
             {"--recursive", "-R", false},
             {"--json", "", false},
             kPartitionOption},
            1,
            2,
            run};
}
