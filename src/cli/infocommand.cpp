/*
 * Implements the info command, which reports facts about each named image as text or as JSON. run
 * hands every image to showImage through batchrun::eachImage, which supplies the batch flag and a
 * console per image. showImage loads the image with the asked partition and member, mounts its
 * volume, gathers geometry, usage, label and boot sector fields, and writes them either as one
 * JSON object or as labelled lines. For a partitioned image partitionsOf lists every partition and
 * picks the one reported as shown, which writePartitions and printPartitions then mark.
 */
#include "cli/batchrun.h"
#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/jsonwriter.h"
#include "gemdos/hosttransfer.h"
#include "gemdos/partitionlisting.h"
#include "image/diskimagefiles.h"

#include <cstdio>
#include <ostream>

namespace {

// Six hex digits, as the Atari shows it.
std::string serialText(std::uint32_t serial)
{
    // %06X pads to at least six upper-case digits, so 0x1A2B becomes "001A2B"; the buffer holds
    // seven characters and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(serial));
    return text;
}

// The partitions of a hard-disk image, and the number of the one shown (0 for none).
struct PartitionList
{
    std::vector<PartitionSummary> partitions;
    // Stays 0 when no partition matches or the image is not partitioned.
    int shown = 0;
};

PartitionList partitionsOf(const std::filesystem::path &path, std::optional<int> asked)
{
    PartitionList list;
    // For an image without partitions the list stays empty, and both writers then add nothing.
    if (!isPartitionedImage(path))
        return list;
    list.partitions = listDiskPartitions(path);
    for (const PartitionSummary &s : list.partitions) {
        // With a number asked, that partition is chosen; otherwise the first that may hold GEMDOS,
        // so for partition 1 not GEMDOS and partition 2 GEMDOS, shown becomes 2. An asked number
        // not in the list leaves shown at 0.
        if (asked ? s.partition.number == *asked : s.partition.mayHoldGEMDOS) {
            list.shown = s.partition.number;
            break;
        }
    }
    return list;
}

void writePartitions(JsonWriter &json, const PartitionList &list)
{
    // "partition" carries the shown number, 0 when none was chosen.
    json.key("partition").number(list.shown).key("partitions").beginArray();
    for (const PartitionSummary &s : list.partitions)
        json.beginObject()
            .key("number")
            .number(s.partition.number)
            .key("id")
            .string(s.partition.id)
            .key("firstSector")
            .number(std::int64_t(s.partition.firstSector))
            .key("bytes")
            .number(std::int64_t(s.partition.byteCount()))
            .key("gemdos")
            .boolean(s.partition.mayHoldGEMDOS)
            .key("label")
            .string(s.volumeLabel)
            .endObject();
    json.endArray();
}

// "Partition 2: BGM, 33554432 bytes from sector 65536, label GAMES (shown)"
void printPartitions(std::ostream &out, const PartitionList &list)
{
    for (const PartitionSummary &s : list.partitions) {
        out << "Partition " << s.partition.number << ": " << s.partition.id << ", "
            << s.partition.byteCount() << " bytes from sector " << s.partition.firstSector;
        // A partition that cannot hold GEMDOS is marked as such and its label is not printed.
        if (!s.partition.mayHoldGEMDOS)
            out << ", not GEMDOS";
        else if (!s.volumeLabel.empty())
            out << ", label " << hosttransfer::visibleName(s.volumeLabel);
        // Only the partition chosen by partitionsOf gets the "(shown)" mark.
        out << (s.partition.number == list.shown ? " (shown)\n" : "\n");
    }
}

// In a batch the JSON object starts with the image's name, and the text with a line of it.
int showImage(const CommandLine &line, const std::string &path, bool batch, Console &console)
{
    const std::optional<int> asked = partitionNumber(line);
    // The asked partition goes to the loader here, while partitionsOf reads the file again by path
    // to list every partition.
    ImageFile file(path, line.value("--member"), asked);
    const PartitionList partitions = partitionsOf(path, asked);
    // Mounting happens here, and its errors name the image file.
    GEMDOSFilesystem &volume = file.volume();
    const DiskGeometry &geometry = file.image().geometry();
    const BootSector &boot = volume.bootSector();
    const std::string label = volume.volumeLabel();
    const VolumeUsage usage = volume.usage();
    // Formatted once, for both the JSON and the text output.
    const std::string serial = serialText(boot.serialNumber());

    if (line.has("--json")) {
        JsonWriter writer(console.out);
        writer.beginObject();
        // In a batch "image" is the first key, so each line says which image it describes.
        if (batch)
            writer.key("image").string(path);
        writer.key("format")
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
            .boolean(boot.isExecutable());
        // The partition keys appear only for a partitioned image.
        if (!partitions.partitions.empty())
            writePartitions(writer, partitions);
        writer.endObject();
        // The newline ends the object, so a batch yields one object per line.
        console.out << '\n';
        return kExitSuccess;
    }
    if (batch)
        console.out << "Image: " << hosttransfer::visibleName(path) << '\n';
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
    // Prints nothing for an image without partitions.
    printPartitions(console.out, partitions);
    if (batch)
        console.out << '\n';
    return kExitSuccess;
}

int run(const CommandLine &line, Console &console)
{
    // Each image gets its own Console from eachImage, and showImage writes only to that one.
    return batchrun::eachImage(line, console,
                               [&](const std::string &path, bool batch, Console &out) {
                                   return showImage(line, path, batch, out);
                               });
}

} // namespace

Command infoCommand()
{
    return {"info",
            "IMAGE... [--json] [-j N] [-q]",
            "Shows the container, geometry, sizes, volume label and boot sector facts.\n"
            "With several images each starts with an \"Image:\" line and ends with an empty\n"
            "one; an image that cannot be read is named on stderr while the others go on.\n"
            "  --json             one JSON object: format, tracks, sides, sectorsPerTrack,\n"
            "                     bytesPerSector, totalBytes, freeBytes, clusterBytes, label,\n"
            "                     oem (bytes 2 to 7), serial (bytes 8 to 10, hex),\n"
            "                     executable; with several images one object a line,\n"
            "                     starting with image; for a hard-disk image also partition\n"
            "                     (the one shown) and partitions (number, id, firstSector,\n"
            "                     bytes, gemdos, label)\n"
            "  --partition N      the partition of a hard-disk image to show\n" +
                batchrun::optionsHelp() + memberOptionHelp(),
            batchrun::options({{"--json", "", false}, kMemberOption, kPartitionOption}),
            1,
            Command::kAny,
            run};
}
