#pragma once

#include "app/appviewmodel.h" // completes the type diskpaneviewmodel.h points to
#include "panes/diskpaneviewmodel.h"
#include "ui/rowlistmodel.h"

// The rows of the image pane's list: the entries of the directory shown, in the model's
// order, with the columns Name, Attr, Size and Date.
class DiskFileListModel : public RowListModel<GEMDOSEntry>
{
    Q_OBJECT

public:
    enum Column
    {
        name,
        attr,
        size,
        date
    };

    explicit DiskFileListModel(DiskPaneViewModel &vm, QObject *parent = nullptr);

    // The sort column a header click asks for.
    static DiskPaneViewModel::SortColumn sortColumn(int column);
    // The column that carries the sort mark for the sort column.
    static Column column(DiskPaneViewModel::SortColumn sortColumn);

protected:
    QString text(const GEMDOSEntry &entry, int column) const override;
    QVariant toolTip(const GEMDOSEntry &entry, int column) const override;
    QString iconName(const GEMDOSEntry &entry) const override;
};
