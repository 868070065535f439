/*
 * A modal list dialog. The constructor fills the list and makes the first row current. Activating
 * a row or pressing Open accepts it, and answer reads the current row only after an accepted
 * close.
 */
#include "ui/itemchooserdialog.h"

#include "ui/alert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ItemChooserDialog::ItemChooserDialog(const QString &title, const QString &text,
                                     const QStringList &items, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget), m_confirm(new QPushButton(tr("Open")))
{
    setWindowTitle(title);

    auto *heading = new QLabel(title);
    // Plain text keeps a title with angle brackets from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *informative = new QLabel(text);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);

    m_list->setObjectName("itemChooserList");
    m_list->addItems(items);
    // Preselecting the first row lets Open accept at once; on an empty list the current row stays
    // -1 and answer gives nothing.
    m_list->setCurrentRow(0);
    m_list->setMinimumSize(360, 160);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(informative);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    m_list->setFocus();
}

std::optional<int> ItemChooserDialog::show(const QString &title, const QString &text,
                                           const QStringList &items)
{
    // exec blocks until the dialog closes, then the answer is read from the still-living stack
    // object.
    ItemChooserDialog dialog(title, text, items, Alert::hostWindow());
    dialog.exec();
    return dialog.answer();
}

std::optional<int> ItemChooserDialog::answer() const
{
    const int row = m_list->currentRow();
    // A rejected dialog, one closed by Escape, or no current row all give nothing.
    if (result() != QDialog::Accepted || row < 0)
        return std::nullopt;
    return row;
}
