#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Icons by their freedesktop names ("folder", "edit-delete", ...), from the icon theme, with
// Qt's standard icons as the last resort.
class IconProvider
{
public:
    // Makes theme lookup work where the platform plugin offers no search path (offscreen,
    // bare X11): adds the XDG data folders' icon directories and falls back to breeze.
    static void setUpThemes();

    // Never a null icon: an unknown name or a missing theme icon gives a standard icon.
    static QIcon icon(const QString &name);

    // The icon directories of the XDG data folders, user folder first.
    static QStringList xdgIconDirectories();

    // What icon() finds and keeps: the theme's icon, else the theme's generic icon of the MIME
    // type the name stands for, else the standard icon that stands in for either, else a
    // plain file icon.
    static QIcon resolve(const QString &name);
};
