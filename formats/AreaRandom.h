#pragma once
#include <cstdint>
#include <random>

// The generator that places the clouds of every area: one standard 32-bit
// Mersenne Twister for the whole program, seeded 42 and never reseeded, so
// that the same sequence of area loads in a run gives the same skies. Only
// the cloud placement draws from it, on the main thread.
std::mt19937& areaRandomEngine();

// A uniform integer in [0, n): the high half of a 32 x 32-bit product, with
// the draws whose low half falls in the biased band drawn again. n = 0 gives
// one raw draw.
uint32_t areaRandomInt(uint32_t n);

// A uniform float in [0, 1) made from the top 24 bits of one draw.
float areaRandomUnit();
