/*
 * Builds a message-box-style dialog from a TextInputRequest: the platform's information icon on
 * the left, then a bold title, an optional wrapped message, the line edit, and Confirm and Cancel
 * buttons. show runs it modally over the host window. The outcome then becomes an optional string
 * through prompttexts::textInputResult, which receives whether the dialog was accepted and the
 * field's raw text.
 */
#include "ui/textinputdialog.h"

#include "app/prompttexts.h"
#include "ui/alert.h"
#include "ui/uistyle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// The confirm label goes through literal, so an "&" in it is shown rather than taken as a shortcut
// marker.
TextInputDialog::TextInputDialog(const TextInputRequest &request, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(request.defaultValue)),
      m_confirm(new QPushButton(UiStyle::literal(request.confirmLabel))),
      m_cancel(new QPushButton(tr("Cancel")))
{
    setWindowTitle(request.title);

    auto *icon = new QLabel;
    // The icon is sized by the style's message-box metric, so it matches the platform's own
    // alerts.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto *heading = new QLabel(request.title);
    // Plain-text format keeps a title that contains "<" from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_field->setObjectName("textInputField");
    m_field->setPlaceholderText(request.placeholder);
    m_field->setMinimumSize(300, 24);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // Confirm is the default button, so Return accepts the dialog.
    m_confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    // The icon spans three rows, enough for the heading, the message and the field; the buttons
    // span both columns below them.
    layout->addWidget(icon, 0, 0, 3, 1);
    layout->addWidget(heading, 0, 1);
    // The field lands in row 1 without a message and in row 2 with one; the buttons take the row
    // after the field.
    int row = 1;
    if (!request.message.isEmpty()) {
        auto *informative = new QLabel(request.message);
        informative->setObjectName("textInputMessage");
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        layout->addWidget(informative, row++, 1);
    }
    layout->addWidget(m_field, row++, 1);
    layout->addWidget(buttons, row, 0, 1, 2);
    // Fixed size makes the dialog exactly as large as its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The default value is selected, so typing replaces it, and the field has focus when the
    // dialog opens.
    m_field->selectAll();
    m_field->setFocus();
}

std::optional<QString> TextInputDialog::show(const TextInputRequest &request)
{
    TextInputDialog dialog(request, Alert::hostWindow());
    // exec blocks until the dialog closes; answer then reads the result code it left.
    dialog.exec();
    return dialog.answer();
}

std::optional<QString> TextInputDialog::answer() const
{
    return prompttexts::textInputResult(result() == QDialog::Accepted, m_field->text());
}
