/*
 * Predicts where a launched weapon goes by flying a fresh copy for up to maxSteps ticks. It
 * records the copy's path and its closest approach to the target, then grades the result into
 * quality. For a near miss it bends the launch direction by the direction from the closest point
 * to the target.
 */
#include "flight/GunTrajectoryPredictor.h"

#include "flight/TKSimulatedObject.h"
#include "flight/WeaponFlight.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "flight/TKPlane.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

Vector3 normalised(const Vector3& v)
{
    const float length = v.length();
    // A zero vector has no direction and comes back unchanged.
    return length > 0.0f ? v * (1.0f / length) : v;
}

} // namespace

GunTrajectoryPredictor::GunTrajectoryPredictor() = default;
GunTrajectoryPredictor::~GunTrajectoryPredictor() = default;

Vector3 GunTrajectoryPredictor::predict(HXEntity* weapon, TKMissionActors* shooter, TKMissionActors* target,
                                        const Vector3& start, const Vector3& launchVelocity, TKMission* mission)
{
    const uint32_t kind = weapon ? weapon->kind : kEntityNone;
    // The copy flies as the released store will.
    const WeaponFlight flight = WeaponFlight::of(weapon);
    const bool bomb = flight.falls();
    const float hitRadius = weapon && weapon->weaponData ? static_cast<float>(weapon->weaponData->hitRadius()) : 0.0f;

    // The previous copy is freed before its replacement is made.
    probe.reset();
    probe = flight.makeObject();
    // A copy only: it must leave the mission as it found it.
    probe->prediction = true;
    probe->weapon = weapon;
    probe->shooter = shooter;
    probe->target = target;
    probe->mission = mission;
    probe->position = start;
    probe->previousPosition = start;
    probe->velocity = launchVelocity;
    probe->mass = weapon ? static_cast<float>(weapon->mass) : 1.0f;

    const Vector3 u = normalised(launchVelocity);
    path.assign(1, start);
    float closest = FLT_MAX;
    Vector3 closestPoint;
    const bool hasTarget = target && target->hasPosition();
    const Vector3 t = hasTarget ? target->currentPosition() : Vector3();
    bool ended = false;
    bool hit = false;

    // Stops early when the copy is no longer active or comes inside the hit radius; with a radius
    // of 0 the second never happens.
    for (int32_t i = 0; i < maxSteps; ++i) {
        probe->simulate(kTicksPerSecond);
        const Vector3 p = probe->currentPosition();
        path.push_back(p);
        if (!probe->active) {
            ended = true;
            break;
        }
        if (!hasTarget) continue;
        const float h = (p - t).length();
        if (h < closest) {
            closest = h;
            closestPoint = p;
        }
        if (h < hitRadius) {
            hit = true;
            break;
        }
    }

    // Without a target the launch direction comes back unchanged and quality is left as it was.
    if (!hasTarget) return u;

    if (bomb) {
        if (ended) {
            const float miss = (t - path.back()).length();
            const float allowed = hitRadius * 1.5f;
            // A weapon without a hit radius is on target only when it lands
            // exactly there.
            quality = allowed > 0.0f ? std::clamp(1.0f - miss / allowed, 0.0f, 1.0f) : (miss == 0.0f ? 1.0f : 0.0f);
        }
    } else {
        // E.g. a closest pass of 20 m gives 1 - 20/50 = 0.6.
        quality = std::clamp(1.0f - closest / kCorrectionReach, 0.0f, 1.0f);
        if (hit) {
            quality = 0.9f;
            return u;
        }
    }
    if (hit || closest >= kCorrectionReach) return u;

    const float factor = bomb ? 0.02f : kind == kEntityTracer ? 0.05f : 0.1f;
    const Vector3 toTarget = t - closestPoint;
    // Passing exactly through the target point leaves no way to turn.
    if (toTarget.length() == 0.0f) return u;
    // The correction weight falls with the miss. E.g. a 10 m miss with factor 0.1 adds 0.08 of the
    // unit vector toward the target, turning the launch direction by at most about 4.6 degrees.
    return normalised(normalised(toTarget) * ((1.0f - closest / kCorrectionReach) * factor) + u);
}
