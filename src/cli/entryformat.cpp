#include "cli/entryformat.h"

#include "gemdos/dateconverter.h"

#include <chrono>
#include <cstdio>

namespace entryformat {

std::string attributeLetters(FileAttributes attributes)
{
    std::string letters;
    letters += attributes.contains(FileAttributes::readOnly) ? 'R' : '-';
    letters += attributes.contains(FileAttributes::hidden) ? 'H' : '-';
    letters += attributes.contains(FileAttributes::system) ? 'S' : '-';
    letters += attributes.contains(FileAttributes::archive) ? 'A' : '-';
    return letters;
}

std::string isoDate(std::uint16_t fatDate, std::uint16_t fatTime)
{
    const auto time = DateConverter::date(fatDate, fatTime);
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

std::string longLine(const GEMDOSEntry &entry, std::string_view shownName)
{
    char columns[64];
    std::snprintf(columns, sizeof columns, "%s %9s %s  ",
                  attributeLetters(entry.attributes).c_str(), entry.sizeString().c_str(),
                  DateConverter::displayString(entry.fatDate, entry.fatTime).c_str());
    return columns + std::string(shownName);
}

} // namespace entryformat
