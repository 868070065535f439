#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Packed FAT time stamps hold the local wall-clock time, as TOS and every FAT driver write them;
// "local" is the time zone of this process (TZ).
struct DateConverter
{
    struct Packed
    {
        std::uint16_t fatDate = 0;
        std::uint16_t fatTime = 0;
        bool operator==(const Packed &) const = default;
    };

    // The wall-clock time stored; impossible fields are clamped. Never fails.
    static std::chrono::local_seconds localTime(std::uint16_t fatDate, std::uint16_t fatTime);
    // The point in time that the stored wall-clock time names here.
    static std::chrono::sys_seconds date(std::uint16_t fatDate, std::uint16_t fatTime);
    // The wall-clock time here at that point, moved as a whole into the range the fields hold:
    // 1980-01-01 00:00:00 to 2107-12-31 23:59:58.
    static Packed fatTimestamp(std::chrono::sys_seconds time);
    static Packed fatTimestamp(std::chrono::local_seconds wallClock);
    static Packed now();
    // "dd.MM.yy HH:mm" of the stored wall-clock time.
    static std::string displayString(std::uint16_t fatDate, std::uint16_t fatTime);
};
