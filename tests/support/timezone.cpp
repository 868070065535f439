/*
 * Swaps TZ for one scope: saves any old value, sets the new one and calls tzset, then restores or
 * unsets it afterwards.
 */
#include "timezone.h"

#include <cstdlib>
#include <ctime>

TimeZone::TimeZone(const char *zone)
{
    if (const char *old = std::getenv("TZ"))
        m_previous = old;
    setenv("TZ", zone, 1);
    tzset();
}

TimeZone::~TimeZone()
{
    if (m_previous)
        setenv("TZ", m_previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
