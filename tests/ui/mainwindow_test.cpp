/*
 * Drives the main window that UiTest builds over the application model, and checks what the window
 * shows and offers: toolbar and menu commands, titles, recent files, the splitter, dialogs and the
 * unsaved-changes questions. Each test changes the document through the model or through the
 * window's own controls. It then calls settleAll so that queued reactions reach the widgets before
 * anything is checked. Answers are queued on prompts before the action that asks, and takeAsked
 * returns the kinds asked since the last take, in order. Modal dialogs are answered by
 * whenModalShows or answerAlert, which must be set up before the action that opens them.
 */
#include "ui/appcommands.h"
#include "ui/diskpaneview.h"
#include "ui/diskpropertiesview.h"
#include "ui/elidedlabel.h"
#include "ui/localpaneview.h"
#include "ui/maintoolbar.h"
#include "ui/paneheaderstrip.h"
#include "ui/panesplitter.h"
#include "ui/statusbarview.h"
#include "uitestsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

namespace {

using MainWindowTest = UiTest;

// Checks the window straight after SetUp, with no disk loaded, so the disk pane shows its empty
// state and the split starts at one half; the status bar shows the temporary home as the local
// path.
TEST_F(MainWindowTest, BuildsWithAllItsParts)
{
    MainToolbar *toolbar = window->toolbar();
    EXPECT_EQ(toolbar->newButton()->text(), "New");
    EXPECT_EQ(toolbar->openButton()->text(), "Open");
    EXPECT_EQ(toolbar->saveButton()->text(), "Save");
    EXPECT_EQ(toolbar->saveAsButton()->text(), "Save As");
    // The tooltips tell the keys of the menu commands.
    EXPECT_EQ(toolbar->saveAsButton()->toolTip(), "Save As (Ctrl+Shift+S)");
    EXPECT_EQ(toolbar->newButton()->toolTip(), "New (Ctrl+N)");
    EXPECT_EQ(toolbar->unsavedMarker()->toolTip(), "Unsaved changes");
    EXPECT_FALSE(toolbar->findChildren<QLabel *>().isEmpty());

    EXPECT_EQ(window->localHeader()->text(), "Local Linux Filesystem");
    EXPECT_EQ(window->diskHeader()->text(), "Atari ST Disk Image");
    EXPECT_EQ(window->statusBarView()->localPath()->text(), path("home"));
    EXPECT_EQ(window->statusBarView()->diskInfo()->text(), "No disk loaded");
    EXPECT_EQ(window->statusBarView()->version()->text(),
              "v" + QCoreApplication::applicationVersion());
    EXPECT_EQ(window->minimumSize(), QSize(900, 550));
    EXPECT_TRUE(window->diskPane()->showsEmptyState());
    EXPECT_DOUBLE_EQ(window->splitter()->splitFraction(), 0.5);
    EXPECT_EQ(window->windowTitle(), "Floppywright");
}

// Compares each command's text and keys with a table, then checks where the menus place the
// commands.
TEST_F(MainWindowTest, MenusHoldTheCommandsWithStandardShortcuts)
{
    AppCommands *commands = window->commands();
    const struct
    {
        QAction *action;
        const char *text;
        QKeySequence shortcut;
    } cases[] = {
        {commands->newDiskAction(), "New Disk Image\u2026", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {commands->newDiskFromFolderAction(), "New Disk from Folder\u2026",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {commands->saveAction(), "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {commands->saveAsAction(), "Save As\u2026",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {commands->openDiskAction(), "Open Disk Image\u2026", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {commands->closeDiskAction(), "Close Disk", QKeySequence()},
        {commands->propertiesAction(), "Disk Properties\u2026", QKeySequence()},
        {commands->quitAction(), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {commands->undoAction(), "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {commands->redoAction(), "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.text));
        // Some desktops bind more than one key; the standard one must be among them.
        EXPECT_TRUE(c.shortcut.isEmpty() ? c.action->shortcuts().isEmpty()
                                         : c.action->shortcuts().contains(c.shortcut))
            << c.text;
    }
    QStringList menus;
    for (QAction *menu : window->menuBar()->actions())
        menus << menu->text();
    // The ampersands mark mnemonic letters, so the raw menu texts keep them.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Disk"}));
    const QList<QAction *> file = window->menuBar()->actions().at(0)->menu()->actions();
    // Only the order of the first two File entries and the whole Edit menu are fixed; the Disk
    // menu is checked only for membership.
    EXPECT_EQ(file.mid(0, 2),
              (QList<QAction *>{commands->newDiskAction(), commands->newDiskFromFolderAction()}));
    const QList<QAction *> edit = window->menuBar()->actions().at(1)->menu()->actions();
    EXPECT_EQ(edit, (QList<QAction *>{commands->undoAction(), commands->redoAction()}));
    const QList<QAction *> disk = window->menuBar()->actions().at(2)->menu()->actions();
    EXPECT_TRUE(disk.contains(commands->propertiesAction()));
    EXPECT_TRUE(disk.contains(commands->closeDiskAction()));
}

// What the toolbar and the menus offer in one state of the document.
struct Offered
{
    // One flag for each control: recent and marker record whether the toolbar shows them, and the
    // rest record whether the control is enabled.
    bool save, saveAs, recent, marker, menuSave, closeDisk, properties;
    // The defaulted comparison lets EXPECT_EQ compare whole states, and the operator<< below
    // prints both states when they differ.
    bool operator==(const Offered &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Offered &o)
{
    return out << "save " << o.save << ", save as " << o.saveAs << ", recent " << o.recent
               << ", marker " << o.marker << ", menu save " << o.menuSave << ", close "
               << o.closeDisk << ", properties " << o.properties;
}

// Walks one document through its states: none, new, opened, edited, saved and closed. For example,
// after GAMES.ST is opened the menu Save is off while the toolbar Save stays on, and the marker
// shows only while there are unsaved changes.
TEST_F(MainWindowTest, ToolbarAndMenusFollowTheDocument)
{
    auto offered = [this] {
        MainToolbar *toolbar = window->toolbar();
        AppCommands *commands = window->commands();
        return Offered{
            toolbar->saveButton()->isEnabled(),        toolbar->saveAsButton()->isEnabled(),
            toolbar->isShown(toolbar->recentButton()), toolbar->isShown(toolbar->unsavedMarker()),
            commands->saveAction()->isEnabled(),       commands->closeDiskAction()->isEnabled(),
            commands->propertiesAction()->isEnabled()};
    };
    EXPECT_EQ(offered(), (Offered{false, false, false, false, false, false, false}));

    // A new disk has never been saved, so the marker and the menu Save come on; it adds nothing to
    // the recent files.
    app->newDisk(DiskFormat::ds_dd_9, "NEW");
    settleAll();
    EXPECT_EQ(offered(), (Offered{true, true, false, true, true, true, true}));

    prompts.answer(true); // discard the new disk
    openSampleDisk();
    EXPECT_EQ(offered(), (Offered{true, true, true, false, false, true, true}));

    window->diskVM().createDirectory("EDITED");
    settleAll();
    EXPECT_EQ(offered(), (Offered{true, true, true, true, true, true, true}));

    app->save();
    settleAll();
    EXPECT_EQ(offered(), (Offered{true, true, true, false, false, true, true}));

    app->closeDisk();
    settleAll();
    // The recent button stays after closing because the opened file remains in the recent list.
    EXPECT_EQ(offered(), (Offered{false, false, true, false, false, false, false}));
    // The whole walk asks only once, when a file is opened over the unsaved new disk; saving and
    // closing a saved disk ask nothing.
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
}

// The window must be shown and active because undo and redo are reached through real key events
// sent to it.
TEST_F(MainWindowTest, UndoAndRedoFollowTheHistoryAndAnswerTheirKeys)
{
    AppCommands *commands = window->commands();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    openSampleDisk();
    EXPECT_FALSE(commands->undoAction()->isEnabled());
    EXPECT_FALSE(commands->redoAction()->isEnabled());

    window->diskVM().createDirectory("EDITED");
    settleAll();
    EXPECT_TRUE(commands->undoAction()->isEnabled());
    // The action's text names the last edit; with nothing left to undo it falls back to the bare
    // word.
    EXPECT_EQ(commands->undoAction()->text(), "Undo New Folder");
    EXPECT_TRUE(window->toolbar()->isShown(window->toolbar()->unsavedMarker()));

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settleAll();
    EXPECT_FALSE(commands->undoAction()->isEnabled());
    EXPECT_EQ(commands->undoAction()->text(), "Undo");
    EXPECT_EQ(commands->redoAction()->text(), "Redo New Folder");
    // Undoing back to the saved state clears the dirty flag and hides the marker.
    EXPECT_FALSE(app->isDirty());
    EXPECT_FALSE(window->toolbar()->isShown(window->toolbar()->unsavedMarker()));

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settleAll();
    EXPECT_TRUE(app->isDirty());
    EXPECT_EQ(commands->undoAction()->text(), "Undo New Folder");
    EXPECT_FALSE(commands->redoAction()->isEnabled());
    app->setDirty(false);
}

TEST_F(MainWindowTest, TitlesNameTheFileAndMarkUnsavedChanges)
{
    const struct
    {
        const char *source;
        bool dirty;
        const char *title;
    } cases[] = {{"", false, "Atari ST Disk Image"},
                 {"", true, "Atari ST Disk Image"},
                 {"/disks/GAMES.MSA", false, "GAMES.MSA"},
                 {"/disks/GAMES.MSA", true, "GAMES.MSA \u25CF"}};
    for (const auto &c : cases)
        EXPECT_EQ(MainWindowView::headerTitle(c.source, c.dirty), QString::fromUtf8(c.title));

    // The volume's label follows the file's name.
    openSampleDisk();
    // The header joins the file name and the volume label with an em dash, and the dirty dot goes
    // before the dash.
    EXPECT_EQ(window->diskHeader()->text(), QString::fromUtf8("GAMES.ST \u2014 TEST"));
    EXPECT_FALSE(window->isWindowModified());
    window->diskVM().createDirectory("EDITED");
    settleAll();
    EXPECT_EQ(window->diskHeader()->text(), QString::fromUtf8("GAMES.ST \u25CF \u2014 TEST"));
    EXPECT_TRUE(window->isWindowModified());
    // [*] is Qt's placeholder in a window title, where the modified mark appears while
    // isWindowModified is true.
    EXPECT_TRUE(window->windowTitle().startsWith("GAMES.ST[*]"));
}

// The recent menu lists each file as its name and folder, with the home folder written as ~,
// followed by a separator and Clear Menu.
TEST_F(MainWindowTest, RecentFilesReopenWithoutAPanel)
{
    openSampleDisk();
    QMenu *recent = window->toolbar()->recentButton()->menu();
    QStringList texts;
    for (QAction *action : recent->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    // The file lies in the home folder.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("GAMES.ST \u2014 ~"), "-", "Clear Menu"}));
    window->diskVM().createDirectory("EDITED");
    settleAll();

    // After the edit the disk is dirty, so reopening from the recent menu asks to discard first;
    // answering true lets the reopen replace the edited disk.
    prompts.answer(true);
    recent->actions().first()->trigger();
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    EXPECT_FALSE(app->isDirty());

    // The last entry is Clear Menu, and once the list is empty the recent button is hidden.
    recent->actions().last()->trigger();
    EXPECT_TRUE(app->recentFiles().isEmpty());
    EXPECT_FALSE(window->toolbar()->isShown(window->toolbar()->recentButton()));
}

// The new disk is unsaved, so the New button asks to discard before anything else; refusing stops
// before the sheet appears, and accepting shows it.
TEST_F(MainWindowTest, NewAsksAboutUnsavedChangesBeforeTheSheet)
{
    app->newDisk(DiskFormat::ds_dd_9, "NEW");
    settleAll();

    prompts.answer(false);
    window->toolbar()->newButton()->click();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});

    prompts.answer(true);
    QString shown;
    // The sheet runs its own modal loop inside click(), so the handler must be armed first;
    // pressing Cancel ends that loop and lets click return.
    whenModalShows([&shown](QWidget *modal) {
        shown = modal->windowTitle();
        clickButton(modal, "Cancel");
    });
    window->toolbar()->newButton()->click();
    EXPECT_EQ(shown, "New Disk Image");
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
}

// The disk is closed first so that opening asks only for the panel, without a discard question.
TEST_F(MainWindowTest, OpenShowsThePanelAndOpensTheChosenFile)
{
    openSampleDisk();
    app->closeDisk();
    settleAll();

    // An empty optional stands for a cancelled panel, so nothing opens.
    prompts.answer(std::optional<QString>());
    window->toolbar()->openButton()->click();
    settleAll();
    EXPECT_FALSE(app->hasDisk());

    prompts.answer(imageFile);
    window->commands()->openDiskAction()->trigger();
    settleAll();
    EXPECT_TRUE(app->hasDisk());
    // The toolbar button and the menu action each asked for the same open panel.
    EXPECT_EQ(prompts.takeAsked(), (QStringList{"open", "open"}));
}

TEST_F(MainWindowTest, NewDiskFromFolderStartsWithTheFolderPanel)
{
    // A cancelled folder panel leaves the app with no disk.
    prompts.answer(std::optional<QString>());
    window->commands()->newDiskFromFolderAction()->trigger();
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"folder"});
    EXPECT_FALSE(app->hasDisk());
}

// A disk with no file behind it makes Save act as Save As, so the save panel is asked with
// NewDisk.st as the suggested name.
TEST_F(MainWindowTest, SavingANeverSavedDiskLeadsToSaveAs)
{
    const QString target = path("home/NEW.ST");
    app->newDisk(DiskFormat::ds_dd_9, "NEW");
    settleAll();
    prompts.answer(target);
    window->commands()->saveAction()->trigger();
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"save:NewDisk.st"});
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(app->isDirty());

    app->newDisk(DiskFormat::ds_dd_9, "NEW");
    settleAll();
    // Cancelling the panel leaves the second new disk unsaved.
    prompts.answer(std::optional<QString>());
    window->toolbar()->saveButton()->click();
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"save:NewDisk.st"});
    EXPECT_TRUE(app->isDirty());
}

// With no disk, neither the notification nor the action reaches the save panel; the extra
// processEvents gives any late queued reaction one more turn.
TEST_F(MainWindowTest, SaveAsWithoutADiskDoesNothing)
{
    emit app->notifications().showSaveAs();
    window->commands()->saveAsAction()->trigger();
    settleAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksToSaveDiscardOrCancel)
{
    window->show();
    EXPECT_TRUE(window->close()) << "a window without a disk closes without a question";
    EXPECT_EQ(prompts.takeAsked(), QStringList{});

    window->show();
    app->newDisk(DiskFormat::ds_dd_9, "NEW");
    settleAll();
    // Answering false to the discard question cancels the quit, so both the window and the disk
    // remain.
    prompts.answer(false);
    window->commands()->quitAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app->hasDisk());
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});

    // Save goes through the save panel for a disk without a file, and a save that fails
    // keeps the window and the changes.
    prompts.answer(UnsavedChangesChoice::save);
    // The folder does not exist, so the write fails; its error alert is answered with OK.
    prompts.answer(std::optional<QString>(path("no such folder/NEW.st")));
    answerAlert("OK");
    EXPECT_FALSE(window->close());
    settleAll();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app->isDirty());
    // This close asked two questions in order: the unsaved-changes choice, then the save panel.
    EXPECT_EQ(prompts.takeAsked(), QStringList({"discard", "save:NewDisk.st"}));

    prompts.answer(UnsavedChangesChoice::save);
    // The same name in the existing home folder saves, so the close goes ahead.
    prompts.answer(std::optional<QString>(path("NEW.st")));
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(app->isDirty());
    EXPECT_TRUE(QFileInfo::exists(path("NEW.st")));
    EXPECT_EQ(prompts.takeAsked(), QStringList({"discard", "save:NewDisk.st"}));

    window->show();
    // setDirty alone gives a saved disk unsaved changes; choosing discard closes the window
    // without writing.
    app->setDirty(true);
    prompts.answer(UnsavedChangesChoice::discard);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
}

// The properties dialog is modal, so its rows are read from inside its loop and it is closed with
// its Close button.
TEST_F(MainWindowTest, DiskPropertiesShowTheOpenImage)
{
    openSampleDisk();
    QList<QPair<QString, QString>> rows;
    whenModalShows([&rows](QWidget *modal) {
        auto *properties = qobject_cast<DiskPropertiesView *>(modal);
        ASSERT_NE(properties, nullptr);
        rows = properties->rows();
        clickButton(modal, "Close");
    });
    window->commands()->propertiesAction()->trigger();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], qMakePair(QString("Label:"), QString("TEST")));
    EXPECT_EQ(rows[1], qMakePair(QString("Format:"), QString("ST (raw)")));
    EXPECT_EQ(rows[2], qMakePair(QString("Geometry:"), QString::fromUtf8("DS 9s/tr – 720 KB")));
    EXPECT_EQ(rows[3], qMakePair(QString("Total:"), QString("720 KB")));
    EXPECT_EQ(rows[6], qMakePair(QString("Cluster:"), QString("1024 bytes")));
    // Free and used add up to the total.
    EXPECT_EQ(rows[4].second.chopped(3).toInt() + rows[5].second.chopped(3).toInt(), 720);
}

// Each message is reported once, and an empty message shows a generic text instead.
TEST_F(MainWindowTest, ErrorsAreShownOnceAndThenCleared)
{
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {{"Invalid disk image format: Unsupported file extension: IMG",
                  "Invalid disk image format: Unsupported file extension: IMG"},
                 {"", "An unknown error occurred."}};
    for (const auto &c : cases) {
        ShownAlert shown;
        answerAlert("OK", &shown);
        app->reportError(c.message);
        // QTRY_VERIFY keeps processing events until showError turns false or it times out, which
        // gives the alert time to appear and be answered.
        QTRY_VERIFY(!app->showError());
        EXPECT_EQ(shown.title, "Error");
        EXPECT_EQ(shown.informativeText, c.shown);
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
    }
}

TEST_F(MainWindowTest, SplitStaysWithinAQuarterAndThreeQuarters)
{
    PaneSplitter *splitter = window->splitter();
    const struct
    {
        double asked, kept;
    } cases[] = {{0.1, 0.25}, {0.9, 0.75}, {0.6, 0.6}};
    window->resize(1200, 700);
    window->show();
    // The header strip sits outside the splitter, so its widths are compared with the panes only
    // after events are processed.
    auto *headers = window->findChild<PaneHeaderStrip *>();
    ASSERT_NE(headers, nullptr);
    for (const auto &c : cases) {
        splitter->setSplitFraction(c.asked);
        EXPECT_DOUBLE_EQ(splitter->splitFraction(), c.kept);
        EXPECT_NEAR(splitter->sizes().first(), c.kept * splitter->width(), 3.0);
        // Each pane's title stays above it.
        QCoreApplication::processEvents();
        EXPECT_EQ(headers->localWidth(), window->localPane()->width());
        EXPECT_EQ(headers->diskTitle()->parentWidget()->mapTo(window.get(), QPoint()).x(),
                  window->diskPane()->mapTo(window.get(), QPoint()).x());
    }

    // A short drag of the handle changes nothing; a long one stops at the limit.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(6, 0));
    EXPECT_DOUBLE_EQ(splitter->splitFraction(), 0.6);
    // Starting from 0.6, moving left by half the width asks for about 0.1, which stops at 0.25.
    QTest::mouseMove(handle, grip - QPoint(splitter->width() / 2, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(splitter->width() / 2, 0));
    EXPECT_DOUBLE_EQ(splitter->splitFraction(), 0.25);
    EXPECT_NEAR(splitter->sizes().first(), 0.25 * splitter->width(), 3.0);
    // The share, not the width, survives a resize.
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_NEAR(splitter->sizes().first(), 0.25 * splitter->width(), 3.0);
}

// Reopening the same file while inside DOCS brings the pane back to the root, which shows one
// breadcrumb instead of two and the root listing again.
TEST_F(MainWindowTest, LoadingADiskReturnsThePaneToTheRoot)
{
    openSampleDisk();
    window->diskVM().openDirectory(diskEntry("DOCS"));
    settleAll();
    ASSERT_EQ(window->diskVM().breadcrumbs().size(), 2);
    app->openDisk(imageFile);
    settleAll();
    EXPECT_EQ(window->diskVM().breadcrumbs().size(), 1);
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}));
}

} // namespace
