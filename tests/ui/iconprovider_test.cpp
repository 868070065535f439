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
                                  "application-x-executable",
                                  "text-x-generic",
                                  "image-x-generic",
                                  "audio-x-generic",
                                  "package-x-generic",
                                  "utilities-terminal",
                                  "application-octet-stream"};

TEST(IconProviderTest, EveryUsedNameIsInTheFallbackTheme)
{
    for (const char *name : kUsedNames) {
        EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name;
        EXPECT_FALSE(IconProvider::icon(name).pixmap(16, 16).isNull()) << name;
    }
}

TEST(IconProviderTest, UnknownNamesAndMissingThemesStillGiveAnIcon)
{
    EXPECT_FALSE(IconProvider::icon("no.such.symbol").pixmap(16, 16).isNull());

    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName("no-such-theme");
    const QIcon standard = IconProvider::resolve("edit-delete");
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
    EXPECT_FALSE(standard.pixmap(16, 16).isNull());
}

TEST(IconProviderTest, SearchPathsFollowTheXdgDataFolders)
{
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");

    qputenv("XDG_DATA_DIRS", "/opt/a/share:/opt/b/share");
    qputenv("XDG_DATA_HOME", "/home/someone/.data");
    EXPECT_EQ(
        IconProvider::xdgIconDirectories(),
        (QStringList{"/home/someone/.data/icons", "/opt/a/share/icons", "/opt/b/share/icons"}));

    qunsetenv("XDG_DATA_DIRS");
    const QStringList defaults = IconProvider::xdgIconDirectories();
    EXPECT_TRUE(defaults.contains("/usr/local/share/icons"));
    EXPECT_TRUE(defaults.contains("/usr/share/icons"));

    qputenv("XDG_DATA_DIRS", savedDirs);
    qputenv("XDG_DATA_HOME", savedHome);
    if (savedHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    if (savedDirs.isEmpty())
        qunsetenv("XDG_DATA_DIRS");
    EXPECT_TRUE(QIcon::themeSearchPaths().contains("/usr/share/icons"));
}

} // namespace
