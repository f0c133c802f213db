/*
 * Flies one ballistic object a tick at a time. computeTrajectory derives the next velocity and
 * position from drag and gravity. simulate moves there and settles actor hits, ground impact, bomb
 * blast and explosion. predictGroundImpact repeats the physics alone until the object is below the
 * ground.
 */
#include "flight/GunSimulatedObject.h"

#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/RgbColour.h"
#include "render/SceneRenderer.h"

#include <algorithm>

namespace {

// A bomb's blast reaches other actors only above this radius.
constexpr int kSmallestBlast = 5;

} // namespace

TKSimulatedObject::Trajectory GunSimulatedObject::computeTrajectory(int tps)
{
    ticksPerSecond = tps;
    ++stepCount;
    // A tick rate of zero or less counts as one tick a second, so dt stays finite.
    const float dt = 1.0f / static_cast<float>(std::max(tps, 1));
    if (mass == 0.0f) mass = 0.2f;
    // A negative mass from bad data would push it upwards for ever.
    const float m = mass > 0.0f ? mass : 0.2f;

    const float s = velocity.length();
    Vector3 drag;
    // Drag opposes the velocity and grows with the square of the speed. A practically zero speed
    // gets no drag, which avoids dividing by s.
    if (s > 1e-10f) drag = velocity * (-(0.006125f * s * s * 0.01f * 0.1f) / s);
    // The new velocity moves the position, so both come from the same step of length dt.
    const Vector3 next = velocity + (drag + Vector3{0.0f, -m * kGravity, 0.0f}) * (dt / m);
    return {next, position + next * dt};
}

void GunSimulatedObject::simulate(int tps)
{
    const Trajectory next = computeTrajectory(tps);
    advanceTo(next);

    const WdatRecord* data = weapon ? weapon->weaponData.get() : nullptr;
    const uint32_t kind = weapon ? weapon->kind : kEntityNone;
    const float range = data ? static_cast<float>(data->reach()) : 0.0f;
    // Only tracers are retired by distance, once past ten times the weapon's reach. With no weapon
    // data the reach is 0.
    if (kind == kEntityTracer && distance > 10.0f * range) active = false;

    // The first actor in the mission's list that passes the hit test takes the hit, and the object
    // stops there.
    if (affectsMission()) {
        for (TKMissionActors* actor : mission->actors) {
            if (!hitTest(actor)) continue;
            actor->takeHit(this, shooter);
            active = false;
            break;
        }
    }

    if (next.position.y >= groundHeightAt(next.position.x, next.position.z)) return;
    active = false;
    if (!affectsMission()) return;
    const int blast = data ? data->hitRadius() : 0;
    if (kind == kEntityBomb && blast > kSmallestBlast) {
        const float radius = static_cast<float>(blast);
        for (TKMissionActors* actor : mission->actors) {
            if (!actor->part || !actor->part->alive) continue;
            if ((actor->part->position - next.position).length() < radius) actor->takeHit(this, shooter);
        }
    }
    if (weapon && weapon->explosion && weapon->explosion->entity) {
        explodeAt(next.position);
        if (kind != kEntityTracer) playEffect(4);
    }
}

void GunSimulatedObject::render()
{
    if (!weapon) return;
    if (!weapon->vertices.empty()) {
        renderer->drawEntityAt(weapon, position, {heading, pitch, 0.0f});
        return;
    }
    const float speed = velocity.length();
    if (!(speed > 0.0f)) return;
    renderer->drawRibbon(position, velocity * (1.0f / speed), 20.0f, 3.0f, RgbColour{1.0f, 0.85f, 0.3f}, 0.9f);
}

// Moves this object itself, step after step; each step also bumps stepCount through
// computeTrajectory.
TKSimulatedObject::Trajectory GunSimulatedObject::predictGroundImpact(int tps)
{
    Trajectory at{velocity, position};
    for (int step = 0; step < kMaxPredictionSteps; ++step) {
        at = computeTrajectory(tps);
        velocity = at.velocity;
        previousPosition = position;
        position = at.position;
        if (position.y < groundHeightAt(position.x, position.z)) break;
    }
    return at;
}
