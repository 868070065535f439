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

} // namespace
