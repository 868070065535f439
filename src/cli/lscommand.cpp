/*
 * Implements the ls command, which lists one folder of an image, or the roots of several images.
 * run decides whether a second argument is a folder inside the image or another image file, then
 * calls listImage once or hands each image to batchrun::run. listImage resolves the folder and
 * gathers every row with collect, which descends into subfolders when asked and remembers the
 * start clusters already entered. Only then does it print the rows as names, long lines or JSON,
 * with any folders it skipped reported on stderr and reflected in the exit status.
 */
#include "cli/batchrun.h"
#include "cli/command.h"
#include "cli/entryformat.h"
#include "cli/imagefile.h"
#include "cli/imagelocation.h"
#include "cli/jsonwriter.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hosttransfer.h"
#include "host/hostfilesystem.h"
#include "image/diskimageformat.h"

#include <ostream>
#include <set>

namespace {

struct Row
{
    GEMDOSEntry entry;
    // Parts are joined with "/", for example "GAMES/SAVE".
    std::string path; // relative to the listed folder
};

struct Listing
{
    std::vector<Row> rows;
    // Folders left unlisted because their clusters were already listed, one line each.
    std::vector<std::string> problems;
    // Start clusters of the folders entered so far, including the listed folder itself.
    std::set<std::uint16_t> listedFolders;
};

// Collected whole before anything is printed, so a failure prints no partial listing.
void collect(const GEMDOSFilesystem &volume, const std::vector<GEMDOSEntry> &entries,
             const std::string &prefix, bool recursive, Listing &listing)
{
    for (const GEMDOSEntry &entry : entries) {
        const std::string path = prefix + entry.displayName();
        listing.rows.push_back({entry, path});
        // A folder is always listed as a row, but it is entered only with --recursive and a start
        // cluster of at least 2.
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
        // Rows below get this folder's path and "/" as their prefix.
        collect(volume, volume.listDirectory(entry.startCluster), path + "/", recursive, listing);
    }
}

void writeJson(JsonWriter &json, const std::vector<Row> &rows)
{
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
}

// In a batch the JSON is one object a line, {image, entries}, and the text starts with a
// line naming the image and ends with an empty one.
int listImage(const CommandLine &line, const std::string &path, const std::string &dir, bool batch,
              Console &console)
{
    ImageFile file(path, line.value("--member"), partitionNumber(line));
    const GEMDOSFilesystem &volume = file.volume();
    const ImageLocation location = ImageLocation::resolve(volume, dir);

    Listing listing;
    // Recording the starting folder's cluster catches a subfolder that points back to it at the
    // first level; the root is never recorded.
    if (location.entry && location.entry->startCluster >= 2)
        listing.listedFolders.insert(location.entry->startCluster);
    // list throws notADirectory when DIR names a file, before anything is printed.
    collect(volume, location.list(volume), "", line.has("--recursive"), listing);
    const std::vector<Row> &rows = listing.rows;
    // Problems go to stderr first; the listing is still printed in full and only the exit status
    // shows them.
    for (const std::string &problem : listing.problems)
        console.err << problem << '\n';
    const int status = listing.problems.empty() ? kExitSuccess : kExitFailure;

    if (line.has("--json")) {
        JsonWriter json(console.out);
        if (batch) {
            // In a batch the array sits under "entries" in an object that also names the image.
            json.beginObject().key("image").string(path).key("entries");
            writeJson(json, rows);
            json.endObject();
        } else {
            writeJson(json, rows);
        }
        console.out << '\n';
        return status;
    }
    if (batch)
        console.out << hosttransfer::visibleName(path) << ":\n";
    for (const Row &row : rows) {
        // Folders get a trailing "/", both in plain and in long lines.
        const std::string shown =
            hosttransfer::visibleName(row.path) + (row.entry.isDirectory() ? "/" : "");
        if (line.has("--long"))
            console.out << entryformat::longLine(row.entry, shown) << '\n';
        else
            console.out << shown << '\n';
    }
    if (batch)
        console.out << '\n';
    return status;
}

// An image file on the computer, as opposed to a folder inside the image.
bool isImageFile(const std::string &argument)
{
    // Needs a recognized image format and a name that is not a folder on the host.
    return detectDiskImageFormat(argument) && host::isDirectory(argument) == false;
}

int run(const CommandLine &line, Console &console)
{
    const std::vector<std::string> &args = line.positionals();
    // One argument, or two where the second is no image file, lists a single image, so "ls a.st
    // GAMES" lists that folder while "ls a.st b.st" lists both roots; three or more arguments are
    // always a batch.
    if (args.size() == 1 || (args.size() == 2 && !isImageFile(args[1]))) {
        // The batch options are checked in single mode too.
        batchrun::checkJobs(line);
        return listImage(line, args[0], args.size() > 1 ? args[1] : "/", false, console);
    }
    // In a batch every image is listed from its root and writes to its own Console.
    return batchrun::run(args, line, console, [&](std::size_t i, Console &own) {
        return listImage(line, args[i], "/", true, own);
    });
}

} // namespace

Command lsCommand()
{
    return {"ls",
            "IMAGE [DIR | IMAGE...] [-l] [-R] [--json] [-j N] [-q]",
            "Lists a folder of the image (the root by default), one entry a line; folders\n"
            "end in \"/\". Several image files (a second argument that is an image file on\n"
            "this computer, not a folder in the image) are each listed from the root,\n"
            "after a line with the image's name; one that cannot be read is named on\n"
            "stderr while the others go on.\n"
            "  -l, --long       attribute letters (RHSA), size and date columns\n"
            "  -R, --recursive  the whole tree, as paths relative to DIR; a folder that\n"
            "                   shares the clusters of one already listed is named on\n"
            "                   stderr and not entered, and the exit status is 1\n"
            "  --json           an array of {name, path, isDir, size, attributes, date},\n"
            "                   the date in ISO 8601: the stored local time and its offset;\n"
            "                   with several images one object a line, {image, entries}\n" +
                batchrun::optionsHelp() + memberOptionHelp(),
            batchrun::options({{"--long", "-l", false},
                               {"--recursive", "-R", false},
                               {"--json", "", false},
                               kMemberOption,
                               kPartitionOption}),
            1,
            Command::kAny,
            run};
}
