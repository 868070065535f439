#pragma once

#include <QString>

// The first sentence of the message after a batch that did not do everything it was asked:
// "Copied 3 of 4 items. Disk is full while writing 'MANY\FILE0223'."
namespace batchsummary {

enum class Verb
{
    copied,
    moved,
    deleted
};

// done of total items, then the problem that ended or cut short the rest, as a sentence.
QString message(Verb verb, qsizetype done, qsizetype total, const QString &problem);

} // namespace batchsummary
