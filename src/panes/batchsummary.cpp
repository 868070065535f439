/*
 * Builds the translated sentences that report a batch copy, move or delete which stopped short.
 * counted chooses the wording by verb and by whether a destination is named. message appends the
 * problem as a sentence of its own. leftAlone names at most kNamedItems items and counts the rest.
 */
#include "panes/batchsummary.h"

#include <QCoreApplication>

namespace batchsummary {

namespace {

// A long list of names helps no one: the first few, then how many more.
constexpr qsizetype kNamedItems = 5;

QString tr(const char *source)
{
    // Every string here is translated under the "batchsummary" context.
    return QCoreApplication::translate("batchsummary", source);
}

QString counted(Verb verb, qsizetype done, qsizetype total, const QString &destination)
{
    const QString numbers = QString::number(done);
    const QString all = QString::number(total);
    // An empty destination falls through to the sentence without a place. A delete says "from" the
    // folder, where copy and move say "into".
    if (!destination.isEmpty()) {
        switch (verb) {
        case Verb::copied:
            return tr("Copied %1 of %2 items into %3.").arg(numbers, all, destination);
        case Verb::moved:
            return tr("Moved %1 of %2 items into %3.").arg(numbers, all, destination);
        case Verb::deleted:
            return tr("Deleted %1 of %2 items from %3.").arg(numbers, all, destination);
        }
    }
    switch (verb) {
    case Verb::copied:
        return tr("Copied %1 of %2 items.").arg(numbers, all);
    case Verb::moved:
        return tr("Moved %1 of %2 items.").arg(numbers, all);
    case Verb::deleted:
        return tr("Deleted %1 of %2 items.").arg(numbers, all);
    }
    // Reached only for a Verb value outside the enumerators.
    return {};
}

} // namespace

QString message(Verb verb, qsizetype done, qsizetype total, const QString &problem,
                const QString &destination)
{
    const QString first = counted(verb, done, total, destination);
    if (problem.isEmpty())
        return first;
    // A period is added only when the problem lacks one, so "Disk is full" and "Disk is full."
    // read alike.
    return first + u' ' + problem + (problem.endsWith(u'.') ? QString() : QStringLiteral("."));
}

QString leftAlone(Verb verb, const QStringList &names)
{
    if (names.isEmpty())
        return {};
    QString list = names.mid(0, kNamedItems).join(QStringLiteral(", "));
    // Seven names give the first five, then " and 2 more".
    if (names.size() > kNamedItems)
        list += tr(" and %1 more").arg(names.size() - kNamedItems);
    switch (verb) {
    case Verb::copied:
        return tr("Not copied: %1.").arg(list);
    case Verb::moved:
        return tr("Not moved: %1.").arg(list);
    case Verb::deleted:
        return tr("Not deleted: %1.").arg(list);
    }
    return {};
}

} // namespace batchsummary
