#include "panes/diskentrydisplay.h"
#include "panes/fileicon.h"
#include "panes/localitem.h"
#include "panetestsupport.h"

namespace {

// Both panes show a file of the same extension with the same icon.
TEST(FileIconTest, BothPanesAgreeByExtension)
{
    const std::pair<QString, QString> cases[] = {
        {"PRG", "application-x-executable"},
        {"acc", "application-x-executable"},
        {"ST", "media-floppy"},
        {"msa", "media-floppy"},
        {"Md", "text-x-generic"},
        {"NFO", "text-x-generic"},
        {"png", "image-x-generic"},
        {"PC1", "image-x-generic"},
        {"YM", "audio-x-generic"},
        {"zip", "package-x-generic"},
        {"BAS", "utilities-terminal"},
        {"", "application-octet-stream"},
        {"DAT", "application-octet-stream"},
    };
    for (const auto &[extension, icon] : cases) {
        SCOPED_TRACE(extension.toStdString());
        EXPECT_EQ(fileicon::forExtension(extension), icon);
        LocalItem item;
        item.path = extension.isEmpty() ? "/x/README" : "/x/FILE." + extension;
        EXPECT_EQ(item.iconName(), icon);
        EXPECT_EQ(diskentrydisplay::iconName(syntheticEntry("FILE", extension.toStdString())),
                  icon);
    }
}

TEST(FileIconTest, AHostFileGoesByTheLastExtensionOfItsName)
{
    const std::pair<QString, QString> cases[] = {
        {"/x/a.tar.gz", "application-octet-stream"},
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
    folder.path = "/x/DISK.ST";
    folder.isDirectory = true;
    EXPECT_EQ(folder.iconName(), fileicon::folder);
    EXPECT_EQ(diskentrydisplay::iconName(syntheticEntry("DIR", "PRG", FileAttributes::directory)),
              fileicon::folder);
}

} // namespace
