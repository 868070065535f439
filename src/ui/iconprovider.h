#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Icons are asked for by the names the interface uses ("folder.fill", "trash", ...) and
// resolved to freedesktop theme icons, with Qt's standard icons as the last resort.
class IconProvider
{
public:
    // Makes theme lookup work where the platform plugin offers no search path (offscreen,
    // bare X11): adds the XDG data folders' icon directories and falls back to breeze.
    static void setUpThemes();

    // Never a null icon: an unknown name or a missing theme icon gives a standard icon.
    static QIcon icon(const QString &name);

    // The theme names tried for an interface icon name, best first; empty when unmapped.
    static QStringList themeNames(const QString &name);

    // The icon directories of the XDG data folders, user folder first.
    static QStringList xdgIconDirectories();

    // What icon() finds and keeps: the first theme icon present, else a standard icon.
    static QIcon resolve(const QString &name);
};
