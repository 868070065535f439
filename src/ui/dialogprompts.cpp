/*
 * Answers the questions of the Prompts interface with dialogs, panels and alerts. Most methods
 * hand the request straight to a dedicated dialog class and return its answer unchanged. The
 * alert-based ones turn Alert::run's integer result into the interface's bool or choice enum, and
 * the folder chooser turns an empty path from the file dialog into an empty optional.
 */
#include "ui/dialogprompts.h"

#include "ui/alert.h"
#include "ui/itemchooserdialog.h"
#include "ui/openpanel.h"
#include "ui/overwritedialog.h"
#include "ui/readonlyformatdialog.h"
#include "ui/savepanel.h"
#include "ui/textinputdialog.h"
#include "ui/unsavedchangesdialog.h"

#include <QDir>
#include <QFileDialog>

UnsavedChangesChoice DialogPrompts::askUnsavedChanges()
{
    return UnsavedChangesDialog::ask();
}

void DialogPrompts::showReadOnlyNotice(const QString &formatName)
{
    ReadOnlyFormatDialog::showWarning(formatName);
}

OverwriteChoice DialogPrompts::askOverwrite(const OverwriteRequest &request)
{
    return OverwriteDialog::ask(request);
}

bool DialogPrompts::confirmPermanentDelete(const PermanentDeleteRequest &request)
{
    // Here a result of 1 counts as confirmation, while offerSaveAs and confirmDiskPlan accept only
    // 0.
    return Alert::run(Alert::Style::warning, prompttexts::permanentDelete(request)) == 1;
}

std::optional<QString> DialogPrompts::askText(const TextInputRequest &request)
{
    return TextInputDialog::show(request);
}

ChangedOnDiskChoice DialogPrompts::askChangedOnDisk(const QString &fileName)
{
    // 0 reloads and 1 overwrites; any other result, such as a closed alert, cancels.
    switch (Alert::run(Alert::Style::warning, prompttexts::changedOnDisk(fileName))) {
    case 0:
        return ChangedOnDiskChoice::reload;
    case 1:
        return ChangedOnDiskChoice::overwrite;
    default:
        return ChangedOnDiskChoice::cancel;
    }
}

bool DialogPrompts::offerSaveAs(const QString &reason)
{
    return Alert::run(Alert::Style::warning, prompttexts::saveRefused(reason)) == 0;
}

std::optional<QString> DialogPrompts::chooseFileToOpen(const QString &startFolder)
{
    return OpenPanel::show(startFolder);
}

std::optional<int> DialogPrompts::chooseItem(const QString &title, const QString &text,
                                             const QStringList &items)
{
    return ItemChooserDialog::show(title, text, items);
}

std::optional<QString> DialogPrompts::chooseFileToSave(const QString &suggestedName,
                                                       const QString &startFolder)
{
    // Folder and name are joined into one starting path: for example, start folder "disks" and
    // name "GAME.ST" give "disks/GAME.ST".
    return SavePanel::show(QDir(startFolder).filePath(suggestedName));
}

std::optional<QString> DialogPrompts::chooseFolder(const QString &startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(
        Alert::hostWindow(), prompttexts::chooseFolderTitle(), startFolder);
    // An empty path from the folder dialog means no folder was chosen, so it becomes std::nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool DialogPrompts::confirmDiskPlan(const DiskPlanRequest &request)
{
    return Alert::run(Alert::Style::informational, prompttexts::diskPlan(request)) == 0;
}
