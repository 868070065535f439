/*
 * Checks sizeText: whole bytes below 1024, then one decimal of KB or MB, always with a decimal
 * point whatever the numeric locale.
 */
#include "base/sizetext.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(SizeText, StepsUpAtEachPowerOf1024)
{
    struct Case
    {
        std::uint64_t size;
        const char *expected;
    };
    const Case cases[] = {
        {0, "0 B"},          {1023, "1023 B"},     {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {737280, "720.0 KB"}, {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"}, {1474560, "1.4 MB"},  {0xFFFFFFFF, "4096.0 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sizeText(c.size), c.expected) << c.size;
}

TEST(SizeText, IgnoresTheNumericLocale)
{
    // A locale with a decimal comma, when the system has one.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(sizeText(1536), "1.5 KB");
    std::setlocale(LC_NUMERIC, previous.c_str());
    // The check runs under the current locale even when de_DE is missing, and only then is the
    // test marked skipped.
    if (!changed)
        GTEST_SKIP() << "no de_DE locale installed";
}
