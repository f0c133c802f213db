/*
 * Holds the one seeded generator for cloud placement and turns its raw 32-bit draws into bounded
 * integers and unit floats.
 */
#include "formats/AreaRandom.h"

std::mt19937& areaRandomEngine()
{
    static std::mt19937 engine(42);
    return engine;
}

uint32_t areaRandomInt(uint32_t n)
{
    std::mt19937& engine = areaRandomEngine();
    if (n == 0) return static_cast<uint32_t>(engine());
    uint64_t product = static_cast<uint64_t>(engine()) * n;
    if (static_cast<uint32_t>(product) < n) {
        // The size of the biased band, 2^32 mod n; e.g. n = 3 gives 1, so only a low half of 0 is
        // drawn again.
        const uint32_t threshold = (0u - n) % n;
        while (static_cast<uint32_t>(product) < threshold) product = static_cast<uint64_t>(engine()) * n;
    }
    return static_cast<uint32_t>(product >> 32);
}

float areaRandomUnit()
{
    return static_cast<float>(static_cast<uint32_t>(areaRandomEngine()()) >> 8) * 0x1.0p-24f;
}
