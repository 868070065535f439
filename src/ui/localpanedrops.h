#pragma once

class PaneTransfer;
class QMimeData;

// What the local pane's list does with a drop: files are copied into the folder shown (asking
// before replacing), the exported copy of a selected image row brings out the whole image
// selection.
class LocalPaneDrops
{
public:
    explicit LocalPaneDrops(PaneTransfer &transfer);

    bool canDrop(const QMimeData &data) const;
    // Always taken; the copying follows later.
    bool drop(const QMimeData &data);

private:
    PaneTransfer &m_transfer;
};
