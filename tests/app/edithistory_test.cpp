#include "app/edithistory.h"
#include "image/diskimage.h"
#include "support/sampleimages.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// One sector of a floppy going from one fill to another.
SectorChange sectorChange(std::int64_t sector, std::uint8_t from, std::uint8_t to)
{
    return SectorChange({{sector, Bytes(512, from), Bytes(512, to)}});
}

class EditHistoryTest : public ::testing::Test
{
protected:
    std::uint8_t firstByteOf(std::int64_t sector) const { return image->readSector(sector)[0]; }

    std::shared_ptr<DiskImage> image = formattedImage(DiskFormat::ss_dd_9);
    EditHistory history;
};

TEST_F(EditHistoryTest, TextsAndStatesFollowTheSteps)
{
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoText(), "Undo");
    EXPECT_EQ(history.redoText(), "Redo");

    history.push("New Folder", sectorChange(20, 0, 1));
    history.push("Rename", sectorChange(21, 0, 2));
    EXPECT_EQ(history.undoText(), "Undo Rename");
    history.undo(*image);
    EXPECT_EQ(history.undoText(), "Undo New Folder");
    EXPECT_EQ(history.redoText(), "Redo Rename");
    EXPECT_TRUE(history.canRedo());

    // A new step after an undo drops what could have been redone.
    history.push("Delete", sectorChange(22, 0, 3));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.redoText(), "Redo");
    EXPECT_EQ(history.stepCount(), 2u);

    // An edit that wrote nothing is no step.
    history.push("Move", SectorChange());
    EXPECT_EQ(history.undoText(), "Undo Delete");
}

TEST_F(EditHistoryTest, UndoAndRedoWriteEitherSideOfEachStepInTurn)
{
    history.push("First", sectorChange(30, 0xE5, 1));
    history.push("Second", SectorChange({{30, Bytes(512, 1), Bytes(512, 2)},
                                         {31, Bytes(512, 0xE5), Bytes(512, 3)}}));
    history.undo(*image);
    EXPECT_EQ(firstByteOf(30), 1);
    EXPECT_EQ(firstByteOf(31), 0xE5);
    history.undo(*image);
    EXPECT_EQ(firstByteOf(30), 0xE5);
    history.undo(*image); // nothing left: no change, no failure
    EXPECT_EQ(firstByteOf(30), 0xE5);
    history.redo(*image);
    history.redo(*image);
    EXPECT_EQ(firstByteOf(30), 2);
    EXPECT_EQ(firstByteOf(31), 3);
}

TEST_F(EditHistoryTest, TheCleanPositionIsFoundAgainByWalkingBack)
{
    QSignalSpy changed(&history, &EditHistory::changed);
    EXPECT_TRUE(history.isClean());
    history.push("A", sectorChange(20, 0, 1));
    EXPECT_FALSE(history.isClean());
    history.undo(*image);
    EXPECT_TRUE(history.isClean());
    history.redo(*image);
    history.setClean(); // saved after A
    history.undo(*image);
    EXPECT_FALSE(history.isClean());
    history.redo(*image);
    EXPECT_TRUE(history.isClean());
    EXPECT_EQ(changed.count(), 6);

    // Undo before the saved state, then a new edit: the saved state can never come back.
    history.undo(*image);
    history.push("B", sectorChange(21, 0, 1));
    history.undo(*image);
    EXPECT_FALSE(history.isClean());

    history.clear();
    EXPECT_TRUE(history.isClean());
    history.forgetClean(); // a new disk, never saved
    EXPECT_FALSE(history.isClean());
}

TEST_F(EditHistoryTest, TheOldestStepsGoFirstWhenTheBudgetIsExceeded)
{
    const std::size_t stepBytes = sectorChange(0, 0, 1).byteCount();
    EditHistory bounded(stepBytes * 3);
    bounded.push("One", sectorChange(20, 0, 1));
    bounded.setClean();
    bounded.push("Two", sectorChange(21, 0, 1));
    bounded.push("Three", sectorChange(22, 0, 1));
    bounded.push("Four", sectorChange(23, 0, 1));
    EXPECT_EQ(bounded.stepCount(), 3u);
    EXPECT_LE(bounded.byteCount(), stepBytes * 3);
    for (int i = 0; i < 3; ++i)
        bounded.undo(*image);
    // Back where One left the disk, which was saved.
    EXPECT_TRUE(bounded.isClean());
    EXPECT_FALSE(bounded.canUndo());
    EXPECT_EQ(bounded.redoText(), "Redo Two");

    // The saved position goes with the step that led away from it.
    for (const char *name : {"Five", "Six", "Seven", "Eight"})
        bounded.push(name, sectorChange(24, 0, 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(bounded.isClean());
        bounded.undo(*image);
    }
    EXPECT_FALSE(bounded.isClean());
    EXPECT_FALSE(bounded.canUndo());
}

TEST_F(EditHistoryTest, AStepLargerThanTheBudgetStaysUndoable)
{
    EditHistory tiny(100);
    tiny.push("Copy 3 Items", sectorChange(20, 0, 1));
    EXPECT_TRUE(tiny.canUndo());
    tiny.push("Rename", sectorChange(21, 0, 1));
    EXPECT_EQ(tiny.stepCount(), 1u);
    EXPECT_EQ(tiny.undoText(), "Undo Rename");
}

} // namespace
