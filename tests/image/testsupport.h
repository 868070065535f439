/*
 * Helpers for matching error texts: diskImageErrorText runs an operation and returns the thrown
 * DiskImageError's description, throwing logic_error if none comes, and invalidFormatText adds the
 * invalidFormat prefix.
 */
#pragma once

#include "image/diskimageerror.h"

#include <functional>
#include <stdexcept>
#include <string>

// The description of the DiskImageError the operation throws.
inline std::string diskImageErrorText(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const DiskImageError &e) {
        return e.description();
    }
    throw std::logic_error("no DiskImageError");
}

inline std::string invalidFormatText(const std::string &text)
{
    return "Invalid disk image format: " + text;
}
