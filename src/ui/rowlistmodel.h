#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QList>

// A flat table over a pane model's rows: a copy of them, replaced whenever the pane model
// announces new ones, so that the view never reads a list that changes under it.
template <typename Row> class RowListModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    const Row &at(int row) const { return m_rows.at(row); }

    // Whole rows, every column, for the values that isSelected picks.
    template <typename IsSelected> QItemSelection selectionWhere(IsSelected isSelected) const
    {
        QItemSelection selection;
        for (int row = 0; row < m_rows.size(); ++row) {
            if (isSelected(m_rows.at(row)))
                selection.select(index(row, 0), index(row, m_columns - 1));
        }
        return selection;
    }

    // The values of the rows that indexes point at, in their order.
    QList<Row> rowsAt(const QModelIndexList &indexes) const
    {
        QList<Row> rows;
        for (const QModelIndex &index : indexes)
            rows.append(m_rows.at(index.row()));
        return rows;
    }

protected:
    RowListModel(int columns, QList<Row> rows, QObject *parent)
        : QAbstractTableModel(parent), m_columns(columns), m_rows(std::move(rows))
    {
    }

    void replaceRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    int m_columns;
    QList<Row> m_rows;
};
