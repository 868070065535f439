#include "app/diskproperties.h"

#include "app/appviewmodel.h"
#include "gemdos/gemdosfilesystem.h"
#include "image/diskimage.h"

namespace {

QString kilobytes(std::int64_t bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

std::optional<DiskProperties> DiskProperties::of(const AppViewModel &app)
{
    const auto &image = app.openDiskImage();
    const auto &filesystem = app.filesystem();
    if (!image || !filesystem)
        return std::nullopt;
    const DiskGeometry &geometry = image->geometry();
    const BootSector &boot = filesystem->fat().bootSector();
    const std::int64_t clusterBytes = std::int64_t(boot.bytesPerSector) * boot.sectorsPerCluster;
    const std::int64_t totalBytes = geometry.totalBytes();
    const std::int64_t freeBytes = filesystem->fat().freeClusterCount() * clusterBytes;
    return DiskProperties{app.formatName(),
                          QString::fromStdString(geometry.description()),
                          kilobytes(totalBytes),
                          kilobytes(freeBytes),
                          kilobytes(totalBytes - freeBytes),
                          QString::number(clusterBytes) + QStringLiteral(" bytes")};
}
