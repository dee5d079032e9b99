#include "FoldedNeedle.h"
#include "LineMatcher.h"
#include "LineReader.h"
#include "LookupHits.h"
#include "TextCompare.h"

#include <gtest/gtest.h>

#include <optional>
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

// Searching a run of lines as a whole finds the line that checking line by line finds first.
TEST(LookupMatching, SearchInARunFindsTheFirstMatchingLine)
{
    const char alphabet[] = { 'a', 'B', 'b', '\\', '\\', '\r', '\n', 'c', ':' };
    const char* texts[] = { "a", "ab", "b\\a", "c:", "ba", "BAB" };
    std::mt19937 random(99);
    for (int round = 0; round < 20000; ++round) {
        std::string block(random() % 50, ' ');
        for (char& c : block)
            c = alphabet[random() % sizeof alphabet];
        const char* text = texts[random() % 6];
        auto rule = LineMatcher::Rule(random() % 4);
        size_t limit = 3 + random() % 8;
        LineMatcher matcher(text, rule, limit);

        // The lines by the reading rules, with where each begins.
        std::vector<std::pair<size_t, std::string>> lines;
        LineReader reader(block);
        std::string_view line;
        while (reader.next(line, LineReader::NoLimit))
            lines.emplace_back(
                size_t(line.data() - block.data()), std::string(line.substr(0, limit)));
        std::optional<std::string> expected;
        for (const auto& [start, cut] : lines) {
            if (matcher.matches(cut)) {
                expected = cut;
                break;
            }
        }
        std::optional<LineMatcher::Found> found = matcher.find(block, block.data());
        ASSERT_EQ(found.has_value(), expected.has_value())
            << round << " " << text << " in " << block;
        if (found) {
            ASSERT_EQ(std::string(found->line), *expected) << round;
        }
        ASSERT_EQ(LineMatcher::countLines(block), lines.size()) << round;
    }
}

// Each line of a run that the hits report is the first whose passes, by the plain rules, meet
// the wanted ones, and it is reported with exactly those passes: also where the text occurs
// twice on a line, where a line is cut at the limit, and when only the exact name is wanted.
TEST(LookupMatching, HitsJudgeEveryPassAsThePlainRulesDo)
{
    const char alphabet[] = { 'a', 'B', 'b', '\\', '\\', '\r', '\n', 'c', ':' };
    const char* texts[] = { "a", "ab", "b\\a", "c:", "ba", "BAB", "b" };
    std::mt19937 random(7);
    auto plainPasses = [](std::string_view line, const std::string& text) {
        unsigned passes = containsFold(line, text) ? LookupHits::LineContains : 0;
        size_t slash = line.rfind('\\');
        if (slash != std::string_view::npos && slash + 1 < line.size()) {
            std::string_view name = line.substr(slash + 1);
            if (equalsFold(name, text))
                passes |= LookupHits::NameEquals;
            if (containsFold(name, text))
                passes |= LookupHits::NameContains;
        }
        return passes;
    };
    for (int round = 0; round < 40000; ++round) {
        std::string block(random() % 60, ' ');
        for (char& c : block)
            c = alphabet[random() % sizeof alphabet];
        const std::string text = texts[random() % 7];
        const size_t limit = 3 + random() % 8;
        const unsigned wanted = 1 + random() % 7;
        LookupHits hits(text, limit);

        std::optional<std::pair<std::string, unsigned>> expected;
        LineReader reader(block);
        std::string_view line;
        while (reader.next(line, limit)) {
            if (unsigned passes = plainPasses(line, text) & wanted) {
                expected = { std::string(line), passes };
                break;
            }
        }
        std::optional<LookupHits::Hit> hit = hits.find(block, block.data(), wanted);
        ASSERT_EQ(hit.has_value(), expected.has_value())
            << round << " " << text << " in " << block << " wanted " << wanted;
        if (hit) {
            ASSERT_EQ(std::string(hit->line), expected->first) << round;
            ASSERT_EQ(hit->passes, expected->second) << round;
        }
    }
}
