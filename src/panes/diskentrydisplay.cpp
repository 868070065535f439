/*
 * Turns a GEMDOSEntry into the strings and icon name a pane row shows. The names and sizes come
 * from the entry itself, the date through DateConverter, and the icon from fileicon.
 */
#include "panes/diskentrydisplay.h"

#include "gemdos/dateconverter.h"
#include "panes/fileicon.h"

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
    // The letters are listed in display order, each paired with the attribute bit that shows it.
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
    // Directories always get the folder icon. Other entries are looked up by the extension of
    // their 8.3 name.
    return entry.isDirectory() ? fileicon::folder
                               : fileicon::forExtension(QString::fromStdString(entry.name83.ext));
}

} // namespace diskentrydisplay
