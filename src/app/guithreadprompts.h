#pragma once

#include "app/prompts.h"

#include <QObject>

// Puts the questions of work running in a worker thread to the user on the thread the prompts
// were made on (the GUI thread, where dialogs live) and waits for the answer; questions asked
// on that thread go straight through.
class GuiThreadPrompts : public Prompts
{
public:
    explicit GuiThreadPrompts(Prompts &target) : m_target(target) {}

    UnsavedChangesChoice askUnsavedChanges() override;
    void showReadOnlyNotice(const QString &formatName) override;
    OverwriteChoice askOverwrite(const OverwriteRequest &request) override;
    bool confirmPermanentDelete(const PermanentDeleteRequest &request) override;
    std::optional<QString> askText(const TextInputRequest &request) override;
    std::optional<QString> chooseFileToOpen(const QString &startFolder) override;
    ChangedOnDiskChoice askChangedOnDisk(const QString &fileName) override;
    bool offerSaveAs(const QString &reason) override;
    std::optional<int> chooseItem(const QString &title, const QString &text,
                                  const QStringList &items) override;
    std::optional<QString> chooseFileToSave(const QString &suggestedName,
                                            const QString &startFolder) override;
    std::optional<QString> chooseFolder(const QString &startFolder) override;
    bool confirmDiskPlan(const DiskPlanRequest &request) override;

private:
    Prompts &m_target;
    // Lives on the thread the questions are asked on.
    QObject m_home;
};
