/*
 * Feeds the GEMDOS entries of the shown directory into a four-column list model and maps header
 * columns to the view model's sort columns and back. The constructor seeds the rows from the view
 * model's current entries and replaces them on every entriesChanged. Cell text comes from
 * diskentrydisplay, and tooltips repeat that text.
 */
#include "ui/diskfilelistmodel.h"

#include "panes/diskentrydisplay.h"

DiskFileListModel::DiskFileListModel(DiskPaneViewModel &vm, QObject *parent)
    : RowListModel({{tr("Name"), Qt::AlignLeft, UiStyle::monospaced(12)},
                    {tr("Attr"), Qt::AlignHCenter, UiStyle::monospaced(10)},
                    {tr("Size"), Qt::AlignRight, UiStyle::monospaced(11)},
                    {tr("Date"), Qt::AlignLeft, UiStyle::font(11)}},
                   vm.entries(), parent)
{
    // vm is captured by reference, so the view model must outlive this model.
    connect(&vm, &DiskPaneViewModel::entriesChanged, this,
            [this, &vm] { replaceRows(vm.entries()); });
}

QString DiskFileListModel::text(const GEMDOSEntry &entry, int column) const
{
    switch (column) {
    case name:
        return diskentrydisplay::displayName(entry);
    case attr:
        return diskentrydisplay::attrString(entry);
    case size:
        return diskentrydisplay::sizeString(entry);
    case date:
        return diskentrydisplay::dateString(entry);
    }
    // Any column index outside the enum yields empty text.
    return {};
}

QVariant DiskFileListModel::toolTip(const GEMDOSEntry &entry, int column) const
{
    return text(entry, column);
}

QString DiskFileListModel::iconName(const GEMDOSEntry &entry) const
{
    return diskentrydisplay::iconName(entry);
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
    // Any header index not listed, including Name's own 0, sorts by name.
    default:
        return DiskPaneViewModel::SortColumn::name;
    }
}

DiskFileListModel::Column DiskFileListModel::column(DiskPaneViewModel::SortColumn sortColumn)
{
    switch (sortColumn) {
    case DiskPaneViewModel::SortColumn::attr:
        return attr;
    case DiskPaneViewModel::SortColumn::size:
        return size;
    case DiskPaneViewModel::SortColumn::date:
        return date;
    case DiskPaneViewModel::SortColumn::name:
        // Name falls through to the shared return, so the final return also serves any value
        // outside the enum.
        break;
    }
    return name;
}
