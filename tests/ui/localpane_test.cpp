/*
 * Checks the local pane against a home folder with three files and an empty subfolder. The checks
 * cover navigation buttons and the path label following the history, the sidebar mark, the sort
 * mark, row and background menus, trash and permanent delete, name prompts, drag labels, mouse
 * selection and read errors. Rows are found by name in the view model's items, and a missing name
 * records a failure without stopping the test. LongLocalListTest adds sixty folders, so the list
 * scrolls, to check that the selection and scroll position survive a relisting and are handled
 * when going up or back.
 */
#include "ui/diskpaneview.h"
#include "ui/elidedlabel.h"
#include "ui/localfilelistmodel.h"
#include "ui/localpaneview.h"
#include "ui/panelistview.h"
#include "ui/sidebarrow.h"
#include "ui/sidebarsection.h"
#include "uitestsupport.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

class LocalPaneTest : public UiTest
{
protected:
    void SetUp() override
    {
        // The base fixture must run first, because it creates window, app and prompts.
        UiTest::SetUp();
        writeHostFile(path("home/A.TXT"), "a");
        writeHostFile(path("home/B.TXT"), "b");
        writeHostFile(path("home/C.TXT"), "c");
        QDir().mkpath(path("home/Folder"));
        // The files were written after the first listing, so the view model lists again.
        window->localVM().refresh();
        settleAll();
        // The window is shown but not activated. Tests that send keys activate it themselves.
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
        // ADD_FAILURE lets the test go on. The -1 then makes item() return a default LocalItem,
        // because QList::value gives one for an index out of range.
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
        // fillRowMenu fills the caller's menu for that row. The returned action lives only as long
        // as that menu.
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
    // The order is back, forward, up. At home there is no history yet, but up is enabled.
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
    // Entering the empty Folder shows the placeholder instead of rows.
    EXPECT_EQ(pane->list()->content(), PaneListView::Content::placeholder);
    EXPECT_EQ(pane->list()->placeholderText(), "Empty folder");

    pane->backButton()->click();
    settleAll();
    // Going back enables forward and disables back, because home was the first place in the
    // history.
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true}));

    window->localVM().navigateTo("/", true);
    settleAll();
    // At "/", up is disabled and back is enabled.
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false}));
}

TEST_F(LocalPaneTest, SidebarMarksTheFolderShown)
{
    const auto favourites = [this] {
        QStringList shown;
        for (SidebarRow *row : pane->favouritesSection()->rows())
            shown << row->text() + (row->isSelected() ? "*" : "");
        return shown;
    };
    // Places that do not exist are left out.
    EXPECT_EQ(favourites(), QStringList{"Home*"});

    QDir().mkpath(path("home/Documents"));
    QDir().mkpath(path("home/Downloads"));
    window->localVM().navigateTo(path("home/Folder"));
    settleAll();
    // Folder is no favourite, so no row is marked. Documents and Downloads appear once they exist.
    EXPECT_EQ(favourites(), (QStringList{"Home", "Documents", "Downloads"}));
    // Row 1 is Documents, following the order shown above.
    pane->favouritesSection()->rows().at(1)->click();
    settleAll();
    EXPECT_EQ(window->localVM().currentPath(), path("home/Documents"));
    EXPECT_EQ(favourites(), (QStringList{"Home", "Documents*", "Downloads"}));

    // The volume holding the folder shown is marked ("/" always is).
    const QList<SidebarRow *> volumes = pane->volumesSection()->rows();
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](SidebarRow *row) { return row->toolTip() == "/"; });
    // The root volume is checked only when the sidebar lists it.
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
    // A volume without a name falls back to its path.
    EXPECT_EQ(LocalPaneView::volumeLabel(unnamed), "/");
    EXPECT_EQ(LocalPaneView::volumeLabel(named), "usb");
}

TEST_F(LocalPaneTest, OnlyTheNameHeaderCarriesTheSortMark)
{
    QHeaderView *header = pane->list()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    // The list starts sorted by name.
    EXPECT_EQ(header->sortIndicatorSection(), int(LocalFileListModel::name));
    const Qt::SortOrder ascendingMark = header->sortIndicatorOrder();

    // Sorting again by the column already sorted flips the order.
    window->localVM().setSort(LocalPaneViewModel::SortColumn::name);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_NE(header->sortIndicatorOrder(), ascendingMark);

    window->localVM().setSort(LocalPaneViewModel::SortColumn::size);
    // The size and date columns sort without showing the mark in the header.
    EXPECT_FALSE(header->isSortIndicatorShown());
    window->localVM().setSort(LocalPaneViewModel::SortColumn::date);
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(LocalPaneTest, CopyAndMoveToTheRightNeedAnOpenDisk)
{
    QMenu menu;
    // Each lookup gets its own menu, so every action is looked up in a menu filled only once.
    EXPECT_FALSE(rowMenuItem(menu, "A.TXT", "Copy to Right")->isEnabled());
    QMenu moveWithoutDisk;
    EXPECT_FALSE(rowMenuItem(moveWithoutDisk, "A.TXT", "Move to Right")->isEnabled());
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    // Only the first six entries are compared.
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"Copy to Right", "Move to Right", "-", "Rename",
                                            "Delete", "Delete Permanently"}));

    openSampleDisk();
    window->localVM().refresh();
    settleAll();
    // B.TXT lies inside the selection, so Copy to Right copies both A.TXT and B.TXT.
    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    QMenu copyMenu;
    QAction *copy = rowMenuItem(copyMenu, "B.TXT", "Copy to Right");
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    settleAll();
    EXPECT_TRUE(diskNames().contains("A.TXT"));
    EXPECT_TRUE(diskNames().contains("B.TXT"));

    QMenu moveMenu;
    // C.TXT is outside the selection, so only it moves, and A.TXT stays on the host.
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
    // The row menu of C.TXT, outside the selection, trashes only C.TXT.
    rowMenuItem(outside, "C.TXT", "Delete")->trigger();
    settleAll();
    EXPECT_EQ(localNames(), (QStringList{"Folder", "A.TXT", "B.TXT"}));

    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    QMenu inside;
    // Inside the selection, Delete trashes every selected item.
    rowMenuItem(inside, "B.TXT", "Delete")->trigger();
    settleAll();
    EXPECT_EQ(localNames(), QStringList{"Folder"});
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
}

TEST_F(LocalPaneTest, TheDeleteKeyTrashesAndShiftDeleteAsksFirst)
{
    PaneListView *list = nullptr;
    // The local list is found by its accessible name among all list views of the window.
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
        // The first pass refuses and B.TXT stays. The second agrees and B.TXT is removed.
        prompts.answer(agree);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        settleAll();
        EXPECT_EQ(prompts.takeAsked(), QStringList{"deleteForever:'B.TXT'"});
        EXPECT_EQ(QFileInfo::exists(path("home/B.TXT")), !agree);
    }
    // Permanent delete must bypass the trash.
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
    // Rename offers the current name both as placeholder and as text to edit.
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
    // A new folder starts with an empty field and only the placeholder text.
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
        {a, {a, b, c}, "3 items"}, {c, {a, b}, "C.TXT"}, {a, {a}, "A.TXT"}, {b, {}, "B.TXT"}};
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
    // A Shift-click from A.TXT to C.TXT selects the range between them, including B.TXT.
    EXPECT_EQ(selected(), (QStringList{"A.TXT", "B.TXT", "C.TXT"}));
    click("B.TXT", Qt::ControlModifier);
    // A Ctrl-click toggles B.TXT out and keeps the rest.
    EXPECT_EQ(selected(), (QStringList{"A.TXT", "C.TXT"}));
    click("Folder", {});
    // A plain click replaces the whole selection.
    EXPECT_EQ(selected(), QStringList{"Folder"});
}

TEST_F(LocalPaneTest, AFolderThatCannotBeReadSaysWhyInsteadOfEmpty)
{
    window->localVM().navigateTo(path("home/missing"));
    settleAll();
    EXPECT_EQ(pane->list()->content(), PaneListView::Content::placeholder);
    // The placeholder carries the folder's name and the system's reason.
    EXPECT_EQ(pane->list()->placeholderText(), "Cannot read 'missing': No such file or directory");

    window->localVM().navigateTo(path("home/Folder"));
    settleAll();
    // After a readable folder, the plain empty placeholder returns.
    EXPECT_EQ(pane->list()->placeholderText(), "Empty folder");
}

class LongLocalListTest : public LocalPaneTest
{
protected:
    void SetUp() override
    {
        LocalPaneTest::SetUp();
        // The names are zero-padded to two digits, for example i = 5 gives "Dir05".
        for (int i = 0; i < 60; ++i)
            QDir().mkpath(path(QString("home/Dir%1").arg(i, 2, 10, QChar('0'))));
        window->localVM().refresh();
        settleAll();
        // The window size makes the 64 rows taller than the viewport. processEvents lays it out
        // before the scroll bar is read.
        window->resize(900, 550);
        QCoreApplication::processEvents();
    }

    QScrollBar *scrollBar() const { return pane->list()->verticalScrollBar(); }

    QStringList selectedInView() const
    {
        QStringList names;
        // The selection is read from the view's selection model, so this is what the list shows,
        // not only what the view model holds.
        for (const QModelIndex &row : pane->list()->selectionModel()->selectedRows())
            names << row.data().toString();
        return names;
    }

    bool rowInSight(const QString &name) const
    {
        const QRect row =
            pane->list()->visualRect(pane->list()->model()->index(localRow(name), 0));
        // A row counts only when it lies wholly inside the viewport.
        return pane->list()->viewport()->rect().contains(row);
    }
};

TEST_F(LongLocalListTest, AChangeOnDiskKeepsTheSelectionAndTheScrollPosition)
{
    // The list has to scroll at all, or the scroll checks below prove nothing.
    ASSERT_GT(scrollBar()->maximum(), 0);
    window->localVM().setSelectedItems({item("Dir40")});
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    const int scrolled = scrollBar()->value();

    // Writing a file makes the view model list the folder again by itself. The spy waits up to
    // five seconds for that.
    QSignalSpy listed(&window->localVM(), &LocalPaneViewModel::itemsChanged);
    writeHostFile(path("home/saved.txt"), "saved");
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_TRUE(localNames().contains("saved.txt"));
    EXPECT_EQ(selectedInView(), QStringList{"Dir40"});
    EXPECT_EQ(scrollBar()->value(), scrolled);
    EXPECT_EQ(pane->list()->content(), PaneListView::Content::rows);
}

TEST_F(LongLocalListTest, GoingUpShowsTheFolderLeftAndAnotherFolderStartsAtTheTop)
{
    window->localVM().navigateTo(path("home/Dir55"));
    settleAll();
    // Entering a folder starts at the top of its list.
    EXPECT_EQ(scrollBar()->value(), 0);
    pane->upButton()->click();
    settleAll();
    // Going up selects the folder left and scrolls to it.
    EXPECT_EQ(selectedInView(), QStringList{"Dir55"});
    EXPECT_TRUE(rowInSight("Dir55"));
    EXPECT_GT(scrollBar()->value(), 0);

    window->localVM().navigateTo(path("home/Dir01"));
    settleAll();
    window->localVM().goBack();
    settleAll();
    // Going back from Dir01 shows home from the top.
    EXPECT_EQ(scrollBar()->value(), 0);
}

TEST_F(LocalPaneTest, RightClickSelectsTheRowTheMenuActsOn)
{
    const auto rightClick = [this](const QString &name) {
        const QRect row =
            pane->list()->visualRect(pane->list()->model()->index(localRow(name), 0));
        // The menu waits for a choice: close it once it is open.
        QTimer::singleShot(0, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(),
                                pane->list()->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(pane->list()->viewport(), &event);
    };
    const auto selected = [this] {
        QStringList names;
        for (const LocalItem &chosen : window->localVM().selectedItems())
            names << chosen.name;
        names.sort();
        return names;
    };
    window->localVM().setSelectedItems({item("A.TXT")});
    // A right click outside the selection makes the clicked row the whole selection.
    rightClick("C.TXT");
    EXPECT_EQ(selected(), QStringList{"C.TXT"});

    // Inside the selection the menu acts on all of it.
    window->localVM().setSelectedItems({item("A.TXT"), item("B.TXT")});
    rightClick("B.TXT");
    EXPECT_EQ(selected(), (QStringList{"A.TXT", "B.TXT"}));
}

} // namespace
