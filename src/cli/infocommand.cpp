#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/jsonwriter.h"
#include "gemdos/ataricharset.h"
#include "gemdos/hosttransfer.h"

#include <ostream>

namespace {

constexpr std::size_t kSlotSize = 32;

// The label entry of the root directory; listings leave it out.
std::string volumeLabel(const GEMDOSFilesystem &volume)
{
    const BootSector &boot = volume.bootSector();
    for (std::int64_t n = 0; n < boot.rootDirSectors(); ++n) {
        const Bytes sector = volume.image().readSector(boot.rootDirStartSector() + n);
        for (std::size_t offset = 0; offset + kSlotSize <= sector.size(); offset += kSlotSize) {
            const std::uint8_t first = sector[offset];
            const std::uint8_t attributes = sector[offset + 11];
            if (first == 0x00)
                return {};
            if (first == 0xE5 || attributes == 0x0F || (attributes & 0x18) != 0x08)
                continue;
            std::string label = ataricharset::decode(ByteView(sector).subspan(offset, 11));
            label.erase(label.find_last_not_of(std::string_view(" \0", 2)) + 1);
            return label;
        }
    }
    return {};
}

int run(const CommandLine &line, Console &console)
{
    ImageFile file(line.positionals()[0]);
    GEMDOSFilesystem &volume = file.volume();
    const DiskGeometry &geometry = file.image().geometry();
    const BootSector &boot = volume.bootSector();
    const std::string label = volumeLabel(volume);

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
            .number(geometry.totalBytes())
            .key("freeBytes")
            .number(volume.freeSpace())
            .key("clusterBytes")
            .number(boot.bytesPerCluster())
            .key("label")
            .string(label)
            .key("oem")
            .string(boot.oemName)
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
                << "Total bytes: " << geometry.totalBytes() << '\n'
                << "Free bytes: " << volume.freeSpace() << '\n'
                << "Cluster bytes: " << boot.bytesPerCluster() << '\n'
                << "Label: " << hosttransfer::visibleName(label) << '\n'
                << "OEM: " << hosttransfer::visibleName(boot.oemName) << '\n'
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
            "          bytesPerSector, totalBytes, freeBytes, clusterBytes, label, oem,\n"
            "          executable\n",
            {{"--json", "", false}},
            1,
            1,
            run};
}
