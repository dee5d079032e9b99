/*
 * Pins down when a countdown starts: on enabling, and on a changed interval while enabled, but not
 * on a repeated value or a change made while disabled; the counts add up from step to step.
 */
#include "TTimer.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(TrayTimer, CountdownRestartsOnlyOnChange)
{
    TTimer timer;
    EXPECT_FALSE(timer.Enabled());
    timer.setInterval(1800000);
    EXPECT_EQ(timer.countdownStarts(), 0); // disabled: nothing runs

    timer.setEnabled(true);
    EXPECT_EQ(timer.countdownStarts(), 1);
    timer.setEnabled(true);
    timer.setInterval(1800000);
    EXPECT_EQ(timer.countdownStarts(), 1);

    timer.setInterval(600000);
    EXPECT_EQ(timer.countdownStarts(), 2);
    EXPECT_EQ(timer.Interval(), 600000);

    timer.setEnabled(false);
    timer.setInterval(900000);
    EXPECT_EQ(timer.countdownStarts(), 2);
    timer.setEnabled(true);
    EXPECT_EQ(timer.countdownStarts(), 3);
}
