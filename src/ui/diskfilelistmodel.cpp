#include "ui/diskfilelistmodel.h"

#include "panes/diskentrydisplay.h"
#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QBrush>

DiskFileListModel::DiskFileListModel(DiskPaneViewModel &vm, QObject *parent)
    : RowListModel(columnCount_, vm.entries(), parent)
{
    connect(&vm, &DiskPaneViewModel::entriesChanged, this,
            [this, &vm] { replaceRows(vm.entries()); });
}

QVariant DiskFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GEMDOSEntry &shown = at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (column) {
        case name:
            return diskentrydisplay::displayName(shown);
        case attr:
            return diskentrydisplay::attrString(shown);
        case size:
            return diskentrydisplay::sizeString(shown);
        case date:
            return diskentrydisplay::dateString(shown);
        }
        break;
    case Qt::DecorationRole:
        if (column == name)
            return IconProvider::icon(diskentrydisplay::iconName(shown));
        break;
    case Qt::FontRole:
        if (column == name)
            return UiStyle::monospaced(12);
        if (column == attr)
            return UiStyle::monospaced(10);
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

QVariant DiskFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const titles[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Attr"),
                                         QT_TR_NOOP("Size"), QT_TR_NOOP("Date")};
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return tr(titles[section]);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = section == attr   ? Qt::AlignHCenter
                                         : section == size ? Qt::AlignRight
                                                           : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

DiskPaneViewModel::SortColumn DiskFileListModel::sortColumn(int column)
{
    switch (column) {
    case attr:
        return DiskPaneViewModel::SortColumn::attr;
    case size:
        return DiskPaneViewModel::SortColumn::size;
    case date:
        return DiskPaneViewModel::SortColumn::date;
    default:
        return DiskPaneViewModel::SortColumn::name;
    }
}
