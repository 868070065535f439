/*
 * Wraps another Prompts object so that each question is answered by it on the thread where this
 * wrapper was built, which the m_home QObject member stands for. Every override works the same
 * way: it packs the call to m_target and its arguments into a lambda, hands that lambda to
 * callOnThreadOf and returns whatever the target returned. The wrapper therefore has to be built
 * on the thread that owns the dialogs. m_target must outlive it, since only a reference is held.
 */
#include "app/guithreadprompts.h"

#include "app/threadcall.h"

UnsavedChangesChoice GuiThreadPrompts::askUnsavedChanges()
{
    // The lambdas capture the arguments and m_target by reference. That holds only because
    // callOnThreadOf returns after the lambda has run, so the referenced values are still alive
    // while it runs.
    return callOnThreadOf(m_home, [&] { return m_target.askUnsavedChanges(); });
}

void GuiThreadPrompts::showReadOnlyNotice(const QString &formatName)
{
    callOnThreadOf(m_home, [&] { m_target.showReadOnlyNotice(formatName); });
}

OverwriteChoice GuiThreadPrompts::askOverwrite(const OverwriteRequest &request)
{
    return callOnThreadOf(m_home, [&] { return m_target.askOverwrite(request); });
}

bool GuiThreadPrompts::confirmPermanentDelete(const PermanentDeleteRequest &request)
{
    return callOnThreadOf(m_home, [&] { return m_target.confirmPermanentDelete(request); });
}

std::optional<QString> GuiThreadPrompts::askText(const TextInputRequest &request)
{
    return callOnThreadOf(m_home, [&] { return m_target.askText(request); });
}

std::optional<QString> GuiThreadPrompts::chooseFileToOpen(const QString &startFolder)
{
    return callOnThreadOf(m_home, [&] { return m_target.chooseFileToOpen(startFolder); });
}

ChangedOnDiskChoice GuiThreadPrompts::askChangedOnDisk(const QString &fileName)
{
    return callOnThreadOf(m_home, [&] { return m_target.askChangedOnDisk(fileName); });
}

bool GuiThreadPrompts::offerSaveAs(const QString &reason)
{
    return callOnThreadOf(m_home, [&] { return m_target.offerSaveAs(reason); });
}

std::optional<int> GuiThreadPrompts::chooseItem(const QString &title, const QString &text,
                                                const QStringList &items)
{
    return callOnThreadOf(m_home, [&] { return m_target.chooseItem(title, text, items); });
}

std::optional<QString> GuiThreadPrompts::chooseFileToSave(const QString &suggestedName,
                                                          const QString &startFolder)
{
    return callOnThreadOf(m_home,
                          [&] { return m_target.chooseFileToSave(suggestedName, startFolder); });
}

std::optional<QString> GuiThreadPrompts::chooseFolder(const QString &startFolder)
{
    return callOnThreadOf(m_home, [&] { return m_target.chooseFolder(startFolder); });
}

bool GuiThreadPrompts::confirmDiskPlan(const DiskPlanRequest &request)
{
    return callOnThreadOf(m_home, [&] { return m_target.confirmDiskPlan(request); });
}
