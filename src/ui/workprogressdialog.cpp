/*
 * Follows a WorkProgress object through its signals. When work starts, the dialog fills in its
 * caption, counts and Cancel state and arms a single-shot timer. It opens only if the work is
 * still running when that timer fires. When the work stops, the timer is stopped and the dialog
 * hidden. Cancel, Escape and the close box never close it directly: they ask the work to cancel,
 * and the dialog goes only when the work reports that it has stopped.
 */
#include "ui/workprogressdialog.h"

#include "app/workprogress.h"
#include "base/sizetext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString sizeString(qint64 bytes)
{
    // Negative counts are clamped to 0 before conversion to the unsigned size type.
    return QString::fromStdString(sizeText(std::uint64_t(std::max<qint64>(bytes, 0))));
}

// The bar's scale: bytes where the work knows them, items otherwise; a bar counts in int.
std::pair<int, int> barRange(const WorkProgress &progress)
{
    qint64 done = progress.itemsDone();
    qint64 total = progress.itemsTotal();
    if (progress.bytesTotal() > 0) {
        done = progress.bytesDone();
        total = progress.bytesTotal();
    }
    // With no known total the range is 0 to 0, which QProgressBar draws as a busy indicator.
    if (total <= 0)
        return {0, 0};
    constexpr int kSteps = 1000;
    // Done is capped at total and scaled to 1000 steps, keeping 64-bit byte counts inside an int:
    // 300 of 1200 bytes gives 250 of 1000.
    return {int(std::min(done, total) * kSteps / total), kSteps};
}

} // namespace

WorkProgressDialog::WorkProgressDialog(WorkProgress &progress, QWidget *parent)
    : QDialog(parent), m_progress(progress), m_caption(new QLabel), m_item(new QLabel),
      m_counts(new QLabel), m_bar(new QProgressBar), m_cancel(new QPushButton(tr("Cancel")))
{
    // Window modality blocks only the window behind the dialog, not the application's other
    // top-level windows.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    m_caption->setAccessibleName(tr("Work under way"));
    m_item->setAccessibleName(tr("Current item"));
    m_item->setTextFormat(Qt::PlainText);
    m_counts->setAccessibleName(tr("Items and bytes done"));
    m_bar->setAccessibleName(tr("Progress"));
    m_bar->setTextVisible(false);
    m_cancel->setAccessibleName(tr("Cancel"));
    // Return must not stop the work: only a click or Escape cancels.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // Cancel goes straight to reject, which requests cancellation and does not close the dialog.
    connect(m_cancel, &QPushButton::clicked, this, &WorkProgressDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_caption);
    column->addWidget(m_item);
    column->addWidget(m_bar);
    column->addWidget(m_counts);
    column->addWidget(buttons);

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        // Work that ended during the delay shows nothing.
        if (!m_progress.isRunning())
            return;
        // A question of the work is open: the progress must not cover it.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
            // Restarting the same timer retries after another kShowDelayMs, for as long as the
            // other modal widget stays up.
            m_showTimer.start();
            return;
        }
        // The counts are refreshed just before showing, so the first view is current.
        updateProgress();
        // open shows the dialog window-modal without blocking, unlike exec.
        open();
    });
    connect(&m_progress, &WorkProgress::isRunningChanged, this,
            &WorkProgressDialog::followRunning);
    connect(&m_progress, &WorkProgress::progressChanged, this,
            &WorkProgressDialog::updateProgress);
    connect(&m_progress, &WorkProgress::cancelRequestedChanged, this,
            &WorkProgressDialog::updateCancel);
}

void WorkProgressDialog::reject()
{
    // Overrides QDialog's reject, which Escape also calls, so the dialog stays up; followRunning
    // hides it once the work stops.
    m_progress.requestCancel();
}

void WorkProgressDialog::closeEvent(QCloseEvent *event)
{
    // The work decides when the dialog goes: closing it asks for Cancel.
    if (m_progress.isRunning()) {
        m_progress.requestCancel();
        // Ignoring the event keeps the window open until the work reports that it has stopped.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void WorkProgressDialog::followRunning()
{
    if (m_progress.isRunning()) {
        setWindowTitle(m_progress.caption());
        m_caption->setText(m_progress.caption());
        updateProgress();
        updateCancel();
        // Starts or restarts the delay; the dialog itself appears only when the timer fires.
        m_showTimer.start();
        return;
    }
    m_showTimer.stop();
    // hide is used rather than close, so closeEvent and its cancel request play no part.
    hide();
}

void WorkProgressDialog::updateProgress()
{
    m_item->setText(m_progress.currentItem());
    // The item count comes first; a middle dot and the two sizes from sizeText follow only when a
    // byte total is known.
    QString counts = tr("%1 of %2 items").arg(m_progress.itemsDone()).arg(m_progress.itemsTotal());
    if (m_progress.bytesTotal() > 0)
        counts += QStringLiteral(" \u00B7 ") + tr("%1 of %2")
                                                   .arg(sizeString(m_progress.bytesDone()),
                                                        sizeString(m_progress.bytesTotal()));
    m_counts->setText(counts);
    const auto [value, maximum] = barRange(m_progress);
    // The range is set before the value, so the value is never clamped to an old maximum.
    m_bar->setRange(0, maximum);
    m_bar->setValue(value);
}

void WorkProgressDialog::updateCancel()
{
    // Work that cannot be cancelled shows no button. Once cancellation is asked, the button stays
    // visible but disabled and says that it is cancelling.
    m_cancel->setVisible(m_progress.canCancel());
    m_cancel->setEnabled(!m_progress.cancelRequested());
    m_cancel->setText(m_progress.cancelRequested() ? tr("Cancelling\u2026") : tr("Cancel"));
}
