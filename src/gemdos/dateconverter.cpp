#include "gemdos/dateconverter.h"

#include <algorithm>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr int kEpochYear = 1980;

} // namespace

sys_seconds DateConverter::date(std::uint16_t fatDate, std::uint16_t fatTime)
{
    const int year = (fatDate >> 9) + kEpochYear;
    const unsigned month = std::clamp((fatDate >> 5) & 0x0Fu, 1u, 12u);
    const unsigned day = std::max(fatDate & 0x1Fu, 1u);
    const int hour = std::min(fatTime >> 11, 23);
    const int minute = std::min((fatTime >> 5) & 0x3F, 59);
    const int second = std::min(fatTime & 0x1F, 29) * 2;
    // A day past the month's end (30 February) runs on into the next month.
    const sys_days firstOfMonth{std::chrono::year(year) / std::chrono::month(month) / 1};
    return firstOfMonth + days(day - 1) + hours(hour) + minutes(minute) + seconds(second);
}

DateConverter::Packed DateConverter::fatTimestamp(sys_seconds time)
{
    const sys_days day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{time - day};
    const int yearsSinceEpoch = std::max(int(ymd.year()) - kEpochYear, 0);
    Packed packed;
    // From 2108 on the seven year bits wrap around.
    packed.fatDate = static_cast<std::uint16_t>((yearsSinceEpoch * 512) % 65536 +
                                                (unsigned(ymd.month()) & 0x0F) * 32 +
                                                (unsigned(ymd.day()) & 0x1F));
    packed.fatTime = static_cast<std::uint16_t>(clock.hours().count() * 2048 +
                                                (clock.minutes().count() & 0x3F) * 32 +
                                                ((clock.seconds().count() / 2) & 0x1F));
    return packed;
}

DateConverter::Packed DateConverter::now()
{
    return fatTimestamp(floor<seconds>(system_clock::now()));
}

std::string DateConverter::displayString(std::uint16_t fatDate, std::uint16_t fatTime)
{
    const std::time_t t = system_clock::to_time_t(date(fatDate, fatTime));
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[32];
    const std::size_t length = std::strftime(text, sizeof(text), "%d.%m.%y %H:%M", &local);
    return std::string(text, length);
}
