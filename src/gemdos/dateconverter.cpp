/*
 * Converts between the packed FAT date and time words and chrono times, with the process's time
 * zone as the only shared state. Unpacking goes through localTime, which clamps impossible fields
 * into a wall-clock time; date then asks mktime which point in time that wall-clock names here.
 * Packing goes the other way: a point in time becomes a wall-clock time through localtime_r, is
 * clamped into the range the fields can hold, and is then packed.
 */
#include "gemdos/dateconverter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

using namespace std::chrono;

constexpr int kEpochYear = 1980;
constexpr local_seconds kFirstStamp{local_days{year(1980) / January / 1}};
// The year field holds 0 to 127 after 1980 and the seconds field counts pairs up to 29, so 2107
// and 58 seconds are the highest values that can be stored.
constexpr local_seconds kLastStamp{local_days{year(2107) / December / 31} + hours(23) +
                                   minutes(59) + seconds(58)};

// A wall-clock time as calendar fields.
struct Fields
{
    year_month_day date;
    hh_mm_ss<seconds> clock;

    // floor<days> splits off the date and leaves the time of day, so the clock part is always
    // within one day, even before 1970.
    explicit Fields(local_seconds wallClock)
        : date(floor<days>(wallClock)), clock(wallClock - floor<days>(wallClock))
    {
    }
    int hour() const { return int(clock.hours().count()); }
    int minute() const { return int(clock.minutes().count()); }
    int second() const { return int(clock.seconds().count()); }
};

// Returns nullopt when the C library cannot convert the time. Otherwise it rebuilds the date from
// tm's years since 1900 and 0-based month.
std::optional<local_seconds> wallClockHere(sys_seconds time)
{
    const std::time_t t = time.time_since_epoch().count();
    std::tm parts{};
    if (!localtime_r(&t, &parts))
        return std::nullopt;
    const local_days day{year(parts.tm_year + 1900) / month(unsigned(parts.tm_mon + 1)) /
                         unsigned(parts.tm_mday)};
    return day + hours(parts.tm_hour) + minutes(parts.tm_min) + seconds(parts.tm_sec);
}

} // namespace

local_seconds DateConverter::localTime(std::uint16_t fatDate, std::uint16_t fatTime)
{
    // Date bits are year 15–9, month 8–5 and day 4–0. For example, 0x5A6F gives year 45 + 1980 =
    // 2025, month 3 and day 15.
    const int yearNumber = (fatDate >> 9) + kEpochYear;
    // A month of 0 becomes 1, a month of 13 to 15 becomes 12, and a day of 0 becomes 1.
    const unsigned monthNumber = std::clamp((fatDate >> 5) & 0x0Fu, 1u, 12u);
    const unsigned dayNumber = std::max(fatDate & 0x1Fu, 1u);
    const int hour = std::min(fatTime >> 11, 23);
    const int minute = std::min((fatTime >> 5) & 0x3F, 59);
    // Seconds are stored in 2-second units, so the 5-bit field is capped at 29, which is 58
    // seconds.
    const int second = std::min(fatTime & 0x1F, 29) * 2;
    // A day past the month's end (30 February) runs on into the next month.
    const local_days firstOfMonth{year(yearNumber) / month(monthNumber) / 1};
    return firstOfMonth + days(dayNumber - 1) + hours(hour) + minutes(minute) + seconds(second);
}

sys_seconds DateConverter::date(std::uint16_t fatDate, std::uint16_t fatTime)
{
    const local_seconds wallClock = localTime(fatDate, fatTime);
    // Normalises a run-on day such as 30 February to a real calendar date before it goes into the
    // tm fields.
    const Fields f(wallClock);
    std::tm parts{};
    parts.tm_year = int(f.date.year()) - 1900;
    parts.tm_mon = int(unsigned(f.date.month())) - 1;
    parts.tm_mday = int(unsigned(f.date.day()));
    parts.tm_hour = f.hour();
    parts.tm_min = f.minute();
    parts.tm_sec = f.second();
    parts.tm_isdst = -1; // the zone's rules decide
    const std::time_t t = std::mktime(&parts);
    if (t == std::time_t(-1)) // no such time here: read it as UTC
        return sys_seconds{wallClock.time_since_epoch()};
    return sys_seconds{seconds(t)};
}

DateConverter::Packed DateConverter::fatTimestamp(sys_seconds time)
{
    if (const auto wallClock = wallClockHere(time))
        return fatTimestamp(*wallClock);
    // Beyond what the C library converts: far outside the range either way.
    return fatTimestamp(time.time_since_epoch() < seconds(0) ? kFirstStamp : kLastStamp);
}

DateConverter::Packed DateConverter::fatTimestamp(local_seconds wallClock)
{
    // Clamps the whole time before splitting it, so an out-of-range time becomes the nearest end
    // of the range rather than a mix of fields. For example, 2025-03-15 14:30:47 packs as date
    // 0x5A6F and time 14·2048 + 30·32 + 23 = 0x73D7. The odd second is lost.
    const Fields f(std::clamp(wallClock, kFirstStamp, kLastStamp));
    Packed packed;
    packed.fatDate =
        static_cast<std::uint16_t>((int(f.date.year()) - kEpochYear) * 512 +
                                   unsigned(f.date.month()) * 32 + unsigned(f.date.day()));
    packed.fatTime =
        static_cast<std::uint16_t>(f.hour() * 2048 + f.minute() * 32 + f.second() / 2);
    return packed;
}

DateConverter::Packed DateConverter::now()
{
    return fatTimestamp(floor<seconds>(system_clock::now()));
}

std::string DateConverter::displayString(std::uint16_t fatDate, std::uint16_t fatTime)
{
    const Fields f(localTime(fatDate, fatTime));
    char text[32];
    // The year is printed as two digits (2025 gives "25"), for example "15.03.25 14:30".
    std::snprintf(text, sizeof text, "%02u.%02u.%02d %02d:%02d", unsigned(f.date.day()),
                  unsigned(f.date.month()), int(f.date.year()) % 100, f.hour(), f.minute());
    return text;
}
