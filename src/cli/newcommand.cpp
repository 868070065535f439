#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/usageerror.h"
#include "gemdos/gemdosfilesystem.h"
#include "image/diskimagefiles.h"

#include <charconv>

namespace {

struct Preset
{
    std::string_view id;
    DiskFormat format;
};

constexpr Preset kPresets[] = {
    {"ss_dd_9", DiskFormat::ss_dd_9},   {"ds_dd_9", DiskFormat::ds_dd_9},
    {"ds_dd_10", DiskFormat::ds_dd_10}, {"ds_dd_11", DiskFormat::ds_dd_11},
    {"ds_hd_18", DiskFormat::ds_hd_18},
};

DiskFormat presetNamed(std::string_view id)
{
    for (const Preset &preset : kPresets)
        if (preset.id == id)
            return preset.format;
    throw UsageError("unknown format " + std::string(id) +
                     " (ss_dd_9, ds_dd_9, ds_dd_10, ds_dd_11 or ds_hd_18)");
}

std::int64_t numberIn(const CommandLine &line, std::string_view option, std::int64_t low,
                      std::int64_t high)
{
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

int run(const CommandLine &line, Console &)
{
    const std::filesystem::path path = line.positionals()[0];
    const DiskImageFormat container = imagecontainer::writableFormat(path);
    const auto preset = line.value("--format");
    const bool custom = line.has("--tracks") || line.has("--sides") || line.has("--sectors");
    if (preset.has_value() == custom)
        throw UsageError("give either --format or --tracks, --sides and --sectors");
    const std::string label = line.value("--label").value_or("");

    std::shared_ptr<DiskImage> image;
    if (preset) {
        const DiskFormat format = presetNamed(*preset);
        image = blankDiskImage(container, geometry(format));
        GEMDOSFilesystem::format(image, format, label);
    } else {
        const DiskGeometry chosen{numberIn(line, "--tracks", 70, 90),
                                  numberIn(line, "--sides", 1, 2),
                                  numberIn(line, "--sectors", 8, 27), 512};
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
            "IMAGE (--format NAME | --tracks T --sides S --sectors N) [--label NAME] [--force]",
            "Creates a blank, formatted disk; the container follows IMAGE's extension\n"
            "(.st or .msa).\n"
            "  --format NAME   ss_dd_9 (360 KB), ds_dd_9 (720 KB), ds_dd_10 (800 KB),\n"
            "                  ds_dd_11 (880 KB) or ds_hd_18 (1.44 MB)\n"
            "  --tracks T --sides S --sectors N\n"
            "                  a custom geometry: 70-90 tracks, 1-2 sides, 8-27 sectors\n"
            "  --label NAME    volume label (up to 11 characters)\n"
            "  -f, --force     replace an existing file\n",
            {{"--format", "", true},
             {"--tracks", "", true},
             {"--sides", "", true},
             {"--sectors", "", true},
             {"--label", "", true},
             {"--force", "-f", false}},
            1,
            1,
            run};
}
