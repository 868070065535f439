#pragma once

#include <QSettings>
#include <QStringList>

// The recently opened or saved image files, newest first, kept under "RecentFiles" in the
// preference store as plain absolute paths.
class RecentFiles
{
public:
    static inline const QString key = QStringLiteral("RecentFiles");
    static constexpr int maxCount = 10;

    explicit RecentFiles(QSettings &settings) : m_settings(settings) {}

    const QStringList &paths() const { return m_paths; }
    // Keeps the stored paths at which something still exists; writes nothing back.
    void load();
    // Moves or inserts the path at the front and keeps the first ten; save() stores them.
    void add(const QString &path);
    void save();
    // Empties the list and the store.
    void clear();

    // How the menu names a file: "game.st — ~/atari", the home folder written as "~".
    static QString menuTitle(const QString &path, const QString &homeFolder);

private:
    QSettings &m_settings;
    QStringList m_paths;
};
