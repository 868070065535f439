/*
 * Removes host files and folders, either by moving them to the Trash or by deleting them with
 * host::remove after one confirmation through Prompts. moveToTrash collects every item the Trash
 * refused but that could still be deleted, and puts all of them into a single permanent-delete
 * question. deletePermanently asks that question for all its items at once. Results collect in an
 * Outcome of removed, declined and failed paths.
 */
#include "app/hosttrash.h"

#include "app/hostpath.h"
#include "app/prompts.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Files anywhere below the folder, hidden ones too; links are counted, never followed.
qint64 filesBelow(const QString &folder)
{
    qint64 count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// The Trash in the user's data folder, made if missing. Without it the Trash is unavailable:
// asked to trash an item then, Qt would move it into a "files" folder below the current one.
bool homeTrashReady()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location means there is no home Trash, so every item falls through to the question.
    if (data.isEmpty())
        return false;
    const QString trash = QDir(data).filePath(QStringLiteral("Trash"));
    if (QFileInfo(trash).isDir())
        return true;
    return QDir().mkpath(trash) &&
           QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool isPresent(const QString &path)
{
    const QFileInfo info(path);
    // isSymLink keeps a dangling link counted as present, since exists() follows the link and
    // reports false for it.
    return info.exists() || info.isSymLink();
}

} // namespace

HostTrash::Outcome HostTrash::moveToTrash(const QStringList &paths)
{
    Outcome outcome;
    QStringList refused;
    // Checked once per call: when the Trash cannot be made, no item reaches QFile::moveToTrash.
    const bool trashReady = homeTrashReady();
    for (const QString &path : paths) {
        if (trashReady && QFile::moveToTrash(path)) {
            outcome.removed << path;
        } else if (!isPresent(path)) {
            outcome.failures << tr("'%1' is no longer there.").arg(path);
        } else if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
            // It could not be deleted either: no question to ask.
            outcome.failures
                << tr("Could not remove '%1': the folder holding it cannot be changed.").arg(path);
        } else {
            refused << path;
        }
    }
    // Only items that are still present in a writable folder reach this single question, flagged
    // as refused by the Trash.
    if (!refused.isEmpty())
        deleteAfterAsking(refused, true, outcome);
    return outcome;
}

HostTrash::Outcome HostTrash::deletePermanently(const QStringList &paths)
{
    Outcome outcome;
    // An empty list asks nothing and returns an empty Outcome.
    if (!paths.isEmpty())
        deleteAfterAsking(paths, false, outcome);
    return outcome;
}

void HostTrash::removeReplacedItem(const std::filesystem::path &oldItem)
{
    const Outcome outcome = moveToTrash({toQString(oldItem)});
    if (!outcome.removed.isEmpty())
        return;
    const QString name = toQString(oldItem.filename());
    // A declined item is reported ahead of any failures; otherwise the failure lines follow the
    // name, joined by spaces.
    const QString reason =
        !outcome.declined.isEmpty()
            ? tr("'%1' was not replaced: it was not deleted.").arg(name)
            : tr("'%1' was not replaced. %2").arg(name, outcome.failures.join(' '));
    throw host::HostError(oldItem, reason.toStdString());
}

QString HostTrash::describe(const QString &path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral("'%1'").arg(info.fileName());
    // A link to a folder is shown by name only, so its target's files are not counted.
    if (!info.isDir() || info.isSymLink())
        return name;
    const qint64 files = filesBelow(path);
    return files == 1 ? tr("%1 (folder of 1 file)").arg(name)
                      : tr("%1 (folder of %2 files)").arg(name).arg(files);
}

void HostTrash::deleteAfterAsking(const QStringList &paths, bool trashUnavailable,
                                  Outcome &outcome)
{
    PermanentDeleteRequest request;
    request.trashUnavailable = trashUnavailable;
    for (const QString &path : paths)
        request.items << describe(path);
    // One answer covers every path: a refusal declines them all and nothing is removed.
    if (!m_prompts.confirmPermanentDelete(request)) {
        outcome.declined << paths;
        return;
    }
    for (const QString &path : paths) {
        // Each removal is tried on its own, so one error is recorded and the remaining items are
        // still removed.
        try {
            host::remove(toStdPath(path));
            outcome.removed << path;
        } catch (const std::exception &error) {
            outcome.failures << tr("Could not remove '%1': %2").arg(path, error.what());
        }
    }
}
