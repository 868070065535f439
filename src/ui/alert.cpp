#include "ui/alert.h"

#include "ui/uistyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

namespace {
// The layout orders buttons by role, so each remembers its place in the caller's list.
constexpr const char *kIndexProperty = "alertIndex";
} // namespace

QMessageBox *Alert::build(Style style, const QString &title, const QString &text,
                          const QList<Button> &buttons, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(style == Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(text);
    box->setTextFormat(Qt::PlainText);
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = box->addButton(UiStyle::literal(buttons[i].title), buttons[i].role);
        button->setProperty(kIndexProperty, i);
        if (i == 0)
            box->setDefaultButton(button);
        if (buttons[i].role == QMessageBox::RejectRole)
            box->setEscapeButton(button);
    }
    return box;
}

int Alert::run(Style style, const QString &title, const QString &text,
               const QList<Button> &buttons)
{
    QMessageBox *box = build(style, title, text, buttons, hostWindow());
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    const int answer = clicked ? clicked->property(kIndexProperty).toInt() : -1;
    delete box;
    return answer;
}

int Alert::run(Style style, const prompttexts::AlertText &alert)
{
    QList<Button> buttons;
    for (const QString &title : alert.buttons)
        buttons.append({title, title == prompttexts::cancelLabel() ? QMessageBox::RejectRole
                                                                   : QMessageBox::AcceptRole});
    return run(style, alert.message, alert.informativeText, buttons);
}

QWidget *Alert::hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    return nullptr;
}
