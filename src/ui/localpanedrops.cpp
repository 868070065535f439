#include "ui/localpanedrops.h"

#include "panes/localpaneviewmodel.h"
#include "ui/dragpayload.h"

#include <QMimeData>

LocalPaneDrops::LocalPaneDrops(LocalPaneViewModel &vm, DiskPaneViewModel &disk)
    : m_vm(vm), m_disk(disk)
{
}

bool LocalPaneDrops::canDrop(const QMimeData &data) const
{
    return !DragPayload::filePaths(data).isEmpty();
}

bool LocalPaneDrops::drop(const QMimeData &data)
{
    m_vm.dropURLs(DragPayload::filePaths(data), &m_disk);
    return true;
}
