#include "app/diskproperties.h"

#include "app/appviewmodel.h"
#include "gemdos/gemdosfilesystem.h"
#include "image/diskimage.h"

#include <QCoreApplication>

namespace {

// The context the texts are translated in.
struct DiskPropertiesTexts
{
    Q_DECLARE_TR_FUNCTIONS(DiskProperties)
};

QString kilobytes(std::int64_t bytes)
{
    return DiskPropertiesTexts::tr("%1 KB").arg(bytes / 1024);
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
                          DiskPropertiesTexts::tr("%1 bytes").arg(clusterBytes)};
}
