#include "ui/localfilelistmodel.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QBrush>

LocalFileListModel::LocalFileListModel(LocalPaneViewModel &vm, QObject *parent)
    : RowListModel(columnCount_, vm.items(), parent)
{
    connect(&vm, &LocalPaneViewModel::itemsChanged, this,
            [this, &vm] { replaceRows(vm.items()); });
}

QVariant LocalFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LocalItem &shown = at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == name)
            return shown.name;
        if (column == size)
            return shown.sizeString();
        return shown.dateString();
    case Qt::ToolTipRole:
        return column == name ? shown.path : QVariant();
    case Qt::DecorationRole:
        if (column == name)
            return IconProvider::icon(shown.iconName());
        break;
    case Qt::FontRole:
        if (column == name)
            return UiStyle::font(12);
        if (column == size)
            return UiStyle::monospaced(11);
        return UiStyle::font(11);
    case Qt::ForegroundRole:
        return QBrush(
            UiStyle::color(column == name ? UiStyle::Role::primary : UiStyle::Role::secondary));
    case Qt::TextAlignmentRole:
        return headerData(column, Qt::Horizontal, role);
    }
    return {};
}

QVariant LocalFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const titles[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Size"),
                                         QT_TR_NOOP("Modified")};
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return tr(titles[section]);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = section == size ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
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
