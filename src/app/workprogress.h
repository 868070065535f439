#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

// Long work (a batch of copies, a save) runs here in a worker thread while the thread that
// started it goes on with its event loop: the window paints, shows how far the work came, and
// answers the questions the work asks. The properties are for that thread; the worker reports
// through startItem() and finishItem() and looks at isCancelRequested() between its items.
class WorkProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY isRunningChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY isRunningChanged)
    Q_PROPERTY(QString currentItem READ currentItem NOTIFY progressChanged)
    Q_PROPERTY(qint64 itemsDone READ itemsDone NOTIFY progressChanged)
    Q_PROPERTY(qint64 itemsTotal READ itemsTotal NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytesDone READ bytesDone NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY progressChanged)
    Q_PROPERTY(bool cancelRequested READ cancelRequested NOTIFY cancelRequestedChanged)

public:
    explicit WorkProgress(QObject *parent = nullptr) : QObject(parent) {}

    // Runs work in a worker thread and returns once it ended, rethrowing what it threw. Other
    // work of the models waits meanwhile (see DeferredWorkModel). caption names the work
    // ("Copying to 'DOCS'"); canCancel offers Cancel. Work started from inside running work
    // runs in place.
    void run(const QString &caption, qint64 itemsTotal, bool canCancel,
             const std::function<void()> &work);

    bool isRunning() const { return m_running; }
    const QString &caption() const { return m_caption; }
    bool canCancel() const { return m_canCancel; }
    const QString &currentItem() const { return m_currentItem; }
    qint64 itemsDone() const { return m_itemsDone; }
    qint64 itemsTotal() const { return m_itemsTotal; }
    qint64 bytesDone() const { return m_bytesDone; }
    qint64 bytesTotal() const { return m_bytesTotal; }
    bool cancelRequested() const { return m_cancelRequested; }

    // Cancel: the work stops after the item under way.
    void requestCancel();

    // From any thread.
    bool isCancelRequested() const { return m_cancelRequested; }
    void setBytesTotal(qint64 bytes);
    void startItem(const QString &name);
    void finishItem(qint64 bytes);

signals:
    void isRunningChanged();
    void progressChanged();
    void cancelRequestedChanged();

private:
    // Runs change on this object's thread, later when called from another one.
    void update(std::function<void()> change);

    bool m_running = false;
    QString m_caption;
    bool m_canCancel = false;
    QString m_currentItem;
    qint64 m_itemsDone = 0;
    qint64 m_itemsTotal = 0;
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    std::atomic<bool> m_cancelRequested = false;
};
