/*
 * Tests the host-file pane's file operations: renaming, moving to the Trash, deleting for good
 * after a prompt, and making folders. SetUp opens the pane on the folder 'shown' and settles its
 * first listing. item() refreshes and looks up a row by name, so files the test wrote are found.
 * The Trash lives in the tests' home, and blockTrash() makes it unusable. Prompts record what was
 * asked and give the answers the test set.
 */
#include "panetestsupport.h"

namespace {

class LocalOperationsTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        shown = path("shown");
        elsewhere = path("elsewhere");
        QDir().mkpath(shown);
        QDir().mkpath(elsewhere);
        local = std::make_unique<LocalPaneViewModel>(app.get());
        local->navigateTo(shown);
        settle({local.get()});
    }
    void TearDown() override
    {
        local.reset();
        ModelTest::TearDown();
    }

    LocalItem item(const QString &name)
    {
        // Refreshes first, so files written since the last listing are found.
        local->refresh();
        settle({local.get()});
        for (const LocalItem &listed : local->items()) {
            if (listed.name == name)
                return listed;
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
        // Returns a default item, after recording the failure, when the name is not listed.
        return {};
    }

    // The Trash the tests' home gives.
    QString trashed(const QString &name) const
    {
        return path("home/.local/share/Trash/files/" + name);
    }

    // Makes the Trash unavailable: its folder cannot be created below a file.
    void blockTrash()
    {
        writeHostFile(path("blocker"), aBytes);
        // XDG_DATA_HOME points below a regular file, so no folder can be made there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("blocker/data")));
    }

    QString shown;
    QString elsewhere;
    std::unique_ptr<LocalPaneViewModel> local;
};

TEST_F(LocalOperationsTest, RenameInPlace)
{
    writeHostFile(shown + "/a.txt", aBytes);
    local->renameItem(item("a.txt"), "b.txt");
    settle({local.get()});
    EXPECT_EQ(readHostFile(shown + "/b.txt"), aBytes);
    EXPECT_FALSE(QFile::exists(shown + "/a.txt"));
    EXPECT_EQ(local->items().first().name, "b.txt");
    EXPECT_FALSE(app->showError());
}

TEST_F(LocalOperationsTest, RenameRefusesTakenNamesAndPaths)
{
    writeHostFile(shown + "/a.txt", aBytes);
    writeHostFile(shown + "/b.txt", bBytes);
    QDir().mkpath(shown + "/sub");
    // A taken name, a name with a path part, '.' and '..' are each refused with an error. Neither
    // file changes, and nothing lands in sub or in the parent folder.
    for (const QString name : {"b.txt", "sub/a.txt", "../a.txt", "..", "."}) {
        SCOPED_TRACE(name.toStdString());
        app->setShowError(false);
        local->renameItem(item("a.txt"), name);
        settle({local.get()});
        EXPECT_TRUE(app->showError());
        EXPECT_FALSE(app->errorMessage().isEmpty());
        EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);
        EXPECT_EQ(readHostFile(shown + "/b.txt"), bBytes);
        EXPECT_TRUE(QDir(shown + "/sub").isEmpty());
        EXPECT_FALSE(QFile::exists(path("a.txt")));
    }
    // The last name tried was '.'.
    EXPECT_EQ(app->errorMessage(), "Invalid filename: .");
    app->setShowError(false);
    // An empty name is ignored at once: no error is shown and no work is queued.
    local->renameItem(item("a.txt"), "");
    EXPECT_FALSE(app->showError());
    EXPECT_FALSE(local->hasPendingWork());
}

TEST_F(LocalOperationsTest, DeleteMovesEveryItemToTheTrashAndGoesOnAfterAFailure)
{
    writeHostFile(shown + "/a.txt", aBytes);
    writeHostFile(shown + "/dir/inner/b.txt", bBytes);
    writeHostFile(shown + "/c.txt", cBytes);
    const QList<LocalItem> items = {item("a.txt"), item("dir"), item("c.txt")};
    // c.txt is removed after it was listed, so deleting it fails.
    QFile::remove(shown + "/c.txt");
    // The missing item comes first. Its failure is reported, and the other two still go to the
    // Trash, with the folder's tree kept inside it.
    local->deleteItems({items[2], items[0], items[1]});
    settle({local.get()});
    EXPECT_TRUE(QDir(shown).isEmpty());
    EXPECT_TRUE(app->showError());
    EXPECT_TRUE(app->errorMessage().contains(shown + "/c.txt"))
        << app->errorMessage().toStdString();
    EXPECT_TRUE(local->items().isEmpty());
    EXPECT_EQ(readHostFile(trashed("a.txt")), aBytes);
    EXPECT_EQ(readHostFile(trashed("dir/inner/b.txt")), bBytes);
    // Moving to the Trash asks nothing.
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
}

TEST_F(LocalOperationsTest, WithoutATrashDeleteAsksBeforeDeletingForGood)
{
    blockTrash();
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        writeHostFile(shown + "/a.txt", aBytes);
        writeHostFile(shown + "/dir/inner/b.txt", bBytes);
        // The first pass declines and keeps the files, and the second agrees and deletes them.
        prompts.answer(agree);
        local->deleteItems({item("a.txt"), item("dir")});
        settle({local.get()});
        // The prompt names each item, joined by '|', and counts the files under a folder. The
        // noTrash part marks that no Trash could be used.
        EXPECT_EQ(prompts.takeAsked(),
                  QStringList{"deleteForever:noTrash:'a.txt'|'dir' (folder of 1 file)"});
        EXPECT_EQ(QFile::exists(shown + "/a.txt"), !agree);
        EXPECT_EQ(QFile::exists(shown + "/dir/inner/b.txt"), !agree);
        EXPECT_FALSE(app->showError());
        // Nothing went into a makeshift Trash below the current folder instead.
        EXPECT_FALSE(QFile::exists(QDir::current().filePath("files/a.txt")));
    }
}

TEST_F(LocalOperationsTest, DeletingForGoodNamesTheItemsAndHowManyFilesAFolderHolds)
{
    writeHostFile(shown + "/a.txt", aBytes);
    writeHostFile(shown + "/dir/.hidden", cBytes);
    writeHostFile(shown + "/dir/inner/b.txt", bBytes);
    // The folder counts three files: the hidden file, inner/b.txt and this symbolic link.
    ASSERT_TRUE(QFile::link(shown + "/a.txt", shown + "/dir/link"));
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        prompts.answer(agree);
        local->deleteItemsPermanently({item("dir"), item("a.txt")});
        settle({local.get()});
        // The items appear in the prompt in the order they were given, dir first.
        EXPECT_EQ(prompts.takeAsked(),
                  QStringList{"deleteForever:'dir' (folder of 3 files)|'a.txt'"});
        EXPECT_EQ(QFile::exists(shown + "/a.txt"), !agree);
        EXPECT_EQ(QFileInfo::exists(shown + "/dir"), !agree);
    }
    // Deleting for good never creates the Trash.
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Trash/files")));
    EXPECT_FALSE(app->showError());
}

TEST_F(LocalOperationsTest, NewFolder)
{
    // Making a folder that exists is not an error, and a nested path makes its parents.
    for (const QString name : {"made", "made", "deep/er"}) {
        local->createFolder(name);
        settle({local.get()});
        EXPECT_TRUE(QFileInfo(shown + "/" + name).isDir());
    }
    EXPECT_FALSE(app->showError());
    local->createFolder("");
    EXPECT_FALSE(local->hasPendingWork());

    writeHostFile(shown + "/file", aBytes);
    // A file already has the name, so the folder cannot be made and an error is shown.
    local->createFolder("file");
    settle({local.get()});
    EXPECT_TRUE(app->showError());
}

} // namespace
