#include "FoldedNeedle.h"
#include "TextCompare.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolm;

// The fast search must agree with the plain definitions on every input: bytes around the A-Z
// ranges, accented letters, and lengths on both sides of the sixteen-byte blocks.
TEST(LookupMatching, FastSearchAgreesWithThePlainDefinitions)
{
    const char alphabet[] = { 'a', 'A', 'b', 'B', '@', '`', '[', '{', 'z', 'Z', '\\', '\xC9',
        '\xE9', '\x01', '\xC1', '\xE1' };
    std::mt19937 random(12345);
    auto text = [&](size_t maxLength) {
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s)
            c = alphabet[random() % sizeof alphabet];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string needle = text(4);
        std::string haystack = text(40);
        if (needle.empty())
            continue;
        // Plant the needle, in mixed case, in every other haystack.
        if (round % 2 && haystack.size() >= needle.size()) {
            std::string planted = round % 4 == 1 ? toUpperAZ(needle) : needle;
            haystack.replace(
                random() % (haystack.size() - needle.size() + 1), needle.size(), planted);
        }
        FoldedNeedle folded(needle);
        ASSERT_EQ(folded.foundIn(haystack), containsFold(haystack, needle))
            << "needle " << needle << " in " << haystack;
        ASSERT_EQ(folded.equals(haystack.substr(0, needle.size())),
            equalsFold(haystack.substr(0, needle.size()), needle));
    }
}

TEST(LookupMatching, FoldsOnlyAToZ)
{
    EXPECT_TRUE(FoldedNeedle("WINDOWS").equals("windows"));
    EXPECT_FALSE(FoldedNeedle("\xC9T\xC9").equals("\xE9t\xE9"));
    EXPECT_TRUE(FoldedNeedle("\xC9T").foundIn("x\xC9tz"));
    EXPECT_FALSE(FoldedNeedle("\xC9T").foundIn("x\xE9tz"));
    EXPECT_FALSE(FoldedNeedle("@").foundIn(std::string(40, '`')));
    EXPECT_TRUE(FoldedNeedle("q").foundIn(std::string(31, 'x') + "Q"));
}
