#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QWidget;

// The commands of a pane. Each is one action: its keys work while the pane's list has the
// focus, and the pane's menus offer the same action, so a key and its menu item always do the
// same thing and are enabled together.
namespace paneactions {

QAction *make(QWidget *list, const QString &icon, const QString &text,
              const QList<QKeySequence> &keys);
// "Rename (F2)": a label with the action's first key as this desktop writes it.
QString withShortcut(const QString &label, const QAction *action);

} // namespace paneactions
