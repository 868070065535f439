#include "app/deferredworkmodel.h"

DeferredWorkModel::DeferredWorkModel(QObject *parent) : QObject(parent) {}

void DeferredWorkModel::post(std::function<void()> work)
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
