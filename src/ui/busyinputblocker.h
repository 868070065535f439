#pragma once

#include <QObject>

class QWidget;
class WorkProgress;

// While long work runs, the window takes no input: no click, key, drop, shortcut or menu can
// start other work on the image the work is changing. Its dialogs (progress, questions) are
// windows of their own and go on working. Closing the window asks the work to cancel.
class BusyInputBlocker : public QObject
{
    Q_OBJECT

public:
    BusyInputBlocker(WorkProgress &progress, QWidget &window);
    ~BusyInputBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    WorkProgress &m_progress;
    QWidget &m_window;
    bool m_installed = false;
};
