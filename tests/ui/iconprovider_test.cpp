#include "ui/iconprovider.h"

#include <QIcon>
#include <gtest/gtest.h>

namespace {

// Every icon name the window, the panes, the sheet and the menus ask for.
const char *const kUsedNames[] = {"opticaldisc.fill",
                                  "opticaldisc",
                                  "plus.square",
                                  "folder",
                                  "folder.fill",
                                  "square.and.arrow.down",
                                  "square.and.arrow.down.on.square",
                                  "clock",
                                  "desktopcomputer",
                                  "arrow.up",
                                  "chevron.left",
                                  "chevron.right",
                                  "folder.badge.plus",
                                  "trash",
                                  "pencil",
                                  "arrow.clockwise",
                                  "arrow.left.doc.on.doc",
                                  "arrow.right.doc.on.doc",
                                  "arrow.left",
                                  "arrow.right",
                                  "cpu",
                                  "doc.text",
                                  "doc",
                                  "doc.fill",
                                  "photo",
                                  "waveform",
                                  "archivebox",
                                  "terminal",
                                  "house.fill",
                                  "arrow.down.circle.fill",
                                  "externaldrive.fill"};

TEST(IconProviderTest, EveryUsedNameHasAThemeIconInTheFallbackTheme)
{
    for (const char *name : kUsedNames) {
        const QStringList candidates = IconProvider::themeNames(name);
        ASSERT_FALSE(candidates.isEmpty()) << name << " has no theme mapping";
        const bool found =
            std::any_of(candidates.begin(), candidates.end(),
                        [](const QString &theme) { return QIcon::hasThemeIcon(theme); });
        EXPECT_TRUE(found) << name << " finds none of " << candidates.join(", ").toStdString();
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
    const QIcon standard = IconProvider::resolve("trash");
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
