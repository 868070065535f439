/*
 * These tests cover uniqueShortName, which takes a wanted 8.3 name and a predicate telling whether
 * a candidate is taken. It returns the name itself when it is free, and otherwise the first free
 * "~N" variant. Each result is also checked to still encode as a valid 8.3 name.
 */
#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/uniqueshortname.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(UniqueShortName, GivesTheFirstFreeNumericTailThatStaysAValidName)
{
    struct Case
    {
        std::string name;
        std::set<std::string, std::less<>> taken;
        std::string expected;
    };
    const std::set<std::string, std::less<>> oneToNine = [] {
        std::set<std::string, std::less<>> names{"QUARTERL.TXT"};
        for (int i = 1; i <= 9; ++i)
            names.insert("QUARTE~" + std::to_string(i) + ".TXT");
        return names;
    }();
    // The tail replaces the end of the stem, so stem and tail together stay within eight
    // characters. With ~1 to ~9 taken, "QUARTE~10" would be nine, so the stem shortens to QUART.
    const Case cases[] = {
        {"QUARTERL.TXT", {}, "QUARTERL.TXT"},
        {"QUARTERL.TXT", {"QUARTERL.TXT"}, "QUARTE~1.TXT"},
        {"QUARTERL.TXT", {"QUARTERL.TXT", "QUARTE~1.TXT"}, "QUARTE~2.TXT"},
        {"QUARTERL.TXT", oneToNine, "QUART~10.TXT"},
        {"README", {"README"}, "README~1"},
        {"A.B", {"A.B"}, "A~1.B"},
        // Characters of the Atari set count as one each, however long their UTF-8 is.
        {"ÄÖÜÄÖÜÄÖ.TXT", {"ÄÖÜÄÖÜÄÖ.TXT"}, "ÄÖÜÄÖÜ~1.TXT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string unique = uniqueShortName(
            c.name, [&](std::string_view candidate) { return c.taken.contains(candidate); });
        EXPECT_EQ(unique, c.expected);
        EXPECT_TRUE(Filename83::encode(unique).has_value());
    }
}

// The predicate reports every candidate as taken, so the search runs out of tails and has to
// throw.
TEST(UniqueShortName, FailsWhenEveryNameIsTaken)
{
    EXPECT_THROW(uniqueShortName("A.TXT", [](std::string_view) { return true; }), GEMDOSError);
}

} // namespace
