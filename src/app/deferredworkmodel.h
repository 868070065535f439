#pragma once

#include <QObject>
#include <functional>

// A model that defers its work to later turns of the event loop, on the thread it lives on (the
// GUI thread), in the order it was posted. The work of all models forms one queue: a piece of
// work never starts while another one is under way, also when that one waits in an inner event
// loop (for an answer, or for work in a worker thread), so none of them sees the image
// half-changed. Callers return before the work is done. Work posted by a model is dropped when
// the model is destroyed.
class DeferredWorkModel : public QObject
{
    Q_OBJECT

public:
    ~DeferredWorkModel() override;

    // True while posted work has not run yet.
    bool hasPendingWork() const { return m_pending > 0; }

signals:
    // The last piece of posted work has run (and posted nothing new).
    void workFinished();

protected:
    explicit DeferredWorkModel(QObject *parent);
    void post(std::function<void()> work);
    // Runs produce on a worker thread while the queue goes on, then posts the work it returns.
    // Pending from the call until that work has run. produce must not throw and must not
    // touch the model: the model may be gone when it ends, and its work is then dropped.
    void postAfterWorker(std::function<std::function<void()>()> produce);

private:
    static void scheduleNext();
    static void runNext();

    int m_pending = 0;
};
