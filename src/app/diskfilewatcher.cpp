#include "app/diskfilewatcher.h"

#include "app/hostpath.h"

#include <QFileInfo>

namespace {

// Long enough for a writer to finish what it started; short enough to feel immediate.
constexpr int kSettleMilliseconds = 150;

} // namespace

DiskFileWatcher::DiskFileWatcher(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &DiskFileWatcher::check);
    const auto soon = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, soon);
    // A save by rename shows only as a change of the folder for the watched name.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, soon);
}

void DiskFileWatcher::watch(const QString &path, const std::optional<host::FileStamp> &known)
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_settle.stop();
    m_path = known ? path : QString();
    m_known = known;
    m_told.reset();
    if (m_path.isEmpty())
        return;
    m_watcher.addPath(m_path);
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
}

bool DiskFileWatcher::hasChanged() const
{
    if (m_path.isEmpty())
        return false;
    // A file that is gone holds nothing a save could overwrite.
    const auto now = host::fileStamp(toStdPath(m_path));
    return now && now != m_known;
}

void DiskFileWatcher::check()
{
    if (m_path.isEmpty())
        return;
    // A file renamed over the name is a new one: watch that.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    if (!hasChanged()) {
        m_told.reset();
        return;
    }
    const auto now = host::fileStamp(toStdPath(m_path));
    if (now == m_told)
        return;
    m_told = now;
    emit changedOnDisk();
}
