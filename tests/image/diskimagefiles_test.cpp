/*
 * Exercises loading, saving and creating disk images through the free functions that pick a
 * container from a path's extension. Each test builds its input in memory or in a TempFolder,
 * loads it with loadDiskImage or loadDiskImageFromData, and then checks the format, the sector
 * bytes, the source path and the modified flag, or the exact error text caught by
 * diskImageErrorText. The helpers in the anonymous namespace build raw, Double Image and hard-disk
 * source files around the same sector bytes. That lets the save cases compare every container
 * against one expected content.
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

// A raw file of g whose sectors are followed by tail, as a best-fit geometry leaves it.
Bytes rawFile(const DiskGeometry &g, std::size_t tail)
{
    Bytes file = sampleDiskContent(g);
    // The tail is filled with 0x5A, so a save that dropped or zeroed the bytes past the sectors
    // would show in the byte comparison.
    file.resize(file.size() + tail, 0x5A);
    return file;
}

// A "Double Image" file holding the sectors of g.
Bytes dimFile(const DiskGeometry &g, ByteView sectors)
{
    // The 32-byte header precedes the sectors; only the two leading marker bytes and the geometry
    // bytes are set, and the rest stay zero.
    Bytes file(32, 0);
    file[0] = file[1] = 0x42;
    // Sides and tracks are stored minus one, so {80, 2, 9, 512} writes 1 at offset 6, 9 at offset
    // 8 and 79 at offset 12.
    file[6] = std::uint8_t(g.sides - 1);
    file[8] = std::uint8_t(g.sectorsPerTrack);
    file[12] = std::uint8_t(g.tracks - 1);
    file.insert(file.end(), sectors.begin(), sectors.end());
    return file;
}

// A hard-disk file whose first partition, from sector 1, holds the sectors.
Bytes ahdFile(ByteView sectors)
{
    // One 512-byte root sector comes first, which is why the partition's data starts at sector 1.
    Bytes file(512, 0);
    std::copy_n("GEM", 3, file.begin() + 455);
    file[461] = 1;
    // The partition size is a big-endian 16-bit sector count; 737280 bytes of sectors give 1440.
    writeUInt16BE(file, std::uint16_t(sectors.size() / 512), 464);
    file.insert(file.end(), sectors.begin(), sectors.end());
    return file;
}

} // namespace

TEST(DiskImageFiles, LoadChoosesTheContainerByExtension)
{
    TempFolder folder;
    // 368640 bytes is exactly 80 tracks × 1 side × 9 sectors × 512 bytes, so the .st copy is a
    // plain single-sided dump.
    const Bytes sectors(368640, 0x24);
    MSADiskImage msa({80, 1, 9, 512});
    msa.writeAll(sectors);
    writeFileBytes(folder / "a.MSA", msa.serialise());
    writeFileBytes(folder / "b.st", sectors);

    const auto fromMsa = loadDiskImage(folder / "a.MSA");
    EXPECT_EQ(fromMsa->format(), DiskImageFormat::msa);
    EXPECT_EQ(fromMsa->rawData(), sectors);
    EXPECT_EQ(fromMsa->sourcePath(), folder / "a.MSA");
    const auto fromSt = loadDiskImage(folder / "b.st");
    EXPECT_EQ(fromSt->formatName(), "ST (raw)");
    EXPECT_EQ(fromSt->rawData(), sectors);

    // An MSA file named .st is a raw dump to the loader: its size decides.
    std::filesystem::copy(folder / "a.MSA", folder / "c.st");
    // The copy keeps its MSA bytes, so its size is whatever the MSA encoding produced, and the raw
    // loader reports that size as having no geometry.
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "c.st"); }),
              "Cannot determine disk geometry for " +
                  std::to_string(std::filesystem::file_size(folder / "c.st")) + " bytes");
}

TEST(DiskImageFiles, UnknownExtensionsAreRefusedBeforeReading)
{
    // Neither path exists, so the extension must be refused before any file access; otherwise an
    // I/O error would be reported instead.
    EXPECT_EQ(diskImageErrorText([] { loadDiskImage("/nowhere/x.BIN"); }),
              invalidFormatText("Unsupported file extension: BIN"));
    // A path with no extension reports an empty extension after the colon.
    EXPECT_EQ(diskImageErrorText([] { loadDiskImage("/nowhere/disk"); }),
              invalidFormatText("Unsupported file extension: "));
}

TEST(DiskImageFiles, LoadsFromMemoryAsFromTheFile)
{
    MSADiskImage msa({80, 1, 9, 512});
    msa.writeSector(5, Bytes(512, 0x31));
    // Loading from memory still records the given path as the source and leaves the image
    // unmodified.
    const auto fromMsa = loadDiskImageFromData("/x/DISK.MSA", msa.serialise());
    EXPECT_EQ(fromMsa->formatName(), "MSA (Magic Shadow Archiver)");
    EXPECT_EQ(fromMsa->sourcePath(), "/x/DISK.MSA");
    EXPECT_FALSE(fromMsa->isModified());
    EXPECT_EQ(fromMsa->readSector(5), Bytes(512, 0x31));

    // 737280 bytes named .dim are held as a raw image, and the format name records the renaming.
    const auto renamed = loadDiskImageFromData("/x/game.dim", Bytes(737280, 0));
    EXPECT_EQ(renamed->formatName(), "ST (raw) [renamed .dim]");
    EXPECT_EQ(renamed->sourcePath(), "/x/game.dim");
    // Container checks run on the data itself, so 100 bytes are refused as an AHD file without any
    // file on disk.
    EXPECT_EQ(diskImageErrorText([] { loadDiskImageFromData("/x/hd.ahd", Bytes(100)); }),
              invalidFormatText("AHD file is too small"));
    // An unknown extension is refused even when the data size would fit a raw geometry; the
    // message keeps the extension's case as given.
    EXPECT_EQ(diskImageErrorText([] { loadDiskImageFromData("/x/a.bin", Bytes(737280)); }),
              invalidFormatText("Unsupported file extension: bin"));
}

TEST(DiskImageFiles, HugeFilesAreRefusedBeforeTheyAreRead)
{
    TempFolder folder;
    // Each file is written as 512 bytes and then grown to 200 MiB (200 << 20), past the 128 MiB
    // limit, for all three containers.
    for (const char *name : {"huge.st", "huge.msa", "huge.dim"}) {
        writeFileBytes(folder / name, Bytes(512, 0));
        std::filesystem::resize_file(folder / name, std::uintmax_t(200) << 20);
        EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / name); }),
                  invalidFormatText("Disk image file is larger than 128 MiB"))
            << name;
    }
}

TEST(DiskImageFiles, SaveAsWritesTheChosenContainerAndSaysWhichImageStandsForIt)
{
    // 80 × 2 × 9 × 512 gives the 737280 bytes of sectors that most cases share.
    const DiskGeometry g{80, 2, 9, 512};
    const Bytes sectors = sampleDiskContent(g);
    MSADiskImage msa(g);
    msa.writeAll(sectors);
    struct Case
    {
        const char *source;
        Bytes sourceFile;
        const char *target;
        // True when saveDiskImageAs hands back the loaded image itself rather than a new one.
        bool savedItself;
        Bytes written; // empty: the MSA encoding of the sectors
        const char *formatName;
    };
    const Case cases[] = {
        // A raw image keeps the bytes past its sectors when saved as itself.
        {"a.st", rawFile({72, 2, 10, 512}, 512), "a-copy.st", true, rawFile({72, 2, 10, 512}, 512),
         "ST (raw)"},
        {"b.st", sectors, "b-copy.MSA", false, {}, "MSA (Magic Shadow Archiver)"},
        {"c.msa", msa.serialise(), "c-copy.msa", true, {}, "MSA (Magic Shadow Archiver)"},
        {"d.msa", msa.serialise(), "d-copy.st", false, sectors, "ST (raw)"},
        {"e.dim", dimFile(g, sectors), "e-copy.ST", true, sectors, "ST (raw)"},
        {"f.dim", dimFile(g, sectors), "f-copy.msa", false, {}, "MSA (Magic Shadow Archiver)"},
        {"g.ahd", ahdFile(sectors), "g-copy.st", true, sectors, "ST (raw)"},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        writeFileBytes(folder / c.source, c.sourceFile);
        const std::shared_ptr<DiskImage> image = loadDiskImage(folder / c.source);
        // Sector 3 is edited before saving, so every case checks that an unsaved edit reaches the
        // new file.
        image->writeSector(3, Bytes(512, 0x33));
        const Bytes edited = image->rawData();
        const auto saved = saveDiskImageAs(image, folder / c.target);

        // .dim and .ahd sources are held as raw images, so saving them as .st returns the same
        // object, while a change of container returns a new image.
        EXPECT_EQ(saved == image, c.savedItself);
        EXPECT_EQ(saved->format(), detectDiskImageFormat(c.target));
        EXPECT_EQ(saved->formatName(), c.formatName);
        EXPECT_EQ(saved->sourcePath(), folder / c.target);
        EXPECT_FALSE(saved->isModified());
        EXPECT_EQ(saved->rawData(), edited);
        // When a new image is returned, the loaded one keeps its old path and its unsaved state.
        if (!c.savedItself) {
            EXPECT_EQ(image->sourcePath(), folder / c.source);
            EXPECT_TRUE(image->isModified());
        }
        // For raw targets the expected bytes are the case's file with sector 3 (bytes 1536 to
        // 2047) replaced by the edit; for MSA targets they are a fresh encoding of the edited
        // sectors.
        Bytes expected = c.written.empty() ? MSADiskImage::encode(g, edited) : c.written;
        if (!c.written.empty()) // with the edit of sector 3
            std::copy_n(edited.begin() + 3 * 512, 512, expected.begin() + 3 * 512);
        EXPECT_EQ(readFileBytes(folder / c.target), expected);
        // The source file is never rewritten, whatever the target.
        EXPECT_EQ(readFileBytes(folder / c.source), c.sourceFile);
    }
}

TEST(DiskImageFiles, WriteLeavesAnImageOfAnotherContainerAsItWas)
{
    TempFolder folder;
    MSADiskImage image({80, 1, 9, 512});
    image.writeSector(0, Bytes(512, 1));
    // Writing an MSA image to a .st path returns false and leaves only the raw sector bytes in the
    // file.
    EXPECT_FALSE(writeDiskImage(image, folder / "copy.st"));
    EXPECT_EQ(readFileBytes(folder / "copy.st"), image.rawData());
    // The image itself keeps its state: still MSA, still modified, still without a source path.
    EXPECT_EQ(image.format(), DiskImageFormat::msa);
    EXPECT_TRUE(image.isModified());
    EXPECT_TRUE(image.sourcePath().empty());
}

TEST(DiskImageFiles, RefusedSavesWriteNothing)
{
    TempFolder folder;
    // 1024-byte sectors make this image unfit for MSA, which the last case relies on.
    const auto image = blankDiskImage(DiskImageFormat::st, {80, 2, 9, 1024});
    struct Case
    {
        const char *target;
        std::string error;
    };
    const Case cases[] = {
        {"copy.img",
         invalidFormatText("Only a partition opened from a raw hard-disk image (.img, "
                           ".hd) can be saved as one; choose .st or .msa ('copy.img')")},
        {"copy.bin", invalidFormatText("Unsupported file extension: bin")},
        {"copy", invalidFormatText("Unsupported file extension: ")},
        {"copy.dim", "Disk image is read-only"},
        {"copy.AHD", "Disk image is read-only"},
        // An MSA file holds only 512-byte sectors.
        {"copy.msa", invalidFormatText("MSA files hold only 512-byte sectors, not 1024-byte "
                                       "sectors")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(diskImageErrorText([&] { saveDiskImageAs(image, folder / c.target); }), c.error);
    }
    // Every refusal happens before anything is created, so the folder stays empty and the image
    // gains no path.
    EXPECT_TRUE(folder.names().empty());
    EXPECT_TRUE(image->sourcePath().empty());
}

TEST(DiskImageFiles, BlankImagesOfEveryWritableContainer)
{
    // writableDiskImageFormats holds st and msa, so both containers are checked.
    for (const DiskImageFormat format : writableDiskImageFormats()) {
        const auto image = blankDiskImage(format, {80, 2, 9, 512});
        EXPECT_EQ(image->format(), format);
        EXPECT_EQ(image->containerFormat(), format);
        // A blank 80 × 2 × 9 × 512 image is 737280 bytes of 0xE5.
        EXPECT_EQ(image->rawData(), Bytes(737280, 0xE5));
        EXPECT_FALSE(image->isModified());
        EXPECT_EQ(diskImageErrorText([&] {
                      // 100000 × 200 × 200 × 512 bytes is about 2 × 10^12, far over the 64 MiB
                      // cap, and each container refuses it with the same text.
                      blankDiskImage(format, {100000, 200, 200, 512});
                  }),
                  invalidFormatText("Disk geometry needs more than 64 MiB of memory"));
    }
}
