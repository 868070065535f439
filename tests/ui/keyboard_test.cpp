/*
 * Drives both panes through real key presses on the focused list. Afterwards it checks the view
 * models, host files, image contents and the prompts asked. The fixture builds a home folder with
 * two files and a subfolder, then shows and activates the window. Helpers select rows through the
 * view models and then give the list focus and a current row, because keys act on the selection
 * and on the current index. Every key is followed by settleAll, so queued work finishes before the
 * checks. Prompt answers are scripted ahead through prompts, and what was asked is read back with
 * takeAsked.
 */
#include "ui/diskpaneview.h"
#include "ui/localfilelistmodel.h"
#include "ui/localpaneview.h"
#include "ui/panelistview.h"
#include "ui/uistyle.h"
#include "uitestsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Every command of both panes from the keyboard, as a user presses the keys in the focused list.
class KeyboardTest : public UiTest
{
protected:
    void SetUp() override
    {
        // The base fixture creates window, app and prompts, so it must run before anything here
        // uses them.
        UiTest::SetUp();
        writeHostFile(path("home/A.TXT"), "a");
        writeHostFile(path("home/B.TXT"), "b");
        writeHostFile(path("home/Folder/INNER.TXT"), "inner");
        // The files were written after the view model first listed the folder, so it has to list
        // again to show them.
        window->localVM().refresh();
        window->show();
        window->activateWindow();
        // Keys reach shortcuts only in the active window. If activation fails, the test stops here
        // instead of failing key by key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settleAll();
    }

    PaneListView *localList() const { return window->localPane()->list(); }
    PaneListView *diskList() const { return window->diskPane()->list(); }

    // Makes the named rows the selection, the first of them the current row, and gives the
    // list the focus.
    void selectLocal(const QStringList &names)
    {
        // Names that are not listed are skipped without a failure. An empty list clears the
        // selection.
        QList<LocalItem> items;
        for (const LocalItem &listed : window->localVM().items()) {
            if (names.contains(listed.name))
                items << listed;
        }
        window->localVM().setSelectedItems(items);
        // For an empty list the row is -1, so focusCurrent only gives focus and leaves the current
        // index as it was.
        focusCurrent(localList(), names.isEmpty() ? -1 : localRow(names.first()));
    }

    void selectDisk(const QStringList &names)
    {
        // Disk entries are matched by their display name, the same text the pane shows.
        QList<GEMDOSEntry> entries;
        for (const GEMDOSEntry &listed : window->diskVM().entries()) {
            if (names.contains(displayName(listed)))
                entries << listed;
        }
        window->diskVM().setSelectedEntries(entries);
        int row = -1;
        // The loop does not stop at a match, so with repeated names the last matching row becomes
        // current.
        for (int i = 0; i < window->diskVM().entries().size() && !names.isEmpty(); ++i) {
            if (displayName(window->diskVM().entries()[i]) == names.first())
                row = i;
        }
        focusCurrent(diskList(), row);
    }

    static QString displayName(const GEMDOSEntry &entry)
    {
        return QString::fromStdString(entry.displayName());
    }

    // Returns -1 for a name not listed. The caller then only focuses the list.
    int localRow(const QString &name) const
    {
        const QList<LocalItem> &items = window->localVM().items();
        for (int row = 0; row < items.size(); ++row) {
            if (items[row].name == name)
                return row;
        }
        return -1;
    }

    // Keys reach the focused list only in the active window, which a closed alert may leave
    // inactive on a platform without a window manager.
    static void focusCurrent(PaneListView *list, int row)
    {
        list->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list->window()));
        // The focus must be set before the current index so that later keys land on this list.
        list->setFocus(Qt::OtherFocusReason);
        if (row >= 0)
            list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                    QItemSelectionModel::NoUpdate);
    }

    void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        // Each key is followed by settleAll, so the command's queued work is done before the
        // checks.
        settleAll();
    }

    // The texts of the menu the key opens, read from inside its loop; empty when none opens.
    QStringList menuFromKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QStringList texts;
        // keyClick does not return while the menu is open, so the reading is scheduled before the
        // key. It then runs from the menu's own event loop after 50 ms. Closing the menu is what
        // lets keyClick return. Separators are recorded as "-".
        QTimer::singleShot(50, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    texts << (action->isSeparator() ? QString("-") : action->text());
                menu->close();
            }
        });
        QTest::keyClick(target, Qt::Key(key), modifiers);
        return texts;
    }

    QString home(const QString &relative = QString()) const
    {
        // cleanPath drops the trailing slash left by an empty relative part, so home() compares
        // equal to currentPath().
        return QDir::cleanPath(path("home/" + relative));
    }
};

TEST_F(KeyboardTest, LocalPaneNavigatesByKey)
{
    // Each case starts from the same history: home, then Folder.
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Where the pane is before the key: in Folder, or at home after coming back from it.
        bool startInFolder;
        QString expected;
    } cases[] = {
        {"Return opens the folder", Qt::Key_Return, {}, false, "Folder"},
        {"Backspace goes up", Qt::Key_Backspace, {}, true, ""},
        {"Alt+Up goes up", Qt::Key_Up, Qt::AltModifier, true, ""},
        {"Alt+Right goes forward", Qt::Key_Right, Qt::AltModifier, false, "Folder"},
        {"Alt+Left goes back", Qt::Key_Left, Qt::AltModifier, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Going home first makes the history the same whatever the previous case left.
        window->localVM().navigateTo(home());
        window->localVM().navigateTo(home("Folder"));
        // Stepping back to home leaves Folder in the forward history, so Alt+Right has somewhere
        // to go.
        if (!c.startInFolder)
            window->localVM().goBack();
        settleAll();
        // A row of the folder shown is selected, so the list has a current row. Return needs
        // Folder itself as the current row.
        selectLocal(c.startInFolder ? QStringList{"INNER.TXT"} : QStringList{"Folder"});
        press(localList(), c.key, c.modifiers);
        EXPECT_EQ(window->localVM().currentPath(), home(c.expected));
    }

    // Return on a disk image opens it in the image pane; on another file it does nothing.
    writeImageFile(home("Folder/GAMES.MSA"));
    // Navigating again makes the new image file appear in the list.
    window->localVM().navigateTo(home("Folder"));
    settleAll();
    selectLocal({"INNER.TXT"});
    press(localList(), Qt::Key_Return);
    // Return on INNER.TXT must not open anything as a disk.
    EXPECT_FALSE(app->hasDisk());
    selectLocal({"GAMES.MSA"});
    press(localList(), Qt::Key_Return);
    EXPECT_EQ(app->diskSourcePath(), home("Folder/GAMES.MSA"));
}

TEST_F(KeyboardTest, LocalPaneCommandsByKey)
{
    // The cases below share this image and the home files, and they build on each other in order.
    // The prompts cancel rename and new folder and refuse Shift+Delete, so B.TXT is still there
    // for F6. A.TXT, kept by F5, is still there for Delete.
    writeImageFile(path("disk.st"));
    app->openDisk(path("disk.st"));
    settleAll();
    const auto inImage = [this](const char *name) {
        // The image's root directory is read directly from the filesystem, not through the disk
        // pane.
        const auto entries = app->filesystem()->listRootDirectory();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const GEMDOSEntry &entry) { return entry.displayName() == name; });
    };
    const auto trashed = [this](const char *name) {
        // Trashed files land in the test home's freedesktop trash folder.
        return QFileInfo::exists(path(QString("home/.local/share/Trash/files/") + name));
    };
    // An empty optional answers a text prompt as cancelled, and false answers a yes/no question as
    // no. Asked prompts read back as "kind:detail".
    const ScriptedPrompts::Answer noText = std::optional<QString>();
    const ScriptedPrompts::Answer no = false;
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *selected;
        std::optional<ScriptedPrompts::Answer> answer;
        QStringList asked;
        std::function<bool()> done;
    } cases[] = {
        {"F2 renames", Qt::Key_F2, {}, "A.TXT", noText, {"text:Rename"}, {}},
        {"F7 makes a folder", Qt::Key_F7, {}, "", noText, {"text:New Folder"}, {}},
        {"Shift+Delete asks first",
         Qt::Key_Delete,
         Qt::ShiftModifier,
         "B.TXT",
         no,
         {"deleteForever:'B.TXT'"},
         [&] { return QFileInfo::exists(home("B.TXT")); }},
        {"F5 copies into the image",
         Qt::Key_F5,
         {},
         "A.TXT",
         {},
         {},
         [&] { return inImage("A.TXT") && QFileInfo::exists(home("A.TXT")); }},
        {"F6 moves into the image",
         Qt::Key_F6,
         {},
         "B.TXT",
         {},
         {},
         [&] { return inImage("B.TXT") && trashed("B.TXT"); }},
        {"Delete goes to the Trash",
         Qt::Key_Delete,
         {},
         "A.TXT",
         {},
         {},
         [&] { return trashed("A.TXT") && !QFileInfo::exists(home("A.TXT")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name clears the selection. F7 then needs none.
        selectLocal(QString(c.selected).isEmpty() ? QStringList{} : QStringList{c.selected});
        // Cases without an answer script nothing, and their empty asked list proves that no prompt
        // appeared.
        if (c.answer)
            prompts.answer(*c.answer);
        press(localList(), c.key, c.modifiers);
        EXPECT_EQ(prompts.takeAsked(), c.asked);
        // The cancelled cases have no check and are judged only by what was asked.
        if (c.done) {
            EXPECT_TRUE(c.done());
        }
    }
}

TEST_F(KeyboardTest, DiskPaneCommandsByKey)
{
    // The sample disk holds DOCS, NOTES.TXT, GAME.PRG and README.TXT. Copies out go to the folder
    // the local pane shows, so it is set to home.
    openSampleDisk();
    window->localVM().navigateTo(home());
    settleAll();
    const auto inImage = [this](const char *name) {
        for (const GEMDOSEntry &entry : window->diskVM().entries()) {
            if (entry.displayName() == name)
                return true;
        }
        return false;
    };

    // Into DOCS and back up, by either key.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Backspace, Qt::NoModifier}, std::pair{Qt::Key_Up, Qt::AltModifier}}) {
        // The breadcrumbs hold one entry at the root and two inside DOCS.
        selectDisk({"DOCS"});
        press(diskList(), Qt::Key_Return);
        EXPECT_EQ(window->diskVM().breadcrumbs().size(), 2);
        press(diskList(), key, modifiers);
        EXPECT_EQ(window->diskVM().breadcrumbs().size(), 1);
    }

    // These cases also run in order on one image. Rename and new folder are answered with names.
    // F5 leaves GAME.PRG in the image, while F6 removes README.TXT from it. Both host files are
    // checked against the sample contents.
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *selected;
        std::optional<QString> textAnswer;
        QStringList asked;
        std::function<bool()> done;
    } cases[] = {
        {"F2 renames",
         Qt::Key_F2,
         {},
         "NOTES.TXT",
         QString("NEWNAME.TXT"),
         {"text:Rename"},
         [&] { return inImage("NEWNAME.TXT"); }},
        {"F7 makes a folder",
         Qt::Key_F7,
         {},
         "",
         QString("NEWDIR"),
         {"text:New Folder"},
         [&] { return inImage("NEWDIR"); }},
        {"F5 copies out",
         Qt::Key_F5,
         {},
         "GAME.PRG",
         {},
         {},
         [&] { return inImage("GAME.PRG") && readHostFile(home("GAME.PRG")) == "program"; }},
        {"F6 moves out",
         Qt::Key_F6,
         {},
         "README.TXT",
         {},
         {},
         [&] { return !inImage("README.TXT") && readHostFile(home("README.TXT")) == "read me"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selectDisk(QString(c.selected).isEmpty() ? QStringList{} : QStringList{c.selected});
        if (c.textAnswer)
            prompts.answer(c.textAnswer);
        press(diskList(), c.key, c.modifiers);
        EXPECT_EQ(prompts.takeAsked(), c.asked);
        // Unlike the local cases, every case here has a check.
        EXPECT_TRUE(c.done());
    }

    // Both Delete keys ask, and Return keeps the entry.
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        selectDisk({"GAME.PRG"});
        ShownAlert shown;
        // The delete alert is modal and blocks inside press, so it is handled from inside.
        // describe records the text before Return closes it.
        whenModalShows([&](QWidget *modal) {
            shown = describe(modal);
            QTest::keyClick(modal, Qt::Key_Return);
        });
        press(diskList(), Qt::Key_Delete, modifiers);
        EXPECT_EQ(shown.text, "Delete 'GAME.PRG'?");
        EXPECT_TRUE(inImage("GAME.PRG"));
    }
}

TEST_F(KeyboardTest, SelectAllAndTypeAheadInBothPanes)
{
    openSampleDisk();
    // An empty selection still gives the disk list the focus, so Ctrl+A goes there.
    selectDisk({});
    press(diskList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->diskVM().selectedEntries().size(), window->diskVM().entries().size());
    // Typed letters jump to the first row whose name starts with them and select only that row.
    // "no" picks NOTES.TXT even though everything was selected.
    QTest::keyClicks(diskList(), "no");
    settleAll();
    ASSERT_EQ(window->diskVM().selectedEntries().size(), 1);
    EXPECT_EQ(window->diskVM().selectedEntries().first().displayName(), "NOTES.TXT");

    selectLocal({});
    press(localList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->localVM().selectedItems().size(), window->localVM().items().size());
    QTest::keyClicks(localList(), "b");
    settleAll();
    ASSERT_EQ(window->localVM().selectedItems().size(), 1);
    EXPECT_EQ(window->localVM().selectedItems().first().name, "B.TXT");
}

TEST_F(KeyboardTest, MenuKeysOpenTheMenuOfTheSelection)
{
    openSampleDisk();
    // The disk row menu has no "Delete Permanently". The local row menu adds it after "Delete".
    const QStringList diskRowMenu{"Copy to Left", "Move to Left", "-", "Rename", "Delete"};
    const QStringList localRowMenu{"Copy to Right", "Move to Right", "-",
                                   "Rename",        "Delete",        "Delete Permanently"};
    // The Menu key and Shift+F10 must open the same menus.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        selectDisk({"GAME.PRG"});
        EXPECT_EQ(menuFromKey(diskList(), key, modifiers), diskRowMenu);
        selectLocal({"A.TXT"});
        EXPECT_EQ(menuFromKey(localList(), key, modifiers), localRowMenu);
        // Without a selection, the menu of the list's background.
        selectLocal({});
        EXPECT_EQ(menuFromKey(localList(), key, modifiers), QStringList{"New Folder"});
    }
}

TEST_F(KeyboardTest, TabGoesStraightToTheOtherListAndMarksIt)
{
    // No image: the disk pane shows no list to go to.
    localList()->setFocus();
    press(localList(), Qt::Key_Tab);
    EXPECT_FALSE(diskList()->hasFocus());

    openSampleDisk();
    localList()->setFocus();
    press(localList(), Qt::Key_Tab);
    EXPECT_TRUE(diskList()->hasFocus());
    press(diskList(), Qt::Key_Tab);
    EXPECT_TRUE(localList()->hasFocus());
    // Backtab goes the other way between the two lists; with only two lists it comes back to the
    // disk list.
    press(localList(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(diskList()->hasFocus());

    // The focused list draws the accent bar above its rows, the other does not.
    const QColor accent = UiStyle::color(UiStyle::Role::accent);
    const auto topLeft = [](PaneListView *list) {
        // The pixel at (4, 0) lies in the top row of the viewport, where the accent bar of the
        // focused list is drawn.
        return list->viewport()->grab().toImage().pixelColor(QPoint(4, 0));
    };
    EXPECT_EQ(topLeft(diskList()).rgb(), accent.rgb());
    EXPECT_NE(topLeft(localList()).rgb(), accent.rgb());
}

TEST_F(KeyboardTest, CtrlLTypesAPathToGoTo)
{
    LocalPaneView *pane = window->localPane();
    selectLocal({});
    press(localList(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(pane->pathField()->isVisible());
    EXPECT_TRUE(pane->pathField()->hasFocus());
    // The field opens filled with the folder shown.
    EXPECT_EQ(pane->pathField()->text(), window->localVM().currentPath());

    // A folder that is not there is named in the error, and the field stays for a correction.
    pane->pathField()->clear();
    QTest::keyClicks(pane->pathField(), "Nowhere");
    // The error alert is modal, so its answer is scripted before Return is pressed.
    answerAlert("OK");
    press(pane->pathField(), Qt::Key_Return);
    settleAll();
    // The typed name is resolved against the folder shown. The message names the text as typed.
    EXPECT_EQ(app->errorMessage(), "The folder 'Nowhere' does not exist.");
    EXPECT_EQ(window->localVM().currentPath(), home());
    EXPECT_TRUE(pane->pathField()->isVisible());

    // A path relative to the folder shown goes there, and the list takes the keys again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    pane->pathField()->setText("Folder");
    press(pane->pathField(), Qt::Key_Return);
    EXPECT_EQ(window->localVM().currentPath(), home("Folder"));
    EXPECT_FALSE(pane->pathField()->isVisible());
    EXPECT_TRUE(localList()->hasFocus());

    // Escape leaves the field without going anywhere.
    press(localList(), Qt::Key_L, Qt::ControlModifier);
    // Escape must discard even a complete path such as "/".
    QTest::keyClicks(pane->pathField(), "/");
    press(pane->pathField(), Qt::Key_Escape);
    EXPECT_FALSE(pane->pathField()->isVisible());
    EXPECT_EQ(window->localVM().currentPath(), home("Folder"));
}

TEST_F(KeyboardTest, CommandsThatMakeNoSenseAreDisabled)
{
    LocalPaneView *local = window->localPane();
    DiskPaneView *disk = window->diskPane();
    selectLocal({"A.TXT"});
    // No image to copy into.
    EXPECT_FALSE(local->copyToRightAction()->isEnabled());
    EXPECT_FALSE(local->moveToRightAction()->isEnabled());
    EXPECT_TRUE(local->trashAction()->isEnabled());
    EXPECT_FALSE(disk->newFolderAction()->isEnabled());

    // A read-only source takes copies but not moves: the host items would depend on a Save As.
    writeImageFile(path("disk.st"));
    // The DIM file is this 32-byte header put in front of the plain image bytes read back from
    // disk.st. With the commented fields it describes 2 sides, 9 sectors per track and 80 tracks.
    QByteArray dim(32, '\0');
    dim[0] = dim[1] = 0x42;
    dim[6] = 1;   // sides - 1
    dim[8] = 9;   // sectors per track
    dim[12] = 79; // tracks - 1
    writeHostFile(path("disk.dim"), dim + readHostFile(path("disk.st")));
    app->openDisk(path("disk.dim"));
    settleAll();
    // Opening a DIM source asks exactly one read-only prompt.
    EXPECT_EQ(prompts.takeAsked(), QStringList{"readOnly:DIM"});
    ASSERT_TRUE(app->isReadOnlySource());
    EXPECT_TRUE(local->copyToRightAction()->isEnabled());
    EXPECT_FALSE(local->moveToRightAction()->isEnabled());

    // Nothing selected: nothing to act on.
    selectLocal({});
    EXPECT_FALSE(local->renameAction()->isEnabled());
    EXPECT_FALSE(local->trashAction()->isEnabled());
    selectDisk({});
    EXPECT_FALSE(disk->deleteAction()->isEnabled());
    EXPECT_FALSE(disk->renameAction()->isEnabled());
    EXPECT_TRUE(disk->newFolderAction()->isEnabled());
}

} // namespace
