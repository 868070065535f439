/*
 * Runs a job on a std::thread while the starting thread spins a nested QEventLoop, so the window
 * keeps handling events until the worker posts a quit to that loop. The worker's counts live in
 * one mutex-guarded Counts whose version rises on every change. A 100 ms timer compares that
 * version with the last one announced and emits progressChanged only when it moved. Cancelling
 * sets an atomic flag that the worker polls, and run() rethrows the worker's exception on the
 * calling thread after the join.
 */
#include "app/workprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// How often the GUI thread hears of the counts: often enough to look alive, seldom enough that
// thousands of small files do not flood it.
constexpr int kAnnounceMs = 100;

} // namespace

WorkProgress::WorkProgress(QObject *parent) : QObject(parent)
{
    m_announce.setInterval(kAnnounceMs);
    connect(&m_announce, &QTimer::timeout, this, &WorkProgress::announceChanges);
}

void WorkProgress::run(const QString &caption, qint64 itemsTotal, bool canCancel,
                       const std::function<void()> &work)
{
    // A nested call, or a call from a thread the object does not live on, runs the work right
    // here: no worker, no loop, and the outer run's counts and caption stay as they are.
    if (m_running || QThread::currentThread() != thread()) {
        work();
        return;
    }
    m_caption = caption;
    m_canCancel = canCancel;
    m_itemsTotal = itemsTotal;
    // Raises the version instead of resetting it to zero, so it can never fall back onto
    // m_announcedVersion and hide the fresh counts from announceChanges.
    update([](Counts &counts) { counts = Counts{{}, 0, 0, 0, counts.version + 1}; });
    m_cancelRequested = false;
    m_running = true;
    emit isRunningChanged();
    emit progressChanged();
    emit cancelRequestedChanged();
    m_announce.start();

    std::exception_ptr failure;
    // The worker writes it and this thread reads it after the loop ends, hence atomic.
    std::atomic<bool> finished = false;
    QEventLoop loop;
    // Captures loop, failure and finished by reference; the join below keeps them alive until the
    // worker has returned.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        // Queued, so the quit is delivered as an event to the loop's thread; if it is posted
        // before exec() starts, the loop still finds it there.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns on the worker's quit, or earlier when the application quits and ends every event
    // loop.
    loop.exec();
    // The application is quitting, which ends every event loop: the worker stops after its
    // item, and its questions are still answered meanwhile.
    if (!finished)
        m_cancelRequested = true;
    // Polls instead of blocking in join(): calls the worker queues to this thread still get
    // answered, where a bare join would leave the worker waiting on them forever.
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // finished is set before the quit is posted, so join() only waits for the thread's last steps.
    worker.join();
    m_announce.stop();
    // Sends out the counts that changed after the last timer tick.
    announceChanges();

    // Cleared before the rethrow, so the window leaves its running state on a failure as well.
    m_running = false;
    emit isRunningChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkProgress::requestCancel()
{
    // Outside a run, without Cancel on offer, or when already asked, nothing happens, so
    // cancelRequestedChanged fires at most once per run.
    if (!m_running || !m_canCancel || m_cancelRequested)
        return;
    m_cancelRequested = true;
    emit cancelRequestedChanged();
}

QString WorkProgress::currentItem() const
{
    // Locked because the worker may be writing the counts while the window reads them.
    const std::lock_guard lock(m_mutex);
    return m_counts.currentItem;
}

qint64 WorkProgress::itemsDone() const
{
    const std::lock_guard lock(m_mutex);
    return m_counts.itemsDone;
}

qint64 WorkProgress::bytesDone() const
{
    const std::lock_guard lock(m_mutex);
    return m_counts.bytesDone;
}

qint64 WorkProgress::bytesTotal() const
{
    const std::lock_guard lock(m_mutex);
    return m_counts.bytesTotal;
}

void WorkProgress::setBytesTotal(qint64 bytes)
{
    update([bytes](Counts &counts) { counts.bytesTotal = bytes; });
}

void WorkProgress::startItem(const QString &name)
{
    update([&name](Counts &counts) { counts.currentItem = name; });
}

void WorkProgress::finishItem(qint64 bytes)
{
    update([bytes](Counts &counts) {
        ++counts.itemsDone;
        counts.bytesDone += bytes;
    });
}

void WorkProgress::update(const std::function<void(Counts &)> &change)
{
    const std::lock_guard lock(m_mutex);
    change(m_counts);
    // Every change raises the version, even one that stores equal values.
    ++m_counts.version;
}

void WorkProgress::announceChanges()
{
    {
        const std::lock_guard lock(m_mutex);
        // Nothing changed since the last announcement: an idle tick costs only the lock.
        if (m_counts.version == m_announcedVersion)
            return;
        m_announcedVersion = m_counts.version;
    }
    // Emitted after the lock is released: slots that read the getters take the same non-recursive
    // mutex and would otherwise deadlock.
    emit progressChanged();
}
