#pragma once

#include "app/deferredworkmodel.h"
#include "gemdos/gemdosentry.h"
#include "gemdos/hosttransfer.h"
#include "panes/batchsummary.h"
#include "panes/overwriteanswers.h"
#include "panes/transferreport.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AppViewModel;
class DiskPaneViewModel;
class GEMDOSFilesystem;
class LocalPaneViewModel;

// Everything that crosses from one pane to the other, or arrives from outside by a drop:
// host items copied or moved into the image, image entries copied or moved out to the local
// folder, drops on either pane, and the copies a drag of an image row carries. Each batch runs
// its items one by one in runBatch() and ends with one report; problems then go to the alert
// of the pane they concern, and the panes are listed again.
// Operations marked "later" return at once and do their work in a later turn of the event loop.
class PaneTransfer : public DeferredWorkModel
{
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    PaneTransfer(AppViewModel &app, LocalPaneViewModel &local, DiskPaneViewModel &disk,
                 QObject *parent = nullptr);
    // Removes the folders that drags exported into the temporary folder.
    ~PaneTransfer() override;

    // True while a batch that reads or writes the image is under way, except while it waits
    // for an answer: the listing stays in view behind the question.
    bool isBusy() const { return m_busy && !m_asking; }

    // Every batch that writes to the image is one step of the document's history, also when
    // it fails part-way; both panes are listed again afterwards, and a batch that left items
    // out says how many of them it did. Host items go in name order, so that a batch cut
    // short leaves a predictable part.

    // Later: imports host items into a directory of the image, under their 8.3 names, asking
    // before an entry that was there before is replaced. Items whose names shorten alike never
    // replace each other: later ones get a numeric tail. Stops at the first failure.
    void importFiles(const QStringList &paths, quint16 intoCluster);
    // Host items dropped on the image pane's list or on a directory row: when one of them is
    // selected in the local pane, the whole local selection is imported instead.
    void dropOnDiskPane(const QStringList &paths, quint16 intoCluster);
    // "Copy to Right", later: imports each item into the directory shown, going on after a
    // failure.
    void copyToRight(const QStringList &paths);
    // "Move to Right", later: as copyToRight, then moves each item that reached the image whole
    // to the Trash (or, where the Trash cannot take it, deletes it after a question) and lists
    // the local folder again. The report says which items stayed on the host and why.
    void moveToRight(const QStringList &paths);

    // Copies entries (directories with their trees) into a host folder now, under their
    // display names, asking before a host item is replaced and going on after a failure.
    // Entries whose names could leave the folder are refused.
    TransferReport extractEntries(const QList<GEMDOSEntry> &entries, const QString &folder);
    // "Copy to Left", later: extracts each entry into the local folder as it is now, then
    // lists that folder again.
    void copyToLeft(const QList<GEMDOSEntry> &entries);
    // "Move to Left", later: as copyToLeft, then removes each entry copied completely from the
    // image with everything inside it.
    void moveToLeft(const QList<GEMDOSEntry> &entries);

    // Exports a fresh copy of the entry into <temporary folder>/<entry id>/ for a drag; the
    // copy's path, or nothing (with one line on standard output) when it cannot be made.
    std::optional<QString> prepareDragCopy(const GEMDOSEntry &entry);
    // Later: host paths dropped on the local pane. The exported copy of a selected image entry
    // brings the whole image selection out; anything else is copied into the folder shown,
    // asking before it replaces an item.
    void dropOnLocalPane(const QStringList &paths);

    // Called in the batch's worker thread as each item starts, with its position: lets a test
    // hold a batch mid-way.
    void setItemStartHook(std::function<void(qsizetype index)> hook)
    {
        m_itemStartHook = std::move(hook);
    }

signals:
    void isBusyChanged();
    // A batch is over; its problems have gone to an alert.
    void finished(const TransferReport &report);
    // A batch without problems stored items under names other than their own ("bad*name →
    // BADNAME"): the lines to tell the user. With problems they go along in their alert.
    void namesChanged(const QString &summary);

private:
    // What the overwrite question shows about the item of that name.
    using Describe = std::function<OverwriteRequest(const QString &name)>;
    // One item of a batch: its name in the report, and the work that copies it.
    struct Item
    {
        QString name;
        std::function<hosttransfer::Report()> copy;
        // How many bytes of files it holds, for the progress.
        std::function<qint64()> bytes;
    };
    enum class OnFailure
    {
        stop,
        goOn
    };
    // Where the problems of a batch are shown.
    enum class Alert
    {
        diskPane,
        application
    };

    // The one place where a batch runs: each item in order, its problems and failure gathered.
    // The overwrite answers given for all stand for the rest of it; Cancel ends it. The items
    // run in a worker thread, while the window shows the progress (headed with caption) and
    // offers Cancel, which stops the batch before the next item.
    TransferReport runBatch(const QList<Item> &items, OnFailure onFailure, const QString &caption);
    // The loop of runBatch, in its worker thread: each item in order, its problems and failure
    // gathered, until the end, a Cancel, or a failure that stops the batch.
    void runItems(const QList<Item> &items, OnFailure onFailure, OverwriteAnswers &answers,
                  TransferReport &report);
    // runBatch as one step of the history.
    TransferReport runRecorded(const QString &stepName, const QList<Item> &items,
                               OnFailure onFailure, const QString &caption);
    // Shows the report's problems, after how many items the batch did, and the names that
    // need telling, if any, and announces the end of the batch.
    void finish(const TransferReport &report, Alert alert, batchsummary::Verb verb,
                const QString &destination);
    // "'atari'" for /home/ann/atari.
    static QString hostFolderName(const QString &folder);
    void refreshBothPanes();
    void setBusy(bool busy);
    void setAsking(bool asking);

    std::shared_ptr<GEMDOSFilesystem> filesystem() const;
    // The overwrite question of the batch under way.
    std::function<bool(const std::string &)> overwriteQuestion(Describe describe);
    // Copies one host item into the image now, marking the document unsaved when it wrote.
    hosttransfer::Report importItem(const QString &path, quint16 intoCluster,
                                    hosttransfer::ImportLog &log);
    // After the item's copy for a move: takes it off the host when it arrived whole, and
    // otherwise adds to the report why it stays.
    void removeMovedItem(const QString &path, hosttransfer::Report &report);
    hosttransfer::Report extractEntry(const GEMDOSEntry &entry, const QString &folder,
                                      hosttransfer::ExportLog &log);
    // removeCopied turns a copy into a move: what arrived whole is removed at its source. The
    // items share the log, which must outlive them.
    QList<Item> imports(const QStringList &paths, std::function<quint16()> intoCluster,
                        bool removeCopied, hosttransfer::ImportLog &log);
    QList<Item> extractions(const QList<GEMDOSEntry> &entries, const QString &folder,
                            bool removeCopied);
    QList<Item> hostCopies(const QStringList &paths, const QString &folder);
    void copyItemsToRight(const QStringList &paths, bool removeCopied);
    void copyEntriesToLeft(const QList<GEMDOSEntry> &entries, bool removeCopied);
    // True when a path dropped on the local pane is the exported copy of a selected entry.
    bool isDragOfSelection(const QString &droppedPath) const;
    void removeDragFolders();

    QPointer<AppViewModel> m_app;
    QPointer<LocalPaneViewModel> m_local;
    QPointer<DiskPaneViewModel> m_disk;
    bool m_busy = false;
    bool m_asking = false;
    // The answers of the batch under way, if any.
    OverwriteAnswers *m_answers = nullptr;
    // The batch under way wrote to the image; set by its worker.
    bool m_wroteImage = false;
    std::function<void(qsizetype)> m_itemStartHook;
    QStringList m_dragFolders;
};
