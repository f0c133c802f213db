/*
 * Tests Clock's two modes. In manual mode, ticks and the performance counter move only through
 * advanceMs or delay. In real mode, delay sleeps on the wall clock. setManual(false) at the end
 * puts real mode back for later tests.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Clock, ManualModeStandsStillUntilAdvanced)
{
    Clock::setManual(true);
    const uint64_t t0 = Clock::ticks();
    const uint64_t c0 = Clock::performanceCounter();
    EXPECT_EQ(Clock::ticks(), t0);
    Clock::advanceMs(250);
    EXPECT_EQ(Clock::ticks(), t0 + 250);
    // Milliseconds turn into counts as ms x frequency / 1000.
    EXPECT_EQ(Clock::performanceCounter() - c0, 250u * Clock::performanceFrequency() / 1000);
    Clock::delay(16);  // no sleep: the clock moves on
    EXPECT_EQ(Clock::ticks(), t0 + 266);
    // The check reads the counter as nanoseconds: 266 ms after c0.
    EXPECT_NEAR(Clock::seconds() - static_cast<double>(c0) / 1e9, 0.266, 1e-9);
    Clock::setManual(false);
}

TEST(Clock, RealModeFollowsTheWallClock)
{
    const uint64_t t0 = Clock::ticks();
    Clock::delay(20);
    const uint64_t elapsed = Clock::ticks() - t0;
    EXPECT_GE(elapsed, 20u);
    // The wide upper bound allows for a busy machine.
    EXPECT_LT(elapsed, 2000u);
}
