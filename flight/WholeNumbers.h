#pragma once
#include <cmath>
#include <limits>

// A float taken into one of the flight model's whole-number fields:
// truncated toward zero and held at the type's limits, NaN read as 0. Values
// come from data files and from a simulation that may have run away; a
// plain conversion of an out-of-range float is undefined.
template <typename Int>
Int truncatedTo(float value)
{
    if (std::isnan(value)) return 0;
    constexpr float low = static_cast<float>(std::numeric_limits<Int>::min());
    // The largest float below the type's maximum plus one.
    constexpr float high = static_cast<float>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0f;
    if (value <= low) return std::numeric_limits<Int>::min();
    if (value >= high) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}
