/*
 * The check command: loads each image named on the command line, at the chosen member and
 * partition, runs checkVolume over it and prints the problems as text lines or as one JSON object
 * per image. batchrun::eachImage runs a single image directly and several in parallel. The exit
 * status tells whether any problem was found.
 */
#include "cli/batchrun.h"
#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/jsonwriter.h"
#include "gemdos/hosttransfer.h"
#include "gemdos/volumecheck.h"

#include <ostream>

namespace {

// In a batch each JSON object and each problem line names its image.
int checkImage(const CommandLine &line, const std::string &path, bool batch, Console &console)
{
    // A load that throws ends this image; in a batch batchrun turns the exception into one failure
    // line naming the image, and the other images go on.
    const auto image = ImageFile::load(path, line.value("--member"), partitionNumber(line));
    const std::vector<VolumeProblem> problems = checkVolume(*image);
    if (line.has("--json")) {
        JsonWriter writer(console.out);
        writer.beginObject();
        // The image key appears only in a batch, so a single image's object has just clean and
        // problems.
        if (batch)
            writer.key("image").string(path);
        // clean is true exactly when the problem list is empty.
        writer.key("clean").boolean(problems.empty()).key("problems").beginArray();
        for (const VolumeProblem &problem : problems)
            writer.beginObject()
                .key("kind")
                .string(VolumeProblem::kindName(problem.kind))
                .key("path")
                .string(problem.path)
                .key("description")
                .string(problem.description)
                .endObject();
        writer.endArray().endObject();
        // Each image's output ends with a newline.
        console.out << '\n';
    } else {
        // The prefix and every problem text go through visibleName before they are printed.
        const std::string prefix = batch ? hosttransfer::visibleName(path) + ": " : "";
        for (const VolumeProblem &problem : problems)
            console.out << prefix << hosttransfer::visibleName(problem.text()) << '\n';
    }
    // A volume with problems exits with 1 even though the check itself ran, in text and JSON mode
    // alike.
    return problems.empty() ? kExitSuccess : kExitFailure;
}

int run(const CommandLine &line, Console &console)
{
    return batchrun::eachImage(line, console,
                               [&](const std::string &path, bool batch, Console &out) {
                                   return checkImage(line, path, batch, out);
                               });
}

} // namespace

Command checkCommand()
{
    // The 1 and Command::kAny are the positional bounds that runCommand enforces: at least one
    // image, with kAny as the upper bound.
    return {"check",
            "IMAGE... [--json] [-j N] [-q]",
            "Checks the volume without changing it: FAT copies that differ, chains that run\n"
            "into free, reserved or out-of-range clusters, loops, cross-linked and lost\n"
            "clusters, file sizes that do not fit their chains, folders without correct \".\"\n"
            "and \"..\" entries, boot sector values that leave the volume unaddressable,\n"
            "files and folders that lie beyond the end of an image file cut short.\n"
            "Prints one line per problem; exit status 0 when clean, 1 otherwise. With\n"
            "several images each line starts with the image's name, and an image that\n"
            "cannot be read is named on stderr while the others go on.\n"
            "  --json             {clean, problems: [{kind, path, description}]}; with several\n"
            "                     images one object a line, starting with image\n" +
                batchrun::optionsHelp() + memberOptionHelp(),
            batchrun::options({{"--json", "", false}, kMemberOption, kPartitionOption}),
            1,
            Command::kAny,
            run};
}
