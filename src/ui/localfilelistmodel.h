#pragma once

#include "panes/localpaneviewmodel.h"
#include "ui/rowlistmodel.h"

// The rows of the local pane's list: the items of the folder shown, in the model's order,
// with the columns Name, Size and Modified.
class LocalFileListModel : public RowListModel<LocalItem>
{
    Q_OBJECT

public:
    enum Column
    {
        name,
        size,
        modified,
        columnCount_
    };

    explicit LocalFileListModel(LocalPaneViewModel &vm, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static LocalPaneViewModel::SortColumn sortColumn(int column);
};
