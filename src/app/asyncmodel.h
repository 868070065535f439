#pragma once

#include <QObject>
#include <functional>

// A model whose operations finish in later turns of the event loop, on the main thread, in
// the order they were started. Work posted by a model is dropped when the model is destroyed.
class AsyncModel : public QObject
{
    Q_OBJECT

public:
    // True while posted work has not run yet.
    bool hasPendingWork() const { return m_pending > 0; }

signals:
    // The last piece of posted work has run (and posted nothing new).
    void workFinished();

protected:
    explicit AsyncModel(QObject *parent);
    void post(std::function<void()> work);

private:
    int m_pending = 0;
};
