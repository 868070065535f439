/*
 * Builds and runs Qt message boxes whose answers follow the caller's button order, not the
 * layout's. build() adds each button with its role and stores its list position as a property;
 * exec() runs the box, reads that property from the clicked button and deletes the box. The two
 * run() overloads differ only in where the buttons come from: given directly, or derived from a
 * fixed alert text.
 */
#include "ui/alert.h"

#include "ui/uistyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>

namespace {
// The layout orders buttons by role, so each remembers its place in the caller's list.
constexpr const char *kIndexProperty = "alertIndex";
} // namespace

QMessageBox *Alert::build(Style style, const QString &title, const QString &text,
                          const QList<Button> &buttons, int defaultButton, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    // Only the window asking waits; the panes behind stay in view.
    if (parent)
        box->setWindowModality(Qt::WindowModal);
    box->setIcon(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(title);
    // The title is also the main text; the caller's text goes beneath it as informative text.
    box->setText(title);
    box->setInformativeText(text);
    box->setTextFormat(Qt::PlainText);
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = box->addButton(UiStyle::literal(buttons[i].title), buttons[i].role);
        button->setProperty(kIndexProperty, i);
        // An index outside the list marks no default button; the first run() overload always
        // passes 0.
        if (i == defaultButton)
            box->setDefaultButton(button);
        // Each reject-role button is set as the Escape button in turn, so with several the last
        // one wins.
        if (buttons[i].role == QMessageBox::RejectRole)
            box->setEscapeButton(button);
    }
    return box;
}

int Alert::run(Style style, const QString &title, const QString &text,
               const QList<Button> &buttons)
{
    return exec(build(style, title, text, buttons, 0, hostWindow()));
}

int Alert::run(Style style, const prompttexts::AlertText &alert, const QString &checkBoxLabel,
               bool *checked)
{
    QList<Button> buttons;
    for (const QString &title : alert.buttons)
        buttons.append({title, title == prompttexts::cancelLabel() ? QMessageBox::RejectRole
                                                                   : QMessageBox::AcceptRole});
    QMessageBox *box = build(style, alert.message, alert.informativeText, buttons,
                             alert.defaultButton, hostWindow());
    box->setDetailedText(alert.details);
    if (!checkBoxLabel.isEmpty()) {
        // Once set on the box, the check box is owned by it and goes when the box is deleted.
        auto *checkBox = new QCheckBox(checkBoxLabel);
        box->setCheckBox(checkBox);
        // Read before the box and its check box go.
        QObject::connect(checkBox, &QCheckBox::toggled, box, [checked](bool on) {
            if (checked)
                *checked = on;
        });
    }
    // Cleared before showing, so a stale value never survives; toggling on then off leaves false.
    if (checked)
        *checked = false;
    return exec(box);
}

int Alert::exec(QMessageBox *box)
{
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    // Without a clicked button the answer is -1.
    const int answer = clicked ? clicked->property(kIndexProperty).toInt() : -1;
    // Deleted only after the property is read, since the button belongs to the box.
    delete box;
    return answer;
}

QWidget *Alert::hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    // With no window, build() leaves the box unparented and without window modality.
    return nullptr;
}
