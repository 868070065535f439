/*
 * Tests GEMDOSEntry's display text and identity. Names join base and extension with a dot, and
 * sizes show in KB or MB unless the folder bit is set. Equality and hashing follow only the id.
 * EntryId must produce random version-4 UUID text that parses back case-insensitively, and it must
 * refuse malformed text.
 */
#include "gemdos/gemdosentry.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

// The default archive attribute makes the entry a plain file.
GEMDOSEntry entryOfSize(std::uint32_t size, std::uint8_t attributes = FileAttributes::archive)
{
    GEMDOSEntry entry;
    entry.fileSize = size;
    entry.attributes.rawValue = attributes;
    return entry;
}

} // namespace

TEST(GEMDOSEntry, DisplayName)
{
    GEMDOSEntry entry;
    entry.name83 = {"README", "TXT"};
    EXPECT_EQ(entry.displayName(), "README.TXT");
    entry.name83 = {"GAMES", ""};
    EXPECT_EQ(entry.displayName(), "GAMES");
}

TEST(GEMDOSEntry, SizeString)
{
    // 1536 / 1024 = 1.5, and 0xFFFFFFFF / 1048576 rounds to 4096.0, so the largest size still
    // shows in MB with one decimal.
    EXPECT_EQ(entryOfSize(1536).sizeString(), "1.5 KB");
    EXPECT_EQ(entryOfSize(0xFFFFFFFF).sizeString(), "4096.0 MB");
    EXPECT_EQ(entryOfSize(5000, FileAttributes::directory).sizeString(), "<DIR>");
    // The folder bit inside 0x18 gives <DIR> whatever the size.
    EXPECT_EQ(entryOfSize(0, 0x18).sizeString(), "<DIR>");
}

TEST(GEMDOSEntry, EqualityIsIdentity)
{
    GEMDOSEntry a;
    a.id = EntryId::random();
    a.name83 = {"A", ""};
    GEMDOSEntry b = a;
    b.name83 = {"B", ""};
    b.fileSize = 7;
    // A different name and size still compare equal, because only the id counts.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GEMDOSEntry>{}(a), std::hash<GEMDOSEntry>{}(b));
    GEMDOSEntry c = a;
    c.id = EntryId::random();
    EXPECT_NE(a, c);
}

TEST(EntryId, RandomIdsAreDistinctWellFormedUUIDs)
{
    std::unordered_set<EntryId> seen;
    for (int i = 0; i < 1000; ++i) {
        const EntryId id = EntryId::random();
        EXPECT_TRUE(seen.insert(id).second);
        const std::string text = id.toString();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 holds the version digit and index 19 the variant digit, which is 8, 9, A or B.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(EntryId::fromString(text), id);
    }
}

TEST(EntryId, TextForm)
{
    const EntryId id{0x1B4E28BA2FA141D2ULL, 0x883F0016D3CCA427ULL};
    EXPECT_EQ(id.toString(), "1B4E28BA-2FA1-41D2-883F-0016D3CCA427");
    EXPECT_EQ(EntryId::fromString("1b4e28ba-2fa1-41d2-883f-0016d3cca427"), id);
    // The refused forms are empty text, one digit short, one digit too many, a moved hyphen, a
    // non-hex digit and a wrong separator.
    for (const char *bad :
         {"", "1B4E28BA-2FA1-41D2-883F-0016D3CCA42", "1B4E28BA-2FA1-41D2-883F-0016D3CCA4277",
          "1B4E28BA2FA1-41D2-883F-0016D3CCA427-", "1B4E28BA-2FA1-41D2-883F-0016D3CCA42G",
          "1B4E28BA-2FA1+41D2-883F-0016D3CCA427"})
        EXPECT_FALSE(EntryId::fromString(bad).has_value()) << bad;
}
