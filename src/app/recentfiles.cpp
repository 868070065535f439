/*
 * Keeps the recent-files list both in memory and in QSettings. load reads the stored paths and
 * filters them, add changes only memory, save writes the list and syncs, and clear saves an empty
 * list. menuTitle formats a path for the menu without touching the list.
 */
#include "app/recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace {

// A list of texts; a one-element list comes back from an INI file as a single text.
QStringList storedTexts(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        return {value.toString()};
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant &item : value.toList()) {
            // One element that is not text discards the whole list, not just that element.
            if (item.typeId() != QMetaType::QString)
                return {};
            texts.append(item.toString());
        }
        return texts;
    }
    default:
        return {};
    }
}

} // namespace

void RecentFiles::load()
{
    m_paths.clear();
    for (const QString &path : storedTexts(m_settings.value(key))) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            m_paths.append(path);
    }
}

void RecentFiles::add(const QString &path)
{
    // Removing an equal entry first keeps each path in the list at most once.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > maxCount)
        m_paths.removeLast();
}

void RecentFiles::save()
{
    m_settings.setValue(key, m_paths);
    m_settings.sync();
}

void RecentFiles::clear()
{
    m_paths.clear();
    save();
}

QString RecentFiles::menuTitle(const QString &path, const QString &homeFolder)
{
    const QFileInfo file(path);
    QString folder = QDir::cleanPath(file.absolutePath());
    const QString home = QDir::cleanPath(homeFolder);
    if (home != QLatin1String("/")) {
        if (folder == home)
            folder = QStringLiteral("~");
        else if (folder.startsWith(home + u'/'))
            folder = u'~' + folder.mid(home.size());
    }
    return file.fileName() + QStringLiteral(" \u2014 ") + folder;
}
