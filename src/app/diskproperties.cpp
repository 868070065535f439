/*
 * Builds the disk properties texts from the open image and its mounted file system, translating
 * them in the DiskProperties context.
 */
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
    // Integer division truncates, so 1535 bytes shows as "1 KB".
    return DiskPropertiesTexts::tr("%1 KB").arg(bytes / 1024);
}

} // namespace

std::optional<DiskProperties> DiskProperties::of(const AppViewModel &app)
{
    const auto &image = app.openDiskImage();
    const auto &filesystem = app.filesystem();
    // Without both the image and the file system, there is no sheet to show.
    if (!image || !filesystem)
        return std::nullopt;
    const VolumeUsage usage = filesystem->usage();
    const QString label = QString::fromStdString(filesystem->volumeLabel());
    // An empty volume label is shown as "(none)". The sizes go through kilobytes, but the cluster
    // size stays in bytes.
    return DiskProperties{label.isEmpty() ? DiskPropertiesTexts::tr("(none)") : label,
                          app.formatName(),
                          QString::fromStdString(image->geometry().description()),
                          kilobytes(usage.totalBytes),
                          kilobytes(usage.freeBytes),
                          kilobytes(usage.usedBytes()),
                          DiskPropertiesTexts::tr("%1 bytes").arg(usage.clusterBytes)};
}
