#include "image/diskimageformat.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

TEST(DiskImageFormat, DetectedByTheExtensionInAnyCase)
{
    struct Case
    {
        const char *path;
        std::optional<DiskImageFormat> format;
    };
    const Case cases[] = {
        {"/a/DISK.MSA", DiskImageFormat::msa},
        {"/a/disk.st", DiskImageFormat::st},
        {"game.Dim", DiskImageFormat::dim},
        {"/hd/drive.AHD", DiskImageFormat::ahd},
        {"/a/b.c/disk.st", DiskImageFormat::st},
        {"/a/disk.img", std::nullopt},
        {"/a/disk", std::nullopt},
        {"/a/disk.st.gz", std::nullopt},
        {"/a/.st", std::nullopt},
        {"/a/disk.", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(detectDiskImageFormat(c.path), c.format);
    }
    EXPECT_FALSE(isReadOnlySource(DiskImageFormat::st));
    EXPECT_FALSE(isReadOnlySource(DiskImageFormat::msa));
    EXPECT_TRUE(isReadOnlySource(DiskImageFormat::dim));
    EXPECT_TRUE(isReadOnlySource(DiskImageFormat::ahd));
}

TEST(DiskImageFormat, LoadChoosesTheContainerByExtension)
{
    TempFolder folder;
    const Bytes sectors(368640, 0x24);
    MSADiskImage msa({80, 1, 9, 512});
    msa.writeAll(sectors);
    writeFileBytes(folder / "a.MSA", msa.serialise());
    writeFileBytes(folder / "b.st", sectors);

    const auto fromMsa = loadDiskImage(folder / "a.MSA");
    EXPECT_NE(dynamic_cast<MSADiskImage *>(fromMsa.get()), nullptr);
    EXPECT_EQ(fromMsa->rawData(), sectors);
    EXPECT_EQ(fromMsa->sourcePath(), folder / "a.MSA");
    const auto fromSt = loadDiskImage(folder / "b.st");
    EXPECT_EQ(fromSt->formatName(), "ST (raw)");
    EXPECT_EQ(fromSt->rawData(), sectors);

    // An MSA file named .st is a raw dump to the loader: its size decides.
    std::filesystem::copy(folder / "a.MSA", folder / "c.st");
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "c.st"); }),
              "Cannot determine disk geometry for " +
                  std::to_string(std::filesystem::file_size(folder / "c.st")) + " bytes");
}

TEST(DiskImageFormat, UnknownExtensionsAreRefusedBeforeReading)
{
    EXPECT_EQ(diskImageErrorText([] { loadDiskImage("/nowhere/x.IMG"); }),
              invalidFormatText("Unsupported file extension: IMG"));
    EXPECT_EQ(diskImageErrorText([] { loadDiskImage("/nowhere/disk"); }),
              invalidFormatText("Unsupported file extension: "));
}

TEST(DiskImageFormat, LoadsFromMemoryAsFromTheFile)
{
    MSADiskImage msa({80, 1, 9, 512});
    msa.writeSector(5, Bytes(512, 0x31));
    const auto fromMsa = loadDiskImageFromData("/x/DISK.MSA", msa.serialise());
    EXPECT_EQ(fromMsa->formatName(), "MSA (Magic Shadow Archiver)");
    EXPECT_EQ(fromMsa->sourcePath(), "/x/DISK.MSA");
    EXPECT_FALSE(fromMsa->isModified());
    EXPECT_EQ(fromMsa->readSector(5), Bytes(512, 0x31));

    const auto renamed = loadDiskImageFromData("/x/game.dim", Bytes(737280, 0));
    EXPECT_EQ(renamed->formatName(), "ST (raw) [renamed .dim]");
    EXPECT_EQ(renamed->sourcePath(), "/x/game.dim");
    EXPECT_EQ(diskImageErrorText([] { loadDiskImageFromData("/x/hd.ahd", Bytes(100)); }),
              invalidFormatText("AHD file is too small"));
    EXPECT_EQ(diskImageErrorText([] { loadDiskImageFromData("/x/a.bin", Bytes(737280)); }),
              invalidFormatText("Unsupported file extension: bin"));
}
