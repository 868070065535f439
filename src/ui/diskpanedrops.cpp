/*
 * Decides what a drop into the image pane does, and then does it, from the drag's payload and the
 * DiskDropTarget it lands on. canDrop and drop walk the same switch over the target kind. Host
 * paths on the list are imported into the current directory. Paths or a row of this pane dropped
 * on a folder row go into that folder. File rows refuse every drop. An image file dropped on the
 * empty state opens it. isRowOfThisPane compares the dragged entry's id with the ids listed now,
 * to tell the pane's own rows from other drags.
 */
#include "ui/diskpanedrops.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "image/diskimageformat.h"
#include "panes/diskentrydisplay.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "ui/dragpayload.h"

#include <QMimeData>
#include <algorithm>

namespace {

// Read-only sources open too; opening them says that they are read-only.
bool isOpenableImage(const QStringList &paths)
{
    // Only the first path is probed: a multi-file drag opens only if that first file is a known
    // image.
    return !paths.isEmpty() && detectDiskImageFormat(toStdPath(paths.first())).has_value();
}

} // namespace

DiskDropTarget DiskDropTarget::forRow(const GEMDOSEntry &entry)
{
    // A folder row carries its start cluster as the destination; a file row gets 0, since file
    // rows refuse drops anyway.
    if (entry.isDirectory())
        return {Kind::folderRow, entry.startCluster};
    return {Kind::fileRow, 0};
}

DiskPaneDrops::DiskPaneDrops(AppViewModel &app, DiskPaneViewModel &vm, PaneTransfer &transfer)
    : m_app(app), m_vm(vm), m_transfer(transfer)
{
}

bool DiskPaneDrops::isRowOfThisPane(const QMimeData &data) const
{
    const auto entry = DragPayload::diskEntry(data);
    if (!entry)
        return false;
    const QList<GEMDOSEntry> &shown = m_vm.entries();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const GEMDOSEntry &listed) { return listed.id == entry->entryID; });
}

bool DiskPaneDrops::canDrop(const QMimeData &data, const DiskDropTarget &target) const
{
    const QStringList paths = DragPayload::filePaths(data);
    switch (target.kind) {
    case DiskDropTarget::Kind::list:
        // A row put down among its own kind stays where it is.
        return !paths.isEmpty() && !isRowOfThisPane(data);
    case DiskDropTarget::Kind::folderRow:
        // Accepts a disk-entry payload even without file paths, which matches the move branch in
        // drop.
        return !paths.isEmpty() || data.hasFormat(DiskEntryTransfer::mimeType);
    case DiskDropTarget::Kind::fileRow:
        return false;
    case DiskDropTarget::Kind::emptyState:
        return isOpenableImage(paths);
    }
    return false;
}

bool DiskPaneDrops::drop(const QMimeData &data, const DiskDropTarget &target)
{
    const QStringList paths = DragPayload::filePaths(data);
    switch (target.kind) {
    case DiskDropTarget::Kind::list:
        if (paths.isEmpty() || isRowOfThisPane(data))
            return false;
        m_transfer.dropOnDiskPane(paths, m_vm.currentCluster());
        return true;
    case DiskDropTarget::Kind::folderRow:
        // A row of this pane moves inside the image; its exported copy is only for others.
        if (data.hasFormat(DiskEntryTransfer::mimeType)) {
            // If the entry can't be read from the payload, the drop still counts as taken and
            // nothing moves.
            if (const auto entry = DragPayload::diskEntry(data))
                m_vm.moveEntryWithId(entry->entryID, target.cluster);
            return true;
        }
        if (paths.isEmpty())
            return false;
        m_transfer.dropOnDiskPane(paths, target.cluster);
        return true;
    case DiskDropTarget::Kind::fileRow:
        return false;
    case DiskDropTarget::Kind::emptyState:
        if (!isOpenableImage(paths))
            return false;
        m_app.openDisk(paths.first());
        return true;
    }
    return false;
}
