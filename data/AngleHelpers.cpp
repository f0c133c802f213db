#include "data/AngleHelpers.h"

#include <cmath>

namespace {

// Beyond this many turns the value is reduced with fmod rather than stepped:
// at large magnitudes a step no longer changes a float, and stepping would
// never end.
constexpr float kStepTurns = 64.0f;

float reduceHuge(float a, float turn)
{
    return std::fabs(a) > kStepTurns * turn ? std::fmod(a, turn) : a;
}

} // namespace

float atan2Degrees(const float* v)
{
    return std::atan2(v[1], v[0]) * kDegreesPerRadian;
}

float invSqrt(float a)
{
    return 1.0f / std::sqrt(a);
}

float wrapTenthsTo3600(float a)
{
    if (!std::isfinite(a)) return a;
    a = reduceHuge(a, 3600.0f);
    while (a >= 3600.0f) a -= 3600.0f;
    while (a < 0.0f) a += 3600.0f;
    return a;
}

float wrapTenthsTo1800(float a)
{
    if (!std::isfinite(a)) return a;
    a = reduceHuge(a, 3600.0f);
    while (a > 1800.0f) a -= 3600.0f;
    while (a < -1800.0f) a += 3600.0f;
    return a;
}

float wrapDegreesTo180(float a)
{
    if (!std::isfinite(a)) return a;
    a = reduceHuge(a, 360.0f);
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

float normalizeTenthsTo1800(float a)
{
    a = wrapTenthsTo3600(a);
    if (a > 1800.0f) a -= 3600.0f;
    return a;
}
