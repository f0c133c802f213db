/*
 * Pins the angle helpers' exact single-precision results: unit conversions, atan2 in degrees, the
 * reciprocal square root, and the wrap functions for tenths of a degree and for degrees. Most
 * checks use EXPECT_EQ, so any change in float factors or in the order of operations shows up.
 */
#include <gtest/gtest.h>

#include "data/AngleHelpers.h"

#include <cmath>
#include <limits>
#include <numbers>

TEST(AngleHelpers, ConversionsUseTheSinglePrecisionFactors)
{
    // Exact float equality: degToRad(90) must equal 90 times the same single-precision factor.
    EXPECT_EQ(degToRad(1.0f), 0.017453292f);
    EXPECT_EQ(radToDeg(1.0f), 57.295776f);
    EXPECT_EQ(degToRad(90.0f), 90.0f * 0.017453292f);
    EXPECT_EQ(tenthsToRadians(900.0f), 90.0f * 0.017453292f);
    EXPECT_NEAR(tenthsToRadians(1800.0f), std::numbers::pi_v<float>, 1e-6f);

    const float up[2] = {0, 1};
    const float left[2] = {-1, 0};
    const float diag[2] = {-1, -1};
    EXPECT_NEAR(atan2Degrees(up), 90.0f, 1e-4f);
    EXPECT_NEAR(atan2Degrees(left), 180.0f, 1e-4f);
    EXPECT_NEAR(atan2Degrees(diag), -135.0f, 1e-4f);

    // invSqrt keeps IEEE behaviour at 0 and below: infinity and NaN.
    EXPECT_EQ(invSqrt(4.0f), 0.5f);
    EXPECT_TRUE(std::isinf(invSqrt(0.0f)));
    EXPECT_TRUE(std::isnan(invSqrt(-1.0f)));
}

TEST(AngleHelpers, WrapsStepByWholeTurns)
{
    using Fn = float (*)(float);
    struct Case { const char* name; Fn fn; float in, out; };
    const Case cases[] = {
        {"3600 at 3600", wrapTenthsTo3600, 3600, 0},
        {"3600 at -1", wrapTenthsTo3600, -1, 3599},
        {"3600 at 7205", wrapTenthsTo3600, 7205, 5},
        {"3600 at 0", wrapTenthsTo3600, 0, 0},
        {"3600 at 3599.5", wrapTenthsTo3600, 3599.5f, 3599.5f},
        {"3600 at -7200", wrapTenthsTo3600, -7200, 0},
        {"3600 at a tiny negative rounds to 3600", wrapTenthsTo3600, -1e-6f, 3600},
        {"1800 at 1800", wrapTenthsTo1800, 1800, 1800},
        {"1800 at -1800", wrapTenthsTo1800, -1800, -1800},
        {"1800 at 1801", wrapTenthsTo1800, 1801, -1799},
        {"1800 at -5500", wrapTenthsTo1800, -5500, 1700},
        {"normalize at -1800", normalizeTenthsTo1800, -1800, 1800},
        {"normalize at 1800", normalizeTenthsTo1800, 1800, 1800},
        {"normalize at 1801", normalizeTenthsTo1800, 1801, -1799},
        {"normalize at 3600", normalizeTenthsTo1800, 3600, 0},
        {"degrees at 540", wrapDegreesTo180, 540, 180},
        {"degrees at -190", wrapDegreesTo180, -190, 170},
        {"degrees at -180", wrapDegreesTo180, -180, -180},
        {"degrees at 181", wrapDegreesTo180, 181, -179},
        // Too large to step: reduced by remainder (1e10 is exact in a float).
        {"3600 at 1e10", wrapTenthsTo3600, 1e10f, 2800},
        {"3600 at -1e10", wrapTenthsTo3600, -1e10f, 800},
        {"1800 at 1e10", wrapTenthsTo1800, 1e10f, -800},
        {"normalize at 1e10", normalizeTenthsTo1800, 1e10f, -800},
        {"degrees at 1e10", wrapDegreesTo180, 1e10f, -80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(c.in), c.out);
    }
}

TEST(AngleHelpers, WrapsEndOnExtremeValues)
{
    using Fn = float (*)(float);
    const Fn fns[] = {wrapTenthsTo3600, wrapTenthsTo1800, wrapDegreesTo180, normalizeTenthsTo1800};
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities come back unchanged and NaN stays NaN; every finite input, however large, lands
    // within 3600 in magnitude.
    for (Fn fn : fns) {
        EXPECT_EQ(fn(inf), inf);
        EXPECT_EQ(fn(-inf), -inf);
        EXPECT_TRUE(std::isnan(fn(std::numeric_limits<float>::quiet_NaN())));
        for (float big : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 3e20f, -7.5e12f,
                          std::numeric_limits<float>::denorm_min()}) {
            const float r = fn(big);
            EXPECT_TRUE(std::isfinite(r));
            EXPECT_LE(std::fabs(r), 3600.0f);
        }
    }
    const float r = wrapTenthsTo3600(std::numeric_limits<float>::max());
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 3600.0f);
}
