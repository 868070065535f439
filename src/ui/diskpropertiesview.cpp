/*
 * Builds a fixed-size dialog that lists the open image's properties as label and value rows, and
 * lets the rows be read back from the grid. DiskProperties::of returns an optional; with no value
 * the grid stays empty, and only the title, separator and Close button show. rows() walks the grid
 * row by row and pairs the texts of the QLabels in columns 0 and 1.
 */
#include "ui/diskpropertiesview.h"

#include "app/diskproperties.h"
#include "ui/uistyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DiskPropertiesView::DiskPropertiesView(const AppViewModel &app, QWidget *parent)
    : QDialog(parent), m_grid(new QGridLayout)
{
    setWindowTitle(tr("Disk Properties"));
    // One row more than the figures alone: the volume label.
    setFixedSize(UiStyle::scaled(320), UiStyle::scaled(305));

    auto *title = new QLabel(tr("Disk Properties"));
    title->setFont(UiStyle::font(UiStyle::Text::title2));

    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    if (const auto properties = DiskProperties::of(app)) {
        const QPair<QString, QString> rows[] = {
            {tr("Label:"), properties->label},       {tr("Format:"), properties->format},
            {tr("Geometry:"), properties->geometry}, {tr("Total:"), properties->total},
            {tr("Free:"), properties->free},         {tr("Used:"), properties->used},
            {tr("Cluster:"), properties->cluster}};
        int row = 0;
        // row counts up from 0, giving seven rows with Label first.
        for (const auto &[name, value] : rows) {
            auto *label = new QLabel(name);
            UiStyle::setTextRole(label, UiStyle::Role::secondary);
            m_grid->addWidget(label, row, 0);
            auto *shown = new QLabel(value);
            // Plain text stops Qt from reading markup in values such as labels or names; the text
            // can still be selected with the mouse.
            shown->setTextFormat(Qt::PlainText);
            shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_grid->addWidget(shown, row++, 1);
        }
        // Column 1 takes the spare width, while the label column keeps its natural size.
        m_grid->setColumnStretch(1, 1);
    }

    auto *close = new QPushButton(tr("Close"));
    close->setDefault(true);
    // Close accepts the dialog; the dialog has no other outcome.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(UiStyle::separator(Qt::Horizontal));
    column->addLayout(m_grid);
    column->addStretch();
    column->addWidget(close);
}

QList<QPair<QString, QString>> DiskPropertiesView::rows() const
{
    QList<QPair<QString, QString>> result;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        auto *label = m_grid->itemAtPosition(row, 0);
        auto *value = m_grid->itemAtPosition(row, 1);
        // Rows missing either cell are skipped; both cells hold the QLabels the constructor added.
        if (label && value) {
            result.append({qobject_cast<QLabel *>(label->widget())->text(),
                           qobject_cast<QLabel *>(value->widget())->text()});
        }
    }
    return result;
}
