#include "ui/iconprovider.h"

#include "panes/fileicon.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>

namespace {

// Qt's own icons, for names the icon theme lacks or when there is no theme at all.
const QHash<QString, QStyle::StandardPixmap> &standardIcons()
{
    static const QHash<QString, QStyle::StandardPixmap> table = {
        {"media-floppy", QStyle::SP_DriveFDIcon},
        {"document-new", QStyle::SP_FileIcon},
        {"document-open", QStyle::SP_DialogOpenButton},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"document-save-as", QStyle::SP_DialogSaveButton},
        {"document-open-recent", QStyle::SP_FileDialogInfoView},
        {"folder", QStyle::SP_DirIcon},
        {"folder-new", QStyle::SP_FileDialogNewFolder},
        {"folder-documents", QStyle::SP_DirIcon},
        {"folder-download", QStyle::SP_ArrowDown},
        {"user-home", QStyle::SP_DirHomeIcon},
        {"computer", QStyle::SP_ComputerIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"go-up", QStyle::SP_FileDialogToParent},
        {"go-previous", QStyle::SP_ArrowBack},
        {"go-next", QStyle::SP_ArrowForward},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"edit-delete", QStyle::SP_TrashIcon},
        {"edit-rename", QStyle::SP_FileDialogDetailedView},
        {"audio-x-generic", QStyle::SP_MediaVolume},
        {"application-x-executable", QStyle::SP_ComputerIcon},
        {"user-desktop", QStyle::SP_DesktopIcon},
    };
    return table;
}

} // namespace

void IconProvider::setUpThemes()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : xdgIconDirectories()) {
        if (!paths.contains(dir))
            paths.append(dir);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName("breeze");
    // Without a desktop theme Qt looks in no theme at all, not even the fallback.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName("breeze");
}

QIcon IconProvider::icon(const QString &name)
{
    // Theme lookups touch the disk; lists ask for the same few icons for every row.
    static QHash<QString, QIcon> cache;
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;
    const QIcon resolved = resolve(name);
    cache.insert(name, resolved);
    return resolved;
}

QIcon IconProvider::resolve(const QString &name)
{
    // Themes such as breeze colour their folders only from 32 px on; rows draw them smaller.
    if (name == fileicon::folder && QIcon::hasThemeIcon(name)) {
        QIcon coloured;
        coloured.addPixmap(QIcon::fromTheme(name).pixmap(32, 32));
        return coloured;
    }
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // "image-png" may be missing where "image-x-generic" is not.
    const QString generic = fileicon::genericFor(name);
    if (!generic.isEmpty() && QIcon::hasThemeIcon(generic))
        return QIcon::fromTheme(generic);
    if (!generic.isEmpty() && standardIcons().contains(generic))
        return QApplication::style()->standardIcon(standardIcons().value(generic));
    return QApplication::style()->standardIcon(standardIcons().value(name, QStyle::SP_FileIcon));
}

QStringList IconProvider::xdgIconDirectories()
{
    QStringList dataDirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dataDirs << (home.isEmpty() ? QDir::homePath() + "/.local/share" : home);
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = "/usr/local/share:/usr/share";
    dataDirs << system.split(':', Qt::SkipEmptyParts);

    QStringList iconDirs;
    for (const QString &dir : dataDirs)
        iconDirs << QDir::cleanPath(dir + "/icons");
    return iconDirs;
}
