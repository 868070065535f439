/*
 * Accepts a drop only when it carries at least one local file, and hands all such paths to the
 * transfer.
 */
#include "ui/localpanedrops.h"

#include "panes/panetransfer.h"
#include "ui/dragpayload.h"

#include <QMimeData>

LocalPaneDrops::LocalPaneDrops(PaneTransfer &transfer) : m_transfer(transfer) {}

bool LocalPaneDrops::canDrop(const QMimeData &data) const
{
    return !DragPayload::filePaths(data).isEmpty();
}

bool LocalPaneDrops::drop(const QMimeData &data)
{
    m_transfer.dropOnLocalPane(DragPayload::filePaths(data));
    return true;
}
