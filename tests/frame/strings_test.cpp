// The string table as the host reads it through VEXO_Zelvane_G_zref, and the texts that the
// lookup returns through the cache kept in GlobalData.
#include "params/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/module_fixture.h"

namespace zv::test {
namespace {

using StringsTest = ModuleTest;

// The count of 37 includes the terminator, so keyed entries are 0 to 35 and index 36 ends the
// table. A new string has to raise both the count and the loop limit here.
TEST_F(StringsTest, DescriptorHoldsThirtySixKeyedEntriesAndTheTerminator) {
    const auto* d = reinterpret_cast<const StringTableDescriptor*>(*host.StringTableRef());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "VEXO_Zelvane");
    ASSERT_EQ(d->count, 37u);
    EXPECT_EQ(d->reserved, 0u);
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const StringTableEntry& e = d->entries[i];
        char prefix[32];
        // The number in a key must equal the entry's index: entry 7 has to begin with
        // "$$$/KZ/Zelvane/LStr/0007=". An entry inserted or moved without renumbering its
        // neighbours fails here.
        std::snprintf(prefix, sizeof prefix, "$$$/KZ/Zelvane/LStr/%04d=", i);
        ASSERT_NE(e.key, nullptr);
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        EXPECT_EQ(std::string(e.key).rfind(prefix, 0), 0u) << e.key;
        EXPECT_EQ(e.reserved1, 0u);
        EXPECT_EQ(e.reserved2, 0u);
        EXPECT_EQ(e.reserved3, 0u);
    }
    const StringTableEntry& end = d->entries[36];
    EXPECT_EQ(end.key, nullptr);
    // The terminator differs from keyed entries in more than its null key: its first two reserved
    // fields have all bits set, while the third stays 0.
    EXPECT_EQ(end.reserved1, ~std::uint64_t{0});
    EXPECT_EQ(end.reserved2, ~std::uint64_t{0});
    EXPECT_EQ(end.reserved3, 0u);
}

TEST_F(StringsTest, LookupReturnsTheDisplayedTexts) {
    host.Strings().SetCopyYear(2031);
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    struct Case {
        std::int32_t entry;
        const char* text;
    };
    const Case cases[] = {
        {1, ""},
        {27, ""},
        {20, "Edge Highlight (Force LQ)"},
        {28, "Tried to create undefined stream type"},
        {29, "Couldn\xE2\x80\x99t load App suite."},
        {30, "Couldn\xE2\x80\x99t release App suite."},
        {31, "Couldn\xE2\x80\x99t load Helper suite."},
        {32, "Couldn\xE2\x80\x99t release Helper suite."},
        {35, "z = z^2 + c|z = z^3 + c|z = z^5 + c|z = z^7 + c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_STREQ(LookupString(host.In(), c.entry), c.text);
    }
    const std::string notice = LookupString(host.In(), 26);
    EXPECT_NE(notice.find("\xC2\xA9 2031"), std::string::npos) << notice;
    EXPECT_EQ(host.Strings().BadCalls(), 0);
}

}  // namespace
}  // namespace zv::test
