#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the text prompt shows. An empty message shows none.
struct TextInputRequest
{
    QString title;
    QString message;
    QString placeholder;
    QString defaultValue;
    QString confirmLabel;
};

// What the question before a deletion for good shows.
struct PermanentDeleteRequest
{
    // One line per item: its name, and for a folder how many files it holds.
    QStringList items;
    // The items are asked about because the Trash cannot take them.
    bool trashUnavailable = false;
};

// What to do about an open image whose file another program changed.
enum class ChangedOnDiskChoice
{
    reload,    // read the file again, losing the changes made here
    overwrite, // save this version over it
    cancel,    // keep both as they are for now
};

// Every question the models put to the user. The window answers with modal dialogs and panels;
// tests answer from a script. Each call returns only once the user has answered.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // "Unsaved Changes": true for "Discard & Continue", false for "Cancel". The models ask only
    // while there are unsaved changes.
    virtual bool confirmDiscardChanges() = 0;
    // "Read-Only Format (DIM)"; returns when dismissed.
    virtual void showReadOnlyNotice(const QString &formatName) = 0;
    // "Overwrite item?": true for "Overwrite".
    virtual bool askOverwrite(const QString &fileName) = 0;
    // "Delete Permanently?": true for "Delete Permanently"; "Cancel" is the default.
    virtual bool confirmPermanentDelete(const PermanentDeleteRequest &request) = 0;
    // The confirmed text with blanks and tabs trimmed off both ends; nothing for "Cancel" or a
    // blank text.
    virtual std::optional<QString> askText(const TextInputRequest &request) = 0;
    // "Open Disk Image", starting in startFolder: one .st, .msa, .dim or .ahd file, or nothing.
    virtual std::optional<QString> chooseFileToOpen(const QString &startFolder) = 0;
    // "'disk.st' was changed by another program since it was opened": "Reload", "Overwrite" or
    // "Cancel". Asked when the change is noticed and before a save would replace it.
    virtual ChangedOnDiskChoice askChangedOnDisk(const QString &fileName) = 0;
    // The reason a save was refused ("'disk.st' is read-only"): true for "Save As...", false
    // for "Cancel".
    virtual bool offerSaveAs(const QString &reason) = 0;
    // "Save Disk Image As...", starting in startFolder: the chosen file, or nothing. Its
    // extension (".st" or ".msa") carries the container chosen in the panel's format pop-up.
    virtual std::optional<QString> chooseFileToSave(const QString &suggestedName,
                                                    const QString &startFolder) = 0;
};
