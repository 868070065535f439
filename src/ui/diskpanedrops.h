#pragma once

#include <QtGlobal>

class AppViewModel;
class DiskPaneViewModel;
class PaneTransfer;
class QMimeData;
struct GEMDOSEntry;

// Where a drag is over in the image pane.
struct DiskDropTarget
{
    enum class Kind
    {
        list,
        folderRow,
        fileRow,
        emptyState
    };

    Kind kind = Kind::list;
    quint16 cluster = 0; // the folder's first cluster, for folderRow

    static DiskDropTarget forRow(const GEMDOSEntry &entry);
};

// What the image pane does with a drop, by what it carries and where it lands:
// host files are imported into the directory shown or into a folder row, an image row
// dropped on a folder row moves into it and on the list around the rows stays put, an image
// file dropped on the empty pane opens it.
class DiskPaneDrops
{
public:
    DiskPaneDrops(AppViewModel &app, DiskPaneViewModel &vm, PaneTransfer &transfer);

    bool canDrop(const QMimeData &data, const DiskDropTarget &target) const;
    // True when the drop was taken.
    bool drop(const QMimeData &data, const DiskDropTarget &target);

private:
    // The drag is of a row this pane lists.
    bool isRowOfThisPane(const QMimeData &data) const;

    AppViewModel &m_app;
    DiskPaneViewModel &m_vm;
    PaneTransfer &m_transfer;
};
