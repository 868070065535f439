#include "panes/fileicon.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace fileicon {

QString forExtension(const QString &extension)
{
    static const QList<std::pair<QStringList, QString>> icons = {
        {{"st", "msa"}, "media-floppy"},
        {{"prg", "tos", "ttp", "acc"}, "application-x-executable"},
        {{"txt", "md", "nfo", "doc"}, "text-x-generic"},
        {{"png", "jpg", "gif", "neo", "pi1", "pi2", "pi3", "pc1", "pc2", "pc3"},
         "image-x-generic"},
        {{"mod", "snd", "ym"}, "audio-x-generic"},
        {{"arc", "zip", "lzh"}, "package-x-generic"},
        {{"bas"}, "utilities-terminal"},
    };
    const QString lower = extension.toLower();
    for (const auto &[extensions, icon] : icons) {
        if (extensions.contains(lower))
            return icon;
    }
    return QStringLiteral("application-octet-stream");
}

} // namespace fileicon
