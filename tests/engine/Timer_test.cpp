/*
 * Exercises the Timer base class through a subclass whose tick hands a test-chosen frame length to
 * recordFrame. Each recorded frame updates the last delta, the running total, the frame count and
 * an accumulator. consumeFixedStep removes one fixed 1/30 s step from the accumulator only when it
 * holds at least that much, and a refusal leaves it untouched. Timer::instance returns a reference
 * to one shared unique_ptr, so storing a new timer destroys the old one, which the destroyed
 * counter observes.
 */
#include <gtest/gtest.h>

#include "engine/Timer.h"

#include <memory>

namespace {

// Counts SteppedTimer destructions; the holder test sets it to zero before it starts counting.
int destroyed = 0;

// A timer whose frames last whatever the test says.
class SteppedTimer : public Timer {
public:
    ~SteppedTimer() override { ++destroyed; }
    void tick() override { recordFrame(nextDelta); }
    float nextDelta = 0.0f;
};

} // namespace

TEST(Timer, StartsEmptyAndCountsFrames)
{
    SteppedTimer timer;
    EXPECT_EQ(timer.frameDelta(), 0.0f);
    EXPECT_EQ(timer.totalTime(), 0.0);
    EXPECT_EQ(timer.frameCount(), 0);
    EXPECT_EQ(timer.accumulator(), 0.0f);
    EXPECT_EQ(timer.fixedStep(), 1.0f / 30.0f);
    EXPECT_FALSE(timer.consumeFixedStep()) << "a fresh timer has no step to give";

    // The 0.5 s frame is expected back unchanged as the frame delta and in the total.
    const float deltas[] = {0.016f, 0.02f, 0.5f};
    double total = 0.0;
    for (const float d : deltas) {
        timer.nextDelta = d;
        timer.tick();
        total += d;
        EXPECT_EQ(timer.frameDelta(), d);
    }
    EXPECT_EQ(timer.frameCount(), 3);
    EXPECT_DOUBLE_EQ(timer.totalTime(), total);
}

TEST(Timer, ConsumeFixedStep)
{
    struct Case {
        const char* name;
        float accumulated;
        int steps;         // how many steps it gives before refusing
        float remainder;   // what is left
    };
    const float step = 1.0f / 30.0f;
    // 0.033 falls just short of 1/30 (about 0.03333), so it gives no step. 0.04 gives one step and
    // leaves about 0.00667.
    const Case cases[] = {
        {"exactly one step", step, 1, 0.0f},
        {"40 ms", 0.04f, 1, 0.04f - step},
        {"33 ms", 0.033f, 0, 0.033f},
        {"three and a bit", 3.0f * step + 0.001f, 3, 0.001f},
        {"nothing", 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SteppedTimer timer;
        timer.nextDelta = c.accumulated;
        timer.tick();
        // The cap of 100 ends the loop even if the timer never refuses.
        int steps = 0;
        while (timer.consumeFixedStep() && steps < 100) ++steps;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_NEAR(timer.accumulator(), c.remainder, 1e-6) << c.name;
        EXPECT_FALSE(timer.consumeFixedStep()) << c.name << ": a refusal leaves the accumulator as it was";
        EXPECT_NEAR(timer.accumulator(), c.remainder, 1e-6) << c.name;
    }
}

TEST(Timer, TopUpGivesTheNextStep)
{
    SteppedTimer timer;
    timer.nextDelta = 0.033f;
    timer.tick();
    EXPECT_FALSE(timer.consumeFixedStep());
    // A second 0.033 s frame brings the accumulator to 0.066, enough for exactly one step, leaving
    // about 0.0327.
    timer.tick();
    EXPECT_TRUE(timer.consumeFixedStep());
    EXPECT_FALSE(timer.consumeFixedStep());
    EXPECT_NEAR(timer.accumulator(), 0.066f - 1.0f / 30.0f, 1e-6);
}

TEST(Timer, HolderOwnsTheInstalledTimer)
{
    std::unique_ptr<Timer>& holder = Timer::instance();
    EXPECT_EQ(holder, nullptr) << "empty until start-up installs a timer";
    EXPECT_EQ(&Timer::instance(), &holder);

    destroyed = 0;
    holder = std::make_unique<SteppedTimer>();
    Timer* first = holder.get();
    EXPECT_EQ(Timer::instance().get(), first);
    holder = std::make_unique<SteppedTimer>();
    // The counter rises only when the holder drops the first SteppedTimer, which shows the holder
    // owns what is stored in it.
    EXPECT_EQ(destroyed, 1) << "storing a timer deletes the one held before";
    EXPECT_NE(Timer::instance().get(), nullptr);
    holder.reset();
    EXPECT_EQ(destroyed, 2);
}
