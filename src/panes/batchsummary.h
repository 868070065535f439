#pragma once

#include <QString>
#include <QStringList>

// The message after a batch that did not do everything it was asked:
// "Copied 3 of 4 items into 'DOCS'. Disk is full while writing 'MANY\FILE0223'. Not copied:
// ZLAST.DAT."
namespace batchsummary {

enum class Verb
{
    copied,
    moved,
    deleted
};

// done of total items, where they went when destination is given ("into 'DOCS'", "into the
// root folder"), then the problem that ended or cut short the rest, as a sentence.
QString message(Verb verb, qsizetype done, qsizetype total, const QString &problem,
                const QString &destination = QString());
// The items a batch left alone after the failure that stopped it, as a sentence naming the
// first ones; empty for none.
QString leftAlone(Verb verb, const QStringList &names);

} // namespace batchsummary
