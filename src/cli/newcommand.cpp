/*
 * Builds the "new" command, which writes a formatted blank disk in one of three ways: filled from
 * a folder or archive tree by runFromTree, from a named preset, or from a custom geometry whose
 * three counts are each checked against the floppy ranges. The container follows the image path's
 * extension and is fixed by writableFormat before any option is checked. Each path builds the
 * image in memory and calls refuseToReplace only just before saving. The help text is assembled
 * from the same presets and ranges the checks use.
 */
#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/usageerror.h"
#include "gemdos/folderdisk.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/hosttransfer.h"
#include "image/diskimagefiles.h"

#include <charconv>
#include <ostream>

namespace {

// presetHelp wraps at this width. The indent is as wide as "  --format NAME   ", which is 18
// columns, so wrapped preset names line up under the first one.
constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kHelpIndent = "                  ";

// An unknown --format value throws a usage error that lists every preset id, joined with " or ".
DiskFormat presetNamed(std::string_view id)
{
    if (const auto format = diskFormatFromId(id))
        return *format;
    std::vector<std::string> ids;
    for (const DiskFormat format : allDiskFormats)
        ids.emplace_back(preset(format).id);
    throw UsageError("unknown format " + std::string(id) + " (" + listed(ids, " or ") + ")");
}

// "ss_dd_9 (360 KB), ... or ds_hd_18 (1.44 MB)", filled into lines after the option's name.
std::string presetHelp()
{
    std::vector<std::string> items;
    for (const DiskFormat format : allDiskFormats) {
        const DiskPreset &p = preset(format);
        // The label's size: "SS/DD 360 KB" gives "360 KB".
        items.push_back(std::string(p.id) + " (" +
                        std::string(p.label.substr(p.label.find(' ') + 1)) + ")");
    }
    std::string help = "  --format NAME   ";
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Every item but the last two ends in a comma, the last but one in " or", and the last in
        // nothing. With three items, i=0 gives "," (2 < 3), i=1 gives " or" (3 == 3) and i=2 gives
        // "".
        const std::string word = items[i] + (i + 2 < items.size()    ? ","
                                             : i + 2 == items.size() ? " or"
                                                                     : "");
        // help.size() - lineStart is the current line's length. That length plus one space plus
        // the word must stay within 80 columns; otherwise the word starts a new, indented line.
        if (help.size() - lineStart + 1 + word.size() > kHelpWidth) {
            help += "\n";
            lineStart = help.size();
            help += kHelpIndent;
        } else if (help.back() != ' ') {
            help += ' ';
        }
        help += word;
    }
    return help + "\n";
}

std::string range(const CountRange &counts)
{
    return std::to_string(counts.low) + "-" + std::to_string(counts.high);
}

// Any of the three geometry counts missing gives the same message, because the three go together.
// std::from_chars accepts no leading '+' and must consume the whole text, so "80x" fails with end
// on the 'x'. Both bounds are inclusive.
std::int64_t numberIn(const CommandLine &line, std::string_view option, const CountRange &counts)
{
    const std::int64_t low = counts.low;
    const std::int64_t high = counts.high;
    const auto text = line.value(option);
    if (!text)
        throw UsageError("a custom geometry needs --tracks, --sides and --sectors");
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < low || value > high)
        throw UsageError(std::string(option) + " must be a number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not " + *text);
    return value;
}

// The smallest preset that holds the tree of the folder or archive, or the one asked for; the
// mapping of the names that changed goes to out, left-out items to err.
int runFromTree(const CommandLine &line, const std::filesystem::path &path,
                DiskImageFormat container, Console &console)
{
    // run sends --from here before it looks at the other options, so a custom geometry has to be
    // refused here.
    if (line.has("--tracks") || line.has("--sides") || line.has("--sectors"))
        throw UsageError("--from takes a preset (--format), not a custom geometry");
    std::vector<DiskFormat> candidates(allDiskFormats.begin(), allDiskFormats.end());
    if (const auto chosen = line.value("--format"))
        candidates = {presetNamed(*chosen)};
    // Made again over an earlier run's output inside the folder, the disk leaves that out.
    const auto tree = folderdisk::openTree(*line.value("--from"), path);
    // This runs after openTree, so a bad --from source is reported before an existing IMAGE is. It
    // runs before make, so the disk is not built when it would be refused.
    refuseToReplace(path, line.has("--force"));
    const std::string label = line.value("--label").value_or(folderdisk::labelFor(tree->name()));

    const folderdisk::Made made = folderdisk::make(*tree, container, candidates, label);
    made.image->save(path);
    // Prints the chosen preset's id with its size, then one "HOST -> IMAGE" line for each renamed
    // item.
    console.out << "Format: " << preset(made.format).id << " ("
                << folderdisk::presetSize(made.format) << ")\n";
    for (const folderdisk::Renaming &renaming : made.filled.renamed)
        console.out << hosttransfer::visibleName(renaming.hostItem.string()) << " -> "
                    << hosttransfer::visibleName(renaming.imagePath) << '\n';
    for (const std::string &skipped : made.filled.skipped)
        console.err << hosttransfer::visibleName(skipped) << '\n';
    // The image is saved even when items were skipped; skipped items only turn the exit status
    // into a failure.
    return made.filled.skipped.empty() ? kExitSuccess : kExitFailure;
}

// IMAGE is the only positional. A path whose extension matches no writable container fails in
// writableFormat before any option is checked.
int run(const CommandLine &line, Console &console)
{
    const std::filesystem::path path = line.positionals()[0];
    const DiskImageFormat container = imagecontainer::writableFormat(path);
    if (line.has("--from"))
        return runFromTree(line, path, container, console);
    const auto preset = line.value("--format");
    const bool custom = line.has("--tracks") || line.has("--sides") || line.has("--sectors");
    // Exactly one of a preset and a custom geometry must be given: both, or neither, is a usage
    // error.
    if (preset.has_value() == custom)
        throw UsageError("give --format, --from, or --tracks, --sides and --sectors");
    const std::string label = line.value("--label").value_or("");

    std::shared_ptr<DiskImage> image;
    if (preset) {
        const DiskFormat format = presetNamed(*preset);
        image = blankDiskImage(container, geometry(format));
        GEMDOSFilesystem::format(image, format, label);
    } else {
        // A braced initializer is evaluated left to right, so a bad --tracks is reported before
        // --sides and --sectors. Sectors here are 512 bytes.
        const DiskGeometry chosen{numberIn(line, "--tracks", kFloppyTracks),
                                  numberIn(line, "--sides", kFloppySides),
                                  numberIn(line, "--sectors", kFloppySectorsPerTrack), 512};
        image = blankDiskImage(container, chosen);
        GEMDOSFilesystem::format(image, chosen, label);
    }
    refuseToReplace(path, line.has("--force"));
    image->save(path);
    return kExitSuccess;
}

} // namespace

// Holds the name, usage, help text, the options (long name, short name, whether it takes a value)
// and the handler. The two 1s make IMAGE the only positional.
Command newCommand()
{
    return {"new",
            "IMAGE (--format NAME | --tracks T --sides S --sectors N | --from DIR|ARCHIVE) "
            "[--label NAME] "
            "[--force]",
            "Creates a blank, formatted disk; the container follows IMAGE's extension\n"
            "(" +
                imagecontainer::extensionList(false, " or ") + ").\n" + presetHelp() +
                "  --tracks T --sides S --sectors N\n" + std::string(kHelpIndent) +
                "a custom geometry: " + range(kFloppyTracks) + " tracks, " + range(kFloppySides) +
                " sides, " + range(kFloppySectorsPerTrack) +
                " sectors\n"
                "  --from DIR|ARCHIVE\n"
                "                  fill the disk with the tree of DIR or of a .zip or .lzh\n"
                "                  ARCHIVE: the smallest preset that holds it unless --format\n"
                "                  names one, labelled after DIR or ARCHIVE unless --label is\n"
                "                  given; each folder's items in name order (TOS runs AUTO\n"
                "                  programs in that order), hidden ones left out, links and\n"
                "                  archive members with \"..\" skipped and listed; prints the\n"
                "                  preset and each name that was stored under another 8.3\n"
                "                  name (\"HOST -> IMAGE\"); a tree that fits no disk writes\n"
                "                  nothing and says how much is missing\n"
                "  --label NAME    volume label (up to 11 characters)\n"
                "  -f, --force     replace an existing file\n",
            {{"--format", "", true},
             {"--tracks", "", true},
             {"--sides", "", true},
             {"--sectors", "", true},
             {"--label", "", true},
             {"--from", "", true},
             {"--force", "-f", false}},
            1,
            1,
            run};
}
