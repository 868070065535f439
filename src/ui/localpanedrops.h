#pragma once

class DiskPaneViewModel;
class LocalPaneViewModel;
class QMimeData;

// What the local pane's list does with a drop: files are copied into the folder shown (asking
// before replacing), the exported copy of a selected image row brings out the whole image
// selection.
class LocalPaneDrops
{
public:
    LocalPaneDrops(LocalPaneViewModel &vm, DiskPaneViewModel &disk);

    bool canDrop(const QMimeData &data) const;
    // Always taken; the copying follows later.
    bool drop(const QMimeData &data);

private:
    LocalPaneViewModel &m_vm;
    DiskPaneViewModel &m_disk;
};
