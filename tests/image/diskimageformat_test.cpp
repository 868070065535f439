/*
 * Checks how a path's extension maps to a DiskImageFormat and which formats may be written back.
 * Detection ignores case and looks only at the last extension of the file name; one trailing .gz
 * is stripped and the extension under it decides. The flag helpers and requireWritableFormat are
 * checked against the same formats.
 */
#include "image/diskimageformat.h"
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
        {"/a/disk.img", DiskImageFormat::img},
        {"/a/HD.HD", DiskImageFormat::img},
        {"/a/hd.img.gz", DiskImageFormat::img},
        {"/a/disk", std::nullopt},
        {"/a/disk.st.gz", DiskImageFormat::st},
        {"/a/DISK.MSA.GZ", DiskImageFormat::msa},
        {"/a/disks.zip", DiskImageFormat::zip},
        {"/a/disks.Lzh", DiskImageFormat::lzh},
        {"/a/disks.zip.gz", std::nullopt},
        {"/a/disk.gz", std::nullopt},
        {"/a/.gz", std::nullopt},
        {"/a/.st", std::nullopt},
        {"/a/disk.", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(detectDiskImageFormat(c.path), c.format);
    }
    // st, msa and img can be written back; dim, ahd and zip are read-only sources.
    EXPECT_FALSE(isReadOnlySource(DiskImageFormat::st));
    EXPECT_FALSE(isReadOnlySource(DiskImageFormat::msa));
    EXPECT_TRUE(isReadOnlySource(DiskImageFormat::dim));
    EXPECT_TRUE(isReadOnlySource(DiskImageFormat::ahd));
    EXPECT_TRUE(isReadOnlySource(DiskImageFormat::zip));
    EXPECT_TRUE(isArchive(DiskImageFormat::lzh));
    EXPECT_FALSE(isArchive(DiskImageFormat::ahd));
    EXPECT_TRUE(isHardDisk(DiskImageFormat::ahd));
    EXPECT_TRUE(isHardDisk(DiskImageFormat::img));
    EXPECT_FALSE(isHardDisk(DiskImageFormat::st));
    EXPECT_FALSE(isReadOnlySource(DiskImageFormat::img));
    EXPECT_EQ(writableDiskImageFormats(),
              (std::vector<DiskImageFormat>{DiskImageFormat::st, DiskImageFormat::msa}));
    // Every extension a format declares must detect back to that format, so the extension lists
    // and the detection cannot disagree.
    for (const DiskImageFormat format : allDiskImageFormats)
        for (const std::string_view extension : fileExtensions(format))
            EXPECT_EQ(detectDiskImageFormat("DISK." + std::string(extension)), format);
}

TEST(DiskImageFormat, OnlyWritableContainersAreWritten)
{
    EXPECT_EQ(requireWritableFormat("/a/copy.MSA"), DiskImageFormat::msa);
    EXPECT_EQ(requireWritableFormat("copy.st"), DiskImageFormat::st);
    // A known but read-only container is refused with the read-only text, not the format text.
    EXPECT_EQ(diskImageErrorText([] { requireWritableFormat("/a/copy.dim"); }),
              "Disk image is read-only");
    EXPECT_EQ(requireWritableFormat("/a/hd.Img"), DiskImageFormat::img);
    EXPECT_EQ(diskImageErrorText([] { requireWritableFormat("/a/copy.Bin"); }),
              invalidFormatText("Unsupported file extension: Bin"));
    // A gzipped raw target is accepted as st.
    EXPECT_EQ(requireWritableFormat("/a/copy.st.gz"), DiskImageFormat::st);
    EXPECT_EQ(diskImageErrorText([] { requireWritableFormat("/a/copy.zip"); }),
              "Disk image is read-only");
}
