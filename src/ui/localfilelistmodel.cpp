#include "ui/localfilelistmodel.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QBrush>

LocalFileListModel::LocalFileListModel(LocalPaneViewModel &vm, QObject *parent)
    : QAbstractTableModel(parent), m_vm(vm), m_items(vm.items())
{
    connect(&m_vm, &LocalPaneViewModel::itemsChanged, this, [this] {
        beginResetModel();
        m_items = m_vm.items();
        endResetModel();
    });
}

int LocalFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int LocalFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

const LocalItem &LocalFileListModel::item(int row) const
{
    return m_items.at(row);
}

QVariant LocalFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const LocalItem &shown = m_items.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == name)
            return shown.name;
        if (column == size)
            return shown.sizeString();
        return shown.dateString();
    case Qt::ToolTipRole:
        return column == name ? shown.url : QVariant();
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
    static const char *titles[] = {"Name", "Size", "Modified"};
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return QString(titles[section]);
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
