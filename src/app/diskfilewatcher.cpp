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
    m_toldRemoved = false;
    if (m_path.isEmpty())
        return;
    m_watcher.addPath(m_path);
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
}

bool DiskFileWatcher::hasChanged() const
{
    return !m_path.isEmpty() && host::fileStamp(toStdPath(m_path)) != m_known;
}

void DiskFileWatcher::check()
{
    if (m_path.isEmpty())
        return;
    // A file renamed over the name is a new one: watch that.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    const auto now = host::fileStamp(toStdPath(m_path));
    if (now == m_known) {
        m_told.reset();
        m_toldRemoved = false;
        return;
    }
    if (now ? now == m_told : m_toldRemoved)
        return;
    m_told = now;
    m_toldRemoved = !now;
    emit changedOnDisk();
}
