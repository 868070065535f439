/*
 * Text forms of an entry's attributes, of its stored FAT date and time, and of its long listing
 * line, each built in a fixed-size snprintf buffer.
 */
#include "cli/entryformat.h"

#include "gemdos/dateconverter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
    using namespace std::chrono;
    // The stored fields are read as local wall-clock time; the offset printed is the difference
    // between this reading and DateConverter::date of the same fields, so a wall clock two hours
    // ahead gives +02:00.
    const local_seconds wallClock = DateConverter::localTime(fatDate, fatTime);
    const local_days day = floor<days>(wallClock);
    const year_month_day date(day);
    const hh_mm_ss clock(wallClock - day);
    const auto offset = duration_cast<minutes>(
        wallClock.time_since_epoch() - DateConverter::date(fatDate, fatTime).time_since_epoch());
    // The sign is printed on its own, so hours and minutes come from the absolute value: -90
    // minutes becomes -01:30.
    const auto offsetMinutes = std::abs(offset.count());
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()),
                  offset.count() < 0 ? '-' : '+', int(offsetMinutes / 60),
                  int(offsetMinutes % 60));
    return text;
}

std::string longLine(const GEMDOSEntry &entry, std::string_view shownName)
{
    char columns[64];
    // %9s right-aligns the size in nine columns so the names line up.
    std::snprintf(columns, sizeof columns, "%s %9s %s  ",
                  attributeLetters(entry.attributes).c_str(), entry.sizeString().c_str(),
                  DateConverter::displayString(entry.fatDate, entry.fatTime).c_str());
    return columns + std::string(shownName);
}

} // namespace entryformat
