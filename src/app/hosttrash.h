#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <filesystem>

class Prompts;

// Takes host items away as a desktop does: into the Trash where it can hold them, and for good
// only after the user agreed in a question naming them.
class HostTrash
{
    Q_DECLARE_TR_FUNCTIONS(HostTrash)

public:
    // What became of the items, each named by its path.
    struct Outcome
    {
        QStringList removed;
        // Kept because the user said no to deleting them for good.
        QStringList declined;
        // One line per item that could not be removed, naming it and saying why.
        QStringList failures;
    };

    explicit HostTrash(Prompts &prompts) : m_prompts(prompts) {}

    // Moves each item to the Trash; those it cannot take are deleted for good after one
    // question about all of them.
    Outcome moveToTrash(const QStringList &paths);
    // Deletes the items for good after one question about all of them.
    Outcome deletePermanently(const QStringList &paths);
    // Takes an item that a new one is about to replace away, as moveToTrash does; throws a
    // host::HostError naming it when it stays, so that the new item is not put in its place.
    void removeReplacedItem(const std::filesystem::path &oldItem);

    // The item's line in the question: "'name'", or for a folder "'name' (folder of 3 files)".
    static QString describe(const QString &path);

private:
    void deleteAfterAsking(const QStringList &paths, bool trashUnavailable, Outcome &outcome);

    Prompts &m_prompts;
};
