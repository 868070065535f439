#pragma once

#include <QList>
#include <algorithm>

// The order both panes list in: folders before files in either direction, then the column's
// test. Stable, so entries with equal keys keep the host's or the directory's order.
template <typename Item, typename IsDirectory, typename Less>
QList<Item> sortedListing(QList<Item> items, bool ascending, IsDirectory isDirectory, Less less)
{
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        const bool aIsDirectory = isDirectory(a);
        if (aIsDirectory != isDirectory(b))
            return aIsDirectory;
        return ascending ? less(a, b) : less(b, a);
    });
    return items;
}

// Choosing the sorted column again reverses the order; another column starts ascending.
template <typename Column>
void chooseSortColumn(Column column, Column &sortColumn, bool &ascending)
{
    ascending = column == sortColumn ? !ascending : true;
    sortColumn = column;
}
