/*
 * Drives two linear congruential streams for one mission. draw's state restarts from seed_ plus
 * the clock's advance since seeding, while the gun's state restarts only in seed.
 */
#include "mission/SimulationRandom.h"

#include "platform/Clock.h"

SimulationRandom::SimulationRandom()
{
    seed(static_cast<uint32_t>(Clock::ticks()));
}

SimulationRandom::SimulationRandom(uint32_t seedValue)
{
    seed(seedValue);
}

void SimulationRandom::seed(uint32_t seedValue)
{
    seed_ = seedValue;
    state_ = seedValue;
    gunState_ = 1;
    seededAt_ = Clock::ticks();
}

void SimulationRandom::reseedFromClock()
{
    // Wraps as a 32-bit seed would.
    state_ = static_cast<uint32_t>(seed_ + (Clock::ticks() - seededAt_));
}

int SimulationRandom::draw()
{
    state_ = state_ * 214013u + 2531011u;
    // Returns bits 16-30 of the new state.
    return static_cast<int>((state_ >> 16) & kDrawMax);
}

uint32_t SimulationRandom::gunDraw()
{
    gunState_ = gunState_ * 1103515245u + 12345u;
    return gunState_;
}
