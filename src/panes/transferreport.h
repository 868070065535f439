#pragma once

#include <QList>
#include <QStringList>
#include <utility>

// What one batch of copies did, once it is over.
struct TransferReport
{
    // The items that arrived whole, named as they were given: host paths or entry names.
    QStringList completed;
    // One line for each part left out or failed, naming it, in the order met. Declining an
    // overwrite question is no problem.
    QStringList problems;
    // A failure ended the batch; the items after it were left alone.
    bool stopped = false;
    // The user cancelled the batch at this item (named as in completed): it and the items
    // after it were left alone. Empty when the batch was not cancelled.
    QString cancelledAt;
    // Those items, named as they were given.
    QStringList notTried;
    // Host items (by path) and the 8.3 names they were stored under, where those differ from
    // their own names in capitals or where names that shortened alike would not tell them
    // apart.
    QList<std::pair<QString, QString>> renamed;
    // How many items the batch was given.
    qsizetype total = 0;
};
