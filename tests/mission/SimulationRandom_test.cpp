#include <gtest/gtest.h>

#include "mission/SimulationRandom.h"
#include "platform/Clock.h"

#include <vector>

namespace {

std::vector<int> draws(SimulationRandom& random, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random.draw());
    return out;
}

std::vector<uint32_t> gunDraws(SimulationRandom& random, int count)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(random.gunDraw());
    return out;
}

// The clock stands still unless the test moves it.
class SimulationRandomTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setManual(true); }
    void TearDown() override { Clock::setManual(false); }
};

} // namespace

// The C library generator the game was built with: seeded 1 it gives the
// sequence every user of that library knows.
TEST_F(SimulationRandomTest, DrawsAreTheCLibrarySequence)
{
    SimulationRandom random(1);
    EXPECT_EQ(draws(random, 8), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}));
    for (int i = 0; i < 10000; ++i) {
        const int d = random.draw();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, SimulationRandom::kDrawMax);
    }
}

// The gun's stream starts at 1 whatever the seed: 1 * 1103515245 + 12345.
TEST_F(SimulationRandomTest, TheGunStreamStartsAtOneWhateverTheSeed)
{
    for (uint32_t seed : {0u, 1u, 77u, 4000000000u}) {
        SimulationRandom random(seed);
        EXPECT_EQ(random.gunDraw(), 1103527590u) << seed;
        EXPECT_EQ(random.gunDraw(), 1103527590u * 1103515245u + 12345u) << seed;
    }
}

// A seed replays both streams; seeding again starts them over.
TEST_F(SimulationRandomTest, TheSameSeedReplaysBothStreams)
{
    SimulationRandom a(1234), b(1234), other(1235);
    EXPECT_EQ(draws(a, 50), draws(b, 50));
    EXPECT_EQ(gunDraws(a, 50), gunDraws(b, 50));
    SimulationRandom c(1234);
    EXPECT_NE(draws(other, 50), draws(c, 50));

    a.seed(1234);
    SimulationRandom fresh(1234);
    EXPECT_EQ(draws(a, 20), draws(fresh, 20));
    EXPECT_EQ(gunDraws(a, 20), gunDraws(fresh, 20));
}

// A reseed from the clock takes the seed plus the time since it was given,
// and leaves the gun's stream where it was.
TEST_F(SimulationRandomTest, AReseedFollowsTheClockAndSparesTheGun)
{
    struct Case {
        uint32_t seed;
        double elapsedMs;
    };
    for (const Case& c : {Case{0, 0.0}, Case{1234, 250.0}, Case{4294967295u, 2.0}, Case{7, 3600000.0}}) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << ", " << c.elapsedMs << " ms");
        SimulationRandom random(c.seed);
        SimulationRandom gunTwin(c.seed);
        random.draw();
        random.gunDraw();
        gunTwin.gunDraw();
        Clock::advanceMs(c.elapsedMs);
        random.reseedFromClock();
        SimulationRandom expected(static_cast<uint32_t>(c.seed + static_cast<uint64_t>(c.elapsedMs)));
        EXPECT_EQ(draws(random, 10), draws(expected, 10));
        EXPECT_EQ(gunDraws(random, 10), gunDraws(gunTwin, 10));
    }
}

// Made without a seed, the generator takes the clock's reading; its reseeds
// are then the clock's own readings.
TEST_F(SimulationRandomTest, SeededFromTheClockWhenMade)
{
    Clock::advanceMs(5000.0);
    const uint32_t now = static_cast<uint32_t>(Clock::ticks());
    SimulationRandom fromClock;
    SimulationRandom fixed(now);
    EXPECT_EQ(draws(fromClock, 10), draws(fixed, 10));
    Clock::advanceMs(40.0);
    fromClock.reseedFromClock();
    SimulationRandom later(static_cast<uint32_t>(Clock::ticks()));
    EXPECT_EQ(draws(fromClock, 10), draws(later, 10));
}
