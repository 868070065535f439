#pragma once

#include <optional>
#include <string>

// Sets the process's time zone (TZ, in the C library's notation: "UTC-2" is two hours ahead of
// UTC) for one scope and puts the old one back.
class TimeZone
{
public:
    explicit TimeZone(const char *zone);
    TimeZone(const TimeZone &) = delete;
    TimeZone &operator=(const TimeZone &) = delete;
    ~TimeZone();

private:
    std::optional<std::string> m_previous;
};
