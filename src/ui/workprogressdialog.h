#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class WorkProgress;

// Shows long work once it has run for a moment: what it does, the item under way, items and
// bytes done, and Cancel. Window-modal, so the window behind takes no commands meanwhile;
// Escape cancels, Return does nothing. It closes by itself when the work ends.
class WorkProgressDialog : public QDialog
{
    Q_OBJECT

public:
    // How long work runs before it is shown: quick work shows nothing.
    static constexpr int kShowDelayMs = 500;

    WorkProgressDialog(WorkProgress &progress, QWidget *parent);

    // Counts down while work runs and the dialog is not shown yet.
    const QTimer &showTimer() const { return m_showTimer; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void followRunning();
    void updateProgress();
    void updateCancel();

    WorkProgress &m_progress;
    QTimer m_showTimer;
    QLabel *m_caption;
    QLabel *m_item;
    QLabel *m_counts;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};
