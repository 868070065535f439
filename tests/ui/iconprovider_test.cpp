/*
 * Checks that the icons the interface asks for can be drawn. Every name used by the window, panes,
 * sheet and menus must exist in the current theme and render at 16×16. File extensions must map to
 * a theme icon or to their generic kind. Unknown names and a missing theme must still give an
 * icon. The XDG data folders must become icon search paths. The theme name, search paths and
 * environment variables are process-wide, so any test that changes them puts them back for the
 * tests after it.
 */
#include "panes/fileicon.h"
#include "ui/iconprovider.h"

#include <QIcon>
#include <gtest/gtest.h>

namespace {

// Every icon name the window, the panes, the sheet and the menus ask for.
const char *const kUsedNames[] = {"media-floppy",
                                  "document-new",
                                  "document-open",
                                  "document-save",
                                  "document-save-as",
                                  "document-open-recent",
                                  "folder",
                                  "folder-new",
                                  "folder-documents",
                                  "folder-download",
                                  "user-home",
                                  "computer",
                                  "drive-harddisk",
                                  "go-up",
                                  "go-previous",
                                  "go-next",
                                  "view-refresh",
                                  "edit-copy",
                                  "edit-delete",
                                  "edit-rename",
                                  "application-x-ms-dos-executable",
                                  "text-x-generic",
                                  "image-x-generic",
                                  "audio-x-generic",
                                  "package-x-generic",
                                  "utilities-terminal",
                                  "text-x-script",
                                  "user-desktop",
                                  "application-octet-stream"};

TEST(IconProviderTest, EveryUsedNameIsInTheFallbackTheme)
{
    for (const char *name : kUsedNames) {
        // hasThemeIcon only proves the name is found. The pixmap check proves that IconProvider
        // actually renders it at list size.
        EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name;
        EXPECT_FALSE(IconProvider::icon(name).pixmap(16, 16).isNull()) << name;
    }
}

// Files are drawn with their type's own icon where the theme has one, else with the icon of
// their kind ("image-x-generic"), never with the plain standard file icon.
TEST(IconProviderTest, FileKindsFindAThemeIcon)
{
    for (const char *extension : {"txt", "md", "png", "jpg", "gif", "zip", "gz", "lzh", "prg",
                                  "app", "st", "msa", "dim", "ahd", "pi1", "mod", "bas", "c"}) {
        // The name may be a specific type icon. If the theme lacks it, the generic kind from
        // genericFor must be present instead, so either lookup passing is enough.
        const QString name = fileicon::forExtension(extension);
        EXPECT_TRUE(QIcon::hasThemeIcon(name) || QIcon::hasThemeIcon(fileicon::genericFor(name)))
            << extension << " gives " << name.toStdString();
    }
}

TEST(IconProviderTest, UnknownNamesAndMissingThemesStillGiveAnIcon)
{
    // A name that no theme has must still fall back to a drawable icon rather than an empty QIcon.
    EXPECT_FALSE(IconProvider::icon("no.such.symbol").pixmap(16, 16).isNull());

    // QIcon's theme name and search paths are global, so they are saved here and restored before
    // the check. That way a failure cannot leave later tests without their theme.
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName("no-such-theme");
    // With no search paths and a theme that cannot be found, resolve has no themed icon to use and
    // must fall back to another source.
    const QIcon standard = IconProvider::resolve("edit-delete");
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
    EXPECT_FALSE(standard.pixmap(16, 16).isNull());
}

TEST(IconProviderTest, SearchPathsFollowTheXdgDataFolders)
{
    // qgetenv gives an empty value both for an unset variable and for one set to empty. Both cases
    // are restored as unset below.
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");

    qputenv("XDG_DATA_DIRS", "/opt/a/share:/opt/b/share");
    qputenv("XDG_DATA_HOME", "/home/someone/.data");
    // XDG_DATA_HOME comes first, then each XDG_DATA_DIRS entry in its order, each with "/icons"
    // added. For example, "/opt/a/share" becomes "/opt/a/share/icons".
    EXPECT_EQ(
        IconProvider::xdgIconDirectories(),
        (QStringList{"/home/someone/.data/icons", "/opt/a/share/icons", "/opt/b/share/icons"}));

    // Without XDG_DATA_DIRS, the list falls back to the standard /usr/local/share and /usr/share
    // data folders.
    qunsetenv("XDG_DATA_DIRS");
    const QStringList defaults = IconProvider::xdgIconDirectories();
    EXPECT_TRUE(defaults.contains("/usr/local/share/icons"));
    EXPECT_TRUE(defaults.contains("/usr/share/icons"));

    qputenv("XDG_DATA_DIRS", savedDirs);
    qputenv("XDG_DATA_HOME", savedHome);
    // qputenv with an empty value leaves the variable defined but empty, so a variable that was
    // empty before is removed again.
    if (savedHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    if (savedDirs.isEmpty())
        qunsetenv("XDG_DATA_DIRS");
    // The search paths the application installed at start still include the system icon folder.
    EXPECT_TRUE(QIcon::themeSearchPaths().contains("/usr/share/icons"));
}

} // namespace
