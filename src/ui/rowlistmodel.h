#pragma once

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QItemSelection>
#include <QList>

// A flat table over a pane model's rows: a copy of them, replaced whenever the pane model
// announces new ones, so that the view never reads a list that changes under it. The first
// column carries the row's icon and the primary colour, the others the secondary colour;
// each column has its own title, alignment and font.
template <typename Row> class RowListModel : public QAbstractTableModel
{
public:
    struct ColumnStyle
    {
        QString title;
        Qt::Alignment alignment;
        QFont font;
    };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        const Row &shown = at(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return text(shown, column);
        case Qt::ToolTipRole:
            return toolTip(shown, column);
        case Qt::DecorationRole:
            return column == 0 ? QVariant(IconProvider::icon(iconName(shown))) : QVariant();
        case Qt::FontRole:
            return m_columns[column].font;
        case Qt::ForegroundRole:
            return QBrush(
                UiStyle::color(column == 0 ? UiStyle::Role::primary : UiStyle::Role::secondary));
        case Qt::TextAlignmentRole:
            return headerData(column, Qt::Horizontal, role);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
        return {};
    }

    const Row &at(int row) const { return m_rows.at(row); }

    // Whole rows, every column, for the values that isSelected picks.
    template <typename IsSelected> QItemSelection selectionWhere(IsSelected isSelected) const
    {
        QItemSelection selection;
        for (int row = 0; row < m_rows.size(); ++row) {
            if (isSelected(m_rows.at(row)))
                selection.select(index(row, 0), index(row, columnCount() - 1));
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
    RowListModel(QList<ColumnStyle> columns, QList<Row> rows, QObject *parent)
        : QAbstractTableModel(parent), m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }

    virtual QString text(const Row &row, int column) const = 0;
    virtual QVariant toolTip(const Row &row, int column) const = 0;
    virtual QString iconName(const Row &row) const = 0;

    void replaceRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    QList<ColumnStyle> m_columns;
    QList<Row> m_rows;
};
