// The keeper of the index in the long-lived processes: it makes a missing, stale or damaged
// index anew in the background, and leaves a current one alone.

#include "ListIndexKeeper.h"

#include "CrlfText.h"
#include "FixtureTree.h"
#include "ListFile.h"
#include "ListIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tolm;
using namespace std::chrono_literals;

namespace {

ListIndex::State stateOf(const std::string& list)
{
    ListFile file = ListFile::openForReading(list);
    ListIndex::State state;
    ListIndex::open(ListIndex::pathFor(list), file.fd(), &state);
    return state;
}

// Waits up to ten seconds for the keeper to have made count indexes.
bool madeBy(const ListIndexKeeper& keeper, std::uint64_t count)
{
    for (int i = 0; i < 1000 && keeper.made() < count; ++i)
        std::this_thread::sleep_for(10ms);
    return keeper.made() >= count;
}

std::vector<std::string> lines(const std::string& name)
{
    std::vector<std::string> out;
    for (int i = 0; i < 500; ++i)
        out.push_back("C:\\" + name + "\\" + std::to_string(i));
    return out;
}

} // namespace

TEST(ListIndexKeeper, MakesTheIndexAnewWhenItIsNotCurrent)
{
    test::FixtureTree dir;
    const std::string list = dir.touch("tolmwin.dat", test::crlfText(lines("first")));
    ListIndexKeeper keeper(list, 20ms);
    ASSERT_TRUE(madeBy(keeper, 1)); // missing at the start
    EXPECT_EQ(stateOf(list), ListIndex::State::Current);

    // Replaced by another process's scan, without an index of its own.
    dir.touch("new.tmp", test::crlfText(lines("second")));
    ListFile::replace(dir.path("new.tmp"), list);
    ASSERT_TRUE(madeBy(keeper, 2));
    EXPECT_EQ(stateOf(list), ListIndex::State::Current);

    // Damaged.
    dir.touch("tolmwin.idx", "TolmIdx1 but no more");
    keeper.listChanged();
    ASSERT_TRUE(madeBy(keeper, 3));
    EXPECT_EQ(stateOf(list), ListIndex::State::Current);

    // A current index is left alone.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(keeper.made(), 3u);
}

// The watcher's keeper wakes for nothing but what it is told: a list replaced without a word
// waits for the next change it hears of.
TEST(ListIndexKeeper, OneThatLooksOnlyWhenToldLooksAtTheStartAndAtEachWord)
{
    test::FixtureTree dir;
    const std::string list = dir.touch("tolmwin.dat", test::crlfText(lines("first")));
    ListIndexKeeper keeper(list, ListIndexKeeper::OnlyWhenTold);
    ASSERT_TRUE(madeBy(keeper, 1));
    EXPECT_EQ(stateOf(list), ListIndex::State::Current);

    dir.touch("new.tmp", test::crlfText(lines("second")));
    ListFile::replace(dir.path("new.tmp"), list);
    std::this_thread::sleep_for(300ms); // a keeper with a timer of 20 ms would have looked
    EXPECT_EQ(keeper.made(), 1u);
    EXPECT_EQ(stateOf(list), ListIndex::State::Stale);

    keeper.listChanged();
    ASSERT_TRUE(madeBy(keeper, 2));
    EXPECT_EQ(stateOf(list), ListIndex::State::Current);
}
