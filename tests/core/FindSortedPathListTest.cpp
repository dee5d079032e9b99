/*
 * Checks a list that keeps paths ordered by a comparison which folds ASCII case first and falls
 * back to raw bytes. Paths go in as batches and are read back by row, and a handle taken from a
 * row must still give its path and current row after later inserts. The widest check sorts the
 * same random paths with std::sort and that comparison.
 */
#include "SortedPathList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace tolm;

namespace {

std::vector<std::string> contents(const SortedPathList& list)
{
    std::vector<std::string> out;
    for (std::size_t row = 0; row < list.size(); ++row)
        out.emplace_back(list.at(row));
    return out;
}

void insertAll(SortedPathList& list, std::vector<std::string> paths)
{
    // The batch holds views into paths, which is destroyed on return, so the later reads rely on
    // the list having its own bytes.
    std::vector<std::string_view> batch(paths.begin(), paths.end());
    list.insert(batch);
}

} // namespace

TEST(FindSortedPathList, OrdersIgnoringLetterCase)
{
    SortedPathList list;
    insertAll(list, { "C:\\WINDOWS\\B.TXT", "C:\\a.txt", "C:\\WINDOWS\\.", "C:\\A.TXT", "D:\\x" });
    insertAll(list, { "c:\\windows\\a.txt", "C:\\WINDOWS\\.." });
    EXPECT_EQ(contents(list),
        (std::vector<std::string> { "C:\\A.TXT", "C:\\a.txt", "C:\\WINDOWS\\.", "C:\\WINDOWS\\..",
            "c:\\windows\\a.txt", "C:\\WINDOWS\\B.TXT", "D:\\x" }));
}

TEST(FindSortedPathList, CompareFoldsOnlyAsciiLettersAndBreaksTiesByBytes)
{
    EXPECT_LT(SortedPathList::compare("C:\\A.TXT", "C:\\WINDOWS\\B.TXT"), 0);
    // Raw bytes would give the opposite, since 'a' (0x61) is above 'A' (0x41); folded, c before d
    // decides.
    EXPECT_LT(SortedPathList::compare("abc", "ABD"), 0);
    EXPECT_LT(SortedPathList::compare("ABC", "abc"), 0); // equal folded: bytes decide
    EXPECT_EQ(SortedPathList::compare("same", "same"), 0);
    EXPECT_LT(SortedPathList::compare("ab", "abc"), 0);
    // Holds when bytes compare as unsigned: as a signed char, 0xC3 is negative and would sort
    // before 'z'.
    EXPECT_LT(SortedPathList::compare("z", "\xC3\xA9"), 0); // bytes above 127 after ASCII
    // differences beyond the first word, in the word skip and in the tail
    EXPECT_LT(SortedPathList::compare("C:\\long\\folder\\Name1", "C:\\long\\folder\\name2"), 0);
    EXPECT_GT(SortedPathList::compare("C:\\long\\folder\\X", "C:\\long\\folder\\a"), 0);
}

// Many batches of random paths, nearly sorted runs and shuffled ones, against a plain sort:
// the list must hold the same multiset in the same order, and find every stored path's row.
TEST(FindSortedPathList, MatchesAPlainSortOverManyBatches)
{
    std::mt19937 random(7);
    // Letters in both cases make paths that are equal when folded, and short lengths make exact
    // doubles likely.
    const char alphabet[] = { 'a', 'B', 'b', 'A', '\\', '.', 'z', '\xE9' };
    auto randomPath = [&] {
        std::string path = "C:\\";
        std::size_t length = 1 + random() % 12;
        for (std::size_t i = 0; i < length; ++i)
            path += alphabet[random() % sizeof alphabet];
        return path;
    };
    SortedPathList list;
    std::vector<std::string> reference;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> batch;
        std::size_t count = random() % 400;
        for (std::size_t i = 0; i < count; ++i)
            batch.push_back(randomPath());
        // Byte order puts 'B' before 'a', unlike the list's order, so these batches arrive nearly
        // sorted.
        if (round % 2)
            std::sort(batch.begin(), batch.end());
        reference.insert(reference.end(), batch.begin(), batch.end());
        insertAll(list, batch);
    }
    // Ties mean identical bytes, so an unstable sort still gives one possible result.
    std::sort(reference.begin(), reference.end(), [](const std::string& a, const std::string& b) {
        return SortedPathList::compare(a, b) < 0;
    });
    ASSERT_EQ(list.size(), reference.size());
    EXPECT_EQ(contents(list), reference);
    for (std::size_t row = 0; row < list.size(); row += 97)
        EXPECT_EQ(list.rowOf(list.handleAt(row)), row);
}

TEST(FindSortedPathList, KeepsHandlesAcrossInsertsAndEmptiesOnClear)
{
    SortedPathList list;
    insertAll(list, { "C:\\m" });
    SortedPathList::Handle m = list.handleAt(0);
    std::vector<std::string> before;
    for (int i = 0; i < 3000; ++i)
        before.push_back("C:\\a" + std::to_string(i));
    insertAll(list, before);
    EXPECT_EQ(SortedPathList::text(m), "C:\\m");
    // All 3000 new paths sort before "C:\m", which moves from row 0 to row 3000.
    EXPECT_EQ(list.rowOf(m), 3000u);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    insertAll(list, { "C:\\b", "C:\\a" });
    EXPECT_EQ(contents(list), (std::vector<std::string> { "C:\\a", "C:\\b" }));
}
