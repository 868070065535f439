/*
 * Blocks user input to one window while the work progress reports running work, by installing an
 * application-wide event filter only for that time. follow() changes the filter only when the
 * running state and the installed flag differ, so repeated signals do no harm. The filter swallows
 * shortcut events sent to actions, drops the listed kinds of input for widgets of that window, and
 * turns a close of the window into a cancel request; all else passes.
 */
#include "ui/busyinputblocker.h"

#include "app/workprogress.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ToolTip:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

BusyInputBlocker::BusyInputBlocker(WorkProgress &progress, QWidget &window)
    : QObject(&window), m_progress(progress), m_window(window)
{
    connect(&m_progress, &WorkProgress::isRunningChanged, this, &BusyInputBlocker::follow);
    follow();
}

BusyInputBlocker::~BusyInputBlocker()
{
    if (m_installed)
        qApp->removeEventFilter(this);
}

void BusyInputBlocker::follow()
{
    // Already in step with the work: nothing to install or remove.
    if (m_progress.isRunning() == m_installed)
        return;
    m_installed = m_progress.isRunning();
    if (m_installed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool BusyInputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    // The menu commands' keys reach their actions directly.
    if (event->type() == QEvent::Shortcut && qobject_cast<QAction *>(watched))
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Widgets of other windows, such as the progress dialog and questions, keep their input.
    if (!widget || widget->window() != &m_window)
        return false;
    // The close is refused and the work asked to stop; the window stays open.
    if (event->type() == QEvent::Close && widget == &m_window) {
        m_progress.requestCancel();
        event->ignore();
        return true;
    }
    // Paint, resize and timer events are not in the list, so the window keeps redrawing while
    // blocked.
    return isUserInput(event->type());
}
