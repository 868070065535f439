#pragma once

#include "app/prompts.h"

#include <QString>
#include <QStringList>
#include <optional>

// The fixed texts and answer rules of the prompts, shared by the window's dialogs and the
// models' tests.
namespace prompttexts {

struct AlertText
{
    QString message;
    QString informativeText;
    // In order.
    QStringList buttons;
    // The index of the button Return chooses; never one that destroys something.
    int defaultButton = 0;
    // Behind a "Show Details..." button; none when empty.
    QString details = QString();
};

// One item a deletion concerns: its name, and for a folder how many files it holds.
struct DeletedItem
{
    QString name;
    std::optional<qint64> filesInside;
};

// The label of the button that cancels an alert.
QString cancelLabel();
// Buttons "Save", "Discard", "Cancel", in the order of UnsavedChangesChoice; Save is the
// default.
AlertText unsavedChanges();
AlertText readOnlyNotice(const QString &formatName);
// Buttons "Overwrite", "Skip", "Cancel"; Skip is the default.
AlertText overwrite(const OverwriteRequest &request);
// The check box that makes an overwrite answer stand for the rest of the batch.
QString applyToAllLabel();
// "Delete 'GAMES'?" or "Delete 3 items?", each folder with the files it holds; buttons
// "Delete", "Cancel", with Cancel the default.
AlertText deleteItems(const QList<DeletedItem> &items);
// Cancel first, so that it is the default.
AlertText permanentDelete(const PermanentDeleteRequest &request);
// Buttons "Reload", "Overwrite", "Cancel", in the order of ChangedOnDiskChoice; Cancel is the
// default.
AlertText changedOnDisk(const QString &fileName);
// Buttons "Save As...", "Cancel".
AlertText saveRefused(const QString &reason);
// "Create a DS/DD 720 KB disk from 'games'?", the label, the names that change on the disk and
// the items left out, the first of them in the text and all of them in the details; buttons
// "Create", "Cancel", with Create the default.
AlertText diskPlan(const DiskPlanRequest &request);
QString chooseFolderTitle();

// The answer of a text prompt: the text without leading and trailing blanks and tabs when the
// user confirmed and something is left, otherwise nothing.
std::optional<QString> textInputResult(bool confirmed, const QString &text);

QString openPanelTitle();
// Every container's extension, in lower case, then those of the gzip'd ones (".st.gz").
extern const QStringList openPanelExtensions;

QString savePanelTitle();
QString savePanelNameLabel();
QString savePanelFormatLabel();
// "Atari ST Disk Image (.st)", ...: one item per container that is written.
QStringList savePanelFormats();
// The name field's start: the suggested name without its extension.
QString savePanelInitialName(const QString &suggestedName);
// The item of the suggested name's container (1, MSA, for a name ending in ".msa" in any case),
// or 0 (ST) when it is not written.
int savePanelInitialFormat(const QString &suggestedName);
// The extension of that item's container: "st" for the first, "msa" for any other.
QString savePanelExtension(int formatIndex);
// The chosen path with that item's extension: kept when the name ends in it (in any case),
// put in place of another disk image extension ("DISK.dim" becomes "DISK.st"), otherwise
// appended ("notes.txt" becomes "notes.txt.st").
QString savePanelPath(const QString &chosenPath, int formatIndex);

} // namespace prompttexts
