/*
 * Checks host paths dropped on the local pane from elsewhere on the host. Each drop copies into
 * the folder the pane shows and asks before replacing, and it refuses a copy that would put a
 * folder inside itself or replace an item with its own contents. Every test starts with an empty
 * shown folder and an empty elsewhere folder beside it.
 */
#include "panetestsupport.h"

namespace {

// Host items dropped on the local pane from elsewhere on the host.
class TransferHostDropTest : public PaneTest
{
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        shown = path("shown");
        elsewhere = path("elsewhere");
        QDir().mkpath(shown);
        QDir().mkpath(elsewhere);
        local->navigateTo(shown);
        settleAll();
    }

    void drop(const QStringList &paths)
    {
        transfer->dropOnLocalPane(paths);
        settleAll();
    }

    QString shown;
    QString elsewhere;
};

TEST_F(TransferHostDropTest, DroppedFilesAreCopiedAskingBeforeReplacing)
{
    const QString source = elsewhere + "/a.txt";
    writeHostFile(source, aBytes);
    drop({source});
    EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);
    EXPECT_EQ(local->items().size(), 1);

    // The source changes so that a replacement can be told apart: a declined prompt keeps the old
    // copy, an accepted one brings the new bytes, and the source is never removed.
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

TEST_F(TransferHostDropTest, DroppingAnItemOnItsOwnFolderChangesNothing)
{
    writeHostFile(shown + "/a.txt", aBytes);
    drop({shown + "/a.txt"});
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_EQ(readHostFile(shown + "/a.txt"), aBytes);
    EXPECT_FALSE(app->showError());
}

TEST_F(TransferHostDropTest, AFolderIsNeverCopiedIntoItself)
{
    writeHostFile(elsewhere + "/tree/file.txt", aBytes);
    QDir().mkpath(elsewhere + "/tree/sub");
    for (const QString &inside : {elsewhere + "/tree", elsewhere + "/tree/sub"}) {
        // The error flag is cleared each round so each check sees only its own drop; the tree is
        // dropped once into itself and once into its own subfolder.
        app->setShowError(false);
        local->navigateTo(inside);
        drop({elsewhere + "/tree"});
        EXPECT_TRUE(app->showError());
        EXPECT_FALSE(QFile::exists(inside + "/tree"));
    }
    EXPECT_EQ(QDir(elsewhere + "/tree").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"file.txt", "sub"}));
}

TEST_F(TransferHostDropTest, AnItemIsNeverReplacedBySomethingInsideIt)
{
    // Dropping box/box on the folder that holds box would replace box with its own child, so it is
    // refused without a prompt.
    writeHostFile(shown + "/box/box", aBytes);
    drop({shown + "/box/box"});
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_TRUE(app->showError());
    EXPECT_EQ(readHostFile(shown + "/box/box"), aBytes);
}

TEST_F(TransferHostDropTest, LinksInADroppedFolderAreNotFollowed)
{
    writeHostFile(elsewhere + "/tree/file.txt", aBytes);
    // up points back at elsewhere, the parent of tree, so following it would recurse; the copy
    // holds the link itself instead.
    ASSERT_TRUE(QFile::link(elsewhere, elsewhere + "/tree/up"));
    drop({elsewhere + "/tree"});
    EXPECT_FALSE(app->showError()) << app->errorMessage().toStdString();
    EXPECT_EQ(readHostFile(shown + "/tree/file.txt"), aBytes);
    EXPECT_TRUE(QFileInfo(shown + "/tree/up").isSymLink());
}

TEST_F(TransferHostDropTest, AFailedCopyGoesOnWithTheRest)
{
    writeHostFile(elsewhere + "/b.txt", bBytes);
    // The missing path fails first, yet b.txt after it is still copied.
    drop({elsewhere + "/missing.txt", elsewhere + "/b.txt"});
    EXPECT_TRUE(app->showError());
    EXPECT_EQ(readHostFile(shown + "/b.txt"), bBytes);
}

} // namespace
