/*
 * Checks VRTimer, a frame timer fed either by headset display times through updateFromDisplayTime
 * or by the wall clock through tick. The fixture puts Clock in manual mode for each test, so
 * Clock::advanceMs sets exactly how much wall time passes. The cases trace several behaviours: the
 * clamp of a display-time difference to one 60 Hz period, the fixed-step accumulator, and the
 * split between frameDelta and realFrameDelta. They also trace how a feed takes over frame
 * counting from tick and hands it back when feeds stop.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "vr/VRTimer.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace {

// One millisecond in display-time units, so 40 * ms is a 40 ms step.
constexpr int64_t ms = 1000000;         // nanoseconds
constexpr int64_t start = 5000000000;   // an arbitrary first display time
// The fallback delta: the first feed and every clamped difference give exactly this float, hence
// EXPECT_EQ rather than a tolerance.
const float period = 1.0f / 60.0f;

class VRTimerTest : public ::testing::Test {
protected:
    // TearDown switches manual mode off again so the setting does not carry into other tests.
    void SetUp() override { Clock::setManual(true); }
    void TearDown() override { Clock::setManual(false); }
};

} // namespace

TEST_F(VRTimerTest, FirstFeedGivesOnePeriodAndCountsNothing)
{
    VRTimer timer;
    timer.updateFromDisplayTime(start);
    EXPECT_EQ(timer.frameDelta(), period);
    EXPECT_EQ(timer.frameCount(), 0);
    EXPECT_EQ(timer.totalTime(), 0.0);
    EXPECT_EQ(timer.accumulator(), 0.0f);
    EXPECT_EQ(timer.lastDisplayTime(), start);
    EXPECT_EQ(timer.clampPeriod(), period);
}

TEST_F(VRTimerTest, FeedDifferencesAndClamps)
{
    struct Case {
        const char* name;
        int64_t step;   // display time after the previous feed
        float expected;
    };
    // Accepted differences run from 1 ms up to 2.5 periods (2.5 / 60 s, about 41.67 ms): 41 ms
    // passes, 42 ms becomes one period, and so do 0.5 ms, zero and backward steps.
    const Case cases[] = {
        {"40 ms", 40 * ms, 0.04f},
        {"33 ms", 33 * ms, 0.033f},
        {"exactly 1 ms", 1 * ms, 0.001f},
        {"41 ms, under 2.5 periods", 41 * ms, 0.041f},
        {"42 ms, over 2.5 periods", 42 * ms, period},
        {"50 ms", 50 * ms, period},
        {"0.5 ms", ms / 2, period},
        {"same display time", 0, period},
        {"backwards", -5 * ms, period},
        {"a second", 1000 * ms, period},
    };
    // A fresh timer for each case: the first feed only records the display time, so the second is
    // the one measured and the only one counted.
    for (const Case& c : cases) {
        VRTimer timer;
        timer.updateFromDisplayTime(start);
        timer.updateFromDisplayTime(start + c.step);
        EXPECT_EQ(timer.frameDelta(), c.expected) << c.name;
        EXPECT_EQ(timer.frameCount(), 1) << c.name;
        EXPECT_DOUBLE_EQ(timer.totalTime(), static_cast<double>(c.expected)) << c.name;
        EXPECT_EQ(timer.accumulator(), c.expected) << c.name;
        EXPECT_EQ(timer.lastDisplayTime(), start + c.step) << c.name;
    }
}

TEST_F(VRTimerTest, FeedsFillTheFixedStepAccumulator)
{
    VRTimer timer;
    timer.updateFromDisplayTime(start);
    timer.updateFromDisplayTime(start + 40 * ms);
    EXPECT_TRUE(timer.consumeFixedStep());
    // A 40 ms frame minus one 1/30 s step leaves about 6.7 ms, too little for a second step.
    EXPECT_NEAR(timer.accumulator(), 0.04f - 1.0f / 30.0f, 1e-6);
    EXPECT_FALSE(timer.consumeFixedStep());

    VRTimer slow;
    slow.updateFromDisplayTime(start);
    slow.updateFromDisplayTime(start + 33 * ms);
    // 33 ms is just under the 33.3 ms step; the second 33 ms frame brings the total to 66 ms,
    // enough for one step.
    EXPECT_FALSE(slow.consumeFixedStep());
    slow.updateFromDisplayTime(start + 66 * ms);
    EXPECT_TRUE(slow.consumeFixedStep());
    EXPECT_EQ(slow.frameCount(), 2);
    EXPECT_NEAR(slow.totalTime(), 0.066, 1e-6);
}

TEST_F(VRTimerTest, WildDisplayTimesAreClampedNotOverflowed)
{
    VRTimer timer;
    // From max to min the raw difference would not fit in int64; the test expects one period here,
    // and again on the way back up.
    timer.updateFromDisplayTime(std::numeric_limits<int64_t>::max());
    timer.updateFromDisplayTime(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(timer.frameDelta(), period);
    timer.updateFromDisplayTime(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(timer.frameDelta(), period);
    EXPECT_EQ(timer.frameCount(), 2);
}

TEST_F(VRTimerTest, RealFrameDeltaFollowsTheClockNotTheHeadset)
{
    VRTimer timer;
    Clock::advanceMs(7);
    timer.updateFromDisplayTime(start);
    // On the first feed realFrameDelta measures wall time from construction (7 ms), while
    // frameDelta is the fallback period.
    EXPECT_NEAR(timer.realFrameDelta(), 0.007f, 1e-6) << "measured from construction on the first feed";
    Clock::advanceMs(20);
    timer.updateFromDisplayTime(start + 11 * ms);
    EXPECT_NEAR(timer.realFrameDelta(), 0.020f, 1e-6);
    EXPECT_EQ(timer.frameDelta(), 0.011f);
}

TEST_F(VRTimerTest, WithoutAHeadsetTicksMeasureTheWallClock)
{
    struct Frame {
        double clockMs;  // wall time the frame took
        float expected;
    };
    // Unlike a fed difference, a ticked 0.5 ms frame is kept as it is; a 100 ms stall becomes one
    // period while realFrameDelta still reports 100 ms.
    const Frame frames[] = {
        {16.0, 0.016f},
        {33.0, 0.033f},
        {0.5, 0.0005f},   // a genuinely short frame stays short
        {100.0, period},  // a stall counts as one ordinary frame
        {20.0, 0.020f},
    };
    VRTimer timer;
    double total = 0.0;
    int count = 0;
    for (const Frame& f : frames) {
        Clock::advanceMs(f.clockMs);
        timer.tick();
        total += f.expected;
        ++count;
        EXPECT_NEAR(timer.frameDelta(), f.expected, 1e-6) << f.clockMs << " ms";
        EXPECT_NEAR(timer.realFrameDelta(), f.clockMs / 1000.0, 1e-6) << f.clockMs << " ms";
        EXPECT_EQ(timer.frameCount(), count);
    }
    EXPECT_NEAR(timer.totalTime(), total, 1e-6);
    // lastDisplayTime stays 0 when nothing was ever fed.
    EXPECT_EQ(timer.lastDisplayTime(), 0);
}

TEST_F(VRTimerTest, HeadsetFramesReplaceTheWallClock)
{
    VRTimer timer;
    // Main loop order: tick at the start of a frame, feed when presenting.
    Clock::advanceMs(10);
    timer.tick();  // not fed yet: the wall clock counts this frame
    EXPECT_EQ(timer.frameCount(), 1);
    EXPECT_NEAR(timer.frameDelta(), 0.010f, 1e-6);
    timer.updateFromDisplayTime(start);  // the session starts
    EXPECT_EQ(timer.frameDelta(), period);
    // The feed replaces the tick's 10 ms delta with the period but does not count the frame again.
    EXPECT_EQ(timer.frameCount(), 1);

    for (int i = 1; i <= 3; ++i) {
        Clock::advanceMs(5);  // the wall clock no longer matters
        timer.tick();
        // Each tick after a feed consumes that feed without counting, so the count is i before the
        // feed and i + 1 after it, ending at 4.
        EXPECT_EQ(timer.frameCount(), i) << "a fed frame is counted once, by the feed";
        timer.updateFromDisplayTime(start + i * 12 * ms);
        EXPECT_EQ(timer.frameDelta(), 0.012f);
    }
    EXPECT_EQ(timer.frameCount(), 4);

    // The session ends: the next frame without a feed falls back on the
    // wall clock, measured from the last feed.
    Clock::advanceMs(9);
    timer.tick();  // consumes the last feed
    EXPECT_EQ(timer.frameCount(), 4);
    Clock::advanceMs(8);
    timer.tick();
    EXPECT_EQ(timer.frameCount(), 5);
    // The 9 ms before the consuming tick and the 8 ms after it add up to 17 ms, because the wall
    // clock is measured from the last feed.
    EXPECT_NEAR(timer.frameDelta(), 0.017f, 1e-6);
}

TEST_F(VRTimerTest, InstalledAsTheProcessTimer)
{
    // Installed behind Timer::instance, the VRTimer answers through the base interface; the reset
    // at the end keeps the instance out of later tests.
    Timer::instance() = std::make_unique<VRTimer>();
    Clock::advanceMs(16);
    Timer::instance()->tick();
    EXPECT_NEAR(Timer::instance()->frameDelta(), 0.016f, 1e-6);
    static_cast<VRTimer&>(*Timer::instance()).updateFromDisplayTime(start);
    EXPECT_EQ(Timer::instance()->frameDelta(), period);
    Timer::instance().reset();
}
