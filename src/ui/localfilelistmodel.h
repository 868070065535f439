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
        modified
    };

    explicit LocalFileListModel(LocalPaneViewModel &vm, QObject *parent = nullptr);

    // The sort column a header click asks for.
    static LocalPaneViewModel::SortColumn sortColumn(int column);

protected:
    QString text(const LocalItem &item, int column) const override;
    // The full path on the name, nothing elsewhere.
    QVariant toolTip(const LocalItem &item, int column) const override;
    QString iconName(const LocalItem &item) const override;
};
