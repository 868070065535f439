/*
 * Declares the Prompts implementation the window uses. It overrides twelve questions, and each is
 * answered by a dialog, panel or alert, with an empty optional or false standing for a cancelled
 * answer.
 */
#pragma once

#include "app/prompts.h"

// The models' questions answered by the window's modal dialogs and panels.
class DialogPrompts : public Prompts
{
public:
    UnsavedChangesChoice askUnsavedChanges() override;
    void showReadOnlyNotice(const QString &formatName) override;
    OverwriteChoice askOverwrite(const OverwriteRequest &request) override;
    bool confirmPermanentDelete(const PermanentDeleteRequest &request) override;
    std::optional<QString> askText(const TextInputRequest &request) override;
    ChangedOnDiskChoice askChangedOnDisk(const QString &fileName) override;
    bool offerSaveAs(const QString &reason) override;
    std::optional<QString> chooseFileToOpen(const QString &startFolder) override;
    std::optional<int> chooseItem(const QString &title, const QString &text,
                                  const QStringList &items) override;
    std::optional<QString> chooseFileToSave(const QString &suggestedName,
                                            const QString &startFolder) override;
    // Returns std::nullopt when the folder dialog gives back an empty path.
    std::optional<QString> chooseFolder(const QString &startFolder) override;
    bool confirmDiskPlan(const DiskPlanRequest &request) override;
};
