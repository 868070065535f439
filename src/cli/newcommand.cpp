#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/usageerror.h"
#include "gemdos/folderdisk.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/hosttransfer.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"
#include "image/diskimagefiles.h"

#include <charconv>
#include <ostream>

namespace {

constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kHelpIndent = "                  ";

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
        const std::string word = items[i] + (i + 2 < items.size()    ? ","
                                             : i + 2 == items.size() ? " or"
                                                                     : "");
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

// "720 KB" for ds_dd_9.
std::string_view presetSize(DiskFormat format)
{
    const std::string_view label = preset(format).label;
    return label.substr(label.find(' ') + 1);
}

std::string kilobytes(std::uint64_t bytes)
{
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// A formatted volume of the preset, filled from the folder; empty when the tree does not fit
// and another preset may still be tried.
struct Attempt
{
    std::shared_ptr<DiskImage> image;
    folderdisk::Filled filled;
    std::uint64_t shortBy = 0; // bytes missing when it did not fit
    std::exception_ptr full;   // a full root, when that stopped it
};

Attempt tryPreset(DiskImageFormat container, DiskFormat format, const std::string &label,
                  const std::filesystem::path &folder)
{
    Attempt attempt;
    auto image = blankDiskImage(container, geometry(format));
    auto volume = GEMDOSFilesystem::format(image, format, label);
    const VolumeUsage usage = volume->usage();
    const std::uint64_t needed = folderdisk::neededBytes(folder, usage.clusterBytes);
    if (needed > std::uint64_t(usage.freeBytes)) {
        attempt.shortBy = needed - std::uint64_t(usage.freeBytes);
        return attempt;
    }
    try {
        attempt.filled = folderdisk::fill(*volume, folder);
    } catch (const GEMDOSError &error) {
        if (error.kind() == GEMDOSErrorKind::directoryFull)
            attempt.full = std::current_exception();
        else if (error.kind() == GEMDOSErrorKind::diskFull)
            attempt.shortBy = 1; // rare: the estimate counts every cluster a file needs
        else
            throw;
        return attempt;
    }
    attempt.image = std::move(image);
    return attempt;
}

// The smallest preset that holds the folder's tree, or the one asked for; the mapping of the
// names that changed goes to out, left-out items to err.
int runFromFolder(const CommandLine &line, const std::filesystem::path &path,
                  DiskImageFormat container, Console &console)
{
    const std::filesystem::path folder = *line.value("--from");
    host::requireItem(folder);
    if (!host::isDirectory(folder).value_or(false))
        throw host::HostError(folder, "Not a folder: " + host::quoted(folder));
    if (line.has("--tracks") || line.has("--sides") || line.has("--sectors"))
        throw UsageError("--from takes a preset (--format), not a custom geometry");
    refuseToReplace(path, line.has("--force"));
    const std::string label = line.value("--label").value_or(folderdisk::labelFor(folder));
    std::vector<DiskFormat> candidates(allDiskFormats.begin(), allDiskFormats.end());
    if (const auto chosen = line.value("--format"))
        candidates = {presetNamed(*chosen)};

    Attempt attempt;
    for (const DiskFormat format : candidates) {
        attempt = tryPreset(container, format, label, folder);
        if (!attempt.image)
            continue;
        attempt.image->save(path);
        console.out << "Format: " << preset(format).id << " (" << presetSize(format) << ")\n";
        for (const folderdisk::Renaming &renaming : attempt.filled.renamed)
            console.out << hosttransfer::visibleName(renaming.hostItem.string()) << " -> "
                        << hosttransfer::visibleName(renaming.imagePath) << '\n';
        for (const std::string &skipped : attempt.filled.skipped)
            console.err << skipped << '\n';
        return attempt.filled.skipped.empty() ? kExitSuccess : kExitFailure;
    }
    if (attempt.full)
        std::rethrow_exception(attempt.full);
    const DiskFormat largest = candidates.back();
    const std::string disk = candidates.size() > 1 ? "the largest disk" : "the disk";
    throw host::HostError(folder, host::quoted(folder) + " needs " + kilobytes(attempt.shortBy) +
                                      " more than " + disk + " holds (" +
                                      std::string(preset(largest).id) + ", " +
                                      std::string(presetSize(largest)) + ")");
}

int run(const CommandLine &line, Console &console)
{
    const std::filesystem::path path = line.positionals()[0];
    const DiskImageFormat container = imagecontainer::writableFormat(path);
    if (line.has("--from"))
        return runFromFolder(line, path, container, console);
    const auto preset = line.value("--format");
    const bool custom = line.has("--tracks") || line.has("--sides") || line.has("--sectors");
    if (preset.has_value() == custom)
        throw UsageError("give --format, --from, or --tracks, --sides and --sectors");
    const std::string label = line.value("--label").value_or("");

    std::shared_ptr<DiskImage> image;
    if (preset) {
        const DiskFormat format = presetNamed(*preset);
        image = blankDiskImage(container, geometry(format));
        GEMDOSFilesystem::format(image, format, label);
    } else {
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

Command newCommand()
{
    return {"new",
            "IMAGE (--format NAME | --tracks T --sides S --sectors N | --from DIR) [--label NAME] "
            "[--force]",
            "Creates a blank, formatted disk; the container follows IMAGE's extension\n"
            "(" +
                imagecontainer::extensionList(false, " or ") + ").\n" + presetHelp() +
                "  --tracks T --sides S --sectors N\n" + std::string(kHelpIndent) +
                "a custom geometry: " + range(kFloppyTracks) + " tracks, " + range(kFloppySides) +
                " sides, " + range(kFloppySectorsPerTrack) +
                " sectors\n"
                "  --from DIR      fill the disk with DIR's tree: the smallest preset that\n"
                "                  holds it unless --format names one, labelled after DIR\n"
                "                  unless --label is given; each folder's items in name\n"
                "                  order (TOS runs AUTO programs in that order), hidden ones\n"
                "                  left out; prints the preset and each host name that was\n"
                "                  stored under another 8.3 name (\"HOST -> IMAGE\"); a tree\n"
                "                  that fits no disk writes nothing and says how much is\n"
                "                  missing\n"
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
