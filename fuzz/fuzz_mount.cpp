// Mounts arbitrary volume bytes and walks everything: no input may crash, hang or allocate
// without bound.
#include "fuzzvolume.h"
#include "gemdos/gemdosfilesystem.h"

#include <exception>
#include <set>

namespace {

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
    const auto image = fuzzVolume(data, size);
    if (!image)
        return 0;
    try {
        GEMDOSFilesystem fs(image);
        (void)fs.freeSpace();
        std::set<std::uint16_t> visited;
        walk(fs, 0, visited);
    } catch (const std::exception &) {
    }
    return 0;
}
