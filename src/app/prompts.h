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

// One side of an overwrite question, as the lists show it: a size (or "Folder") and a date.
struct OverwriteSide
{
    QString size;
    QString date;
};

// What the overwrite question shows.
struct OverwriteRequest
{
    QString name;
    OverwriteSide existing;
    OverwriteSide replacement;
    // More items of the batch follow, so an answer for all of them makes sense.
    bool moreItems = false;
};

// The answer to the overwrite question. The "all" answers stand for the rest of the batch.
enum class OverwriteChoice
{
    overwrite,
    skip,
    overwriteAll,
    skipAll,
    cancel, // stop the batch; what was done stays done
};

// What the question before a disk is made from a folder or an archive shows.
struct DiskPlanRequest
{
    QString source; // the folder's or the archive's name
    QString format; // "DS/DD 720 KB"
    QString label;
    // "long name.txt → LONGNAME.TXT" for each name that changes on the disk.
    QStringList renamed;
    // One line per item left out.
    QStringList skipped;
};

// The answer to the unsaved-changes question.
enum class UnsavedChangesChoice
{
    save,    // save (or Save As for a disk without a writable file), then go on if it worked
    discard, // go on without the changes
    cancel,  // stay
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

    // "Unsaved Changes": "Save", "Discard" or "Cancel". The models ask only while there are
    // unsaved changes.
    virtual UnsavedChangesChoice askUnsavedChanges() = 0;
    // "Read-Only Format (DIM)"; returns when dismissed.
    virtual void showReadOnlyNotice(const QString &formatName) = 0;
    // "Overwrite item?": "Overwrite", "Skip" or "Cancel", the first two optionally for all.
    virtual OverwriteChoice askOverwrite(const OverwriteRequest &request) = 0;
    // "Delete Permanently?": true for "Delete Permanently"; "Cancel" is the default.
    virtual bool confirmPermanentDelete(const PermanentDeleteRequest &request) = 0;
    // The confirmed text with blanks and tabs trimmed off both ends; nothing for "Cancel" or a
    // blank text.
    virtual std::optional<QString> askText(const TextInputRequest &request) = 0;
    // "Open Disk Image", starting in startFolder: one disk image file (.st, .msa, .img, .hd,
    // .dim, .ahd,
    // gzip'd or not, or an archive: .zip, .lzh), or nothing.
    virtual std::optional<QString> chooseFileToOpen(const QString &startFolder) = 0;
    // "'disk.st' was changed by another program since it was opened": "Reload", "Overwrite" or
    // "Cancel". Asked when the change is noticed and before a save would replace it.
    virtual ChangedOnDiskChoice askChangedOnDisk(const QString &fileName) = 0;
    // The reason a save was refused ("'disk.st' is read-only"): true for "Save As...", false
    // for "Cancel".
    virtual bool offerSaveAs(const QString &reason) = 0;
    // One of items, by its position in the list, or nothing for "Cancel": which disk image of
    // an archive, which partition of a hard disk. title heads the question, text explains it.
    virtual std::optional<int> chooseItem(const QString &title, const QString &text,
                                          const QStringList &items) = 0;
    // "Save Disk Image As...", starting in startFolder: the chosen file, or nothing. Its
    // extension (".st" or ".msa") carries the container chosen in the panel's format pop-up.
    virtual std::optional<QString> chooseFileToSave(const QString &suggestedName,
                                                    const QString &startFolder) = 0;
    // "New Disk from Folder", starting in startFolder: a folder, or nothing.
    virtual std::optional<QString> chooseFolder(const QString &startFolder) = 0;
    // The disk about to be made: true for "Create", false for "Cancel".
    virtual bool confirmDiskPlan(const DiskPlanRequest &request) = 0;
};
