/*
 * Tests SectorJournal, which watches writes to a DiskImage until finish() hands back a
 * SectorChange. That change lists each changed sector with its contents before and after. Each
 * test starts from a single-sided 9-sector ST image filled with sample content, whose raw bytes
 * are kept in original for comparison.
 */
#include "image/diskimage.h"
#include "image/diskimagefiles.h"
#include "image/sectorjournal.h"
#include "support/sampleimages.h"

#include <gtest/gtest.h>

namespace {

Bytes bytesOf(ByteView view)
{
    return Bytes(view.begin(), view.end());
}

class SectorJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = blankDiskImage(DiskImageFormat::st, geometry(DiskFormat::ss_dd_9));
        image->writeAll(sampleDiskContent(image->geometry()));
        original = image->rawData();
    }

    Bytes sector(std::uint8_t fill) const
    {
        return Bytes(std::size_t(image->geometry().bytesPerSector), fill);
    }

    std::shared_ptr<DiskImage> image;
    Bytes original;
};

TEST_F(SectorJournalTest, KeepsOnlyChangedSectorsWithTheirFirstContents)
{
    SectorJournal journal(*image);
    image->writeSector(7, sector(0x11));
    image->writeSector(7, sector(0x22)); // the second write must not hide the first contents
    // A write of identical contents is left out of the change.
    image->writeSector(3, image->readSector(3)); // written but unchanged
    image->writeSector(500, sector(0x33));
    const SectorChange change = journal.finish();

    ASSERT_EQ(change.sectorCount(), 2u);
    EXPECT_EQ(change.number(0), 7);
    EXPECT_EQ(bytesOf(change.before(0)),
              Bytes(original.begin() + 7 * 512, original.begin() + 8 * 512));
    EXPECT_EQ(bytesOf(change.after(0)), sector(0x22));
    EXPECT_EQ(change.number(1), 500);
    EXPECT_EQ(bytesOf(change.after(1)), sector(0x33));
    // Two sectors, each with a before and an after copy, hold at least 4 × 512 bytes.
    EXPECT_GE(change.byteCount(), 4u * 512);
}

TEST_F(SectorJournalTest, RevertAndApplyRestoreEitherSideExactly)
{
    SectorJournal journal(*image);
    // Ten sectors, 10, 13, ..., 37, each filled with its own number.
    for (std::int64_t n = 10; n < 40; n += 3)
        image->writeSector(n, sector(std::uint8_t(n)));
    const Bytes edited = image->rawData();
    const SectorChange change = journal.finish();

    // revert writes the before contents back and apply the after contents, so the image can move
    // between both states.
    change.revert(*image);
    EXPECT_EQ(image->rawData(), original);
    change.apply(*image);
    EXPECT_EQ(image->rawData(), edited);
}

TEST_F(SectorJournalTest, RecordsNothingAfterFinishAndLetsTheNextJournalAttach)
{
    {
        SectorJournal journal(*image);
        image->writeSector(1, sector(0x44));
        EXPECT_FALSE(journal.finish().isEmpty());
        image->writeSector(2, sector(0x55));
        // After finish the journal records nothing more, so the write to sector 2 appears in no
        // change.
        EXPECT_TRUE(journal.finish().isEmpty());
    }
    // A new journal on the same image sees only writes made after it was created.
    SectorJournal next(*image);
    image->writeSector(4, sector(0x66));
    const SectorChange change = next.finish();
    ASSERT_EQ(change.sectorCount(), 1u);
    EXPECT_EQ(change.number(0), 4);
}

TEST_F(SectorJournalTest, AnUntouchedImageGivesAnEmptyChange)
{
    SectorJournal journal(*image);
    EXPECT_TRUE(journal.finish().isEmpty());
}

} // namespace
