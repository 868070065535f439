/*
 * Drives the New Disk from Folder flow on top of AppViewModel. run asks the questions in order,
 * makeDisk reads the folder and plans an ST disk under the progress display, and planOf turns the
 * plan into texts for confirmation. After the save, openDisk opens the file without asking again.
 * The first plan is kept, and the folder is read again only when the target lies inside it.
 */
#include "app/folderdiskflow.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "app/prompts.h"
#include "app/workprogress.h"
#include "gemdos/folderdisk.h"
#include "gemdos/hosttransfer.h"
#include "host/hosterror.h"
#include "image/diskimagefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

FolderDiskFlow::FolderDiskFlow(AppViewModel &app) : m_app(app) {}

void FolderDiskFlow::run()
{
    Prompts &prompts = m_app.prompts();
    if (!m_app.confirmDiscardIfDirty())
        return;
    const auto chosen = prompts.chooseFolder(m_app.panelFolder());
    if (!chosen)
        return;
    // The path is made absolute and cleaned, so the later prefix test and the suggested folder
    // work from the same path.
    const QString folder = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());

    std::unique_ptr<TreeSource> tree;
    folderdisk::Made made;
    if (!makeDisk(folder, {}, tree, made))
        return;
    if (!prompts.confirmDiskPlan(planOf(*tree, made)))
        return;

    // The suggested name is the tree's name with ".st" added; for example, a tree named GAMES
    // gives "GAMES.st".
    const QString suggested = QString::fromStdString(tree->name()) + ".st";
    const auto target = prompts.chooseFileToSave(suggested, QFileInfo(folder).absolutePath());
    if (!target)
        return;
    const QString path = QFileInfo(*target).absoluteFilePath();
    // Saved over a file of the folder, as when it is made again, the disk leaves that file out.
    const QString within = QDir(folder).canonicalPath() + '/';
    // canonicalFilePath is empty for a file that does not exist yet, so a new target never
    // matches. The trailing '/' keeps a sibling folder with a longer name from matching.
    if (QFileInfo(path).canonicalFilePath().startsWith(within) &&
        !makeDisk(folder, path, tree, made))
        return;
    try {
        // The planned image is written straight to the file; the open document is not changed
        // until openDisk loads it.
        saveDiskImageAs(made.image, toStdPath(path));
    } catch (const std::exception &error) {
        m_app.reportError(QString::fromUtf8(error.what()));
        return;
    }
    // The unsaved-changes question was answered before the folder was chosen.
    m_app.openDisk(path, false);
}

bool FolderDiskFlow::makeDisk(const QString &folder, const QString &leftOut,
                              std::unique_ptr<TreeSource> &tree, folderdisk::Made &made)
{
    try {
        // A large folder takes a while to read: the window goes on meanwhile.
        const QString caption = QCoreApplication::translate("FolderDiskFlow", "Reading '%1'")
                                    .arg(lastPathComponent(folder));
        // The work captures by reference, so it fills tree and made in the caller's variables.
        m_app.progress().run(caption, 1, false, [&] {
            tree = folderdisk::openTree(toStdPath(folder), toStdPath(leftOut));
            made = folderdisk::make(*tree, DiskImageFormat::st, allDiskFormats,
                                    folderdisk::labelFor(tree->name()));
        });
        return true;
    } catch (const host::HostError &error) {
        m_app.reportError(QString::fromUtf8(error.what())); // names the folder or its item
    } catch (const std::exception &error) {
        // Other errors do not name the folder, so its quoted path is put before the message.
        m_app.reportError(QString::fromStdString(host::quoted(toStdPath(folder))) + ": " +
                          QString::fromUtf8(error.what()));
    }
    return false;
}

DiskPlanRequest FolderDiskFlow::planOf(const TreeSource &tree, const folderdisk::Made &made)
{
    DiskPlanRequest plan;
    plan.source = toQString(tree.location().filename());
    plan.format = QString::fromUtf8(preset(made.format).label);
    plan.label = QString::fromStdString(GEMDOSFilesystem(made.image).volumeLabel());
    // Each renaming becomes "old → new", using the visible names of both sides.
    for (const folderdisk::Renaming &renaming : made.filled.renamed)
        plan.renamed.append(
            QString::fromStdString(hosttransfer::visibleName(renaming.hostItem.string())) +
            QStringLiteral(" \u2192 ") +
            QString::fromStdString(hosttransfer::visibleName(renaming.imagePath)));
    for (const std::string &skipped : made.filled.skipped)
        plan.skipped.append(QString::fromStdString(hosttransfer::visibleName(skipped)));
    return plan;
}
