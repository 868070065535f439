#include "panes/fileicon.h"

#include <QList>
#include <QMimeDatabase>
#include <QStringList>
#include <utility>

namespace fileicon {

QString forExtension(const QString &extension)
{
    // Kinds the system's MIME database does not know as the Atari does.
    static const QList<std::pair<QStringList, QString>> atariKinds = {
        {{"st", "msa", "dim", "ahd"}, "media-floppy"},
        // A program window: some themes draw the generic executable as a warning sign. Its
        // generic icon is the generic executable, for themes without it.
        {{"prg", "tos", "ttp", "app", "acc", "gtp"}, "application-x-ms-dos-executable"},
        {{"neo", "pi1", "pi2", "pi3", "pc1", "pc2", "pc3"}, "image-x-generic"},
        {{"mod", "snd", "ym"}, "audio-x-generic"},
        {{"arc", "lzh"}, "package-x-generic"},
        {{"bas"}, "text-x-script"},
        // Documentation on the Atari is plain text, not a word processor's file.
        {{"doc"}, "text-x-generic"},
    };
    const QString lower = extension.toLower();
    for (const auto &[extensions, icon] : atariKinds) {
        if (extensions.contains(lower))
            return icon;
    }
    const QMimeType type =
        lower.isEmpty()
            ? QMimeType()
            : QMimeDatabase().mimeTypeForFile("file." + lower, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QStringLiteral("application-octet-stream");
    return type.iconName();
}

QString genericFor(const QString &iconName)
{
    const qsizetype dash = iconName.indexOf(u'-');
    if (dash <= 0)
        return {};
    QString mimeName = iconName;
    mimeName[dash] = u'/';
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeName);
    return type.isValid() ? type.genericIconName() : QString();
}

} // namespace fileicon
