#pragma once

#include "host/filestamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// Watches the file of the open image and says when it stops being the file that was read or
// last saved: another program wrote or replaced it. Bursts of writes are told once, after they
// settle, and each new version of the file only once. A file that is gone is not a change:
// saving writes it anew and overwrites nobody's work.
class DiskFileWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DiskFileWatcher(QObject *parent = nullptr);

    // Watches path, which has the stamp given as this program knows it; an empty path or no
    // stamp stops watching.
    void watch(const QString &path, const std::optional<host::FileStamp> &known);
    // True when the file at the watched path exists and is not the known one.
    bool hasChanged() const;

signals:
    void changedOnDisk();

private:
    void check();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    std::optional<host::FileStamp> m_known;
    // The version already told about.
    std::optional<host::FileStamp> m_told;
};
