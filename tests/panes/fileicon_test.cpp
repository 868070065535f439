/*
 * Tests that both panes name the same icon for a file. fileicon::forExtension, a host LocalItem's
 * iconName() and diskentrydisplay::iconName() for a disk entry must agree for every extension
 * listed. It also checks the generic fallback for MIME icons, that host files go by their last
 * extension only, and that folders show the folder icon whatever their extension.
 */
#include "panes/diskentrydisplay.h"
#include "panes/fileicon.h"
#include "panes/localitem.h"
#include "panetestsupport.h"

namespace {

// Both panes show a file of the same extension with the same icon: the Atari's own kinds by
// their role, everything else by its MIME type.
TEST(FileIconTest, BothPanesAgreeByExtension)
{
    // Extensions match regardless of case, and an unknown or empty extension falls back to
    // application-octet-stream.
    const std::pair<QString, QString> cases[] = {
        {"PRG", "application-x-ms-dos-executable"},
        {"acc", "application-x-ms-dos-executable"},
        {"App", "application-x-ms-dos-executable"},
        {"TTP", "application-x-ms-dos-executable"},
        {"ST", "media-floppy"},
        {"Msa", "media-floppy"},
        {"DIM", "media-floppy"},
        {"ahd", "media-floppy"},
        {"TXT", "text-plain"},
        {"md", "text-markdown"},
        {"DOC", "text-x-generic"},
        {"png", "image-png"},
        {"PI1", "image-x-generic"},
        {"YM", "audio-x-generic"},
        {"zip", "application-zip"},
        {"LZH", "package-x-generic"},
        {"BAS", "text-x-script"},
        {"", "application-octet-stream"},
        {"DAT", "application-octet-stream"},
    };
    for (const auto &[extension, icon] : cases) {
        SCOPED_TRACE(extension.toStdString());
        EXPECT_EQ(fileicon::forExtension(extension), icon);
        LocalItem item;
        // With no extension the host name has no dot at all, so no empty extension is built.
        item.path = extension.isEmpty() ? "/x/README" : "/x/FILE." + extension;
        EXPECT_EQ(item.iconName(), icon);
        EXPECT_EQ(diskentrydisplay::iconName(syntheticEntry("FILE", extension.toStdString())),
                  icon);
    }
}

// A theme without "image-png" still has a picture icon.
TEST(FileIconTest, MimeIconsHaveTheirGenericIcon)
{
    // Icons with no generic fallback, such as folder and media-floppy, give an empty string.
    const std::pair<QString, QString> cases[] = {
        {"image-png", "image-x-generic"},
        {"text-plain", "text-x-generic"},
        {"application-zip", "package-x-generic"},
        {"text-markdown", "text-x-generic"},
        {"application-x-ms-dos-executable", "application-x-executable"},
        {"folder", ""},
        {"media-floppy", ""},
        {"", ""},
    };
    for (const auto &[icon, generic] : cases)
        EXPECT_EQ(fileicon::genericFor(icon), generic) << icon.toStdString();
}

TEST(FileIconTest, AHostFileGoesByTheLastExtensionOfItsName)
{
    // Only the last extension of the file's own name counts: a.tar.gz goes by gz, and the dot in
    // the folder /x.st gives README no extension.
    const std::pair<QString, QString> cases[] = {
        {"/x/a.tar.gz", "application-gzip"},
        {"/x/disk.msa", "media-floppy"},
        {"/x.st/README", "application-octet-stream"},
    };
    for (const auto &[file, icon] : cases) {
        LocalItem item;
        item.path = file;
        EXPECT_EQ(item.iconName(), icon) << file.toStdString();
    }
}

TEST(FileIconTest, FoldersIgnoreTheirExtension)
{
    LocalItem folder;
    // A folder named like a disk image still gets the folder icon.
    folder.path = "/x/DISK.ST";
    folder.isDirectory = true;
    EXPECT_EQ(folder.iconName(), fileicon::folder);
    EXPECT_EQ(diskentrydisplay::iconName(syntheticEntry("DIR", "PRG", FileAttributes::directory)),
              fileicon::folder);
}

} // namespace
