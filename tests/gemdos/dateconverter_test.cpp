#include "gemdos/dateconverter.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono;

sys_seconds utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0)
{
    return sys_days{year(y) / month(mo) / day(d)} + hours(h) + minutes(mi) + seconds(s);
}

// Sets TZ for one test and puts the old value back.
class TimeZone
{
public:
    explicit TimeZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};

} // namespace

TEST(DateConverter, PackedToTime)
{
    struct Case
    {
        std::uint16_t date, time;
        sys_seconds expected;
    };
    const Case cases[] = {
        {0x0000, 0x0000, utc(1980, 1, 1)},
        {0x58C1, 0x645C, utc(2024, 6, 1, 12, 34, 56)},
        {0x58C1, 0xFFFF, utc(2024, 6, 1, 23, 59, 58)}, // hour, minute, seconds clamped
        {0x58C1 | 0x01E0, 0, utc(2024, 12, 1)},        // month 15 becomes 12
        {0xFF9F, 0xBF7D, utc(2107, 12, 31, 23, 59, 58)},
        {(44 << 9) | (2 << 5) | 30, 0, utc(2024, 3, 1)}, // 30 February runs on
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateConverter::date(c.date, c.time), c.expected)
            << std::hex << c.date << " " << c.time;
}

TEST(DateConverter, TimeToPacked)
{
    struct Case
    {
        sys_seconds time;
        std::uint16_t date, packedTime;
    };
    const Case cases[] = {
        {utc(2024, 6, 1, 12, 34, 56), 0x58C1, 0x645C},
        {utc(2024, 6, 1, 12, 34, 57), 0x58C1, 0x645C}, // odd seconds round down
        {utc(1980, 1, 1), 0x0021, 0x0000},
        {utc(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
        {utc(2108, 1, 1), 0x0021, 0x0000},         // the year wraps
        {utc(1975, 7, 14, 8, 30), 0x00EE, 0x43C0}, // only the year is clamped
        {utc(1969, 12, 31, 23, 59, 58), 0x019F, 0xBF7D},
    };
    for (const auto &c : cases) {
        const DateConverter::Packed packed = DateConverter::fatTimestamp(c.time);
        EXPECT_EQ(packed.fatDate, c.date) << c.time.time_since_epoch().count();
        EXPECT_EQ(packed.fatTime, c.packedTime) << c.time.time_since_epoch().count();
    }
}

TEST(DateConverter, EveryStoredStampSurvivesARoundTrip)
{
    // Stamps keep even seconds only.
    for (sys_seconds t = utc(1980, 1, 1); t < utc(2108, 1, 1); t += hours(7919) + seconds(75)) {
        const auto packed = DateConverter::fatTimestamp(t);
        const sys_seconds even = t - seconds(t.time_since_epoch().count() % 2);
        EXPECT_EQ(DateConverter::date(packed.fatDate, packed.fatTime), even);
    }
}

TEST(DateConverter, NowIsTheCurrentUTCTime)
{
    const auto before = floor<seconds>(system_clock::now());
    const DateConverter::Packed packed = DateConverter::now();
    const auto after = floor<seconds>(system_clock::now());
    const sys_seconds stored = DateConverter::date(packed.fatDate, packed.fatTime);
    EXPECT_GE(stored, before - seconds(2));
    EXPECT_LE(stored, after);
}

TEST(DateConverter, DisplayShowsLocalTime)
{
    {
        const TimeZone zone("UTC-2"); // two hours ahead of UTC
        EXPECT_EQ(DateConverter::displayString(0x58C1, 0x645C), "01.06.24 14:34");
    }
    {
        const TimeZone zone("UTC");
        EXPECT_EQ(DateConverter::displayString(0x58C1, 0x645C), "01.06.24 12:34");
        EXPECT_EQ(DateConverter::displayString(0, 0), "01.01.80 00:00");
    }
    {
        const TimeZone zone("UTC+5");
        EXPECT_EQ(DateConverter::displayString(0, 0), "31.12.79 19:00");
    }
}
