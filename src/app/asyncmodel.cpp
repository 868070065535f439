/*
 * Counts the work queued on this object's event loop, and emits workFinished when that count falls
 * back to zero.
 */
#include "app/asyncmodel.h"

AsyncModel::AsyncModel(QObject *parent) : QObject(parent) {}

void AsyncModel::post(std::function<void()> work)
{
    ++m_pending;
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            work();
            if (--m_pending == 0)
                emit workFinished();
        },
        Qt::QueuedConnection);
}
