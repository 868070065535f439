#include "panes/batchsummary.h"

#include <QCoreApplication>

namespace batchsummary {

namespace {

QString counted(Verb verb, qsizetype done, qsizetype total)
{
    const auto text = [&](const char *source) {
        return QCoreApplication::translate("batchsummary", source)
            .arg(QString::number(done), QString::number(total));
    };
    switch (verb) {
    case Verb::copied:
        return text(QT_TRANSLATE_NOOP("batchsummary", "Copied %1 of %2 items."));
    case Verb::moved:
        return text(QT_TRANSLATE_NOOP("batchsummary", "Moved %1 of %2 items."));
    case Verb::deleted:
        return text(QT_TRANSLATE_NOOP("batchsummary", "Deleted %1 of %2 items."));
    }
    return {};
}

} // namespace

QString message(Verb verb, qsizetype done, qsizetype total, const QString &problem)
{
    const QString first = counted(verb, done, total);
    if (problem.isEmpty())
        return first;
    return first + u' ' + problem + (problem.endsWith(u'.') ? QString() : QStringLiteral("."));
}

} // namespace batchsummary
