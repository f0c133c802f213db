#pragma once
#include <cstdint>

// The random numbers of one running mission: who is hit where, which
// release a computer pilot aims, what a seeker is drawn to, a pilot's last
// word, the gun's scatter. The mission owns one and everything it runs draws
// from it, so a flight started with the same seed and stepped through the
// same clock readings draws the same numbers again.
//
// It keeps two streams, as the game always had two generators: the C
// library's (draw) and the aircraft gun's own linear congruential one
// (gunDraw). A kill reseeds only the first; the gun's scatter goes on as if
// nothing happened.
class SimulationRandom {
public:
    // Seeded from the clock.
    SimulationRandom();
    explicit SimulationRandom(uint32_t seed);

    // Starts both streams afresh: draw's from `seed`, the gun's from 1. Kill
    // reseeds count the clock from here.
    void seed(uint32_t seed);
    // Reseeds draw's stream with the clock as the flight sees it: the seed
    // plus the milliseconds since it was given. Seeded from the clock, that
    // is the clock's own reading.
    void reseedFromClock();
    // The C library's generator: a value in 0..32767.
    int draw();
    // The gun's generator: the next 32-bit state.
    uint32_t gunDraw();

    static constexpr int kDrawMax = 0x7fff;

private:
    uint32_t state_ = 1;
    uint32_t gunState_ = 1;
    uint32_t seed_ = 1;
    uint64_t seededAt_ = 0;
};
