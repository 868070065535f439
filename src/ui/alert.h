#pragma once

#include "app/prompttexts.h"

#include <QList>
#include <QMessageBox>
#include <QString>

// A question with ordered buttons, modal to the window it belongs to. The first button is the
// default unless told otherwise; a button in the reject role is also chosen by Escape.
class Alert
{
public:
    enum class Style
    {
        warning,
        informational
    };

    struct Button
    {
        QString title;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    };

    // Shows the alert over the active window (application-modal when there is none) and
    // answers the index of the chosen button; closing it otherwise answers the Cancel
    // button's index, or -1 when there is none.
    static int run(Style style, const QString &title, const QString &text,
                   const QList<Button> &buttons);

    // The fixed alerts: the button titled prompttexts::cancelLabel() cancels, the others
    // accept. With a check box label, the alert shows that check box, unticked, and tells
    // whether it was ticked in checked.
    static int run(Style style, const prompttexts::AlertText &alert,
                   const QString &checkBoxLabel = QString(), bool *checked = nullptr);

    // Where dialogs go: the active window, else the first visible main window, else none.
    static QWidget *hostWindow();

private:
    static QMessageBox *build(Style style, const QString &title, const QString &text,
                              const QList<Button> &buttons, int defaultButton, QWidget *parent);
    // Shows the alert until it is answered, then deletes it; the chosen button's index.
    static int exec(QMessageBox *box);
};
