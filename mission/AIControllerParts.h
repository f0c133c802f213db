#pragma once
#include "data/AngleHelpers.h"
#include "data/Matrix.h"
#include "data/Vector3.h"

#include <cmath>
#include <cstdint>

// What the parts of the AI controller (AIController*.cpp) and the AI pilot
// share: one definition, so that the files (which are compiled together in
// batches) agree and never define the same name twice.
namespace AIControllerParts {

// The follow-an-ally order.
inline constexpr int kOrderFollowAlly = 170;

// Maneuver ids both the maneuvers and the reflexes start.
inline constexpr int kDefensiveTurn = 4;
inline constexpr int kGroundAvoid = 14;
inline constexpr int kStallRecovery = 15;
inline constexpr int kAvoidanceLeg = 20;
// The ground attack's own maneuver: while it runs, the attack's command is
// the maneuver's, not pushed and popped by the attack itself.
inline constexpr int kGroundAttack = 19;

// Weapon masks.
inline constexpr uint16_t kRadarMissiles = 0x700;
inline constexpr uint16_t kIrMissiles = 0x3;

// Heading of a vector in degrees: 0 along +z, 90 along +x.
inline float headingDegrees(const Vector3& v) { return radToDeg(std::atan2(v.x, v.z)); }

// The vector scaled to length one; the zero vector for the zero vector.
inline Vector3 unit(const Vector3& v)
{
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : Vector3{};
}

inline int truncated(float degrees) { return static_cast<int>(degrees); }

// Row r of a matrix as a vector.
inline Vector3 row(const Matrix& m, int r) { return {m.e[4 * r], m.e[4 * r + 1], m.e[4 * r + 2]}; }

} // namespace AIControllerParts
