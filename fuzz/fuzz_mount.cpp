// Mounts arbitrary volume bytes and walks everything: no input may crash, hang or allocate
// without bound. The first byte picks the container geometry; the rest is the image.
#include "fuzzinput.h"

#include "gemdos/gemdosfilesystem.h"
#include "image/stdiskimage.h"

#include <exception>
#include <set>

namespace {

const DiskGeometry kGeometries[] = {
    {80, 1, 9, 512}, {80, 2, 9, 512}, {80, 2, 10, 512}, {80, 2, 18, 512}, {82, 2, 10, 512},
    {90, 2, 27, 512}, {40, 1, 16, 256},
};

// Each folder is entered once, as the program's own walks do: a folder that points back to
// an ancestor, or that shares its clusters with another, is not followed again.
void walk(const GEMDOSFilesystem &fs, std::uint16_t cluster, std::set<std::uint16_t> &visited)
{
    if (!visited.insert(cluster).second)
        return;
    for (const GEMDOSEntry &entry : fs.list(cluster)) {
        (void)entry.displayName();
        (void)entry.sizeString();
        try {
            if (entry.isDirectory())
                walk(fs, entry.startCluster, visited);
            else
                (void)fs.readFile(entry);
        } catch (const std::exception &) {
            // A damaged entry is reported, and the walk goes on with its siblings.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = data[0];
    const DiskGeometry g = kGeometries[(selector & 0x7F) % std::size(kGeometries)];
    Bytes raw(std::size_t(g.totalBytes()), 0);
    std::copy(data + 1, data + std::min(size, raw.size() + 1), raw.begin());
    auto image = std::make_shared<STDiskImage>(g, std::move(raw), "fuzz");
    image->setHardDiskPartition(selector & 0x80);
    try {
        GEMDOSFilesystem fs(image);
        (void)fs.freeSpace();
        std::set<std::uint16_t> visited;
        walk(fs, 0, visited);
    } catch (const std::exception &) {
    }
    return 0;
}
