#include "ui/iconprovider.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>

namespace {

struct IconMapping
{
    QStringList themeNames;
    QStyle::StandardPixmap standard;
};

const QHash<QString, IconMapping> &mappings()
{
    static const QHash<QString, IconMapping> table = {
        {"opticaldisc.fill", {{"media-floppy", "media-optical"}, QStyle::SP_DriveFDIcon}},
        {"opticaldisc", {{"media-floppy", "media-optical"}, QStyle::SP_DriveFDIcon}},
        {"plus.square", {{"document-new", "list-add"}, QStyle::SP_FileIcon}},
        {"folder", {{"document-open", "folder"}, QStyle::SP_DialogOpenButton}},
        {"folder.fill", {{"folder"}, QStyle::SP_DirIcon}},
        {"square.and.arrow.down", {{"document-save"}, QStyle::SP_DialogSaveButton}},
        {"square.and.arrow.down.on.square",
         {{"document-save-as", "document-save"}, QStyle::SP_DialogSaveButton}},
        {"clock", {{"document-open-recent"}, QStyle::SP_FileDialogInfoView}},
        {"desktopcomputer", {{"computer", "user-desktop"}, QStyle::SP_ComputerIcon}},
        {"arrow.up", {{"go-up"}, QStyle::SP_FileDialogToParent}},
        {"chevron.left", {{"go-previous"}, QStyle::SP_ArrowBack}},
        {"chevron.right", {{"go-next"}, QStyle::SP_ArrowForward}},
        {"chevron.up", {{"arrow-up", "go-up"}, QStyle::SP_ArrowUp}},
        {"chevron.down", {{"arrow-down", "go-down"}, QStyle::SP_ArrowDown}},
        {"folder.badge.plus", {{"folder-new"}, QStyle::SP_FileDialogNewFolder}},
        {"trash", {{"edit-delete", "user-trash"}, QStyle::SP_TrashIcon}},
        {"pencil", {{"edit-rename", "document-edit"}, QStyle::SP_FileDialogDetailedView}},
        {"arrow.clockwise", {{"view-refresh"}, QStyle::SP_BrowserReload}},
        {"arrow.left.doc.on.doc", {{"edit-copy"}, QStyle::SP_ArrowLeft}},
        {"arrow.right.doc.on.doc", {{"edit-copy"}, QStyle::SP_ArrowRight}},
        {"arrow.left", {{"go-previous"}, QStyle::SP_ArrowLeft}},
        {"arrow.right", {{"go-next"}, QStyle::SP_ArrowRight}},
        {"cpu", {{"application-x-executable"}, QStyle::SP_FileIcon}},
        {"doc.text", {{"text-x-generic"}, QStyle::SP_FileIcon}},
        {"doc", {{"application-octet-stream", "unknown", "text-x-generic"}, QStyle::SP_FileIcon}},
        {"doc.fill", {{"folder-documents", "x-office-document"}, QStyle::SP_DirIcon}},
        {"photo", {{"image-x-generic"}, QStyle::SP_FileIcon}},
        {"waveform", {{"audio-x-generic"}, QStyle::SP_MediaVolume}},
        {"archivebox", {{"package-x-generic"}, QStyle::SP_FileIcon}},
        {"terminal", {{"utilities-terminal", "text-x-script"}, QStyle::SP_FileIcon}},
        {"house.fill", {{"user-home"}, QStyle::SP_DirHomeIcon}},
        {"arrow.down.circle.fill", {{"folder-download", "download"}, QStyle::SP_ArrowDown}},
        {"externaldrive.fill", {{"drive-harddisk"}, QStyle::SP_DriveHDIcon}},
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
    const auto found = mappings().constFind(name);
    if (found != mappings().constEnd()) {
        for (const QString &themeName : found->themeNames) {
            if (QIcon::hasThemeIcon(themeName))
                return QIcon::fromTheme(themeName);
        }
    }
    const auto standard = found != mappings().constEnd() ? found->standard : QStyle::SP_FileIcon;
    return QApplication::style()->standardIcon(standard);
}

QStringList IconProvider::themeNames(const QString &name)
{
    return mappings().value(name).themeNames;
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
