#pragma once

#include "app/prompts.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <variant>

// Answers every question from a script and records it, so that a test states exactly which
// questions it expects. Questions are recorded as "discard", "readOnly:DIM", "overwrite:NAME",
// "deleteForever:LINE|LINE" (with "noTrash:" before the lines when the Trash cannot take the
// items), "text:Title", "open", "save:SuggestedName", "changed:FILE" and "saveAs:REASON".
class ScriptedPrompts : public Prompts
{
public:
    using Answer = std::variant<bool, std::optional<QString>, ChangedOnDiskChoice>;

    ~ScriptedPrompts() override
    {
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted answers left unused";
    }

    void answer(Answer next) { m_answers.push_back(std::move(next)); }
    // The questions asked so far; clears the record.
    QStringList takeAsked() { return std::exchange(m_asked, {}); }

    bool confirmDiscardChanges() override { return nextFlag("discard"); }
    void showReadOnlyNotice(const QString &formatName) override
    {
        m_asked.append("readOnly:" + formatName);
    }
    bool askOverwrite(const QString &fileName) override
    {
        return nextFlag("overwrite:" + fileName);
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
        const auto answer = next("changed:" + fileName);
        if (!answer || !std::holds_alternative<ChangedOnDiskChoice>(*answer)) {
            ADD_FAILURE() << "changed:" << fileName.toStdString() << " needs a choice";
            return ChangedOnDiskChoice::cancel;
        }
        return std::get<ChangedOnDiskChoice>(*answer);
    }
    bool offerSaveAs(const QString &reason) override { return nextFlag("saveAs:" + reason); }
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

    // The folder the last open or save panel started in.
    QString panelFolder;

private:
    std::optional<Answer> next(const QString &question)
    {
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
