#include "FindProgress.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolm;

TEST(FindProgress, ScalesAnyLineCountOntoTheBar)
{
    struct Case {
        std::uint64_t lines;
        std::uint64_t steps;
        int maximum;
        int position;
    } cases[] = {
        { 0, 0, 0, 0 }, // an empty list
        { 10, 3, 10, 3 }, // small lists step one by one
        { 65535, 65535, 65535, 65535 },
        { 131070, 65535, 65535, 32767 }, // twice the range: half way is half the bar
        { 131070, 131070, 65535, 65535 },
        { 1'000'000, 1, 65535, 0 },
        { 1'000'000, 999'999, 65535, 65534 },
        { 1'000'000, 1'000'000, 65535, 65535 },
        { 10, 25, 10, 10 }, // a list that grew after the count stops at the end
        { std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max() / 2,
            65535, 32767 },
    };
    for (const Case& c : cases) {
        FindProgress progress(c.lines);
        EXPECT_EQ(progress.maximum(), c.maximum) << c.lines;
        EXPECT_EQ(progress.position(c.steps), c.position) << c.lines << " " << c.steps;
    }
}
