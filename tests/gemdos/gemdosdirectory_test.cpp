/*
 * Tests that parse turns a run of 32-byte directory slots into entries and that encode, dotEntry
 * and dotDotEntry write the layout parse reads back. Parse skips deleted, label and long-name
 * slots and stops at a slot whose first byte is 0x00. Each entry records the sector and in-sector
 * offset it came from. The helpers build raw slots by hand at fixed byte offsets, so the expected
 * fields do not depend on encode.
 */
#include "gemdos/gemdosdirectory.h"

#include <gtest/gtest.h>

namespace {

// Builds one raw slot with the name bytes from offset 0, attributes at 11, a fixed time at 22 and
// a fixed date at 24. The first cluster goes at 26 and the size at 28, all little-endian. A name
// shorter than 11 bytes leaves zeros behind it.
Bytes slot(std::string_view name11, std::uint8_t attributes, std::uint16_t cluster = 0,
           std::uint32_t size = 0)
{
    Bytes bytes(32, 0);
    std::copy(name11.begin(), name11.end(), bytes.begin());
    bytes[11] = attributes;
    writeUInt16LE(bytes, 0x645C, 22);
    writeUInt16LE(bytes, 0x58C1, 24);
    writeUInt16LE(bytes, cluster, 26);
    writeUInt32LE(bytes, size, 28);
    return bytes;
}

// Overwrites data from offset with the slot; the caller must keep offset plus 32 within data.
void put(Bytes &data, std::size_t offset, const Bytes &entry)
{
    std::copy(entry.begin(), entry.end(), data.begin() + offset);
}

} // namespace

TEST(GEMDOSDirectory, ParseSkipsDeletedAndLabelsAndStopsAtTheEnd)
{
    // This holds sixteen slots of one 512-byte sector, and the zero fill is what makes slot 5 the
    // end mark.
    Bytes data(512, 0);
    put(data, 0, slot("FIRST   TXT", 0x20, 2, 1000));
    // A first byte of 0xE5 marks the slot deleted, so parse skips it.
    put(data, 32,
        slot("\xE5"
             "ONE    TXT",
             0x20));
    // Attribute 0x08 alone is a volume label and is not listed.
    put(data, 64, slot("MYDISK     ", 0x08));
    // Attribute 0x0F is a long-name piece, which is skipped as well.
    put(data, 96, slot("Ab\0c\0d\0e\0f\0", 0x0F));
    // Attribute 0x10 is a folder, here with cluster 7 and size 0.
    put(data, 128, slot("SECOND     ", 0x10, 7));
    // slot 5 starts with 0x00: nothing after it is read
    put(data, 192, slot("AFTER   TXT", 0x20));

    // 11 is the sector holding the first byte of data and 512 the sector size, so the folder at
    // byte 128 stays in sector 11 at offset 128.
    const auto entries = GEMDOSDirectory::parse(data, 11, 512);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].displayName(), "FIRST.TXT");
    EXPECT_EQ(entries[0].attributes.rawValue, 0x20);
    EXPECT_EQ(entries[0].fatTime, 0x645C);
    EXPECT_EQ(entries[0].fatDate, 0x58C1);
    EXPECT_EQ(entries[0].startCluster, 2);
    EXPECT_EQ(entries[0].fileSize, 1000u);
    EXPECT_EQ(entries[0].directorySector, 11);
    EXPECT_EQ(entries[0].directoryOffset, 0);
    EXPECT_EQ(entries[1].displayName(), "SECOND");
    EXPECT_TRUE(entries[1].isDirectory());
    EXPECT_EQ(entries[1].directoryOffset, 128);
    // Ids are assigned while parsing and differ between entries.
    EXPECT_NE(entries[0].id, entries[1].id);
}

TEST(GEMDOSDirectory, ParseLocatesEntriesInLaterSectors)
{
    Bytes data(1024 + 20, 0xE5); // a trailing piece shorter than a slot is ignored
    // Every other slot starts with 0xE5 and reads as deleted. Bytes 512 to 1023 are sector 11 + 1
    // = 12, so this slot lies at offset 544 - 512 = 32.
    put(data, 544, slot("NAME    EXT", 0x20));
    // The zero at 576 ends the scan, so the 0xE5 fill after it is never read.
    data[576] = 0;
    const auto entries = GEMDOSDirectory::parse(data, 11, 512);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].directorySector, 12);
    EXPECT_EQ(entries[0].directoryOffset, 32);

    // Input shorter than one slot, or a sector size of 0, gives no entries rather than an error.
    EXPECT_TRUE(GEMDOSDirectory::parse(Bytes(31, 'A'), 0, 512).empty());
    EXPECT_TRUE(GEMDOSDirectory::parse(Bytes(512, 'A'), 0, 0).empty());
}

TEST(GEMDOSDirectory, ParseListsLabelWithDirectoryBitAsFolder)
{
    // 0x18 sets both the label and folder bits, and the folder bit decides.
    Bytes data = slot("ODD        ", 0x18);
    const auto entries = GEMDOSDirectory::parse(data, 0, 512);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isDirectory());
}

TEST(GEMDOSDirectory, ParseDecodesAtariNames)
{
    // Byte 0x9A decodes through the Atari character set, as displayName shows.
    Bytes data = slot("\x9A"
                      "BER    PRG",
                      0x20);
    data.resize(64, 0);
    // A leading 0x05 stands for a first byte 0xE5, which would otherwise read as the deleted mark.
    put(data, 32,
        slot("\x05"
             "X      \x9E  ",
             0x20));
    data.resize(96, 0);
    const auto entries = GEMDOSDirectory::parse(data, 0, 512);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].displayName(), "ÜBER.PRG");
    EXPECT_EQ(entries[1].displayName(), "σX.ß");
}

TEST(GEMDOSDirectory, Encode)
{
    GEMDOSEntry entry;
    entry.name83 = {"README", "TXT"};
    entry.attributes.rawValue = 0x20;
    entry.fatTime = 0x645C;
    entry.fatDate = 0x58C1;
    entry.startCluster = 2;
    entry.fileSize = 1000;
    // The expected slot holds 11 space-padded name bytes, attribute 0x20 and ten zero bytes, then
    // time, date, cluster 2 and size 1000, little-endian from offset 22.
    const Bytes expected{0x52, 0x45, 0x41, 0x44, 0x4D, 0x45, 0x20, 0x20, 0x54, 0x58, 0x54,
                         0x20, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                         0x5C, 0x64, 0xC1, 0x58, 0x02, 0x00, 0xE8, 0x03, 0x00, 0x00};
    EXPECT_EQ(GEMDOSDirectory::encode(entry), expected);

    // The stored name comes from the text: Atari bytes, or spaces when unacceptable.
    entry.name83 = {"ÜBER", "PRG"};
    Bytes bytes = GEMDOSDirectory::encode(entry);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "\x9A"
                                                              "BER    PRG");
    // A name that cannot be stored in 8.3 form leaves the whole name field as spaces.
    entry.name83 = {"TOO LONG NAME", ""};
    bytes = GEMDOSDirectory::encode(entry);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), std::string(11, ' '));
}

TEST(GEMDOSDirectory, EncodeThenParseGivesTheEntryBack)
{
    GEMDOSEntry entry;
    // Non-ASCII characters in both parts, read-only with archive (0x21) and high-bit values in
    // every numeric field check that nothing is cut or changed on the way through.
    entry.name83 = {"GRÖSSE", "Ä"};
    entry.attributes.rawValue = 0x21;
    entry.fatTime = 0xBF7D;
    entry.fatDate = 0xFF9F;
    entry.startCluster = 0xFF7;
    entry.fileSize = 0xFFFFFFFF;
    const auto entries = GEMDOSDirectory::parse(GEMDOSDirectory::encode(entry), 5, 512);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name83, entry.name83);
    EXPECT_EQ(entries[0].attributes, entry.attributes);
    EXPECT_EQ(entries[0].fatTime, entry.fatTime);
    EXPECT_EQ(entries[0].fatDate, entry.fatDate);
    EXPECT_EQ(entries[0].startCluster, entry.startCluster);
    EXPECT_EQ(entries[0].fileSize, entry.fileSize);
}

TEST(GEMDOSDirectory, DotEntries)
{
    // The dot entry stores the folder's own cluster, and dotDotEntry stores the parent's.
    const Bytes dot = GEMDOSDirectory::dotEntry(0x123, 0x58C1, 0x645C);
    const Bytes dotDot = GEMDOSDirectory::dotDotEntry(0x123, 0x58C1, 0x645C);
    const Bytes expected{'.',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', ' ', ' ',
                         0x10, 0,    0,    0,    0,    0,    0,   0,   0,   0,   0,
                         0x5C, 0x64, 0xC1, 0x58, 0x23, 0x01, 0,   0,   0,   0};
    EXPECT_EQ(dot, expected);
    Bytes expectedDotDot = expected;
    // The two entries differ only in byte 1, the second '.' of the name.
    expectedDotDot[1] = '.';
    EXPECT_EQ(dotDot, expectedDotDot);

    // A parent of 0, the root, stores cluster 0 in the '..' slot.
    const Bytes root = GEMDOSDirectory::dotDotEntry(0, 0, 0);
    EXPECT_EQ(readUInt16LE(root, 26), 0);
    EXPECT_EQ(std::string(root.begin(), root.begin() + 11), "..         ");
}
