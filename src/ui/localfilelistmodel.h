#pragma once

#include "panes/localpaneviewmodel.h"

#include <QAbstractTableModel>

// The rows of the local pane's list: the items of the folder shown, in the model's order,
// with the columns Name, Size and Modified.
class LocalFileListModel : public QAbstractTableModel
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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static LocalPaneViewModel::SortColumn sortColumn(int column);
    const LocalItem &item(int row) const;

private:
    LocalPaneViewModel &m_vm;
    QList<LocalItem> m_items;
};
