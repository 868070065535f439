#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/jsonwriter.h"
#include "gemdos/hosttransfer.h"

#include <cstdio>
#include <ostream>

namespace {

// Six hex digits, as the Atari shows it.
std::string serialText(std::uint32_t serial)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(serial));
    return text;
}

int run(const CommandLine &line, Console &console)
{
    ImageFile file(line.positionals()[0], line.value("--member"));
    GEMDOSFilesystem &volume = file.volume();
    const DiskGeometry &geometry = file.image().geometry();
    const BootSector &boot = volume.bootSector();
    const std::string label = volume.volumeLabel();
    const VolumeUsage usage = volume.usage();
    const std::string serial = serialText(boot.serialNumber());

    if (line.has("--json")) {
        JsonWriter json(console.out);
        json.beginObject()
            .key("format")
            .string(file.image().formatName())
            .key("tracks")
            .number(geometry.tracks)
            .key("sides")
            .number(geometry.sides)
            .key("sectorsPerTrack")
            .number(geometry.sectorsPerTrack)
            .key("bytesPerSector")
            .number(geometry.bytesPerSector)
            .key("totalBytes")
            .number(usage.totalBytes)
            .key("freeBytes")
            .number(usage.freeBytes)
            .key("clusterBytes")
            .number(usage.clusterBytes)
            .key("label")
            .string(label)
            .key("oem")
            .string(boot.atariOEMName())
            .key("serial")
            .string(serial)
            .key("executable")
            .boolean(boot.isExecutable())
            .endObject();
        console.out << '\n';
        return kExitSuccess;
    }
    console.out << "Format: " << file.image().formatName() << '\n'
                << "Geometry: " << geometry.description() << '\n'
                << "Tracks: " << geometry.tracks << '\n'
                << "Sides: " << geometry.sides << '\n'
                << "Sectors per track: " << geometry.sectorsPerTrack << '\n'
                << "Bytes per sector: " << geometry.bytesPerSector << '\n'
                << "Total bytes: " << usage.totalBytes << '\n'
                << "Free bytes: " << usage.freeBytes << '\n'
                << "Cluster bytes: " << usage.clusterBytes << '\n'
                << "Label: " << hosttransfer::visibleName(label) << '\n'
                << "OEM: " << hosttransfer::visibleName(boot.atariOEMName()) << '\n'
                << "Serial number: " << serial << '\n'
                << "Executable: " << (boot.isExecutable() ? "yes" : "no") << '\n';
    return kExitSuccess;
}

} // namespace

Command infoCommand()
{
    return {"info",
            "IMAGE [--json]",
            "Shows the container, geometry, sizes, volume label and boot sector facts.\n"
            "  --json  one JSON object: format, tracks, sides, sectorsPerTrack,\n"
            "          bytesPerSector, totalBytes, freeBytes, clusterBytes, label, oem\n"
            "          (bytes 2 to 7), serial (bytes 8 to 10, hex), executable\n" +
                memberOptionHelp(),
            {{"--json", "", false}, kMemberOption},
            1,
            1,
            run};
}
