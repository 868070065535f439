// Mounts arbitrary volume bytes and walks everything: no input may crash, hang or allocate
// without bound. The first byte picks the container geometry; the rest is the image.
#include "fuzzinput.h"

#include "gemdos/gemdosfilesystem.h"
#include "image/stdiskimage.h"

#include <exception>
#include <vector>

namespace {

const DiskGeometry kGeometries[] = {
    {80, 1, 9, 512}, {80, 2, 9, 512}, {80, 2, 10, 512}, {80, 2, 18, 512}, {82, 2, 10, 512},
    {90, 2, 27, 512}, {40, 1, 16, 256},
};

void walk(const GEMDOSFilesystem &fs, std::uint16_t cluster, std::vector<std::uint16_t> &path)
{
    for (std::uint16_t onPath : path)
        if (onPath == cluster)
            return;
    path.push_back(cluster);
    for (const GEMDOSEntry &entry : fs.list(cluster)) {
        (void)entry.displayName();
        (void)entry.sizeString();
        try {
            if (entry.isDirectory())
                walk(fs, entry.startCluster, path);
            else
                (void)fs.readFile(entry);
        } catch (const std::exception &) {
            // A damaged entry is reported, and the walk goes on with its siblings.
        }
    }
    path.pop_back();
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
        std::vector<std::uint16_t> path;
        walk(fs, 0, path);
    } catch (const std::exception &) {
    }
    return 0;
}
