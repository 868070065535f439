#include "app/workprogress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

void WorkProgress::run(const QString &caption, qint64 itemsTotal, bool canCancel,
                       const std::function<void()> &work)
{
    if (m_running || QThread::currentThread() != thread()) {
        work();
        return;
    }
    m_caption = caption;
    m_canCancel = canCancel;
    m_currentItem.clear();
    m_itemsDone = 0;
    m_itemsTotal = itemsTotal;
    m_bytesDone = 0;
    m_bytesTotal = 0;
    m_cancelRequested = false;
    m_running = true;
    emit isRunningChanged();
    emit progressChanged();
    emit cancelRequestedChanged();

    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The application is quitting, which ends every event loop: the worker stops after its
    // item, and its questions are still answered meanwhile.
    if (!worker->isFinished())
        m_cancelRequested = true;
    while (!worker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents();
    // The worker's last reports come before its end.
    QCoreApplication::sendPostedEvents(this);

    m_running = false;
    emit isRunningChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkProgress::requestCancel()
{
    if (!m_running || !m_canCancel || m_cancelRequested)
        return;
    m_cancelRequested = true;
    emit cancelRequestedChanged();
}

void WorkProgress::setBytesTotal(qint64 bytes)
{
    update([this, bytes] { m_bytesTotal = bytes; });
}

void WorkProgress::startItem(const QString &name)
{
    update([this, name] { m_currentItem = name; });
}

void WorkProgress::finishItem(qint64 bytes)
{
    update([this, bytes] {
        ++m_itemsDone;
        m_bytesDone += bytes;
    });
}

void WorkProgress::update(std::function<void()> change)
{
    const auto apply = [this, change = std::move(change)] {
        if (!m_running)
            return;
        change();
        emit progressChanged();
    };
    if (QThread::currentThread() == thread())
        apply();
    else
        QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
}
