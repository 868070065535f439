#pragma once

#include "app/prompts.h"

#include <QStringList>
#include <QThread>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <variant>
#include <vector>

// Answers every question from a script and records it, so that a test states exactly which
// questions it expects. Questions are recorded as "discard", "readOnly:DIM", "overwrite:NAME",
// "deleteForever:LINE|LINE" (with "noTrash:" before the lines when the Trash cannot take the
// items), "text:Title", "open", "save:SuggestedName", "changed:FILE", "saveAs:REASON",
// "choose:Title|ITEM|ITEM", "folder" and "plan:SOURCE|FORMAT|LABEL" (the plan's lines are kept
// whole). A yes or no answers the two-way questions; for the unsaved-changes
// question it stands for Discard or Cancel, for the overwrite question for Overwrite or Skip.
// The overwrite questions are also kept whole, for the sizes and dates they show.
class ScriptedPrompts : public Prompts
{
public:
    // The answer to chooseItem.
    struct Choice
    {
        std::optional<int> index;
    };
    using Answer = std::variant<bool, std::optional<QString>, ChangedOnDiskChoice,
                                UnsavedChangesChoice, OverwriteChoice, Choice>;

    ~ScriptedPrompts() override
    {
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted answers left unused";
    }

    void answer(Answer next) { m_answers.push_back(std::move(next)); }
    // The questions asked so far; clears the record.
    QStringList takeAsked() { return std::exchange(m_asked, {}); }

    UnsavedChangesChoice askUnsavedChanges() override
    {
        const auto answer = next("discard");
        if (answer && std::holds_alternative<bool>(*answer))
            return std::get<bool>(*answer) ? UnsavedChangesChoice::discard
                                           : UnsavedChangesChoice::cancel;
        return choice(answer, UnsavedChangesChoice::cancel, "discard");
    }
    void showReadOnlyNotice(const QString &formatName) override
    {
        m_asked.append("readOnly:" + formatName);
    }
    OverwriteChoice askOverwrite(const OverwriteRequest &request) override
    {
        overwriteRequests.push_back(request);
        const auto answer = next("overwrite:" + request.name);
        if (answer && std::holds_alternative<bool>(*answer))
            return std::get<bool>(*answer) ? OverwriteChoice::overwrite : OverwriteChoice::skip;
        return choice(answer, OverwriteChoice::cancel, "overwrite:" + request.name);
    }
    bool confirmPermanentDelete(const PermanentDeleteRequest &request) override
    {
        return nextFlag("deleteForever:" + QString(request.trashUnavailable ? "noTrash:" : "") +
                        request.items.join('|'));
    }
    std::optional<QString> askText(const TextInputRequest &request) override
    {
        return nextText("text:" + request.title);
    }
    ChangedOnDiskChoice askChangedOnDisk(const QString &fileName) override
    {
        return choice(next("changed:" + fileName), ChangedOnDiskChoice::cancel,
                      "changed:" + fileName);
    }
    bool offerSaveAs(const QString &reason) override { return nextFlag("saveAs:" + reason); }
    std::optional<int> chooseItem(const QString &title, const QString &,
                                  const QStringList &items) override
    {
        const QString question = "choose:" + QStringList{title, items.join('|')}.join('|');
        const auto answer = next(question);
        if (!answer || !std::holds_alternative<Choice>(*answer)) {
            ADD_FAILURE() << question.toStdString() << " needs a choice";
            return std::nullopt;
        }
        return std::get<Choice>(*answer).index;
    }
    std::optional<QString> chooseFileToOpen(const QString &startFolder) override
    {
        panelFolder = startFolder;
        return nextText("open");
    }
    std::optional<QString> chooseFileToSave(const QString &suggestedName,
                                            const QString &startFolder) override
    {
        panelFolder = startFolder;
        return nextText("save:" + suggestedName);
    }

    std::optional<QString> chooseFolder(const QString &startFolder) override
    {
        panelFolder = startFolder;
        return nextText("folder");
    }
    bool confirmDiskPlan(const DiskPlanRequest &request) override
    {
        diskPlans.push_back(request);
        return nextFlag("plan:" +
                        QStringList{request.source, request.format, request.label}.join('|'));
    }

    // Every overwrite question asked, in order.
    std::vector<OverwriteRequest> overwriteRequests;
    // Every disk plan shown, in order.
    std::vector<DiskPlanRequest> diskPlans;
    // The folder the last open, save or folder panel started in.
    QString panelFolder;
    // The thread each question was asked on, in order.
    std::vector<QThread *> askedOn;

private:
    template <typename Picked>
    static Picked choice(const std::optional<Answer> &answer, Picked fallback,
                         const QString &question)
    {
        if (answer && std::holds_alternative<Picked>(*answer))
            return std::get<Picked>(*answer);
        if (answer)
            ADD_FAILURE() << question.toStdString() << " needs a choice";
        return fallback;
    }

    std::optional<Answer> next(const QString &question)
    {
        askedOn.push_back(QThread::currentThread());
        m_asked.append(question);
        if (m_answers.empty()) {
            ADD_FAILURE() << "unscripted question " << question.toStdString();
            return std::nullopt;
        }
        // Copied: moving the variant out makes GCC 12 warn of an uninitialised QString.
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    bool nextFlag(const QString &question)
    {
        const auto answer = next(question);
        if (answer && !std::holds_alternative<bool>(*answer))
            ADD_FAILURE() << question.toStdString() << " needs a yes or no";
        return answer && std::holds_alternative<bool>(*answer) && std::get<bool>(*answer);
    }

    std::optional<QString> nextText(const QString &question)
    {
        const auto answer = next(question);
        if (answer && !std::holds_alternative<std::optional<QString>>(*answer))
            ADD_FAILURE() << question.toStdString() << " needs a text or nothing";
        if (!answer || !std::holds_alternative<std::optional<QString>>(*answer))
            return std::nullopt;
        return std::get<std::optional<QString>>(*answer);
    }

    std::deque<Answer> m_answers;
    QStringList m_asked;
};
