#pragma once

// Conversions and wrapping of angles in degrees, radians and tenths of a
// degree (the aircraft's angles are kept in tenths), all in single precision
// with the factors the game's data was made with.

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;

inline float degToRad(float a) { return a * kRadiansPerDegree; }
inline float radToDeg(float a) { return a * kDegreesPerRadian; }
inline float tenthsToRadians(float a) { return (a / 10.0f) * kRadiansPerDegree; }

// The angle of the vector (v[0], v[1]) in degrees, in (-180, 180].
float atan2Degrees(const float* v);
// 1 / sqrt(a): infinite for 0, NaN for a negative a.
float invSqrt(float a);

// Whole turns are stepped off until the value is in range. Values too large
// to step are reduced with a floating-point remainder first; infinities and
// NaN come back unchanged.

// Into [0, 3600] (3600 itself only when a tiny negative value rounds up to it).
float wrapTenthsTo3600(float a);
// Into [-1800, 1800].
float wrapTenthsTo1800(float a);
// Into [-180, 180].
float wrapDegreesTo180(float a);
// Into (-1800, 1800]: wrapTenthsTo3600, then one turn off above 1800.
float normalizeTenthsTo1800(float a);
