/*
 * Adapts the local pane's view model to a three-column row model: the column specs are fixed at
 * construction, rows are replaced whenever the items change, and each column's text, tooltip and
 * sort key come from the item.
 */
#include "ui/localfilelistmodel.h"

LocalFileListModel::LocalFileListModel(LocalPaneViewModel &vm, QObject *parent)
    : RowListModel({{tr("Name"), Qt::AlignLeft, UiStyle::font(12)},
                    {tr("Size"), Qt::AlignRight, UiStyle::monospaced(11)},
                    {tr("Modified"), Qt::AlignLeft, UiStyle::font(11)}},
                   vm.items(), parent)
{
    connect(&vm, &LocalPaneViewModel::itemsChanged, this,
            [this, &vm] { replaceRows(vm.items()); });
}

QString LocalFileListModel::text(const LocalItem &item, int column) const
{
    switch (column) {
    case name:
        return item.name;
    case size:
        return item.sizeString();
    case modified:
        return item.dateString();
    }
    // Columns outside the enum give empty text.
    return {};
}

QVariant LocalFileListModel::toolTip(const LocalItem &item, int column) const
{
    return column == name ? QVariant(item.path) : QVariant();
}

QString LocalFileListModel::iconName(const LocalItem &item) const
{
    return item.iconName();
}

LocalPaneViewModel::SortColumn LocalFileListModel::sortColumn(int column)
{
    switch (column) {
    case size:
        return LocalPaneViewModel::SortColumn::size;
    case modified:
        return LocalPaneViewModel::SortColumn::date;
    default:
        return LocalPaneViewModel::SortColumn::name;
    }
}
