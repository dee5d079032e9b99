/*
 * Pins case folding that touches ASCII letters alone, for whole-string equality, substring search
 * and upper-casing; higher bytes must come through unchanged.
 */
#include "TextCompare.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(TextCompare, FoldsOnlyAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        { "WINDOWS", "windows", true },
        { "Temp", "tEMP", true },
        { "temp", "temps", false },
        { "\xC9t\xE9", "\xE9t\xE9", false }, // Latin-1 capital E acute vs small: not folded
        { "a[b", "A[B", true },
        { "@", "`", false }, // the bytes just outside A-Z / a-z stay apart
        { "", "", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(equalsFold(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(TextCompare, ContainsIsAContiguousFoldedRun)
{
    EXPECT_TRUE(containsFold("C:\\WINDOWS\\SYSTEM", "windows\\sys"));
    EXPECT_TRUE(containsFold("TEMPFILES", "temp"));
    // The four letters occur in order, but the hyphens between them break the run.
    EXPECT_FALSE(containsFold("T-E-M-P", "temp"));
    EXPECT_FALSE(containsFold("tem", "temp"));
    // An empty needle counts as found.
    EXPECT_TRUE(containsFold("abc", ""));
    // The comma and byte E9 stay.
    EXPECT_EQ(toUpperAZ("d,e\xE9z"), "D,E\xE9Z");
}
