/*
 * Checks truncatedTo for 32- and 16-bit targets: fractions drop toward zero, values outside the
 * target's range hold at its minimum or maximum, infinities do the same, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include "flight/WholeNumbers.h"

#include <cstdint>
#include <limits>

TEST(WholeNumbers, TruncatesTowardZeroAndHoldsAtTheLimits)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int32_t as32;
        int16_t as16;
    };
    // Writing -2147483647 - 1 gives the int32 minimum as an int, since the literal 2147483648 does
    // not fit in int.
    const Case cases[] = {
        {0.0f, 0, 0},
        {2.9f, 2, 2},
        {-2.9f, -2, -2},
        {32767.0f, 32767, 32767},
        {32768.0f, 32768, 32767},
        {-32768.0f, -32768, -32768},
        {-40000.0f, -40000, -32768},
        {2147483520.0f, 2147483520, 32767},  // the largest float below 2^31
        {2147483648.0f, 2147483647, 32767},
        {-2147483648.0f, -2147483647 - 1, -32768},
        {-3e9f, -2147483647 - 1, -32768},
        {inf, 2147483647, 32767},
        {-inf, -2147483647 - 1, -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncatedTo<int32_t>(c.value), c.as32) << c.value;
        EXPECT_EQ(truncatedTo<int16_t>(c.value), c.as16) << c.value;
    }
}
