/*
 * Tests the MSA container: its header checks, its per-track run-length code and round trips
 * through files. A file is a 10-byte header of five big-endian words followed by one record per
 * track side. Each record is a 16-bit length and then either the raw track or its coded form. The
 * helpers build such files by hand so that tests can state exact bytes, and withContent gives an
 * image holding chosen sectors with its modified flag cleared. Decoding goes through
 * MSADiskImage::decode and encoding through serialise or encode, and errors are compared by their
 * invalid-format text.
 */
#include "image/diskimagefiles.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// The field order matches the words written by header(); the defaults describe 80 tracks, 2 sides
// and 9 sectors.
struct MsaHeader
{
    std::uint16_t magic = 0x0E0F;
    std::uint16_t sectorsPerTrack = 9;
    // Sides are stored minus one, so 1 means two sides.
    std::uint16_t sidesMinusOne = 1;
    std::uint16_t firstTrack = 0;
    std::uint16_t lastTrack = 79;
};

Bytes header(const MsaHeader &h)
{
    Bytes out(10);
    writeUInt16BE(out, h.magic, 0);
    writeUInt16BE(out, h.sectorsPerTrack, 2);
    writeUInt16BE(out, h.sidesMinusOne, 4);
    writeUInt16BE(out, h.firstTrack, 6);
    writeUInt16BE(out, h.lastTrack, 8);
    return out;
}

void appendRecord(Bytes &file, const Bytes &data)
{
    // The record length is a big-endian 16-bit word, so the data must stay below 65536 bytes.
    file.push_back(std::uint8_t(data.size() >> 8));
    file.push_back(std::uint8_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
}

// A file of every track stored raw, track t side s filled with the byte t * 2 + s.
Bytes rawTrackFile(const MsaHeader &h)
{
    Bytes file = header(h);
    // Records run track by track and, within a track, side by side; track 79 side 1 gets the byte
    // 159.
    for (int t = h.firstTrack; t <= h.lastTrack; ++t)
        for (int s = 0; s <= h.sidesMinusOne; ++s)
            appendRecord(file, Bytes(h.sectorsPerTrack * 512u, std::uint8_t(t * 2 + s)));
    return file;
}

std::unique_ptr<MSADiskImage> withContent(const DiskGeometry &g, const Bytes &content)
{
    auto image = std::make_unique<MSADiskImage>(g);
    image->writeAll(content);
    // Cleared so the image starts unmodified, like a freshly decoded one.
    image->setModified(false);
    return image;
}

std::string decodeError(const Bytes &file)
{
    return diskImageErrorText([&] { MSADiskImage::decode(file); });
}

} // namespace

TEST(MSADiskImage, BlankImage)
{
    MSADiskImage image({80, 2, 9, 512});
    EXPECT_EQ(image.formatName(), "MSA (Magic Shadow Archiver)");
    EXPECT_FALSE(image.isModified());
    EXPECT_TRUE(image.sourcePath().empty());
    // A blank 80 × 2 × 9 disk is 737280 bytes of 0xE5.
    EXPECT_EQ(image.rawData(), Bytes(737280, 0xE5));
}

TEST(MSADiskImage, BlankDiskSerialisesToOneRunPerTrack)
{
    const Bytes file = MSADiskImage({80, 2, 9, 512}).serialise();
    // 160 records, one per track side of 80 × 2, each six bytes after the 10-byte header: 970
    // bytes in all.
    ASSERT_EQ(file.size(), 10u + 160 * 6);
    // The header words are the magic, 9 sectors, 1 for two sides, first track 0 and last track
    // 0x4F = 79.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10),
              (Bytes{0x0E, 0x0F, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x4F}));
    for (std::size_t r = 0; r < 160; ++r) {
        const auto record = file.begin() + std::ptrdiff_t(10 + r * 6);
        // Each record has length 4 and holds a single run covering 0x1200 = 4608 bytes of 0xE5, a
        // whole 9-sector track.
        ASSERT_EQ(Bytes(record, record + 6), (Bytes{0x00, 0x04, 0xE5, 0xE5, 0x12, 0x00}));
    }
}

TEST(MSADiskImage, TracksAreStoredRawUnlessTheCodeIsShorter)
{
    // i % 200 never puts equal bytes next to each other, so no run shortens the track and it must
    // be stored raw.
    Bytes track(4608);
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = std::uint8_t(i % 200);
    Bytes disk = track;
    disk.insert(disk.end(), track.begin(), track.end());
    const Bytes file = withContent({1, 2, 9, 512}, disk)->serialise();
    // Two raw records of 2 + 4608 bytes follow the header.
    ASSERT_EQ(file.size(), 10u + 2 * (2 + 4608));
    // The length word 0x1200 = 4608 marks a raw track.
    EXPECT_EQ(file[10], 0x12);
    EXPECT_EQ(file[11], 0x00);
    EXPECT_TRUE(std::equal(track.begin(), track.end(), file.begin() + 12));

    // One sector per track: a code exactly as long as the track is not used; one byte less is.
    Bytes equalLength(512);
    for (std::size_t i = 0; i < 512; ++i)
        equalLength[i] = std::uint8_t(i % 7);
    equalLength[100] = 0xE5;                      // four bytes for one...
    std::fill_n(equalLength.begin() + 200, 7, 9); // ...four for seven: 512 bytes of code
    Bytes shorter = equalLength;
    std::fill_n(shorter.begin() + 300, 5, 9); // and four for five: 511
    // A 512-byte code for a 512-byte track is stored raw, while the 511-byte code is used; both
    // decode back to the content.
    for (const auto &[content, length] : {std::pair{equalLength, 512u}, {shorter, 511u}}) {
        const Bytes single = withContent({1, 1, 1, 512}, content)->serialise();
        EXPECT_EQ(readUInt16BE(single, 10), length);
        EXPECT_EQ(single.size(), 12 + length);
        EXPECT_EQ(MSADiskImage::decode(single)->rawData(), content);
    }
}

TEST(MSADiskImage, RoundTripsEveryFloppyLayout)
{
    // Single- and double-sided layouts with 9 to 27 sectors and up to 84 tracks; each sample must
    // compress, decode to the same geometry and bytes, and re-serialise identically.
    const DiskGeometry geometries[] = {
        {80, 1, 9, 512},  {80, 2, 9, 512},  {80, 2, 10, 512}, {80, 2, 11, 512},
        {80, 2, 18, 512}, {82, 2, 10, 512}, {84, 2, 27, 512},
    };
    for (const auto &g : geometries) {
        SCOPED_TRACE(g.description());
        const Bytes content = sampleDiskContent(g, std::uint64_t(g.totalSectors()));
        const Bytes file = withContent(g, content)->serialise();
        EXPECT_LT(file.size(), content.size());
        const auto decoded = MSADiskImage::decode(file);
        EXPECT_EQ(decoded->geometry(), g);
        EXPECT_EQ(decoded->rawData(), content);
        EXPECT_EQ(decoded->serialise(), file);
    }
}

TEST(MSADiskImage, TracksBeforeTheFirstStoredOneReadAs0xE5)
{
    // Tracks 2 to 79 are stored, so 2 tracks × 2 sides × 9 sectors = 36 sectors come before them.
    const Bytes file = rawTrackFile({0x0E0F, 9, 1, 2, 79});
    const auto image = MSADiskImage::decode(file);
    EXPECT_EQ(image->geometry(), (DiskGeometry{80, 2, 9, 512}));
    for (std::int64_t n = 0; n < 36; ++n)
        ASSERT_EQ(image->readSector(n), Bytes(512, 0xE5));
    EXPECT_EQ(image->readSector(36), Bytes(512, 4));     // track 2, side 0
    EXPECT_EQ(image->readSector(36 + 9), Bytes(512, 5)); // track 2, side 1
    EXPECT_EQ(image->readSector(1439), Bytes(512, 159)); // track 79, side 1

    const Bytes saved = image->serialise();
    // Saving writes from track 0 again, storing the 0xE5 tracks as well.
    EXPECT_EQ(readUInt16BE(saved, 6), 0);
    EXPECT_EQ(readUInt16BE(saved, 8), 79);
    EXPECT_EQ(MSADiskImage::decode(saved)->rawData(), image->rawData());
}

TEST(MSADiskImage, BytesAfterTheLastTrackAreIgnored)
{
    // One side of tracks 0 and 1, each stored raw.
    Bytes file = rawTrackFile({0x0E0F, 9, 0, 0, 1});
    const Bytes sectors = MSADiskImage::decode(file)->rawData();
    // Seven bytes past the last record change nothing.
    file.insert(file.end(), {0xE5, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(MSADiskImage::decode(file)->rawData(), sectors);
}

TEST(MSADiskImage, DamagedFilesAreRefusedWithTheirText)
{
    const std::string endAt = "Unexpected end of MSA file at track ";
    const std::string truncatedAt = "MSA track data truncated at track ";
    // Two sides of one track: a complete side 0, then a length word 0x1200 for side 1 with only
    // three bytes behind it.
    Bytes cutRecord = header({0x0E0F, 9, 1, 0, 0});
    appendRecord(cutRecord, Bytes(4608, 1));
    cutRecord.insert(cutRecord.end(), {0x12, 0x00, 1, 2, 3});
    Bytes shortTrack = header({0x0E0F, 9, 0, 0, 0});
    // One run of 0x11FF = 4607 zero bytes, one short of a 4608-byte track.
    appendRecord(shortTrack, {0xE5, 0x00, 0x11, 0xFF});
    Bytes badCode = header({0x0E0F, 9, 0, 0, 0});
    // The run marker is followed by its byte and the count's high byte, but the low byte is cut
    // off.
    appendRecord(badCode, {1, 2, 0xE5, 3, 0});
    const Bytes fullHeader = header({});
    // Tracks 3 to 3 with only the first byte of the length word present.
    Bytes lengthWordCut = header({0x0E0F, 9, 0, 3, 3});
    lengthWordCut.push_back(0x00);

    struct Case
    {
        const char *name;
        Bytes file;
        std::string text;
    };
    // Errors name the first track and side whose record is missing or cut; with no records at all,
    // that is the header's first track.
    const Case cases[] = {
        {"empty", {}, "File too small for MSA header"},
        {"nine bytes", Bytes(fullHeader.begin(), fullHeader.begin() + 9),
         "File too small for MSA header"},
        {"wrong magic", header({0x0E0E}), "MSA magic number mismatch"},
        {"byte-swapped magic", header({0x0F0E}), "MSA magic number mismatch"},
        {"header only", header({}), endAt + "0 side 0"},
        {"header only from track 5", header({0x0E0F, 9, 1, 5, 79}), endAt + "5 side 0"},
        {"length word cut", lengthWordCut, endAt + "3 side 0"},
        {"second side missing", Bytes(cutRecord.begin(), cutRecord.begin() + 12 + 4608),
         endAt + "0 side 1"},
        {"second side cut", cutRecord, truncatedAt + "0 side 1"},
        {"short track", shortTrack, "RLE: decoded 4607 bytes, expected 4608"},
        {"bad code", badCode, "RLE: unexpected end reading count (lo)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeError(c.file), invalidFormatText(c.text));
    }
}

TEST(MSADiskImage, HeadersThatCannotBeHeldAreRefused)
{
    struct Case
    {
        MsaHeader header;
        std::string text;
    };
    // Sides are reported as the word plus one without wrapping, so 0xFFFF gives 65536. 65535 × 2 ×
    // 2 × 512 and 65536 × 2 × 18 × 512 bytes both pass 64 MiB (67108864).
    const Case cases[] = {
        {{0x0E0F, 9, 1, 10, 9}, "MSA last track 9 is before first track 10"},
        {{0x0E0F, 0, 1, 0, 79}, "MSA files hold 1 to 65535 sectors per track, not 0"},
        {{0x0E0F, 9, 2, 0, 79}, "MSA files hold 1 or 2 sides, not 3"},
        {{0x0E0F, 9, 0xFFFF, 0, 79}, "MSA files hold 1 or 2 sides, not 65536"},
        {{0x0E0F, 0xFFFF, 1, 0, 1}, "Disk geometry needs more than 64 MiB of memory"},
        {{0x0E0F, 18, 1, 0, 0xFFFF}, "Disk geometry needs more than 64 MiB of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeError(header(c.header)), invalidFormatText(c.text));
    }
}

TEST(MSADiskImage, EveryCutAndDamagedByteGivesAnErrorOrAnImage)
{
    const DiskGeometry g{80, 1, 9, 512};
    const Bytes file = withContent(g, sampleDiskContent(g))->serialise();
    // Prefix sizes step by 1 + size / 64, dense at the start and sparser later; every proper
    // prefix must throw.
    for (std::size_t size = 0; size < file.size(); size += 1 + size / 64)
        ASSERT_THROW(MSADiskImage::decode(ByteView(file).first(size)), DiskImageError) << size;
    Bytes damaged = file;
    // Every 97th byte is set to 0x00, 0xE5 and 0xFF in turn and then restored; each decode must
    // give either a 512-byte-sector image or an invalidFormat error.
    for (std::size_t at = 0; at < file.size(); at += 97) {
        for (const std::uint8_t value : {0x00, 0xE5, 0xFF}) {
            damaged[at] = value;
            try {
                EXPECT_EQ(MSADiskImage::decode(damaged)->geometry().bytesPerSector, 512);
            } catch (const DiskImageError &e) {
                EXPECT_EQ(e.kind(), DiskImageError::Kind::invalidFormat);
            }
            damaged[at] = file[at];
        }
    }
}

TEST(MSADiskImage, GeometriesAnMsaFileCannotHoldAreRefused)
{
    struct Case
    {
        DiskGeometry geometry;
        std::string text;
    };
    // 65536 × 2 × 2 × 512 bytes is 128 MiB, over the 64 MiB cap, even though 65536 tracks is
    // itself allowed.
    const Case cases[] = {
        {{80, 2, 9, 1024}, "MSA files hold only 512-byte sectors, not 1024-byte sectors"},
        {{160, 2, 18, 256}, "MSA files hold only 512-byte sectors, not 256-byte sectors"},
        {{80, 4, 9, 512}, "MSA files hold 1 or 2 sides, not 4"},
        {{131072, 1, 1, 512}, "MSA files hold 1 to 65536 tracks, not 131072"},
        {{65536, 2, 2, 512}, "Disk geometry needs more than 64 MiB of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(diskImageErrorText([&] { MSADiskImage{c.geometry}; }),
                  invalidFormatText(c.text));
    }
    // 65536 × 1 × 1 × 512 bytes is 32 MiB, so the largest track count fits.
    EXPECT_EQ(MSADiskImage({65536, 1, 1, 512}).geometry().tracks, 65536);
}

TEST(MSADiskImage, TracksLongerThanALengthWordMustCompress)
{
    // 200 sectors of 512 bytes make a 102400-byte track, more than a 16-bit length word can hold.
    const DiskGeometry wide{1, 1, 200, 512};
    MSADiskImage blank(wide);
    // A blank track compresses to a run, so it fits.
    EXPECT_EQ(MSADiskImage::decode(blank.serialise())->rawData(), blank.rawData());

    const auto noisy = std::make_unique<MSADiskImage>(wide);
    for (std::int64_t n = 0; n < 200; ++n) {
        Bytes sector(512);
        for (std::size_t i = 0; i < 512; ++i)
            sector[i] = std::uint8_t(i * 13 + std::size_t(n));
        noisy->writeSector(n, sector);
    }
    EXPECT_EQ(diskImageErrorText([&] { noisy->serialise(); }),
              invalidFormatText("MSA files cannot hold the data at track 0 side 0"));
}

TEST(MSADiskImage, EncodesTheSectorsOfAnotherContainer)
{
    const DiskGeometry g{80, 2, 9, 512};
    const Bytes content = sampleDiskContent(g);
    // Bytes past the last sector belong to the raw file, not to the disk.
    Bytes rawFile = content;
    // 700 extra bytes of 0x42 follow the sectors in the raw file.
    rawFile.resize(content.size() + 700, 0x42);
    const STDiskImage raw(g, rawFile);
    // encode reads only sectorData, so its output equals the MSA form of the sectors without the
    // tail.
    EXPECT_EQ(MSADiskImage::encode(raw.geometry(), raw.sectorData()),
              withContent(g, content)->serialise());

    const DiskGeometry large{80, 2, 9, 1024};
    const STDiskImage largeSectors(large);
    // encode applies the same 512-byte sector rule as the constructor.
    EXPECT_EQ(diskImageErrorText([&] { MSADiskImage::encode(large, largeSectors.sectorData()); }),
              invalidFormatText("MSA files hold only 512-byte sectors, not 1024-byte sectors"));
}

TEST(MSADiskImage, LoadAndSaveThroughFiles)
{
    TempFolder folder;
    const DiskGeometry g{80, 2, 9, 512};
    const Bytes content = sampleDiskContent(g);
    writeFileBytes(folder / "disk.msa", withContent(g, content)->serialise());

    auto image = loadDiskImage(folder / "disk.msa");
    EXPECT_EQ(image->sourcePath(), folder / "disk.msa");
    EXPECT_FALSE(image->isModified());
    EXPECT_EQ(image->rawData(), content);

    image->writeSector(100, Bytes(512, 0x77));
    // Saving under a new name moves the source path there and clears the modified flag.
    image->save(folder / "copy.msa");
    EXPECT_FALSE(image->isModified());
    EXPECT_EQ(image->sourcePath(), folder / "copy.msa");
    // The file holds exactly containerBytes.
    EXPECT_EQ(readFileBytes(folder / "copy.msa"), image->containerBytes());
    EXPECT_EQ(loadDiskImage(folder / "copy.msa")->readSector(100), Bytes(512, 0x77));

    // A missing file gives the I/O text with the path quoted.
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "none.msa"); }),
              "I/O error: No such file or directory: '" + (folder / "none.msa").string() + "'");
}

TEST(MSADiskImage, ConvertingARawImageKeepsEverySector)
{
    TempFolder folder;
    // 80 × 2 × 18 × 512 = 1474560 bytes; converting through writeAll must keep every sector.
    const DiskGeometry g{80, 2, 18, 512};
    const Bytes content = sampleDiskContent(g);
    STDiskImage raw(g, content);
    MSADiskImage converted(raw.geometry());
    converted.writeAll(raw.rawData());
    converted.save(folder / "disk.msa");
    EXPECT_EQ(loadDiskImage(folder / "disk.msa")->rawData(), content);
}
