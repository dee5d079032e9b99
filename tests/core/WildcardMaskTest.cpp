#include "WildcardMask.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(WildcardMask, MatchesByTheFinderRules)
{
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        // case of A to Z ignored, the name as stored
        { "readme.txt", "README.TXT", true },
        { "README.TXT", "readme.txt", true },
        { "readme.txt", "readme.txt.bak", false },
        { "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false }, // accented letters are not folded
        // "*.*" and friends match every name, a name without a dot and "." and ".." included
        { "*.*", "WIN.INI", true },
        { "*.*", "SYSTEM", true },
        { "*.*", ".", true },
        { "*.*", "..", true },
        { "*", "noext", true },
        { "**", "x", true },
        // a trailing ".*" also admits the bare name
        { "readme.*", "README", true },
        { "readme.*", "readme.md", true },
        { "readme.*", "readmex", false },
        // several stars
        { "*a*b*", "xxAyyBzz", true },
        { "*a*b*", "ab", true },
        { "*a*b*", "ba", false },
        { "a*b*c", "abcbc", true },
        { "a*b*c", "abcb", false },
        { "*.tar.*", "x.tar.gz", true },
        { "*.txt", "notes.txt", true },
        { "*.txt", "notes.TXT", true },
        { "*.txt", ".txt", true },
        { "*.txt", "txt", false },
        { "*.txt", "notes.txt~", false },
        // "?" is exactly one character, also at the end and for a multi-byte one
        { "a?", "ab", true },
        { "a?", "a", false },
        { "a?", "abc", false },
        { "???", "ab", false },
        { "?.c", "\xC3\xA9.c", true },
        { "?", "\xE2\x82\xAC", true },
        { "??", "\xE2\x82\xAC", false },
        { "*?x", "\xC3\xA9x", true },
        // no dot: the whole name, not a prefix and not the name with an extension
        { "system", "SYSTEM", true },
        { "system", "system.ini", false },
        { "system", "system32", false },
        // only dots
        { ".", ".", true },
        { ".", "..", false },
        { "..", "..", true },
        { "..", ".", false },
        { "...", "..", false },
        { ".*", ".bashrc", true },
        { ".*", "bashrc", false },
        // a path separator in the mask matches nothing, even a name that looks alike
        { "sub/a.txt", "a.txt", false },
        { "sub\\a.txt", "a.txt", false },
        { "*\\*", "a", false },
        { "/", "/", false },
        { "", "", false },
        { "", "a", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMask(c.mask).matches(c.name), c.match)
            << "mask '" << c.mask << "' name '" << c.name << "'";
}

TEST(WildcardMask, SeparatorsAndEmptyMaskAreKnownToMatchNothing)
{
    EXPECT_TRUE(WildcardMask("a/b").matchesNothing());
    EXPECT_TRUE(WildcardMask("..\\*").matchesNothing());
    EXPECT_TRUE(WildcardMask("").matchesNothing());
    EXPECT_FALSE(WildcardMask("*.*").matchesNothing());
    EXPECT_FALSE(WildcardMask("..").matchesNothing());
}

TEST(WildcardMask, ManyStarsStayFast)
{
    // A naive recursive matcher needs exponential time here; ours answers at once.
    std::string name(2000, 'a');
    EXPECT_FALSE(WildcardMask("*a*a*a*a*a*a*a*a*a*a*a*a*b").matches(name));
    EXPECT_TRUE(WildcardMask("*a*a*a*a*a*a*a*a*a*a*a*a*").matches(name));
}
