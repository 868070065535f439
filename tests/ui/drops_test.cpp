/*
 * Tests for what the disk pane and the local pane do when something is dropped on them. The drop
 * handlers' canDrop and drop are called directly with QMimeData payloads, either host file URLs or
 * a disk-entry payload carrying an exported copy. These are tried against the disk list, a folder
 * row, a file row and the empty state. ListDropEventsTest then sends real drag enter, move and
 * drop events to the list's viewport to check which row takes the drop. SetUp opens the sample
 * disk and writes LOCAL.TXT and OTHER.TXT under home and FOREIGN.TXT under elsewhere.
 */
#include "ui/diskpaneview.h"
#include "ui/dragpayload.h"
#include "ui/localpaneview.h"
#include "ui/panelistview.h"
#include "uitestsupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Each source of a drag against each place it can land, as the two panes decide them.
class DropsTest : public UiTest
{
protected:
    // The host files are written before localVM().refresh(), so the local pane lists them.
    // FOREIGN.TXT lies in another folder, so it is not among the local pane's items.
    void SetUp() override
    {
        UiTest::SetUp();
        openSampleDisk();
        writeHostFile(path("home/LOCAL.TXT"), "local");
        writeHostFile(path("home/OTHER.TXT"), "other");
        writeHostFile(path("elsewhere/FOREIGN.TXT"), "foreign");
        window->localVM().refresh();
        settleAll();
    }

    DiskPaneDrops &diskDrops() { return window->diskPane()->drops(); }
    LocalPaneDrops &localDrops() { return window->localPane()->drops(); }

    // If the name is missing, the failure is recorded and a default item is returned, so the test
    // runs on.
    LocalItem localItem(const QString &name) const
    {
        for (const LocalItem &item : window->localVM().items()) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << name.toStdString() << " is not listed on the left";
        return {};
    }

    // Wraps host paths as file URLs, the form a file manager drags. An empty list gives a payload
    // with no URLs.
    static std::unique_ptr<QMimeData> files(const QStringList &paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &file : paths)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        return data;
    }

    // The payload of a drag of an image row, with its exported copy.
    std::unique_ptr<QMimeData> imageRowDrag(const QString &name)
    {
        const GEMDOSEntry entry = diskEntry(name);
        const auto copy = window->transfer().prepareDragCopy(entry);
        EXPECT_TRUE(copy.has_value());
        return std::unique_ptr<QMimeData>(DragPayload::forDiskEntry(entry.id, copy));
    }

    // Despite its name, this returns the target for any row. forRow picks the kind from the entry,
    // so a file gives Kind::fileRow.
    DiskDropTarget folderRow(const QString &name) const
    {
        return DiskDropTarget::forRow(diskEntry(name));
    }

    // Opens the folder, reads its listing, then goes back to the root through breadcrumb 0, so
    // later diskNames calls see the root again.
    QStringList namesIn(const QString &folderName)
    {
        window->diskVM().openDirectory(diskEntry(folderName));
        settleAll();
        const QStringList names = diskNames();
        window->diskVM().navigateToBreadcrumb(0);
        settleAll();
        return names;
    }

    // The target for a drop on the list itself rather than on a row.
    static const DiskDropTarget list;
};

const DiskDropTarget DropsTest::list{DiskDropTarget::Kind::list};

// The drop is accepted, but the file stays as it is and nothing is asked.
TEST_F(DropsTest, LocalRowOnTheLocalListChangesNothing)
{
    auto data = files({path("home/LOCAL.TXT")});
    EXPECT_TRUE(localDrops().canDrop(*data));
    EXPECT_TRUE(localDrops().drop(*data));
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
    EXPECT_EQ(readHostFile(path("home/LOCAL.TXT")), "local");
}

// With DOCS open, the file lands in DOCS, the directory shown, and the disk becomes dirty.
TEST_F(DropsTest, LocalRowOnTheDiskListIsImportedIntoTheDirectoryShown)
{
    window->diskVM().openDirectory(diskEntry("DOCS"));
    settleAll();
    auto data = files({path("home/LOCAL.TXT")});
    EXPECT_TRUE(diskDrops().canDrop(*data, list));
    EXPECT_TRUE(diskDrops().drop(*data, list));
    settleAll();
    EXPECT_EQ(diskNames(), (QStringList{"A.TXT", "LOCAL.TXT"}));
    EXPECT_TRUE(app->isDirty());
}

// Only OTHER.TXT is in the payload, but because it is selected on the left, LOCAL.TXT is imported
// with it.
TEST_F(DropsTest, ASelectedLocalRowBringsTheWholeLocalSelection)
{
    window->localVM().setSelectedItems({localItem("LOCAL.TXT"), localItem("OTHER.TXT")});
    auto data = files({path("home/OTHER.TXT")});
    EXPECT_TRUE(diskDrops().drop(*data, list));
    settleAll();
    EXPECT_TRUE(diskNames().contains("LOCAL.TXT"));
    EXPECT_TRUE(diskNames().contains("OTHER.TXT"));
}

// The file ends up in DOCS and not in the root listing.
TEST_F(DropsTest, LocalRowOnADiskFolderRowGoesIntoThatFolder)
{
    auto data = files({path("home/LOCAL.TXT")});
    EXPECT_TRUE(diskDrops().canDrop(*data, folderRow("DOCS")));
    EXPECT_TRUE(diskDrops().drop(*data, folderRow("DOCS")));
    settleAll();
    EXPECT_FALSE(diskNames().contains("LOCAL.TXT"));
    EXPECT_EQ(namesIn("DOCS"), (QStringList{"A.TXT", "LOCAL.TXT"}));
}

// Both a host file and an image row are refused by a file row, and the root listing is unchanged
// afterwards.
TEST_F(DropsTest, FileRowsRefuseEveryDrop)
{
    const DiskDropTarget fileRow = folderRow("GAME.PRG");
    EXPECT_EQ(fileRow.kind, DiskDropTarget::Kind::fileRow);
    const auto hostFile = files({path("home/LOCAL.TXT")});
    const auto imageRow = imageRowDrag("README.TXT");
    for (const QMimeData *data : {hostFile.get(), imageRow.get()}) {
        EXPECT_FALSE(diskDrops().canDrop(*data, fileRow));
        EXPECT_FALSE(diskDrops().drop(*data, fileRow));
    }
    settleAll();
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}));
}

TEST_F(DropsTest, TheEmptyPaneOpensDiskImagesAndArchivesOnly)
{
    app->closeDisk();
    settleAll();
    const DiskDropTarget empty{DiskDropTarget::Kind::emptyState};
    // Each case opens or refuses one file, then closes the disk again so the next case starts from
    // the empty pane. The names differ only in their extensions, so the extension decides whether
    // a file opens.
    const struct
    {
        const char *file;
        bool opens;
        const char *notice; // a read-only source says so as it opens
    } cases[] = {{"DISK.DIM", true, "readOnly:DIM"}, {"NOTES.TXT", false, nullptr},
                 {"NOEXT", false, nullptr},          {"GAMES.MSA", true, nullptr},
                 {"disk.st", true, nullptr},         {"disk.st.gz", true, nullptr},
                 {"disks.zip", true, "readOnly:ZIP"}};
    for (const auto &c : cases) {
        const QString file = path(QString("home/") + c.file);
        writeImageFile(file);
        auto data = files({file});
        EXPECT_EQ(diskDrops().canDrop(*data, empty), c.opens) << c.file;
        EXPECT_EQ(diskDrops().drop(*data, empty), c.opens) << c.file;
        settleAll();
        // diskSourcePath is empty when no disk was opened.
        EXPECT_EQ(app->diskSourcePath(), c.opens ? file : QString()) << c.file;
        EXPECT_EQ(prompts.takeAsked(), c.notice ? QStringList{c.notice} : QStringList{}) << c.file;
        app->closeDisk();
        settleAll();
    }
    // A payload without files is refused too.
    auto nothing = files({});
    EXPECT_FALSE(diskDrops().drop(*nothing, empty));
}

// DOCS is selected along with GAME.PRG, so the export includes its content as home/DOCS/A.TXT.
// README.TXT is not selected and must not appear.
TEST_F(DropsTest, ASelectedDiskRowOnTheLocalListExportsTheWholeSelection)
{
    window->diskVM().setSelectedEntries({diskEntry("GAME.PRG"), diskEntry("DOCS")});
    auto data = imageRowDrag("GAME.PRG");
    EXPECT_TRUE(localDrops().canDrop(*data));
    EXPECT_TRUE(localDrops().drop(*data));
    settleAll();
    EXPECT_EQ(readHostFile(path("home/GAME.PRG")), "program");
    EXPECT_EQ(readHostFile(path("home/DOCS/A.TXT")), "inside docs");
    EXPECT_FALSE(QFileInfo::exists(path("home/README.TXT")));
}

// README.TXT is dragged while only NOTES.TXT is selected, so just the dragged file is copied.
TEST_F(DropsTest, AnUnselectedDiskRowOnTheLocalListCopiesItsFile)
{
    window->diskVM().setSelectedEntries({diskEntry("NOTES.TXT")});
    auto data = imageRowDrag("README.TXT");
    EXPECT_TRUE(localDrops().drop(*data));
    settleAll();
    EXPECT_EQ(readHostFile(path("home/README.TXT")), "read me");
    EXPECT_FALSE(QFileInfo::exists(path("home/NOTES.TXT")));
}

// The payload is built inside DOCS, and the test returns to the root before the drop, so the copy
// of A.TXT is imported into the root.
TEST_F(DropsTest, ADiskRowOnTheDiskListImportsItsFile)
{
    window->diskVM().openDirectory(diskEntry("DOCS"));
    settleAll();
    auto data = imageRowDrag("A.TXT");
    window->diskVM().navigateToBreadcrumb(0);
    settleAll();
    EXPECT_TRUE(diskDrops().drop(*data, list));
    settleAll();
    EXPECT_TRUE(diskNames().contains("A.TXT"));
}

// Dropping a row back onto its own list is refused. Nothing is asked, the listing stays the same
// and the disk stays clean.
TEST_F(DropsTest, ADiskRowPutDownAmongItsOwnRowsStaysPut)
{
    const QStringList before = diskNames();
    auto data = imageRowDrag("GAME.PRG");
    EXPECT_FALSE(diskDrops().canDrop(*data, list));
    EXPECT_FALSE(diskDrops().drop(*data, list));
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
    EXPECT_EQ(diskNames(), before);
    EXPECT_FALSE(app->isDirty());
}

// The file moves without any prompt: it leaves the root and appears in DOCS.
TEST_F(DropsTest, ADiskRowOnAFolderRowMovesIntoIt)
{
    auto data = imageRowDrag("GAME.PRG");
    EXPECT_TRUE(diskDrops().canDrop(*data, folderRow("DOCS")));
    EXPECT_TRUE(diskDrops().drop(*data, folderRow("DOCS")));
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{});
    EXPECT_FALSE(diskNames().contains("GAME.PRG"));
    EXPECT_EQ(namesIn("DOCS"), (QStringList{"A.TXT", "GAME.PRG"}));
}

// With no exported copy, neither list offers to take the payload. A folder row still moves the
// entry, because a move only needs the entry's id.
TEST_F(DropsTest, ADiskRowWithoutAFileStillMovesButOffersNothingElse)
{
    const GEMDOSEntry entry = diskEntry("NOTES.TXT");
    std::unique_ptr<QMimeData> data(DragPayload::forDiskEntry(entry.id, std::nullopt));
    EXPECT_FALSE(diskDrops().canDrop(*data, list));
    EXPECT_FALSE(localDrops().canDrop(*data));
    EXPECT_TRUE(diskDrops().drop(*data, folderRow("DOCS")));
    settleAll();
    EXPECT_EQ(namesIn("DOCS"), (QStringList{"A.TXT", "NOTES.TXT"}));
}

// The payload has the disk-entry type but no usable id. The drop is accepted, yet neither listing
// changes.
TEST_F(DropsTest, AnUndecodableEntryOnAFolderRowIsTakenAndIgnored)
{
    QMimeData data;
    data.setData(DiskEntryTransfer::mimeType, R"({"entryID": "not an id"})");
    EXPECT_TRUE(diskDrops().drop(data, folderRow("DOCS")));
    settleAll();
    EXPECT_EQ(namesIn("DOCS"), QStringList{"A.TXT"});
    EXPECT_EQ(diskNames(), (QStringList{"DOCS", "GAME.PRG", "NOTES.TXT", "README.TXT"}));
}

// The second drop finds FOREIGN.TXT already there. The prompt is answered false, so the first
// copy's content stays.
TEST_F(DropsTest, ForeignFilesOnTheLocalListAreCopiedAskingBeforeReplacing)
{
    auto data = files({path("elsewhere/FOREIGN.TXT")});
    EXPECT_TRUE(localDrops().drop(*data));
    settleAll();
    EXPECT_EQ(readHostFile(path("home/FOREIGN.TXT")), "foreign");

    writeHostFile(path("elsewhere/FOREIGN.TXT"), "changed");
    prompts.answer(false);
    EXPECT_TRUE(localDrops().drop(*data));
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:FOREIGN.TXT"});
    EXPECT_EQ(readHostFile(path("home/FOREIGN.TXT")), "foreign");
}

// The same payload goes to the disk list and then to DOCS, landing once in the root and once in
// the folder.
TEST_F(DropsTest, ForeignFilesOnTheDiskAreImportedWhereTheyLand)
{
    auto data = files({path("elsewhere/FOREIGN.TXT")});
    EXPECT_TRUE(diskDrops().drop(*data, list));
    settleAll();
    EXPECT_TRUE(diskNames().contains("FOREIGN.TXT"));
    EXPECT_TRUE(diskDrops().drop(*data, folderRow("DOCS")));
    settleAll();
    EXPECT_EQ(namesIn("DOCS"), (QStringList{"A.TXT", "FOREIGN.TXT"}));
}

// Drag events as the window system delivers them, at the middle of a row or below the rows.
class ListDropEventsTest : public DropsTest
{
protected:
    // An empty name means a point below the rows: 5 px above the viewport's bottom, 10 px in from
    // the left.
    QPoint pointAt(const QString &name) const
    {
        PaneListView *view = window->diskPane()->list();
        if (name.isEmpty())
            return QPoint(10, view->viewport()->height() - 5);
        return view->visualRect(view->model()->index(diskRow(name), 0)).center();
    }

    // Sends a drag move and reports whether the list accepted the position; the list also records
    // the target row it chose.
    bool move(const QMimeData &data, const QString &over)
    {
        QDragMoveEvent event(pointAt(over), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                             {});
        QApplication::sendEvent(window->diskPane()->list()->viewport(), &event);
        return event.isAccepted();
    }

    // Qt delivers a drop only to the widget that took the drag's entry.
    bool drop(const QMimeData &data, const QString &on)
    {
        QDragEnterEvent enter(pointAt(on), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              {});
        QApplication::sendEvent(window->diskPane()->list()->viewport(), &enter);
        QDropEvent event(pointAt(on), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window->diskPane()->list()->viewport(), &event);
        return event.isAccepted();
    }
};

// The drag is accepted on entering even over a file row. Moving over GAME.PRG is refused with no
// target row, DOCS becomes the target row, and the background gives backgroundRow. After the drop
// into DOCS, the target row goes back to noRow.
TEST_F(ListDropEventsTest, TheRowUnderThePointerDecides)
{
    window->show();
    PaneListView *view = window->diskPane()->list();
    auto data = files({path("home/LOCAL.TXT")});

    QDragEnterEvent enter(pointAt("GAME.PRG"), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the drag must be able to move on to a folder row";

    EXPECT_FALSE(move(*data, "GAME.PRG"));
    EXPECT_EQ(view->dropTargetRow(), PaneListView::noRow);
    EXPECT_TRUE(move(*data, "DOCS"));
    EXPECT_EQ(view->dropTargetRow(), diskRow("DOCS"));
    EXPECT_TRUE(move(*data, ""));
    EXPECT_EQ(view->dropTargetRow(), PaneListView::backgroundRow);

    EXPECT_FALSE(drop(*data, "README.TXT"));
    EXPECT_TRUE(drop(*data, "DOCS"));
    settleAll();
    EXPECT_EQ(namesIn("DOCS"), (QStringList{"A.TXT", "LOCAL.TXT"}));
    EXPECT_EQ(view->dropTargetRow(), PaneListView::noRow);
}

// filePaths keeps only local file URLs. A payload holding nothing but a web link is refused by
// both panes.
TEST_F(DropsTest, LinksThatAreNotFilesAreLeftOut)
{
    QMimeData data;
    data.setUrls({QUrl("https://example.org/x.st"), QUrl::fromLocalFile(path("home/LOCAL.TXT"))});
    EXPECT_EQ(DragPayload::filePaths(data), QStringList{path("home/LOCAL.TXT")});
    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.st")});
    EXPECT_FALSE(diskDrops().canDrop(web, list));
    EXPECT_FALSE(localDrops().canDrop(web));
}

} // namespace
