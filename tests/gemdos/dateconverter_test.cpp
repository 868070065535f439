/*
 * Checks the conversion between GEMDOS packed date/time words and std::chrono times under several
 * time zones. Packed words hold wall-clock fields: year − 1980 in bits 9-15, month in bits 5-8 and
 * day in bits 0-4 of the date, and hour, minute and seconds/2 in the time. localTime reads them
 * without a zone, while date and fatTimestamp go through the zone in effect. Out-of-range fields
 * clamp, and the whole stamp clamps to the representable range.
 */
#include "gemdos/dateconverter.h"
#include "support/timezone.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Builds a UTC instant from calendar fields; days past a month's end carry into the next month
// through sys_days.
sys_seconds utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0)
{
    return sys_days{year(y) / month(mo) / day(d)} + hours(h) + minutes(mi) + seconds(s);
}

// Uses the same fields as a zone-less wall-clock reading, for comparison with localTime.
local_seconds wall(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0)
{
    return local_seconds{utc(y, mo, d, h, mi, s).time_since_epoch()};
}

// These are POSIX TZ strings, where the sign is inverted: "UTC-2" is two hours ahead of UTC and
// "UTC+5" five behind. kSummerTime adds an hour from the last Sunday in March to the last Sunday
// in October, ending at 03:00.
constexpr const char *kAhead = "UTC-2";
constexpr const char *kBehind = "UTC+5";
constexpr const char *kSummerTime = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

TEST(DateConverter, PackedToWallClockTime)
{
    struct Case
    {
        std::uint16_t date, time;
        local_seconds expected;
    };
    // 0x58C1 has year 44, month 6, day 1, and 0x645C has hour 12, minute 34, and 28 × 2 = 56
    // seconds. In 0xFFFF the fields 31, 63 and 62 clamp to 23, 59 and 58. A date of 0 reads as
    // 1980-01-01.
    const Case cases[] = {
        {0x0000, 0x0000, wall(1980, 1, 1)},
        {0x58C1, 0x645C, wall(2024, 6, 1, 12, 34, 56)},
        {0x58C1, 0xFFFF, wall(2024, 6, 1, 23, 59, 58)}, // hour, minute, seconds clamped
        {0x58C1 | 0x01E0, 0, wall(2024, 12, 1)},        // month 15 becomes 12
        {0xFF9F, 0xBF7D, wall(2107, 12, 31, 23, 59, 58)},
        {(44 << 9) | (2 << 5) | 30, 0, wall(2024, 3, 1)}, // 30 February runs on
    };
    // Results must be the same in every zone, because localTime gives a wall-clock time.
    for (const char *zone : {"UTC", kAhead, kBehind}) {
        const TimeZone here(zone);
        for (const auto &c : cases)
            EXPECT_EQ(DateConverter::localTime(c.date, c.time), c.expected)
                << zone << " " << std::hex << c.date << " " << c.time;
    }
}

TEST(DateConverter, StoredWallClockTimeNamesThePointInTimeHere)
{
    struct Case
    {
        const char *zone;
        std::uint16_t date, time;
        sys_seconds expected;
    };
    // The stored 12:34:56 is wall-clock time in the zone given. Two hours ahead gives 10:34:56
    // UTC, and the summer-time zone subtracts 2 in June but only 1 in January.
    const Case cases[] = {
        {"UTC", 0x58C1, 0x645C, utc(2024, 6, 1, 12, 34, 56)},
        {kAhead, 0x58C1, 0x645C, utc(2024, 6, 1, 10, 34, 56)},
        {kBehind, 0x0000, 0x0000, utc(1980, 1, 1, 5)},
        {kSummerTime, 0x58C1, 0x645C, utc(2024, 6, 1, 10, 34, 56)}, // summer: +2
        {kSummerTime, 0x5821, 0x645C, utc(2024, 1, 1, 11, 34, 56)}, // winter: +1
    };
    for (const auto &c : cases) {
        const TimeZone here(c.zone);
        EXPECT_EQ(DateConverter::date(c.date, c.time), c.expected) << c.zone;
    }
}

TEST(DateConverter, TimeToPackedWallClockTime)
{
    struct Case
    {
        const char *zone;
        sys_seconds time;
        std::uint16_t date, packedTime;
    };
    // 0x0021 is 1980-01-01 (month 1, day 1), the lowest stamp written. The read test shows that a
    // date of 0 is also accepted on reading.
    const Case cases[] = {
        {"UTC", utc(2024, 6, 1, 12, 34, 56), 0x58C1, 0x645C},
        {"UTC", utc(2024, 6, 1, 12, 34, 57), 0x58C1, 0x645C}, // odd seconds round down
        {kAhead, utc(2024, 6, 1, 10, 34, 56), 0x58C1, 0x645C},
        {kSummerTime, utc(2024, 6, 1, 10, 34, 56), 0x58C1, 0x645C},
        {kSummerTime, utc(2024, 1, 1, 11, 34, 56), 0x5821, 0x645C},
        {"UTC", utc(1980, 1, 1), 0x0021, 0x0000},
        {"UTC", utc(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
        // Outside the range the whole stamp clamps, not only the year.
        {"UTC", utc(1975, 7, 14, 8, 30), 0x0021, 0x0000},
        {"UTC", utc(1969, 12, 31, 23, 59, 58), 0x0021, 0x0000},
        {"UTC", utc(2108, 1, 1), 0xFF9F, 0xBF7D},
        {"UTC", utc(2150, 6, 15, 12), 0xFF9F, 0xBF7D},
        {"UTC", sys_seconds{seconds(-(1LL << 60))}, 0x0021, 0x0000},
        {"UTC", sys_seconds{seconds(1LL << 60)}, 0xFF9F, 0xBF7D},
        // The clamp applies to the wall-clock time here.
        {kBehind, utc(1980, 1, 1, 3), 0x0021, 0x0000},
        {kAhead, utc(2107, 12, 31, 23), 0xFF9F, 0xBF7D},
    };
    for (const auto &c : cases) {
        const TimeZone here(c.zone);
        const DateConverter::Packed packed = DateConverter::fatTimestamp(c.time);
        EXPECT_EQ(packed, (DateConverter::Packed{c.date, c.packedTime}))
            << c.zone << " " << c.time.time_since_epoch().count();
    }
}

TEST(DateConverter, EveryStoredStampSurvivesARoundTrip)
{
    const TimeZone here(kAhead);
    // Stamps keep even seconds only.
    const sys_seconds first = utc(1980, 1, 1) - hours(2);
    const sys_seconds last = utc(2108, 1, 1) - hours(2);
    for (sys_seconds t = first; t < last; t += hours(7919) + seconds(75)) {
        const auto packed = DateConverter::fatTimestamp(t);
        // A stamp holds seconds/2, so the expected result is t rounded down to an even second.
        const sys_seconds even = t - seconds(t.time_since_epoch().count() % 2);
        EXPECT_EQ(DateConverter::date(packed.fatDate, packed.fatTime), even);
    }
}

TEST(DateConverter, NowIsTheCurrentTimeHere)
{
    const TimeZone here(kAhead);
    const auto before = floor<seconds>(system_clock::now());
    const DateConverter::Packed packed = DateConverter::now();
    const auto after = floor<seconds>(system_clock::now());
    const sys_seconds stored = DateConverter::date(packed.fatDate, packed.fatTime);
    // Truncation to an even second can place the stored time up to one second before `before`; the
    // test allows two.
    EXPECT_GE(stored, before - seconds(2));
    EXPECT_LE(stored, after);
}

TEST(DateConverter, DisplayShowsTheStoredWallClockTime)
{
    for (const char *zone : {"UTC", kAhead, kBehind}) {
        const TimeZone here(zone);
        // Dates display as DD.MM.YY HH:MM in wall-clock time, unchanged by the zone, and 2107
        // shows as 07.
        EXPECT_EQ(DateConverter::displayString(0x58C1, 0x645C), "01.06.24 12:34") << zone;
        EXPECT_EQ(DateConverter::displayString(0, 0), "01.01.80 00:00") << zone;
        EXPECT_EQ(DateConverter::displayString(0xFF9F, 0xBF7D), "31.12.07 23:59") << zone;
    }
}
