/*
 * Runs the posted work of every model from one GUI-thread queue, one piece per event-loop turn.
 * post appends a piece, scheduleNext asks for a single runNext, and runNext runs the front piece,
 * settles its model's pending count and asks for the next. Work returned by postAfterWorker joins
 * the same queue.
 */
#include "app/deferredworkmodel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <deque>

namespace {

struct PostedWork
{
    // The guarded pointer becomes null when the model is destroyed, so runNext skips the count
    // update for that model.
    QPointer<DeferredWorkModel> model;
    std::function<void()> work;
};

// Only ever touched on the GUI thread.
struct WorkQueue
{
    std::deque<PostedWork> waiting;
    // running stops a nested runNext while a piece waits in an inner event loop; scheduled keeps
    // at most one runNext queued.
    bool running = false;
    bool scheduled = false;
};

WorkQueue &queue()
{
    static WorkQueue instance;
    return instance;
}

} // namespace

DeferredWorkModel::DeferredWorkModel(QObject *parent) : QObject(parent) {}

DeferredWorkModel::~DeferredWorkModel()
{
    // Removes only this model's queued pieces; a piece already running is not affected.
    std::erase_if(queue().waiting,
                  [this](const PostedWork &posted) { return posted.model == this; });
}

void DeferredWorkModel::post(std::function<void()> work)
{
    ++m_pending;
    queue().waiting.push_back({this, std::move(work)});
    scheduleNext();
}

void DeferredWorkModel::postAfterWorker(std::function<std::function<void()>()> produce)
{
    ++m_pending;
    QThreadPool::globalInstance()->start(
        [self = QPointer<DeferredWorkModel>(this), produce = std::move(produce)]() mutable {
            std::function<void()> work = produce();
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [self, work = std::move(work)]() mutable {
                    if (!self)
                        return;
                    // Posted before the worker's share is given back: the model stays pending.
                    self->post(std::move(work));
                    --self->m_pending;
                },
                Qt::QueuedConnection);
        });
}

void DeferredWorkModel::scheduleNext()
{
    WorkQueue &q = queue();
    if (q.running || q.scheduled || q.waiting.empty())
        return;
    q.scheduled = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &DeferredWorkModel::runNext,
                              Qt::QueuedConnection);
}

void DeferredWorkModel::runNext()
{
    WorkQueue &q = queue();
    q.scheduled = false;
    if (q.running || q.waiting.empty())
        return;
    PostedWork next = std::move(q.waiting.front());
    q.waiting.pop_front();
    q.running = true;
    {
        // The guard clears running even when the work throws, so the queue does not stay blocked.
        const auto done = qScopeGuard([&q] { q.running = false; });
        next.work();
    }
    if (next.model && --next.model->m_pending == 0)
        emit next.model->workFinished();
    scheduleNext();
}
