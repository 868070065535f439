/*
 * Creates pane actions attached to a list widget, and formats menu labels that show an action's
 * key.
 */
#include "ui/paneactions.h"

#include "ui/iconprovider.h"

#include <QAction>
#include <QWidget>

namespace paneactions {

QAction *make(QWidget *list, const QString &icon, const QString &text,
              const QList<QKeySequence> &keys)
{
    auto *action = new QAction(IconProvider::icon(icon), text, list);
    action->setShortcuts(keys);
    // The keys fire only while this list or one of its children has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list->addAction(action);
    return action;
}

QString withShortcut(const QString &label, const QAction *action)
{
    const QKeySequence key = action->shortcut();
    // Without a key the label stays bare, so no empty parentheses appear.
    if (key.isEmpty())
        return label;
    return QStringLiteral("%1 (%2)").arg(label, key.toString(QKeySequence::NativeText));
}

} // namespace paneactions
