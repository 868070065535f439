/*
 * Tests opening disk images held in gzip files and in ZIP or LZH archives. Some tests run the
 * external gzip and zip programs through runProgram and are skipped when those are absent; the
 * rest build archives in memory with zipArchive, lzhArchive and gzipcodec. They cover saving back
 * into gzip, converting on save-as, multi-member gzip data and unpack limits, choosing an archive
 * member by name, and the error text for each kind of bad input.
 */
#include "image/archivemembers.h"
#include "image/diskimagefiles.h"
#include "image/gzipcodec.h"
#include "image/msadiskimage.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testarchives.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// 80 * 2 * 9 * 512 gives 737280 bytes.
constexpr DiskGeometry kGeometry{80, 2, 9, 512};

// A non-zero exit status records a failure that includes the program's output, but the test
// carries on.
std::string runOk(const std::vector<std::string> &argv)
{
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.status, 0) << argv.front() << ": " << run.output;
    return run.output;
}

Bytes msaFile(ByteView sectors)
{
    return MSADiskImage::encode(kGeometry, sectors);
}

} // namespace

TEST(GzippedImages, OpenEditAndSaveBackGzipped)
{
    if (!findProgram("gzip"))
        GTEST_SKIP() << "gzip is not installed";
    const Bytes content = sampleDiskContent(kGeometry);
    // gzip replaces the plain file with its .gz, so afterwards only the packed copy exists.
    for (const std::string extension : {"st", "msa"}) {
        SCOPED_TRACE(extension);
        TempFolder folder;
        const auto plain = folder / ("game." + extension);
        writeFileBytes(plain, extension == "st" ? content : msaFile(content));
        runOk({"gzip", plain.string()});
        const auto packed = folder / ("game." + extension + ".gz");

        const auto image = loadDiskImage(packed);
        EXPECT_EQ(image->rawData(), content);
        // The .gz suffix is looked through: the packed file reports the same format as its plain
        // name.
        EXPECT_EQ(image->format(), detectDiskImageFormat(plain));
        image->writeSector(700, Bytes(512, 0x3C));
        image->save(packed);

        runOk({"gzip", "-t", packed.string()});
        runOk({"gzip", "-d", packed.string()});
        Bytes expected = content;
        // Sector 700 starts at byte 700 * 512 = 358400.
        std::fill_n(expected.begin() + 700 * 512, 512, 0x3C);
        EXPECT_EQ(loadDiskImage(plain)->rawData(), expected);
    }
}

TEST(GzippedImages, SaveAsConvertsIntoAndOutOfGzip)
{
    TempFolder folder;
    const Bytes content = sampleDiskContent(kGeometry);
    writeFileBytes(folder / "a.st.gz", gzipcodec::pack(content));
    const std::shared_ptr<DiskImage> image = loadDiskImage(folder / "a.st.gz");

    // Each save-as returns a new image, so the second call converts the plain copy into gzipped
    // MSA, chosen by the target name.
    const auto plain = saveDiskImageAs(image, folder / "b.st");
    EXPECT_EQ(readFileBytes(folder / "b.st"), content);
    const auto packed = saveDiskImageAs(plain, folder / "c.msa.gz");
    EXPECT_EQ(packed->format(), DiskImageFormat::msa);
    // 1 << 24 allows up to 16 MiB of unpacked data.
    EXPECT_EQ(gzipcodec::unpack(readFileBytes(folder / "c.msa.gz"), 1 << 24), msaFile(content));
}

TEST(GzipCodec, UnpacksMembersInTurnAndStopsAtTheLimit)
{
    // Two members of 70000 and 5000 bytes are followed by zero padding. The limit is exactly their
    // total of 75000, which has to be accepted.
    const Bytes first = patternBytes(70000, 1);
    const Bytes second = patternBytes(5000, 2);
    Bytes file = gzipcodec::pack(first);
    const Bytes more = gzipcodec::pack(second);
    file.insert(file.end(), more.begin(), more.end());
    file.insert(file.end(), 512, 0); // padding after the last member
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(gzipcodec::unpack(file, both.size()), both);

    // A small file that unpacks to far more than any disk: refused at the limit.
    const Bytes bomb = gzipcodec::pack(Bytes(4 << 20, 0));
    EXPECT_LT(bomb.size(), 8192u);
    EXPECT_EQ(diskImageErrorText([&] { gzipcodec::unpack(bomb, 1 << 20); }),
              invalidFormatText("The gzip data unpacks to more than 1 MiB"));
    EXPECT_EQ(gzipcodec::unpack(bomb, 4 << 20).size(), std::size_t(4 << 20));
}

TEST(ArchivedImages, ListsAndOpensTheDiskImagesAmongOtherMembers)
{
    TempFolder folder;
    const Bytes st = sampleDiskContent(kGeometry, 1);
    const Bytes msaContent = sampleDiskContent(kGeometry, 2);
    // Only two members count as images: README.TXT and notes.st.txt do not end in an image
    // extension. Names are listed as stored, including the ../../ prefix.
    const std::vector<ArchiveMemberFile> members = {
        {"README.TXT", {'h', 'i'}},
        {"disks/GAME.ST", st},
        {"../../evil.Msa", msaFile(msaContent)},
        {"disks/notes.st.txt", st},
    };
    writeFileBytes(folder / "games.zip", zipArchive(members));
    writeFileBytes(folder / "games.LZH", lzhArchive(members));

    for (const std::string archive : {"games.zip", "games.LZH"}) {
        SCOPED_TRACE(archive);
        const auto path = folder / archive;
        EXPECT_EQ(diskImagesInArchive(path),
                  (std::vector<std::string>{"disks/GAME.ST", "../../evil.Msa"}));
        // A bare file name matches the member in any directory, ignoring case.
        const auto game = loadDiskImage(path, "game.st"); // its file name, in any case
        EXPECT_EQ(game->rawData(), st);
        EXPECT_EQ(game->format(), detectDiskImageFormat(path));
        // An image read from an archive reports the archive's format, which is a read-only source.
        EXPECT_TRUE(isReadOnlySource(game->format()));
        EXPECT_EQ(game->formatName(), "ST (raw)");
        EXPECT_EQ(game->sourcePath(), path);
        // A whole stored path is also matched without regard to case.
        const auto evil = loadDiskImage(path, "../../EVIL.MSA");
        EXPECT_EQ(evil->rawData(), msaContent);
        EXPECT_EQ(evil->formatName(), "MSA (Magic Shadow Archiver)");
    }
    // Read into memory only: nothing appeared anywhere.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"games.LZH", "games.zip"}));
    // A path that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(diskImagesInArchive(folder / "games.st").empty());
}

TEST(ArchivedImages, OpensWhatTheZipToolWritesAndRefusesEncryptedMembers)
{
    if (!findProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TempFolder folder;
    const Bytes content = sampleDiskContent(kGeometry);
    writeFileBytes(folder / "GAME.ST", content);
    writeFileText(folder / "info.txt", "a game\n");
    // -j stores bare file names, so the members are GAME.ST and info.txt. -P sets a password,
    // which encrypts the member.
    runOk({"zip", "-q", "-j", (folder / "plain.zip").string(), (folder / "GAME.ST").string(),
           (folder / "info.txt").string()});
    runOk({"zip", "-q", "-j", "-P", "secret", (folder / "locked.zip").string(),
           (folder / "GAME.ST").string()});

    // With one image among the members, no member name is needed.
    EXPECT_EQ(loadDiskImage(folder / "plain.zip")->rawData(), content);
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "locked.zip"); }),
              invalidFormatText("'GAME.ST' in the archive is encrypted"));
}

TEST(ArchivedImages, BadInputGivesAClearError)
{
    const Bytes content = sampleDiskContent(kGeometry);
    const Bytes packed = gzipcodec::pack(content);
    Bytes badCheck = packed;
    // A gzip trailer ends with the CRC32 and then the length, 4 bytes each. size - 5 is the last
    // byte of the CRC.
    badCheck[badCheck.size() - 5] ^= 0xFF; // the CRC of the unpacked data
    const Bytes zip = zipArchive({{"A.ST", content}, {"b/B.MSA", msaFile(content)}});
    std::vector<ArchiveMemberFile> crowd;
    // One member over kMaxMembers trips the member cap.
    for (int i = 0; i < int(archivemembers::kMaxMembers) + 1; ++i)
        crowd.push_back({"f" + std::to_string(i) + ".txt", {}});
    // Two file names that differ only in case make a bare name ambiguous.
    const Bytes sameName = zipArchive({{"a/GAME.ST", content}, {"b/game.st", content}});

    struct Case
    {
        std::string name;
        Bytes file;
        std::optional<std::string> member;
        std::string text;
    };
    // Texts ending in a space are prefixes, followed by the reader's own detail. An archive
    // wrapped in gzip is refused by its extension. A directory entry named GAME.ST/ is no image.
    // Without a member name, two images are listed for the user to choose from.
    const std::vector<Case> cases = {
        {"cut.st.gz",
         Bytes(packed.begin(), packed.begin() + 4000),
         {},
         "The gzip data is cut short"},
        {"empty.msa.gz", {}, {}, "The gzip data is cut short"},
        {"check.st.gz", badCheck, {}, "The gzip data is damaged: incorrect data check"},
        {"text.st.gz", Bytes(3000, 'x'), {}, "The gzip data is damaged: incorrect header check"},
        {"disks.zip.gz", packed, {}, "Unsupported file extension: gz"},
        {"noise.zip", patternBytes(5000), {}, "The ZIP archive cannot be read: "},
        {"noise.lzh", patternBytes(5000), {}, "The LZH archive cannot be read: "},
        {"cut.zip",
         Bytes(zip.begin(), zip.begin() + 3000),
         {},
         "The ZIP archive cannot be read: "},
        {"notes.zip",
         zipArchive({{"notes.txt", {'x'}}, {"GAME.ST/", {}}}),
         {},
         "The archive holds no disk image (.st, .msa, .dim or .ahd)"},
        {"two.zip", zip, {}, "The archive holds several disk images; choose one of A.ST, b/B.MSA"},
        {"two.zip", zip, "C.ST",
         "The archive holds no disk image named 'C.ST'; it holds A.ST, b/B.MSA"},
        {"same.zip", sameName, "game.st",
         "The archive holds several disk images named 'game.st'; give the whole path: "
         "a/GAME.ST, b/game.st"},
        {"crowd.zip", zipArchive(crowd), {}, "The ZIP archive has more than 4096 members"},
        {"odd.zip",
         zipArchive({{"ODD.ST", Bytes(1000, 1)}}),
         {},
         "Cannot determine disk geometry for 1000 bytes ('ODD.ST')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opens from memory; the "/x/" path only supplies the name and extension.
        const std::string text =
            diskImageErrorText([&] { loadDiskImageFromData("/x/" + c.name, c.file, c.member); });
        // rfind at position 0 checks for a prefix. Texts starting with "Cannot" come without the
        // invalid-format wrapper.
        if (c.text.back() == ' ')
            EXPECT_EQ(text.rfind(invalidFormatText(c.text), 0), 0u) << text;
        else if (c.text.starts_with("Cannot"))
            EXPECT_EQ(text, c.text);
        else
            EXPECT_EQ(text, invalidFormatText(c.text));
    }
}

TEST(ArchivedImages, AMemberLargerThanTheLimitIsRefusedWhileReading)
{
    // Three MiB of zeros packs into under 32 KiB, and the 1 MiB cap stops it during extraction.
    const Bytes zip = zipArchive({{"BIG.ST", Bytes(3 << 20, 0)}});
    EXPECT_LT(zip.size(), 32768u);
    EXPECT_EQ(diskImageErrorText([&] {
                  archivemembers::extractDiskImage(zip, DiskImageFormat::zip, {}, 1 << 20);
              }),
              invalidFormatText("'BIG.ST' in the archive unpacks to more than 1 MiB"));
}
