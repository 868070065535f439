#include "panes/diskentrydisplay.h"

#include "gemdos/dateconverter.h"

#include <QStringList>

namespace diskentrydisplay {

QString displayName(const GEMDOSEntry &entry)
{
    return QString::fromStdString(entry.displayName());
}

QString sizeString(const GEMDOSEntry &entry)
{
    return QString::fromStdString(entry.sizeString());
}

QString dateString(const GEMDOSEntry &entry)
{
    return QString::fromStdString(DateConverter::displayString(entry.fatDate, entry.fatTime));
}

QString attrString(const GEMDOSEntry &entry)
{
    const std::pair<std::uint8_t, char> letters[] = {
        {FileAttributes::readOnly, 'R'},
        {FileAttributes::hidden, 'H'},
        {FileAttributes::system, 'S'},
        {FileAttributes::archive, 'A'},
    };
    QString text;
    for (const auto &[bit, letter] : letters)
        text += QLatin1Char(entry.attributes.contains(bit) ? letter : '-');
    return text;
}

QString iconName(const GEMDOSEntry &entry)
{
    if (entry.isDirectory())
        return QStringLiteral("folder.fill");
    static const QList<std::pair<QStringList, QString>> icons = {
        {{"prg", "tos", "ttp", "acc"}, "cpu"},
        {{"txt", "nfo", "doc"}, "doc.text"},
        {{"neo", "pi1", "pi2", "pi3", "pc1", "pc2", "pc3"}, "photo"},
        {{"mod", "snd", "ym"}, "waveform"},
        {{"arc", "zip", "lzh"}, "archivebox"},
        {{"bas"}, "terminal"},
    };
    const QString extension = QString::fromStdString(entry.name83.ext).toLower();
    for (const auto &[extensions, icon] : icons) {
        if (extensions.contains(extension))
            return icon;
    }
    return QStringLiteral("doc");
}

} // namespace diskentrydisplay
