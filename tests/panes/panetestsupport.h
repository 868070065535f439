#pragma once

#include "../app/modeltestsupport.h"
#include "gemdos/filename83.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/localpaneviewmodel.h"
#include "panes/panetransfer.h"

#include <QFile>
#include <functional>

inline const Bytes gameBytes = patternBytes(2000, 1);
inline const Bytes readmeBytes = patternBytes(100, 2);
inline const Bytes aBytes = patternBytes(700, 3);
inline const Bytes bBytes = patternBytes(1500, 4);
inline const Bytes cBytes = patternBytes(10, 5);

// A directory entry as a listing would give it, for rules that need no disk.
inline GEMDOSEntry syntheticEntry(const std::string &name, const std::string &ext,
                                  std::uint8_t attributes = 0, std::uint32_t size = 0,
                                  std::uint16_t date = 0, std::uint16_t time = 0)
{
    GEMDOSEntry entry;
    entry.id = EntryId::random();
    entry.name83 = {name, ext};
    entry.attributes.rawValue = attributes;
    entry.fileSize = size;
    entry.fatDate = date;
    entry.fatTime = time;
    return entry;
}

// Both pane models and the transfers between them over a 720 KB image file holding
//   DOCS/ (A.TXT, B.TXT, SUB/ (C.TXT)), GAME.PRG, README.TXT, EMPTY.DAT
// and a host folder "host" to copy to and from.
class PaneTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        imageFile = path("disk.st");
        saveAsST(*makeDisk(DiskFormat::ds_dd_9, [this](GEMDOSFilesystem &fs) { fillDisk(fs); }),
                 imageFile);
        imageBytes = readHostFile(imageFile);
        QDir().mkpath(hostPath());
        disk = std::make_unique<DiskPaneViewModel>(app.get());
        local = std::make_unique<LocalPaneViewModel>(app.get());
        transfer = std::make_unique<PaneTransfer>(*app, *local, *disk);
        openDisk(imageFile);
        settleAll();
    }

    void TearDown() override
    {
        transfer.reset();
        disk.reset();
        local.reset();
        ModelTest::TearDown();
    }

    virtual void fillDisk(GEMDOSFilesystem &fs)
    {
        const GEMDOSEntry docs = fs.createDirectory("DOCS", 0);
        fs.writeFile("A.TXT", aBytes, docs.startCluster);
        fs.writeFile("B.TXT", bBytes, docs.startCluster);
        const GEMDOSEntry sub = fs.createDirectory("SUB", docs.startCluster);
        fs.writeFile("C.TXT", cBytes, sub.startCluster);
        fs.writeFile("GAME.PRG", gameBytes, 0);
        fs.writeFile("README.TXT", readmeBytes, 0);
        fs.writeFile("EMPTY.DAT", {}, 0);
    }

    void settleAll() { settle({app.get(), disk.get(), local.get(), transfer.get()}); }

    // Copy to Right of the paths, run to its end; the one report of the batch.
    TransferReport copiedToRight(const QStringList &paths)
    {
        return reportOf([&] { transfer->copyToRight(paths); });
    }

    // Starts a batch with start and runs it to its end; the one report of the batch.
    TransferReport reportOf(const std::function<void()> &start)
    {
        std::vector<TransferReport> reports;
        const auto connection =
            QObject::connect(transfer.get(), &PaneTransfer::finished,
                             [&](const TransferReport &report) { reports.push_back(report); });
        start();
        settleAll();
        QObject::disconnect(connection);
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? TransferReport{} : reports.front();
    }

    QString hostPath(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? path("host") : path("host/" + relative);
    }

    GEMDOSEntry listed(const QString &name) const
    {
        for (const GEMDOSEntry &entry : disk->entries()) {
            if (QString::fromStdString(entry.displayName()) == name)
                return entry;
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
        return {};
    }

    GEMDOSFilesystem &fs() const { return *app->filesystem(); }

    std::vector<GEMDOSEntry> children(const QString &folderName) const
    {
        const auto folder = findEntry(fs().listRootDirectory(), folderName);
        return folder ? fs().listDirectory(folder->startCluster) : std::vector<GEMDOSEntry>{};
    }

    static std::optional<GEMDOSEntry> findEntry(const std::vector<GEMDOSEntry> &entries,
                                                const QString &name)
    {
        for (const GEMDOSEntry &entry : entries) {
            if (QString::fromStdString(entry.displayName()) == name)
                return entry;
        }
        return std::nullopt;
    }

    std::int64_t freeClusters() const { return fs().fat().freeClusterCount(); }

    // The image file changes only when the document is saved.
    void expectImageFileUntouched() const { EXPECT_EQ(readHostFile(imageFile), imageBytes); }

    void expectConsistentVolume() const
    {
        EXPECT_EQ(problemsOf(fs().image()), std::vector<std::string>{});
    }

    QString imageFile;
    Bytes imageBytes;
    std::unique_ptr<DiskPaneViewModel> disk;
    std::unique_ptr<LocalPaneViewModel> local;
    std::unique_ptr<PaneTransfer> transfer;
};
