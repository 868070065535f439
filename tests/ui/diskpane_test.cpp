/*
 * Qt UI tests for the disk pane. They drive it with real mouse clicks, key presses, header clicks
 * and context menus, and also call the view model and the pane's menu builders directly. They
 * check what the list, the breadcrumb bar and the view model show afterwards. The fixture shows
 * the window and keeps the pane, and its helpers turn entry names into rows through diskRow. Alert
 * and prompt answers are queued before the action that raises them, and settleAll runs before any
 * listing or file is read back.
 */
#include "ui/breadcrumbbar.h"
#include "ui/diskfilelistmodel.h"
#include "ui/diskpaneview.h"
#include "ui/panelistview.h"
#include "uitestsupport.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <set>

namespace {

class DiskPaneTest : public UiTest
{
protected:
    // The base SetUp has to run first, because it creates the window. Showing the window lays out
    // the list's viewport, so visualRect and the synthesized clicks land on real rows.
    void SetUp() override
    {
        UiTest::SetUp();
        window->show();
        pane = window->diskPane();
    }

    PaneListView *list() const { return pane->list(); }

    // Clicks the centre of the row's first column, so the click always falls on the named entry.
    // The modifiers pass straight through, which lets Ctrl and Shift selection be tested.
    void click(const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect row = list()->visualRect(list()->model()->index(diskRow(name), 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, row.center());
    }

    // Reads the selection from the view model, not from the widget. Sorting makes comparisons
    // independent of selection order; the tests compare this against highlightedNames to prove
    // that both sides agree.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const GEMDOSEntry &entry : window->diskVM().selectedEntries())
            names << QString::fromStdString(entry.displayName());
        names.sort();
        return names;
    }

    // The rows the list view itself shows as selected.
    QStringList highlightedNames() const
    {
        QStringList names;
        for (const QModelIndex &index : list()->selectionModel()->selectedRows())
            names << list()->model()->index(index.row(), 0).data().toString();
        names.sort();
        return names;
    }

    // Separators become "-" so that an expected list can show where each separator falls.
    QStringList menuTexts(QMenu &menu) const
    {
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts;
    }

    // Builds the row menu without showing it, so no popup loop runs, then triggers the first
    // action whose text matches exactly. A missing item is a non-fatal failure, so the rest of the
    // test still runs.
    void triggerRowMenu(const QString &row, const QString &item)
    {
        QMenu menu;
        pane->fillRowMenu(menu, diskRow(row));
        for (QAction *action : menu.actions()) {
            if (action->text() == item) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
    }

    // Set in SetUp once the base fixture has built the window; the fixture only borrows it.
    DiskPaneView *pane = nullptr;
};

// No disk is opened here. Refresh stays enabled while New Folder, Delete, Rename and Up are
// disabled.
TEST_F(DiskPaneTest, WithoutADiskShowsTheEmptyStateAndDimsWhatNeedsOne)
{
    BreadcrumbBar *bar = pane->breadcrumbBar();
    EXPECT_TRUE(pane->showsEmptyState());
    EXPECT_FALSE(bar->newFolderButton()->isEnabled());
    EXPECT_FALSE(bar->deleteButton()->isEnabled());
    EXPECT_FALSE(bar->renameButton()->isEnabled());
    EXPECT_TRUE(bar->refreshButton()->isEnabled());
    EXPECT_FALSE(bar->upButton()->isEnabled());
    // The keys the tooltips name are the keys that work.
    EXPECT_EQ(bar->newFolderButton()->toolTip(), "New Folder (F7)");
    EXPECT_EQ(bar->deleteButton()->toolTip(), "Delete (Del)");
    EXPECT_EQ(bar->renameButton()->toolTip(), "Rename (F2)");
    EXPECT_EQ(bar->upButton()->toolTip(), "Up (Backspace)");
    EXPECT_EQ(bar->refreshButton()->toolTip(), "Refresh");
}

// In the sample disk, GAME.PRG holds seven bytes and has only the archive attribute set, giving "7
// B" and "---A".
TEST_F(DiskPaneTest, ListsTheRootWithFourColumns)
{
    openSampleDisk();
    EXPECT_FALSE(pane->showsEmptyState());
    EXPECT_EQ(list()->content(), PaneListView::Content::rows);
    QStringList headers;
    for (int column = 0; column < list()->model()->columnCount(); ++column)
        headers << list()->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Attr", "Size", "Date"}));
    EXPECT_TRUE(list()->header()->isSortIndicatorShown());
    EXPECT_EQ(list()->header()->sortIndicatorSection(), int(DiskFileListModel::name));

    const QModelIndex game = list()->model()->index(diskRow("GAME.PRG"), 0);
    EXPECT_EQ(game.siblingAtColumn(DiskFileListModel::attr).data().toString(), "---A");
    EXPECT_EQ(game.siblingAtColumn(DiskFileListModel::size).data().toString(), "7 B");
    // Only the horizontal alignment bits are compared, so any vertical alignment the model adds
    // does not matter.
    EXPECT_EQ(game.siblingAtColumn(DiskFileListModel::name)
                      .data(Qt::TextAlignmentRole)
                      .value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_EQ(game.siblingAtColumn(DiskFileListModel::size)
                      .data(Qt::TextAlignmentRole)
                      .value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    // At the root the trail holds a single button and Up is disabled, while New Folder is now
    // enabled.
    QList<QToolButton *> trail = pane->breadcrumbBar()->trailButtons();
    ASSERT_EQ(trail.size(), 1);
    EXPECT_EQ(trail.first()->text(), "/ (root)");
    EXPECT_FALSE(pane->breadcrumbBar()->upButton()->isEnabled());
    EXPECT_TRUE(pane->breadcrumbBar()->newFolderButton()->isEnabled());
}

TEST_F(DiskPaneTest, ClicksSelectWithControlAndShift)
{
    openSampleDisk();
    ASSERT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}));
    // Each step builds on the selection the previous one left, and after every click both the
    // model and the widget are checked. The plain click on NOTES.TXT resets the selection to that
    // row alone, and the Ctrl-click on it then empties the selection, which is the state the last
    // Shift step starts from.
    const struct
    {
        const char *row;
        Qt::KeyboardModifiers modifiers;
        QStringList selected;
    } steps[] = {
        {"GAME.PRG", {}, {"GAME.PRG"}},
        {"README.TXT", Qt::ControlModifier, {"GAME.PRG", "README.TXT"}},
        {"GAME.PRG", Qt::ControlModifier, {"README.TXT"}},
        // Shift extends from the first member of the selection to the clicked row.
        {"DOCS", Qt::ShiftModifier, {"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}},
        {"NOTES.TXT", {}, {"NOTES.TXT"}},
        {"NOTES.TXT", Qt::ControlModifier, {}},
        // Shift with nothing selected selects the row alone.
        {"GAME.PRG", Qt::ShiftModifier, {"GAME.PRG"}},
    };
    for (const auto &step : steps) {
        click(step.row, step.modifiers);
        EXPECT_EQ(selectedNames(), step.selected) << "after clicking " << step.row;
        EXPECT_EQ(highlightedNames(), step.selected) << "after clicking " << step.row;
    }
}

// The click on GAME.PRG makes it the current row. Down then moves selection and current row to
// NOTES.TXT, and Shift+Down extends the selection to README.TXT; both changes must reach the view
// model.
TEST_F(DiskPaneTest, KeyboardSelectionReachesTheModel)
{
    openSampleDisk();
    click("GAME.PRG");
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(selectedNames(), QStringList{"NOTES.TXT"});
    QTest::keyClick(list(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (QStringList{"NOTES.TXT", "README.TXT"}));
}

// The click makes DOCS the current row, and Return opens that row; inside DOCS only A.TXT is
// listed.
TEST_F(DiskPaneTest, ReturnEntersTheCurrentFolder)
{
    openSampleDisk();
    click("DOCS");
    QTest::keyClick(list(), Qt::Key_Return);
    settleAll();
    EXPECT_EQ(diskNames(), QStringList{"A.TXT"});
}

TEST_F(DiskPaneTest, DoubleClickEntersAFolderAndTheTrailLeadsBack)
{
    openSampleDisk();
    const QRect docs = list()->visualRect(list()->model()->index(diskRow("DOCS"), 0));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, docs.center());
    settleAll();
    EXPECT_EQ(diskNames(), QStringList{"A.TXT"});
    QList<QToolButton *> trail = pane->breadcrumbBar()->trailButtons();
    ASSERT_EQ(trail.size(), 2);
    EXPECT_EQ(trail.last()->text(), "DOCS");
    EXPECT_TRUE(pane->breadcrumbBar()->upButton()->isEnabled());

    // A double click on a file changes nothing.
    const QRect file = list()->visualRect(list()->model()->index(0, 0));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, file.center());
    settleAll();
    EXPECT_EQ(window->diskVM().breadcrumbs().size(), 2);

    // The first trail button leads back to the root listing.
    trail.first()->click();
    settleAll();
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}));
}

// The three names are listed one per line, and DOCS is described by its content because it holds
// A.TXT. Cancel is the default, so no name disappears and the disk stays clean.
TEST_F(DiskPaneTest, DeleteConfirmationNamesTheSelectionAndCancelsByDefault)
{
    openSampleDisk();
    window->diskVM().setSelectedEntries(
        {diskEntry("DOCS"), diskEntry("NOTES.TXT"), diskEntry("README.TXT")});
    // The answer is registered before the click, because the alert is modal and would otherwise
    // block the test.
    ShownAlert shown;
    answerAlert("Cancel", &shown);
    pane->breadcrumbBar()->deleteButton()->click();
    settleAll();
    EXPECT_EQ(shown.text, "Delete 3 items?");
    EXPECT_EQ(shown.informativeText, "'DOCS' (folder of 1 file)\n'NOTES.TXT'\n'README.TXT'");
    EXPECT_EQ(shown.buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(shown.defaultButton, "Cancel");
    EXPECT_EQ(diskNames().size(), 4);
    EXPECT_FALSE(app->isDirty());

    // Return takes the default: nothing is deleted.
    whenModalShows([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    pane->breadcrumbBar()->deleteButton()->click();
    settleAll();
    EXPECT_EQ(diskNames().size(), 4);

    // From the menu of a row outside the selection, the row alone is asked about.
    window->diskVM().setSelectedEntries({diskEntry("GAME.PRG")});
    answerAlert("Delete", &shown);
    triggerRowMenu("README.TXT", "Delete");
    settleAll();
    EXPECT_EQ(shown.text, "Delete 'README.TXT'?");
    EXPECT_EQ(shown.informativeText, "");
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT"}));
    EXPECT_TRUE(app->isDirty());
}

// Rename is enabled only while exactly one entry is selected: with two entries it is off, with one
// it is on.
TEST_F(DiskPaneTest, RenameNeedsOneSelectedEntryOrARowMenu)
{
    openSampleDisk();
    BreadcrumbBar *bar = pane->breadcrumbBar();
    window->diskVM().setSelectedEntries({diskEntry("GAME.PRG"), diskEntry("NOTES.TXT")});
    EXPECT_FALSE(bar->renameButton()->isEnabled());
    window->diskVM().setSelectedEntries({diskEntry("GAME.PRG")});
    EXPECT_TRUE(bar->renameButton()->isEnabled());

    // The answer is queued before the click. prompts.requests records every prompt, so the fields
    // of the request can be checked after it has been answered.
    prompts.answer(QString("PLAY.PRG"));
    bar->renameButton()->click();
    settleAll();
    ASSERT_EQ(prompts.requests.size(), 1u);
    const TextInputRequest &asked = prompts.requests.back();
    EXPECT_EQ(asked.title, "Rename");
    EXPECT_EQ(asked.message, "");
    EXPECT_EQ(asked.placeholder, "GAME.PRG");
    EXPECT_EQ(asked.defaultValue, "GAME.PRG");
    EXPECT_EQ(asked.confirmLabel, "Rename");
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "NOTES.TXT", "PLAY.PRG", "README.TXT"}));

    // The row menu renames its own row whatever is selected; a cancelled prompt does nothing.
    window->diskVM().setSelectedEntries({diskEntry("PLAY.PRG")});
    // An empty optional stands for a cancelled prompt. The disk listing must then stay exactly as
    // it was.
    prompts.answer(std::optional<QString>());
    triggerRowMenu("NOTES.TXT", "Rename");
    settleAll();
    EXPECT_EQ(prompts.requests.back().defaultValue, "NOTES.TXT");
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "NOTES.TXT", "PLAY.PRG", "README.TXT"}));
}

// Both routes ask with the same title, placeholder and button. Only the breadcrumb bar adds the
// 8.3 explanation, and both routes create their folder.
TEST_F(DiskPaneTest, NewFolderPromptsDifferBetweenBarAndListMenu)
{
    openSampleDisk();
    // Each answer is queued just before the action that asks for it: NEWDIR goes to the bar's
    // prompt, OTHER to the menu's.
    prompts.answer(QString("NEWDIR"));
    pane->breadcrumbBar()->newFolderButton()->click();
    settleAll();
    prompts.answer(QString("OTHER"));
    QMenu menu;
    pane->fillBackgroundMenu(menu);
    ASSERT_EQ(menuTexts(menu), QStringList{"New Folder"});
    menu.actions().first()->trigger();
    settleAll();

    ASSERT_EQ(prompts.requests.size(), 2u);
    for (const TextInputRequest &asked : prompts.requests) {
        EXPECT_EQ(asked.title, "New Folder");
        EXPECT_EQ(asked.placeholder, "NEWDIR");
        EXPECT_EQ(asked.defaultValue, "");
        EXPECT_EQ(asked.confirmLabel, "Create");
    }
    EXPECT_EQ(prompts.requests[0].message, "Folder name (max. 8 characters, GEMDOS 8.3 format)");
    EXPECT_EQ(prompts.requests[1].message, "");
    EXPECT_TRUE(diskNames().contains("NEWDIR"));
    EXPECT_TRUE(diskNames().contains("OTHER"));
}

// Copy to Left is triggered from GAME.PRG while GAME.PRG and NOTES.TXT are selected, and both
// files are read back from the host. Move to Left is then triggered on README.TXT, which is
// outside the selection; it reaches the host, leaves the disk and marks it dirty.
TEST_F(DiskPaneTest, RowMenuCopiesTheSelectionToTheLeft)
{
    openSampleDisk();
    QMenu menu;
    pane->fillRowMenu(menu, diskRow("GAME.PRG"));
    EXPECT_EQ(menuTexts(menu),
              (QStringList{"Copy to Left", "Move to Left", "-", "Rename", "Delete"}));

    window->diskVM().setSelectedEntries({diskEntry("GAME.PRG"), diskEntry("NOTES.TXT")});
    triggerRowMenu("GAME.PRG", "Copy to Left");
    settleAll();
    EXPECT_EQ(readHostFile(path("home/GAME.PRG")), "program");
    EXPECT_EQ(readHostFile(path("home/NOTES.TXT")), "notes");

    triggerRowMenu("README.TXT", "Move to Left");
    settleAll();
    EXPECT_EQ(readHostFile(path("home/README.TXT")), "read me");
    EXPECT_FALSE(diskNames().contains("README.TXT"));
    EXPECT_TRUE(app->isDirty());
}

TEST_F(DiskPaneTest, RightClickOpensTheMenuOfTheRowOrOfTheBackground)
{
    openSampleDisk();
    // The menu runs its own loop: read it and close it from inside.
    auto menuAt = [this](const QPoint &viewportPos) {
        QStringList texts;
        QTimer::singleShot(50, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                texts = menuTexts(*menu);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, viewportPos,
                                list()->viewport()->mapToGlobal(viewportPos));
        QApplication::sendEvent(list()->viewport(), &event);
        return texts;
    };
    const QRect row = list()->visualRect(list()->model()->index(diskRow("GAME.PRG"), 0));
    EXPECT_EQ(menuAt(row.center()),
              (QStringList{"Copy to Left", "Move to Left", "-", "Rename", "Delete"}));
    // A point 5 px above the bottom of the viewport lies below the four rows, so the background
    // menu opens instead of a row menu.
    EXPECT_EQ(menuAt(QPoint(row.center().x(), list()->viewport()->height() - 5)),
              QStringList{"New Folder"});
}

// Setting an error message raises the alert. Answering OK clears the message, and QTRY_VERIFY
// keeps the event loop running until that has happened.
TEST_F(DiskPaneTest, ErrorsShowInTheirOwnAlertAndAreCleared)
{
    openSampleDisk();
    ShownAlert shown;
    answerAlert("OK", &shown);
    window->diskVM().setErrorMessage("Disk is full");
    QTRY_VERIFY(window->diskVM().errorMessage().isEmpty());
    EXPECT_EQ(shown.text, "Disk is full");
    EXPECT_EQ(shown.informativeText, "");
    EXPECT_EQ(shown.buttons, QStringList{"OK"});
}

// Clicks run in order and each depends on the one before. Size clicked twice goes from ascending
// to descending, while a newly chosen column starts ascending. The set of indicator orders should
// therefore end up holding both directions.
TEST_F(DiskPaneTest, HeaderClicksChooseTheSortColumn)
{
    openSampleDisk();
    QHeaderView *header = list()->header();
    const struct
    {
        int column;
        DiskPaneViewModel::SortColumn sort;
        bool ascending;
    } clicks[] = {{DiskFileListModel::size, DiskPaneViewModel::SortColumn::size, true},
                  {DiskFileListModel::size, DiskPaneViewModel::SortColumn::size, false},
                  {DiskFileListModel::attr, DiskPaneViewModel::SortColumn::attr, true},
                  {DiskFileListModel::date, DiskPaneViewModel::SortColumn::date, true},
                  {DiskFileListModel::name, DiskPaneViewModel::SortColumn::name, true}};
    // The mark sits on the column sorted by and turns with the direction.
    std::set<Qt::SortOrder> marks;
    for (const auto &c : clicks) {
        const QPoint centre(header->sectionViewportPosition(c.column) +
                                header->sectionSize(c.column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(window->diskVM().sortColumn(), c.sort) << "column " << c.column;
        EXPECT_EQ(window->diskVM().sortAscending(), c.ascending) << "column " << c.column;
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        marks.insert(header->sortIndicatorOrder());
    }
    EXPECT_EQ(marks.size(), 2u);
}

// Three host files are imported in one call. Only the long name and the name with '*' are
// reported, each as old → new, in one notice. errorMessage stays empty, so the renaming counts as
// a notice and not as an error.
TEST_F(DiskPaneTest, NamesChangedOnTheWayInAreToldInOneNotice)
{
    openSampleDisk();
    writeHostFile(path("home/bad*name"), "bad");
    writeHostFile(path("home/Long file name.txt"), "long");
    writeHostFile(path("home/plain.txt"), "plain");
    ShownAlert shown;
    answerAlert("OK", &shown);
    window->transfer().importFiles(
        {path("home/bad*name"), path("home/Long file name.txt"), path("home/plain.txt")}, 0);
    settleAll();
    // Waits until the notice has actually been shown, since it may appear only after the import
    // has settled.
    QTRY_VERIFY(!shown.buttons.isEmpty());
    EXPECT_EQ(shown.text, "Names changed to fit the disk:");
    EXPECT_EQ(shown.informativeText, QString::fromUtf8("Long file name.txt \u2192 LONGFILE.TXT\n"
                                                       "bad*name \u2192 BADNAME"));
    EXPECT_TRUE(window->diskVM().errorMessage().isEmpty());
}

// The new folder is opened right after it is created; a directory with no entries shows the
// placeholder text instead of rows.
TEST_F(DiskPaneTest, ShowsPlaceholderForAnEmptyDirectory)
{
    openSampleDisk();
    prompts.answer(QString("EMPTY"));
    pane->newFolder(true);
    settleAll();
    window->diskVM().openDirectory(diskEntry("EMPTY"));
    settleAll();
    EXPECT_EQ(list()->content(), PaneListView::Content::placeholder);
    EXPECT_EQ(list()->placeholderText(), "Directory is empty");
}

} // namespace
