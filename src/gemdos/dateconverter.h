#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Packed FAT time stamps hold UTC wall-clock time.
struct DateConverter
{
    struct Packed
    {
        std::uint16_t fatDate = 0;
        std::uint16_t fatTime = 0;
        bool operator==(const Packed &) const = default;
    };

    // Impossible fields are clamped; never fails.
    static std::chrono::sys_seconds date(std::uint16_t fatDate, std::uint16_t fatTime);
    static Packed fatTimestamp(std::chrono::sys_seconds time);
    static Packed now();
    // "dd.MM.yy HH:mm" in the user's time zone.
    static std::string displayString(std::uint16_t fatDate, std::uint16_t fatTime);
};
