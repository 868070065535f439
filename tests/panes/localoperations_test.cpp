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
        local->refresh();
        settle({local.get()});
        for (const LocalItem &listed : local->items()) {
            if (listed.name == name)
                return listed;
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
        return {};
    }

    void drop(const QStringList &urls)
    {
        local->dropURLs(urls, nullptr);
        settle({local.get()});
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
    EXPECT_EQ(app->errorMessage(), "Invalid filename: .");
    app->setShowError(false);
    local->renameItem(item("a.txt"), "");
    EXPECT_FALSE(app->showError());
    EXPECT_FALSE(local->hasPendingWork());
}

TEST_F(LocalOperationsTest, DeleteRemovesEveryItemAndGoesOnAfterAFailure)
{
    writeHostFile(shown + "/a.txt", aBytes);
    writeHostFile(shown + "/dir/inner/b.txt", bBytes);
    writeHostFile(shown + "/c.txt", cBytes);
    const QList<LocalItem> items = {item("a.txt"), item("dir"), item("c.txt")};
    QFile::remove(shown + "/c.txt");
    local->deleteItems({items[2], items[0], items[1]});
    settle({local.get()});
    EXPECT_TRUE(QDir(shown).isEmpty());
    EXPECT_TRUE(app->showError());
    EXPECT_TRUE(local->items().isEmpty());
}

TEST_F(LocalOperationsTest, NewFolder)
{
    for (const QString name : {"made", "made", "deep/er"}) {
        local->createFolder(name);
        settle({local.get()});
        EXPECT_TRUE(QFileInfo(shown + "/" + name).isDir());
    }
    EXPECT_FALSE(app->showError());
    local->createFolder("");
    EXPECT_FALSE(local->hasPendingWork());

    writeHostFile(shown + "/file", aBytes);
    local->createFolder("file");
    settle({local.get()});
    EXPECT_TRUE(app->showError());
}

TEST_F(LocalOperationsTest, DroppedFilesAreCopiedAskingBeforeReplacing)
{
    const QString source = elsewhere + "/a.txt";
    writeHostFile(source, aBytes);
    drop({source});
    EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);
    EXPECT_EQ(local->items().size(), 1);

    writeHostFile(source, bBytes);
    prompts.answer(false);
    drop({source});
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:a.txt"});
    EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);

    prompts.answer(true);
    drop({source});
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:a.txt"});
    EXPECT_EQ(readHostFile(shown + "/a.txt"), bBytes);
    EXPECT_EQ(readHostFile(source), bBytes);
}

TEST_F(LocalOperationsTest, DroppingAnItemOnItsOwnFolderChangesNothing)
{
    writeHostFile(shown + "/a.txt", aBytes);
    drop({shown + "/a.txt"});
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);
    EXPECT_FALSE(app->showError());
}

TEST_F(LocalOperationsTest, AFolderIsNeverCopiedIntoItself)
{
    writeHostFile(elsewhere + "/tree/file.txt", aBytes);
    QDir().mkpath(elsewhere + "/tree/sub");
    for (const QString &inside : {elsewhere + "/tree", elsewhere + "/tree/sub"}) {
        app->setShowError(false);
        local->navigateTo(inside);
        drop({elsewhere + "/tree"});
        EXPECT_TRUE(app->showError());
        EXPECT_FALSE(QFile::exists(inside + "/tree"));
    }
    EXPECT_EQ(QDir(elsewhere + "/tree").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"file.txt", "sub"}));
}

TEST_F(LocalOperationsTest, AnItemIsNeverReplacedBySomethingInsideIt)
{
    writeHostFile(shown + "/box/box", aBytes);
    drop({shown + "/box/box"});
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_TRUE(app->showError());
    EXPECT_EQ(readHostFile(shown + "/box/box"), aBytes);
}

TEST_F(LocalOperationsTest, LinksInADroppedFolderAreNotFollowed)
{
    writeHostFile(elsewhere + "/tree/file.txt", aBytes);
    ASSERT_TRUE(QFile::link(elsewhere, elsewhere + "/tree/up"));
    drop({elsewhere + "/tree"});
    EXPECT_FALSE(app->showError()) << app->errorMessage().toStdString();
    EXPECT_EQ(readHostFile(shown + "/tree/file.txt"), aBytes);
    EXPECT_TRUE(QFileInfo(shown + "/tree/up").isSymLink());
}

TEST_F(LocalOperationsTest, AFailedCopyGoesOnWithTheRest)
{
    writeHostFile(elsewhere + "/b.txt", bBytes);
    drop({elsewhere + "/missing.txt", elsewhere + "/b.txt"});
    EXPECT_TRUE(app->showError());
    EXPECT_EQ(readHostFile(shown + "/b.txt"), bBytes);
}

} // namespace
