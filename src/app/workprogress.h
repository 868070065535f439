#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>

// Long work (a batch of copies, a save) runs here in a worker thread while the thread that
// started it goes on with its event loop: the window paints, shows how far the work came, and
// answers the questions the work asks. The worker reports through startItem() and finishItem()
// and looks at isCancelRequested() between its items; the counts can be read on any thread, and
// progressChanged tells the GUI thread of them a few times a second.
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
    explicit WorkProgress(QObject *parent = nullptr);

    // Runs work in a worker thread and returns once it ended, rethrowing what it threw. Other
    // work of the models waits meanwhile (see DeferredWorkModel). caption names the work
    // ("Copying to 'DOCS'"); canCancel offers Cancel. Work started from inside running work
    // runs in place.
    void run(const QString &caption, qint64 itemsTotal, bool canCancel,
             const std::function<void()> &work);

    bool isRunning() const { return m_running; }
    const QString &caption() const { return m_caption; }
    bool canCancel() const { return m_canCancel; }
    QString currentItem() const;
    qint64 itemsDone() const;
    qint64 itemsTotal() const { return m_itemsTotal; }
    qint64 bytesDone() const;
    qint64 bytesTotal() const;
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
    // What the worker changes as it goes.
    struct Counts
    {
        QString currentItem;
        qint64 itemsDone = 0;
        qint64 bytesDone = 0;
        qint64 bytesTotal = 0;
        quint64 version = 0;
    };

    void update(const std::function<void(Counts &)> &change);
    void announceChanges();

    bool m_running = false;
    QString m_caption;
    bool m_canCancel = false;
    qint64 m_itemsTotal = 0;
    std::atomic<bool> m_cancelRequested = false;
    mutable std::mutex m_mutex;
    Counts m_counts;
    quint64 m_announcedVersion = 0;
    QTimer m_announce;
};
