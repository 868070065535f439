#include "ui/diskpaneview.h"
#include "ui/elidedlabel.h"
#include "ui/localfilelistmodel.h"
#include "ui/localpaneview.h"
#include "ui/panelistview.h"
#include "ui/sidebarrow.h"
#include "ui/sidebarsection.h"
#include "uitestsupport.h"

#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

class LocalPaneTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writeHostFile(path("home/A.TXT"), "a");
        writeHostFile(path("home/B.TXT"), "b");
        writeHostFile(path("home/C.TXT"), "c");
        QDir().mkpath(path("home/Folder"));
        window->localVM().refresh();
        settleAll();
        window->show();
        pane = window->localPane();
    }

    int localRow(const QString &name) const
    {
        const QList<LocalItem> &items = window->localVM().items();
        for (int row = 0; row < items.size(); ++row) {
            if (items[row].name == name)
                return row;
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
        return -1;
    }

    LocalItem item(const QString &name) const
    {
        return window->localVM().items().value(localRow(name));
    }

    QStringList localNames() const
    {
        QStringList names;
        for (const LocalItem &listed : window->localVM().items())
            names << listed.name;
        return names;
    }

    QAction *rowMenuItem(QMenu &menu, const QString &row, const QString &text)
    {
        pane->fillRowMenu(menu, localRow(row));
        for (QAction *action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    LocalPaneView *pane = nullptr;
};

TEST_F(LocalPaneTest, NavigationButtonsFollowTheHistory)
{
    auto enabled = [this] {
        return QList<bool>{pane->backButton()->isEnabled(), pane->forwardButton()->isEnabled(),
                           pane->upButton()->isEnabled()};
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, true}));
    EXPECT_EQ(pane->pathLabel()->text(), path("home"));

    const QRect folder =
        pane->list()->visualRect(pane->list()->model()->index(localRow("Folder"), 0));
    QTest::mouseDClick(pane->list()->viewport(), Qt::LeftButton, {}, folder.center());
    settleAll();
    EXPECT_EQ(window->localVM().currentPath(), path("home/Folder"));
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true}));
    EXPECT_EQ(pane->list()->content(), PaneListView::Content::placeholder);
    EXPECT_EQ(pane->list()->placeholderText(), "Empty folder");

    pane->backButton()->click();
    settleAll();
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true}));

    window->localVM().navigateTo("/", true);
    settleAll();
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false}));
}

TEST_F(LocalPaneTest, SidebarMarksTheFolderShown)
{
    QStringList favourites;
    for (SidebarRow *row : pane->favouritesSection()->rows())
        favourites << row->text() + (row->isSelected() ? "*" : "");
    EXPECT_EQ(favourites, (QStringList{"Home*", "Desktop", "Documents", "Downloads"}));

    QDir().mkpath(path("home/Documents"));
    pane->favouritesSection()->rows().at(2)->click();
    settleAll();
    EXPECT_EQ(window->localVM().currentPath(), path("home/Documents"));
    EXPECT_TRUE(pane->favouritesSection()->rows().at(2)->isSelected());
    EXPECT_FALSE(pane->favouritesSection()->rows().at(0)->isSelected());

    // The volume holding the folder shown is marked ("/" always is).
    const QList<SidebarRow *> volumes = pane->volumesSection()->rows();
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](SidebarRow *row) { return row->toolTip() == "/"; });
    if (root != volumes.end()) {
        EXPECT_TRUE((*root)->isSelected());
    }
}

TEST_F(LocalPaneTest, SidebarNamesAndIcons)
{
    LocalItem unnamed;
    unnamed.path = "/";
    LocalItem named;
    named.path = "/media/usb";
    named.name = "usb";
    EXPECT_EQ(LocalPaneView::volumeLabel(unnamed), "/");
    EXPECT_EQ(LocalPaneView::volumeLabel(named), "usb");

    const struct
    {
        const char *name;
        const char *icon;
    } icons[] = {{"Home", "user-home"},
                 {"desktop", "computer"},
                 {"Documents", "folder-documents"},
                 {"DOWNLOADS", "folder-download"},
                 {"Music", "folder"}};
    for (const auto &c : icons)
        EXPECT_EQ(LocalPaneView::sidebarIcon(c.name), c.icon) << c.name;
}

TEST_F(LocalPaneTest, OnlyTheNameHeaderCarriesTheSortMark)
{
    QHeaderView *header = pane->list()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), int(LocalFileListModel::name));
    const Qt::SortOrder ascendingMark = header->sortIndicatorOrder();

    window->localVM().setSort(LocalPaneViewModel::SortColumn::name);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_NE(header->sortIndicatorOrder(), ascendingMark);

    window->localVM().setSort(LocalPaneViewModel::SortColumn::size);
    EXPECT_FALSE(header->isSortIndicatorShown());
    window->localVM().setSort(LocalPaneViewModel::SortColumn::date);
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(LocalPaneTest, CopyAndMoveToTheRightNeedAnOpenDisk)
{
    QMenu menu;
    EXPECT_FALSE(rowMenuItem(menu, "A.TXT", "Copy to Right")->isEnabled());
    QMenu moveWithoutDisk;
    EXPECT_FALSE(rowMenuItem(moveWithoutDisk, "A.TXT", "Move to Right")->isEnabled());
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"Copy to Right", "Move to Right", "-", "Rename",
                                            "Delete", "Delete Permanently"}));

    openSampleDisk();
    window->localVM().refresh();
    settleAll();
    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    QMenu copyMenu;
    QAction *copy = rowMenuItem(copyMenu, "B.TXT", "Copy to Right");
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    settleAll();
    EXPECT_TRUE(diskNames().contains("A.TXT"));
    EXPECT_TRUE(diskNames().contains("B.TXT"));

    QMenu moveMenu;
    rowMenuItem(moveMenu, "C.TXT", "Move to Right")->trigger();
    settleAll();
    EXPECT_TRUE(diskNames().contains("C.TXT"));
    EXPECT_FALSE(QFileInfo::exists(path("home/C.TXT")));
    EXPECT_TRUE(QFileInfo::exists(path("home/A.TXT")));
}

TEST_F(LocalPaneTest, DeleteTrashesTheChosenItemsWithoutAsking)
{
    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    QMenu outside;
    rowMenuItem(outside, "C.TXT", "Delete")->trigger();
    settleAll();
    EXPECT_EQ(localNames(), (QStringList{"Folder", "A.TXT", "B.TXT"}));

    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    QMenu inside;
    rowMenuItem(inside, "B.TXT", "Delete")->trigger();
    settleAll();
    EXPECT_EQ(localNames(), QStringList{"Folder"});
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
}

TEST_F(LocalPaneTest, TheDeleteKeyTrashesAndShiftDeleteAsksFirst)
{
    PaneListView *list = nullptr;
    for (auto *candidate : window->findChildren<PaneListView *>()) {
        if (candidate->accessibleName() == "Local files")
            list = candidate;
    }
    ASSERT_NE(list, nullptr);
    // Keys reach shortcuts only in the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    window->localVM().setSelectedItems({item("A.TXT")});
    QTest::keyClick(list, Qt::Key_Delete);
    settleAll();
    EXPECT_EQ(localNames(), (QStringList{"Folder", "B.TXT", "C.TXT"}));
    EXPECT_TRUE(QFileInfo::exists(path("home/.local/share/Trash/files/A.TXT")));
    EXPECT_EQ(prompts.takeAsked(), QStringList{});

    window->localVM().setSelectedItems({item("B.TXT")});
    for (const bool agree : {false, true}) {
        prompts.answer(agree);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        settleAll();
        EXPECT_EQ(prompts.takeAsked(), QStringList{"deleteForever:'B.TXT'"});
        EXPECT_EQ(QFileInfo::exists(path("home/B.TXT")), !agree);
    }
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Trash/files/B.TXT")));
}

TEST_F(LocalPaneTest, RenameAndNewFolderAskForANameFirst)
{
    prompts.answer(QString("Renamed.txt"));
    QMenu menu;
    rowMenuItem(menu, "A.TXT", "Rename")->trigger();
    settleAll();
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].title, "Rename");
    EXPECT_EQ(prompts.requests[0].message, "");
    EXPECT_EQ(prompts.requests[0].placeholder, "A.TXT");
    EXPECT_EQ(prompts.requests[0].defaultValue, "A.TXT");
    EXPECT_EQ(prompts.requests[0].confirmLabel, "Rename");
    EXPECT_EQ(readHostFile(path("home/Renamed.txt")), "a");

    prompts.answer(QString("Made"));
    QMenu background;
    pane->fillBackgroundMenu(background);
    ASSERT_EQ(background.actions().size(), 1);
    EXPECT_EQ(background.actions().first()->text(), "New Folder");
    background.actions().first()->trigger();
    settleAll();
    ASSERT_EQ(prompts.requests.size(), 2u);
    EXPECT_EQ(prompts.requests[1].title, "New Folder");
    EXPECT_EQ(prompts.requests[1].placeholder, "New Folder");
    EXPECT_EQ(prompts.requests[1].defaultValue, "");
    EXPECT_EQ(prompts.requests[1].confirmLabel, "Create");
    EXPECT_TRUE(QFileInfo(path("home/Made")).isDir());
}

TEST_F(LocalPaneTest, DragLabelCountsASelectionTheRowBelongsTo)
{
    LocalItem a = item("A.TXT"), b = item("B.TXT"), c = item("C.TXT");
    const struct
    {
        LocalItem dragged;
        QList<LocalItem> selection;
        const char *label;
    } cases[] = {
        {a, {a, b, c}, "3 files"}, {c, {a, b}, "C.TXT"}, {a, {a}, "A.TXT"}, {b, {}, "B.TXT"}};
    for (const auto &test : cases)
        EXPECT_EQ(LocalPaneView::dragLabel(test.dragged, test.selection), test.label);
}

TEST_F(LocalPaneTest, ClicksSelectWithControlAndShift)
{
    auto click = [this](const QString &name, Qt::KeyboardModifiers modifiers) {
        const QRect row =
            pane->list()->visualRect(pane->list()->model()->index(localRow(name), 0));
        QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, modifiers, row.center());
    };
    auto selected = [this] {
        QStringList names;
        for (const LocalItem &chosen : window->localVM().selectedItems())
            names << chosen.name;
        names.sort();
        return names;
    };
    click("A.TXT", {});
    click("C.TXT", Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QStringList{"A.TXT", "B.TXT", "C.TXT"}));
    click("B.TXT", Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"A.TXT", "C.TXT"}));
    click("Folder", {});
    EXPECT_EQ(selected(), QStringList{"Folder"});
}

} // namespace
