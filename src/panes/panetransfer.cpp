/*
 * Runs batches of copies and moves between the computer's folders and the disk image, and prepares
 * temporary copies of image entries for dragging out. Each entry point posts work that builds a
 * list of Items (a name, a copy function and a size function) and hands it to runBatch or
 * runRecorded. These run the items one by one under the progress display and gather a
 * TransferReport, which finish turns into one message. During a batch, m_answers carries the
 * overwrite answers and m_wroteImage records whether the image changed, so the disk pane is marked
 * dirty once at the end. m_dragFolders lists the temporary folders to delete later.
 */
#include "panes/panetransfer.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "app/hosttrash.h"
#include "app/prompts.h"
#include "app/threadcall.h"
#include "app/workprogress.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/gemdostree.h"
#include "host/hostfilesystem.h"
#include "host/replaceditemhandlerscope.h"
#include "panes/diskentrydisplay.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/localitem.h"
#include "panes/localpaneviewmodel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>
#include <numeric>
#include <set>

using diskentrydisplay::displayName;

namespace {

// Tells whether anything was written to the image while it lived, without changing what the
// image's own flag says afterwards.
class ImageWriteWatch
{
public:
    // The image's flag is cleared here so that, until destruction, a set flag can only mean a
    // write made while this watch lives.
    explicit ImageWriteWatch(DiskImage &image) : m_image(image), m_wasModified(image.isModified())
    {
        m_image.setModified(false);
    }
    // The flag ends set if it was set before or something was written meanwhile. Example: set
    // before and nothing written keeps it set; clear before and one write leaves it set.
    ~ImageWriteWatch() { m_image.setModified(m_wasModified || m_image.isModified()); }
    ImageWriteWatch(const ImageWriteWatch &) = delete;
    ImageWriteWatch &operator=(const ImageWriteWatch &) = delete;

    bool wroteAnything() const { return m_image.isModified(); }

private:
    DiskImage &m_image;
    bool m_wasModified;
};

// A report with complete false, used when there is no filesystem or the copy threw, so runItems
// does not count the item as completed.
hosttransfer::Report nothingCopied()
{
    hosttransfer::Report report;
    report.complete = false;
    return report;
}

// A drag has no alert to show, so its problems go only to standard output.
void printDragFailure(const std::string &description)
{
    QTextStream(stdout) << "Failed to prepare drag URL: " << QString::fromStdString(description)
                        << Qt::endl;
}

QString cleanAbsolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// An alert stays readable: at most this many problems, the last ones met.
constexpr qsizetype kShownProblems = 10;

// Copies each host item and short name pair that changedNames finds in the log into the report,
// for finish to show.
void noteRenamed(TransferReport &report, const hosttransfer::ImportLog &log)
{
    for (const hosttransfer::ShortNaming &naming : hosttransfer::changedNames(log))
        report.renamed.append(
            {toQString(naming.hostItem), QString::fromStdString(naming.shortName)});
}

// "bad*name → BADNAME", one line each, the first ones met.
QStringList renamedLines(const TransferReport &report)
{
    if (report.renamed.isEmpty())
        return {};
    QStringList lines{PaneTransfer::tr("Names changed to fit the disk:")};
    // mid keeps the first ten pairs. Example: 13 renamed items give the heading, ten lines and "…
    // and 3 more.".
    for (const auto &[hostPath, shortName] : report.renamed.mid(0, kShownProblems))
        lines << QStringLiteral("%1 → %2").arg(lastPathComponent(hostPath), shortName);
    const qsizetype more = report.renamed.size() - kShownProblems;
    if (more > 0)
        lines << PaneTransfer::tr("… and %1 more.").arg(more);
    return lines;
}

// The problems of a batch, one a line; empty without any.
QString problemSummary(const TransferReport &report)
{
    if (report.problems.isEmpty())
        return {};
    QStringList lines;
    // The last ten problems are kept, the earliest dropped. Example: 13 problems give hidden 3, a
    // header line and mid(3); with 4 problems hidden is -6, no header is added and max clamps the
    // start to 0.
    const qsizetype hidden = report.problems.size() - kShownProblems;
    if (hidden > 0)
        lines << PaneTransfer::tr("%1 more problems before these:").arg(hidden);
    lines << report.problems.mid(std::max<qsizetype>(hidden, 0));
    return lines.join(QLatin1Char('\n'));
}

OverwriteSide sideOf(const GEMDOSEntry &entry)
{
    return {entry.isDirectory() ? PaneTransfer::tr("Folder") : diskentrydisplay::sizeString(entry),
            diskentrydisplay::dateString(entry)};
}

OverwriteSide hostSideOf(const QString &path)
{
    const QFileInfo info(path);
    // exists follows links, so the isSymLink test keeps a dangling link counted as an item that is
    // there.
    if (!info.exists() && !info.isSymLink())
        return {};
    LocalItem item;
    item.path = path;
    item.isDirectory = info.isDir();
    item.fileSize = info.size();
    item.modifiedDate = info.lastModified();
    return {item.isDirectory ? PaneTransfer::tr("Folder") : item.sizeString(), item.dateString()};
}

QStringList inNameOrder(QStringList paths)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode orders "DISK2" before "DISK10"; the stable sort keeps the given order for names
    // that compare equal.
    collator.setNumericMode(true);
    std::stable_sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        return collator.compare(lastPathComponent(a), lastPathComponent(b)) < 0;
    });
    return paths;
}

// How many bytes of files the host item holds, not following links; what cannot be read counts
// as nothing.
qint64 hostTreeSize(const QString &path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = toStdPath(path);
    // symlink_status does not follow a link at the root, so a link is neither a regular file nor a
    // folder and counts as 0.
    const fs::file_status status = fs::symlink_status(root, error);
    if (error)
        return 0;
    if (fs::is_regular_file(status))
        return qint64(fs::file_size(root, error));
    if (!fs::is_directory(status))
        return 0;
    qint64 total = 0;
    // The loop stops at the first error of the walk, keeping what it has summed so far.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        // is_regular_file follows links, so the is_symlink test keeps links to files from being
        // counted.
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError)
                total += qint64(size);
        }
    }
    return total;
}

// The same for an entry of the image; a folder that leads back to one it is inside counts once.
qint64 entryTreeSize(const GEMDOSFilesystem &fs, const GEMDOSEntry &entry, std::set<quint16> &path)
{
    if (!entry.isDirectory())
        return entry.fileSize;
    // path holds the start clusters of the folders on the current descent; a cluster already in it
    // means the folder leads back to an ancestor.
    if (!path.insert(entry.startCluster).second)
        return 0;
    qint64 total = 0;
    for (const GEMDOSEntry &child : fs.list(entry.startCluster)) {
        // The dot entries point at the folder itself and its parent; following them would count
        // the tree again.
        if (child.name83.name != "." && child.name83.name != "..")
            total += entryTreeSize(fs, child, path);
    }
    // Removed on the way back up, so only ancestors count as loops and a cluster met again in a
    // sibling branch is still summed.
    path.erase(entry.startCluster);
    return total;
}

// "Copying into 'DOCS'": what the progress of a batch is headed with.
QString progressCaption(batchsummary::Verb verb, const QString &destination)
{
    return verb == batchsummary::Verb::moved
               ? PaneTransfer::tr("Moving into %1").arg(destination)
               : PaneTransfer::tr("Copying into %1").arg(destination);
}

QString itemCount(qsizetype count)
{
    return count == 1 ? PaneTransfer::tr("1 Item")
                      : PaneTransfer::tr("%1 Items").arg(QString::number(count));
}

QString copyStepName(qsizetype count)
{
    return PaneTransfer::tr("Copy %1").arg(itemCount(count));
}

// Undo takes back only what happened in the image: files on the computer stay as they are.
QString moveStepName(qsizetype count)
{
    return PaneTransfer::tr("Move %1 (image only)").arg(itemCount(count));
}

} // namespace

PaneTransfer::PaneTransfer(AppViewModel &app, LocalPaneViewModel &local, DiskPaneViewModel &disk,
                           QObject *parent)
    : DeferredWorkModel(parent), m_app(&app), m_local(&local), m_disk(&disk)
{
    // The drag copies are of no use once the program ends.
    if (auto *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &PaneTransfer::removeDragFolders);
    }
}

PaneTransfer::~PaneTransfer()
{
    // Also called on aboutToQuit; the list is cleared there, so a second call removes nothing.
    removeDragFolders();
}

TransferReport PaneTransfer::runBatch(const QList<Item> &items, OnFailure onFailure,
                                      const QString &caption)
{
    TransferReport report;
    // total is set before the app check, so without an app the report says none of the items were
    // done.
    report.total = items.size();
    if (!m_app)
        return report;
    OverwriteAnswers answers(m_app->prompts());
    // A batch started while another waits for an answer has answers of its own.
    OverwriteAnswers *const outer = std::exchange(m_answers, &answers);
    const bool outerWrote = std::exchange(m_wroteImage, false);
    // The guard runs however run ends, including by an exception.
    const auto done = qScopeGuard([&] {
        m_answers = outer;
        // The image's signals reach the views on this thread, once the worker is done with it.
        if (std::exchange(m_wroteImage, outerWrote) && m_disk)
            m_disk->markDirty();
    });
    m_app->progress().run(caption, items.size(), true,
                          [&] { runItems(items, onFailure, answers, report); });
    return report;
}

// Runs the items in order, copying each and sorting its outcome into the report; it returns early
// on cancel, or on the first failure in stop mode.
void PaneTransfer::runItems(const QList<Item> &items, OnFailure onFailure,
                            OverwriteAnswers &answers, TransferReport &report)
{
    WorkProgress &progress = m_app->progress();
    // Sizes are taken before any copying, so the byte total is known from the start; an item
    // without a size function counts 0.
    std::vector<qint64> sizes;
    for (const Item &item : items)
        sizes.push_back(item.bytes ? item.bytes() : 0);
    progress.setBytesTotal(std::accumulate(sizes.begin(), sizes.end(), qint64(0)));
    // The cancelled item and all items after it are listed as not tried. cancelAt returns void, so
    // "return cancelAt(index)" both records and ends the loop.
    const auto cancelAt = [&](qsizetype index) {
        report.cancelledAt = items[index].name;
        for (const Item &later : items.mid(index))
            report.notTried.append(lastPathComponent(later.name));
    };
    for (qsizetype index = 0; index < items.size(); ++index) {
        const Item &item = items[index];
        if (progress.isCancelRequested())
            return cancelAt(index);
        progress.startItem(lastPathComponent(item.name));
        if (m_itemStartHook)
            m_itemStartHook(index);
        // Example: with three items, the third has index 2, and 2 + 1 < 3 is false, so no items
        // follow.
        answers.setMoreItems(index + 1 < items.size());
        hosttransfer::Report copied;
        try {
            // Any exception from the copy becomes the report's failure, with complete false.
            copied = item.copy();
        } catch (...) {
            copied = nothingCopied();
            copied.failure = std::current_exception();
        }
        // The precomputed size is reported even for a failed item, so the progress bar still
        // reaches its total.
        progress.finishItem(sizes[std::size_t(index)]);
        // A Cancel answer ends the batch without adding a problem; earlier items stay in
        // completed.
        if (OverwriteAnswers::isCancellation(copied.failure))
            return cancelAt(index);
        for (const std::string &problem : copied.problems)
            report.problems.append(QString::fromStdString(problem));
        if (copied.failure)
            report.problems.append(QString::fromStdString(copied.failureText()));
        // An item counts as completed only if its report says complete, even if it also listed
        // problems.
        if (copied.complete)
            report.completed.append(item.name);
        // In stop mode the failed item is already in problems, so only the items after it are
        // listed as not tried.
        if (copied.failure && onFailure == OnFailure::stop) {
            report.stopped = true;
            for (const Item &later : items.mid(index + 1))
                report.notTried.append(lastPathComponent(later.name));
            return;
        }
    }
}

// With an app, the whole batch runs inside recordEdit under the step name, so its image changes
// form one step; without one it runs unrecorded.
TransferReport PaneTransfer::runRecorded(const QString &stepName, const QList<Item> &items,
                                         OnFailure onFailure, const QString &caption)
{
    if (!m_app)
        return runBatch(items, onFailure, caption);
    TransferReport report;
    m_app->recordEdit(stepName, [&] { report = runBatch(items, onFailure, caption); });
    return report;
}

void PaneTransfer::refreshBothPanes()
{
    if (m_disk)
        m_disk->refresh();
    if (m_local)
        m_local->refresh();
}

QString PaneTransfer::hostFolderName(const QString &folder)
{
    // The root folder is shown as "/" itself; any other folder by its last component, e.g.
    // "/home/me/docs" becomes 'docs'.
    return QStringLiteral("'%1'").arg(folder == QLatin1String("/") ? folder
                                                                   : lastPathComponent(folder));
}

void PaneTransfer::finish(const TransferReport &report, Alert alert, batchsummary::Verb verb,
                          const QString &destination)
{
    // One message per batch; a batch that did not do everything says how far it came, where
    // to, and what it left alone.
    QString summary = problemSummary(report);
    // After a cancel the message leads with the cancelled item, followed by any problems.
    if (!report.cancelledAt.isEmpty()) {
        const QString cancelled =
            tr("Cancelled at '%1': it and the items after it were left alone.")
                .arg(lastPathComponent(report.cancelledAt));
        summary = batchsummary::message(
            verb, report.completed.size(), report.total,
            summary.isEmpty() ? cancelled : cancelled + u'\n' + summary, destination);
    } else if (!summary.isEmpty() && report.completed.size() < report.total) {
        summary = batchsummary::message(verb, report.completed.size(), report.total, summary,
                                        destination);
        const QString rest = batchsummary::leftAlone(verb, report.notTried);
        if (!rest.isEmpty())
            summary += u' ' + rest;
    }
    // Renamed names join an existing message; with nothing else to say they are sent through
    // namesChanged instead of an alert.
    if (!summary.isEmpty() && !report.renamed.isEmpty())
        summary += u'\n' + renamedLines(report).join(u'\n');
    if (!summary.isEmpty()) {
        if (alert == Alert::diskPane && m_disk)
            m_disk->setErrorMessage(summary);
        else if (alert == Alert::application && m_app)
            m_app->reportError(summary);
    } else if (!report.renamed.isEmpty()) {
        emit namesChanged(renamedLines(report).join(QLatin1Char('\n')));
    }
    // finished is emitted for every batch, whether or not a message was shown.
    emit finished(report);
}

void PaneTransfer::setAsking(bool asking)
{
    // Unlike setBusy, this emits even when the value does not change.
    m_asking = asking;
    emit isBusyChanged();
}

void PaneTransfer::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit isBusyChanged();
}

std::shared_ptr<GEMDOSFilesystem> PaneTransfer::filesystem() const
{
    return m_app ? m_app->filesystem() : nullptr;
}

// Returns the overwrite callback handed to the hosttransfer functions. describe runs on the
// calling thread; only the prompt runs on this object's thread.
std::function<bool(const std::string &)> PaneTransfer::overwriteQuestion(Describe describe)
{
    return [this, describe = std::move(describe)](const std::string &name) {
        // Outside a batch there are no answers, so every overwrite is declined.
        if (!m_answers)
            return false;
        const OverwriteRequest request = describe(QString::fromStdString(name));
        // The answers, like the views, belong to the GUI thread.
        return callOnThreadOf(*this, [&] {
            setAsking(true);
            // The guard clears the asking state even when ask throws Cancelled.
            const auto done = qScopeGuard([this] { setAsking(false); });
            return m_answers->ask(request);
        });
    };
}

hosttransfer::Report PaneTransfer::importItem(const QString &path, quint16 intoCluster,
                                              hosttransfer::ImportLog &log)
{
    const auto fs = filesystem();
    if (!fs)
        return nothingCopied();
    // The watch spans the whole import, so only writes made by this item decide whether the disk
    // pane is marked dirty.
    ImageWriteWatch watch(fs->image());
    // The existing side is the entry of that name in the target folder, the incoming side is the
    // host item; an entry not found gives an empty side.
    const auto describe = [fs, path, intoCluster](const QString &name) {
        const auto existing = fs->find(name.toStdString(), intoCluster);
        return OverwriteRequest{name, existing ? sideOf(*existing) : OverwriteSide{},
                                hostSideOf(path)};
    };
    hosttransfer::Report report = hosttransfer::importItem(*fs, toStdPath(path), intoCluster,
                                                           overwriteQuestion(describe), log);
    // An item declined at its own overwrite question leaves the image as it was.
    if (watch.wroteAnything())
        m_wroteImage = true;
    return report;
}

hosttransfer::Report PaneTransfer::extractEntry(const GEMDOSEntry &entry, const QString &folder,
                                                hosttransfer::ExportLog &log)
{
    const auto fs = filesystem();
    if (!fs)
        return nothingCopied();
    const auto describe = [entry, folder](const QString &name) {
        // The sides are reversed from importItem: the host file in the target folder is the
        // existing one, the image entry is the incoming one.
        return OverwriteRequest{name, hostSideOf(QDir(folder).filePath(name)), sideOf(entry)};
    };
    return hosttransfer::extractEntry(*fs, entry, toStdPath(folder), overwriteQuestion(describe),
                                      hosttransfer::Salvage::nothing, &log);
}

// Completes a move into the image by sending the host item to the Trash, but only when the report
// is complete and no hidden items were left out.
void PaneTransfer::removeMovedItem(const QString &path, hosttransfer::Report &report)
{
    const QString name = lastPathComponent(path);
    QStringList hidden;
    for (const std::filesystem::path &item : report.hiddenLeftOut)
        hidden << toQString(item.filename());
    // Either condition marks the item incomplete, so it stays on the computer.
    if (!report.complete || !hidden.isEmpty()) {
        // A move is whole only when the host item can go.
        report.complete = false;
        if (!hidden.isEmpty())
            report.problems.push_back(
                tr("'%1' stays on this computer: the hidden items %2 in it were not copied.")
                    .arg(name, hidden.join(QStringLiteral(", ")))
                    .toStdString());
        else if (!report.problems.empty() || report.failure)
            report.problems.push_back(
                tr("'%1' stays on this computer: not all of it reached the image.")
                    .arg(name)
                    .toStdString());
        // Otherwise the user kept the entry in the image and nothing was copied.
        return;
    }
    if (!m_app)
        return;
    // Trash failures and a declined deletion add problems but leave complete set, so the item
    // still counts as completed.
    const HostTrash::Outcome outcome = HostTrash(m_app->prompts()).moveToTrash({path});
    for (const QString &failure : outcome.failures)
        report.problems.push_back(
            tr("'%1' stays on this computer. %2").arg(name, failure).toStdString());
    if (!outcome.declined.isEmpty())
        report.problems.push_back(
            tr("'%1' stays on this computer: it was not deleted.").arg(name).toStdString());
}

// Each copy function captures log by reference, so the log must live until the batch has run; the
// callers keep it on their stack until after noteRenamed. intoCluster is called only when the
// item's turn comes.
QList<PaneTransfer::Item> PaneTransfer::imports(const QStringList &paths,
                                                std::function<quint16()> intoCluster,
                                                bool removeCopied, hosttransfer::ImportLog &log)
{
    QList<Item> items;
    for (const QString &path : paths) {
        items.append({path,
                      [this, path, intoCluster, removeCopied, &log] {
                          hosttransfer::Report report = importItem(path, intoCluster(), log);
                          if (removeCopied)
                              removeMovedItem(path, report);
                          return report;
                      },
                      [path] { return hostTreeSize(path); }});
    }
    return items;
}

QList<PaneTransfer::Item> PaneTransfer::extractions(const QList<GEMDOSEntry> &entries,
                                                    const QString &folder, bool removeCopied)
{
    QList<Item> items;
    // One log shared by all items of the list; the shared pointer keeps it alive as long as any
    // copy function.
    const auto log = std::make_shared<hosttransfer::ExportLog>();
    for (const GEMDOSEntry &entry : entries) {
        items.append({displayName(entry),
                      [this, entry, folder, removeCopied, log] {
                          hosttransfer::Report report = extractEntry(entry, folder, *log);
                          const auto fs = filesystem();
                          // The entry is deleted from the image only after a complete extraction,
                          // and that deletion sets the flag that marks the disk pane dirty.
                          if (report.complete && removeCopied && fs) {
                              gemdostree::deleteTree(*fs, entry);
                              m_wroteImage = true;
                          }
                          return report;
                      },
                      [this, entry] {
                          const auto fs = filesystem();
                          std::set<quint16> path;
                          // Reading the image while sizing may throw; such an entry counts 0
                          // instead of stopping the batch.
                          try {
                              return fs ? entryTreeSize(*fs, entry, path) : qint64(0);
                          } catch (const std::exception &) {
                              return qint64(0);
                          }
                      }});
    }
    return items;
}

QList<PaneTransfer::Item> PaneTransfer::hostCopies(const QStringList &paths, const QString &folder)
{
    QList<Item> items;
    for (const QString &path : paths) {
        const auto describe = [path, folder](const QString &name) {
            return OverwriteRequest{name, hostSideOf(QDir(folder).filePath(name)),
                                    hostSideOf(path)};
        };
        items.append({path,
                      [this, path, folder, describe] {
                          // The source is made absolute and cleaned before copying.
                          return hosttransfer::copyHostItem(toStdPath(cleanAbsolutePath(path)),
                                                            toStdPath(folder),
                                                            overwriteQuestion(describe));
                      },
                      [path] { return hostTreeSize(path); }});
    }
    return items;
}

void PaneTransfer::importFiles(const QStringList &paths, quint16 intoCluster)
{
    // Items are imported in name order into the folder fixed at the call; OnFailure::stop ends the
    // batch at the first failed item.
    post([this, paths = inNameOrder(paths), intoCluster] {
        setBusy(true);
        const QString destination = m_disk ? m_disk->folderName(intoCluster) : QString();
        hosttransfer::ImportLog log;
        TransferReport report =
            runRecorded(copyStepName(paths.size()),
                        imports(
                            paths, [intoCluster] { return intoCluster; }, false, log),
                        OnFailure::stop, progressCaption(batchsummary::Verb::copied, destination));
        noteRenamed(report, log);
        // Both panes are refreshed before the busy state ends and before the message is shown.
        refreshBothPanes();
        setBusy(false);
        finish(report, Alert::diskPane, batchsummary::Verb::copied, destination);
    });
}

void PaneTransfer::dropOnDiskPane(const QStringList &paths, quint16 intoCluster)
{
    QStringList selected;
    if (m_local) {
        for (const LocalItem &item : m_local->selectedItems())
            selected.append(QDir::cleanPath(item.path));
    }
    // If any dropped path is selected in the local pane, the whole selection is imported. Example:
    // with a, b and c selected, a drop that names only a imports all three.
    const bool dragsSelection = std::any_of(paths.begin(), paths.end(), [&](const QString &path) {
        return selected.contains(QDir::cleanPath(path));
    });
    importFiles(dragsSelection ? selected : paths, intoCluster);
}

void PaneTransfer::copyToRight(const QStringList &paths)
{
    copyItemsToRight(paths, false);
}

void PaneTransfer::moveToRight(const QStringList &paths)
{
    copyItemsToRight(paths, true);
}

void PaneTransfer::copyItemsToRight(const QStringList &paths, bool removeCopied)
{
    post([this, paths = inNameOrder(paths), removeCopied] {
        setBusy(true);
        // Each item goes where the image pane is when its turn comes.
        const auto shown = [this] {
            return callOnThreadOf(
                *this, [this] { return m_disk ? m_disk->currentCluster() : quint16(0); });
        };
        // The destination named in the message is the folder shown when the batch starts.
        const QString destination = m_disk ? m_disk->folderName(shown()) : QString();
        const QString stepName =
            removeCopied ? moveStepName(paths.size()) : copyStepName(paths.size());
        hosttransfer::ImportLog log;
        const auto verb = removeCopied ? batchsummary::Verb::moved : batchsummary::Verb::copied;
        TransferReport report = runRecorded(stepName, imports(paths, shown, removeCopied, log),
                                            OnFailure::goOn, progressCaption(verb, destination));
        noteRenamed(report, log);
        refreshBothPanes();
        setBusy(false);
        finish(report, Alert::diskPane, verb, destination);
    });
}

// A copy out of the image runs unrecorded, as no step is needed.
TransferReport PaneTransfer::extractEntries(const QList<GEMDOSEntry> &entries,
                                            const QString &folder)
{
    return runBatch(extractions(entries, folder, false), OnFailure::goOn,
                    progressCaption(batchsummary::Verb::copied, hostFolderName(folder)));
}

void PaneTransfer::copyToLeft(const QList<GEMDOSEntry> &entries)
{
    copyEntriesToLeft(entries, false);
}

void PaneTransfer::moveToLeft(const QList<GEMDOSEntry> &entries)
{
    copyEntriesToLeft(entries, true);
}

void PaneTransfer::copyEntriesToLeft(const QList<GEMDOSEntry> &entries, bool removeCopied)
{
    if (!m_local)
        return;
    // The target folder is taken when the call is made, not when the posted work runs.
    post([this, entries, folder = m_local->currentPath(), removeCopied] {
        setBusy(true);
        const QList<Item> items = extractions(entries, folder, removeCopied);
        const auto verb = removeCopied ? batchsummary::Verb::moved : batchsummary::Verb::copied;
        const QString caption = progressCaption(verb, hostFolderName(folder));
        // A copy out of the image leaves the image as it was: no step.
        const TransferReport report =
            removeCopied ? runRecorded(moveStepName(items.size()), items, OnFailure::goOn, caption)
                         : runBatch(items, OnFailure::goOn, caption);
        refreshBothPanes();
        setBusy(false);
        finish(report, Alert::diskPane, verb, hostFolderName(folder));
    });
}

std::optional<QString> PaneTransfer::prepareDragCopy(const GEMDOSEntry &entry)
{
    const auto fs = filesystem();
    if (!fs)
        return std::nullopt;
    try {
        // The temporary folder is named after the entry's id, so repeated drags of one entry reuse
        // one folder.
        const QString folder =
            QDir(QDir::tempPath()).filePath(QString::fromStdString(entry.id.toString()));
        // isSymLink catches a dangling link there, which exists does not.
        if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
            try {
                host::remove(toStdPath(folder));
            } catch (const std::exception &) {
                // A stale copy that cannot be removed is overwritten below where possible.
            }
        }
        host::createDirectories(toStdPath(folder));
        // Each folder is listed once, for removeDragFolders.
        if (!m_dragFolders.contains(folder))
            m_dragFolders.append(folder);
        // A drag never asks: the folder starts empty, and what a stale copy left there is
        // simply replaced, with nothing for the Trash.
        const host::ReplacedItemHandlerScope deleteStale(nullptr);
        const hosttransfer::Report report = hosttransfer::extractEntry(
            *fs, entry, toStdPath(folder), [](const std::string &) { return true; });
        // Problems are only printed; only a failure stops the drag.
        for (const std::string &problem : report.problems)
            printDragFailure(problem);
        if (report.failure) {
            printDragFailure(report.failureText());
            return std::nullopt;
        }
        // The path is offered only when the entry's name is usable on the host.
        if (!hosttransfer::isSafeHostName(entry.displayName()))
            return std::nullopt;
        return QDir(folder).filePath(displayName(entry));
    } catch (const std::exception &error) {
        printDragFailure(error.what());
        return std::nullopt;
    }
}

void PaneTransfer::removeDragFolders()
{
    for (const QString &folder : std::as_const(m_dragFolders)) {
        try {
            host::remove(toStdPath(folder));
        } catch (const std::exception &) {
            // Nothing more can be done about a copy the system will not let go.
        }
    }
    m_dragFolders.clear();
}

bool PaneTransfer::isDragOfSelection(const QString &droppedPath) const
{
    // A path counts as a drag out of the image only if it contains the temporary folder's path and
    // its last part matches the displayed name of an entry selected in the disk pane.
    if (!m_disk || !droppedPath.contains(QDir::tempPath()))
        return false;
    const QString name = lastPathComponent(droppedPath);
    const QList<GEMDOSEntry> &selection = m_disk->selectedEntries();
    return std::any_of(selection.begin(), selection.end(),
                       [&](const GEMDOSEntry &entry) { return displayName(entry) == name; });
}

void PaneTransfer::dropOnLocalPane(const QStringList &paths)
{
    if (!m_local)
        return;
    post([this, paths, folder = m_local->currentPath()] {
        // isDragOfSelection is false without a disk pane, so when imageDrag is true m_disk is set
        // for the call below.
        const bool imageDrag = std::any_of(paths.begin(), paths.end(), [&](const QString &path) {
            return isDragOfSelection(path);
        });
        if (imageDrag) {
            setBusy(true);
            // For a drag out of the image, the whole current selection is extracted again into the
            // target folder, rather than the temporary copies being copied.
            const TransferReport report = extractEntries(m_disk->selectedEntries(), folder);
            setBusy(false);
            finish(report, Alert::application, batchsummary::Verb::copied, hostFolderName(folder));
        } else {
            setBusy(true);
            const TransferReport report =
                runBatch(hostCopies(paths, folder), OnFailure::goOn,
                         progressCaption(batchsummary::Verb::copied, hostFolderName(folder)));
            setBusy(false);
            finish(report, Alert::application, batchsummary::Verb::copied, hostFolderName(folder));
        }
        // Only the local pane is refreshed, as neither branch writes to the image.
        if (m_local)
            m_local->refresh();
    });
}
