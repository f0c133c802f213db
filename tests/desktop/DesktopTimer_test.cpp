#include <gtest/gtest.h>

#include "desktop/DesktopTimer.h"
#include "platform/Clock.h"

#include <cstdint>

namespace {

class DesktopTimerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setManual(true); }
    void TearDown() override { Clock::setManual(false); }

    // One frame that took `ms` milliseconds of work before the timer is ticked.
    static void frame(DesktopTimer& timer, double ms)
    {
        Clock::advanceMs(ms);
        timer.tick();
    }
    static void frames(DesktopTimer& timer, int count, double ms)
    {
        for (int i = 0; i < count; ++i) frame(timer, ms);
    }
    // Calibrates on frames of `ms` milliseconds.
    static void calibrate(DesktopTimer& timer, double ms)
    {
        frames(timer, DesktopTimer::calibrationFrames, ms);
        ASSERT_TRUE(timer.calibrated());
    }
};

} // namespace

TEST_F(DesktopTimerTest, StartsUncalibratedAtSixty)
{
    DesktopTimer timer;
    EXPECT_FALSE(timer.calibrated());
    EXPECT_EQ(timer.targetRate(), 60.0f);
    EXPECT_EQ(timer.period(), 1.0f / 60.0f);
    EXPECT_EQ(timer.fixedStep(), 1.0f / 30.0f);
    EXPECT_EQ(timer.frameDelta(), 0.0f);
    EXPECT_EQ(timer.totalTime(), 0.0);
    EXPECT_EQ(timer.frameCount(), 0);
    EXPECT_EQ(timer.accumulator(), 0.0f);
}

TEST_F(DesktopTimerTest, CalibrationTargetsAtTheBoundaries)
{
    const struct {
        float rate;
        float target;
    } cases[] = {
        {1000.0f, 60.0f}, {60.0f, 60.0f}, {50.0f, 60.0f}, {49.9f, 30.0f}, {45.0f, 30.0f}, {22.0f, 30.0f},
        {21.9f, 20.0f},   {17.0f, 20.0f}, {16.9f, 15.0f}, {5.0f, 15.0f},  {0.0f, 15.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopTimer::calibratedTarget(c.rate), c.target) << c.rate;
}

TEST_F(DesktopTimerTest, CalibratesOverNinetyMeasuredFrames)
{
    const struct {
        double frameMs;
        float target;
    } cases[] = {
        {1000.0 / 45.0, 30.0f}, {10.0, 60.0f}, {1000.0 / 55.0, 60.0f}, {1000.0 / 18.0, 20.0f}, {1000.0 / 12.0, 15.0f},
    };
    for (const auto& c : cases) {
        DesktopTimer timer;
        frames(timer, DesktopTimer::calibrationFrames - 1, c.frameMs);
        EXPECT_FALSE(timer.calibrated()) << c.frameMs;
        EXPECT_EQ(timer.targetRate(), 60.0f) << "unchanged until the 90th frame";
        frame(timer, c.frameMs);
        ASSERT_TRUE(timer.calibrated()) << c.frameMs;
        EXPECT_EQ(timer.targetRate(), c.target) << c.frameMs;
        EXPECT_FLOAT_EQ(timer.period(), 1.0f / c.target) << c.frameMs;
        // Calibration frames report what they measured, whole milliseconds
        // on the clock's counter.
        EXPECT_NEAR(timer.totalTime(), 90 * c.frameMs / 1000.0, 0.002) << c.frameMs;
        EXPECT_EQ(timer.frameCount(), 90);

        for (int i = 0; i < 3; ++i) {
            frame(timer, c.frameMs);
            EXPECT_FLOAT_EQ(timer.frameDelta(), 1.0f / c.target) << c.frameMs;
        }
    }
}

TEST_F(DesktopTimerTest, FortyFiveFramesASecondReportThirtiethsOnceCalibrated)
{
    DesktopTimer timer;
    calibrate(timer, 1000.0 / 45.0);
    EXPECT_EQ(timer.targetRate(), 30.0f);
    frame(timer, 1000.0 / 45.0);
    EXPECT_NEAR(timer.frameDelta(), 0.0333f, 0.0001f);
    frame(timer, 1000.0 / 45.0);
    EXPECT_NEAR(timer.frameDelta(), 0.0333f, 0.0001f);
}

TEST_F(DesktopTimerTest, LongCalibrationFramesReportAnOrdinaryFrame)
{
    const struct {
        double frameMs;
        float reported;
    } cases[] = {
        {250.0, 0.016f}, {101.0, 0.016f}, {100.0, 0.1f}, {40.0, 0.04f}, {0.0, 0.0f},
    };
    for (const auto& c : cases) {
        DesktopTimer timer;
        frame(timer, 10.0);
        frame(timer, c.frameMs);
        EXPECT_FLOAT_EQ(timer.frameDelta(), c.reported) << c.frameMs;
        EXPECT_NEAR(timer.totalTime(), 0.01 + c.reported, 1e-6) << c.frameMs;
    }
}

TEST_F(DesktopTimerTest, StallsAreLeftOutOfTheCalibration)
{
    // The first tick measures the whole start-up since the timer was made.
    // Counted, three seconds in 90 frames would calibrate to 20 on a machine
    // that makes 100 frames a second.
    DesktopTimer timer;
    frame(timer, 3000.0);
    EXPECT_EQ(timer.frameDelta(), 0.016f);
    frames(timer, 89, 10.0);
    frame(timer, 250.0);
    EXPECT_FALSE(timer.calibrated()) << "89 frames counted so far";
    frame(timer, 10.0);
    ASSERT_TRUE(timer.calibrated());
    EXPECT_EQ(timer.targetRate(), 60.0f);
    EXPECT_EQ(timer.frameCount(), 92) << "stalls are still frames";
    EXPECT_NEAR(timer.totalTime(), 0.016 * 2 + 0.9, 1e-4);

    // A frame of exactly 0.1 s is not a stall.
    DesktopTimer slow;
    frames(slow, 90, 100.0);
    ASSERT_TRUE(slow.calibrated());
    EXPECT_EQ(slow.targetRate(), 15.0f);

    // A machine that only stalls still calibrates, at the lowest target.
    DesktopTimer stalling;
    frames(stalling, 89, 150.0);
    EXPECT_FALSE(stalling.calibrated());
    frame(stalling, 150.0);
    ASSERT_TRUE(stalling.calibrated());
    EXPECT_EQ(stalling.targetRate(), 15.0f);
    frame(stalling, 150.0);
    EXPECT_FLOAT_EQ(stalling.frameDelta(), 1.0f / 15.0f);
}

TEST_F(DesktopTimerTest, ReestimatesToASteadySlowerRateAfterOneSecond)
{
    DesktopTimer timer;
    calibrate(timer, 10.0);
    ASSERT_EQ(timer.targetRate(), 60.0f);
    // Frames of 1/50 s: the first 49 of the window still report a sixtieth.
    for (int i = 0; i < 49; ++i) {
        frame(timer, 20.0);
        ASSERT_FLOAT_EQ(timer.frameDelta(), 1.0f / 60.0f) << i;
    }
    frame(timer, 20.0);
    EXPECT_NEAR(timer.targetRate(), 50.0f, 0.5f);
    EXPECT_NEAR(timer.period(), 0.02f, 0.0002f);
    EXPECT_EQ(timer.frameDelta(), timer.period()) << "the frame that changes the rate reports the new period";
    frame(timer, 20.0);
    EXPECT_EQ(timer.frameDelta(), timer.period());
}

TEST_F(DesktopTimerTest, SlowOrHitchedWindowsLeaveTheTarget)
{
    {
        // 25 frames a second is not above half of 60.
        DesktopTimer timer;
        calibrate(timer, 10.0);
        frames(timer, 60, 40.0);
        EXPECT_EQ(timer.targetRate(), 60.0f);
        EXPECT_EQ(timer.frameDelta(), 1.0f / 60.0f);
    }
    {
        // A frame over three periods (50 ms at 60) spoils its window; the
        // next clean window is adopted.
        DesktopTimer timer;
        calibrate(timer, 10.0);
        frames(timer, 20, 20.0);
        frame(timer, 51.0);
        frames(timer, 30, 20.0);
        EXPECT_EQ(timer.targetRate(), 60.0f);
        frames(timer, 50, 20.0);
        EXPECT_NEAR(timer.targetRate(), 50.0f, 0.5f);
    }
    {
        // Exactly three periods is not yet a hitch.
        DesktopTimer timer;
        calibrate(timer, 10.0);
        frames(timer, 20, 20.0);
        frame(timer, 50.0);
        frames(timer, 48, 20.0);
        EXPECT_LT(timer.targetRate(), 60.0f);
    }
    {
        // Slower than 10 frames a second is out of range, whatever the target.
        DesktopTimer timer;
        calibrate(timer, 1000.0 / 12.0);
        ASSERT_EQ(timer.targetRate(), 15.0f);
        frames(timer, 12, 1000.0 / 9.0);
        EXPECT_EQ(timer.targetRate(), 15.0f);
        frames(timer, 24, 1000.0 / 11.0);
        EXPECT_NEAR(timer.targetRate(), 11.0f, 0.2f);
    }
}

TEST_F(DesktopTimerTest, FastFramesWaitSoGameTimeFollowsTheClock)
{
    // Without vertical sync a frame can take a millisecond or two while each
    // reports a whole period; the timer waits out the rest of the period.
    for (const double workMs : {0.0, 1.0, 2.5, 4.0}) {
        DesktopTimer timer;
        calibrate(timer, 2.0);
        ASSERT_EQ(timer.targetRate(), 60.0f);
        const uint64_t start = Clock::ticks();
        const double gameStart = timer.totalTime();
        frames(timer, 600, workMs);
        const double clockSeconds = static_cast<double>(Clock::ticks() - start) / 1000.0;
        const double gameSeconds = timer.totalTime() - gameStart;
        EXPECT_NEAR(clockSeconds, 10.0, 0.2) << workMs;
        EXPECT_NEAR(gameSeconds, clockSeconds, 0.2) << workMs;
        EXPECT_EQ(timer.targetRate(), 60.0f) << "the machine is faster than the highest rate adopted: " << workMs;
    }
}

TEST_F(DesktopTimerTest, FastMachineBelowTheCeilingAdoptsItsRateAndStillKeepsTime)
{
    // A machine that manages 100 or 140 frames a second without vertical
    // sync: the target becomes that rate, and frames then keep to it.
    const struct {
        double workMs;
        float rate;
    } cases[] = {{10.0, 100.0f}, {7.0, 1000.0f / 7.0f}};
    for (const auto& c : cases) {
        DesktopTimer timer;
        calibrate(timer, c.workMs);
        frames(timer, 150, c.workMs);
        EXPECT_NEAR(timer.targetRate(), c.rate, 2.0f) << c.workMs;
        const uint64_t start = Clock::ticks();
        const double gameStart = timer.totalTime();
        frames(timer, 1000, c.workMs);
        const double clockSeconds = static_cast<double>(Clock::ticks() - start) / 1000.0;
        EXPECT_NEAR(clockSeconds, 1000.0 / c.rate, 0.3) << c.workMs;
        EXPECT_NEAR(timer.totalTime() - gameStart, clockSeconds, 0.2) << c.workMs;
    }
}

TEST_F(DesktopTimerTest, WaitingDoesNotWearTheTargetDown)
{
    // Frames paced by a 60 Hz display, a little early or late against the
    // schedule: a minute later the target is still 60, not ratcheted down by
    // the waits.
    DesktopTimer timer;
    calibrate(timer, 1000.0 / 60.0);
    for (int i = 0; i < 3600; ++i) frame(timer, i % 2 ? 16.0 : 1000.0 / 30.0 - 16.0);
    EXPECT_NEAR(timer.targetRate(), 60.0f, 1.0f);
    EXPECT_NEAR(timer.totalTime(), 61.5, 0.6);
}

TEST_F(DesktopTimerTest, SlowFramesDoNotWaitOrCatchUp)
{
    DesktopTimer timer;
    calibrate(timer, 10.0);
    const uint64_t start = Clock::ticks();
    frames(timer, 40, 20.0);
    EXPECT_EQ(Clock::ticks() - start, 800u) << "no frame waited";
    EXPECT_NEAR(timer.totalTime() - 0.9, 40.0 / 60.0, 1e-4) << "each frame reported one period";
}

TEST_F(DesktopTimerTest, AccumulatorGrowsByTheReportedDelta)
{
    DesktopTimer timer;
    calibrate(timer, 10.0);
    while (timer.consumeFixedStep()) {
    }
    const float before = timer.accumulator();
    frame(timer, 1.0);
    EXPECT_FLOAT_EQ(timer.accumulator(), before + 1.0f / 60.0f);
    frame(timer, 1.0);
    EXPECT_TRUE(timer.consumeFixedStep());
    EXPECT_FALSE(timer.consumeFixedStep());
    EXPECT_NEAR(timer.accumulator(), before, 1e-6);
}
