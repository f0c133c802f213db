/*
 * Flies a released missile or rocket one step at a time. simulate asks computeTrajectory for the
 * next velocity and position without changing the object, then checks the target and the other
 * actors for a hit, lays smoke points and commits the step through advanceTo. It ends the object
 * when it reaches the ground. computeTrajectory adds up thrust, drag, lift, a steering force
 * toward the target and gravity, then caps the new per-step velocity at the weapon's top speed. A
 * hit on the locked target goes out as a message on the event bus, and any other hit calls the
 * actor directly.
 */
#include "flight/TKSimulatedObject.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "engine/EventBus.h"
#include "flight/MissionEventActorHit.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <numbers>

namespace {

// The 1976 standard atmosphere every 1000 ft from 1000 ft up, slug/ft^3.
constexpr std::array<float, TKSimulatedObject::kAirRows> kAir = {
    0.0023081f,  0.0022409f,  0.0021752f,  0.0021109f,  0.0020482f,  0.0019869f,  0.001927f,   0.0018685f,
    0.0018113f,  0.0017556f,  0.0017011f,  0.001648f,   0.0015961f,  0.0015455f,  0.0014962f,  0.001448f,
    0.0014011f,  0.0013553f,  0.0013107f,  0.0012673f,  0.0012249f,  0.0011837f,  0.0011435f,  0.0011043f,
    0.0010663f,  0.0010292f,  0.00099311f, 0.00095802f, 0.00092388f, 0.00089069f, 0.00085841f, 0.00082705f,
    0.00079657f, 0.00076696f, 0.0007382f,  0.00071028f, 0.00067801f, 0.0006463f,  0.00061608f, 0.00058728f,
    0.00055982f, 0.00053365f, 0.00050871f, 0.00048493f, 0.00046227f, 0.00044067f, 0.00042008f, 0.00040046f,
    0.00038175f, 0.00036392f, 0.00034692f, 0.00033072f, 0.00031528f, 0.00030055f, 0.00028652f, 0.00027315f,
    0.0002604f,  0.00024824f, 0.00023666f, 0.00022561f, 0.00021509f, 0.00020505f, 0.00019548f, 0.00018336f,
    0.00017767f, 0.00016934f, 0.00016123f, 0.00015351f, 0.00014618f, 0.0001392f,  0.00013257f, 0.00012626f,
    0.00012026f, 0.00011456f, 0.00011022f,
};

// slug/ft^3 x 515.379 = kg/m^3.
constexpr float kSlugToKg = 515.379f;
// No speed under this has a direction.
constexpr float kStill = 1e-10f;
// Within this distance of an actor's part the object strikes it.
constexpr float kHitDistance = 50.0f;
// Trail points are laid only this far from the shooter.
constexpr float kTrailClearance = 30.0f;
// A missile's top speed without missile data, metres per second.
constexpr float kDefaultTopSpeed = 2000.0f;

// Numbers of objects in flight start at 1: 0 stands for none.
uint64_t nextSerial()
{
    // One counter shared by every object of the process; the pre-increment makes the first serial
    // 1.
    static uint64_t last = 0;
    return ++last;
}

// Turns a fractional row, in thousands of feet, into an index into kAir. NaN and values at or
// below 0 give row 0, anything from kAirRows - 1 up gives the last row, and other values are
// truncated, so 2.7 gives row 2.
int clampRow(float row)
{
    // Clamped as a float first: a huge altitude must not overflow the int.
    if (!(row > 0.0f)) return 0;
    if (row >= static_cast<float>(TKSimulatedObject::kAirRows - 1)) return TKSimulatedObject::kAirRows - 1;
    return static_cast<int>(row);
}

} // namespace

TKSimulatedObject::TKSimulatedObject()
    : serial(nextSerial()),
      renderer(SceneRenderer::instance()),
      mixer(HXMixer::instance()),
      smokeTextures(&SmokeTextureSet::ensureShared())
{
    // One spare slot, because simulate inserts the new point before it pops the oldest, so the
    // trail briefly holds kTrailPoints + 1.
    trail.reserve(kTrailPoints + 1);
}

TKSimulatedObject::~TKSimulatedObject() = default;

float TKSimulatedObject::airDensity(int row)
{
    // Out-of-range rows are clamped rather than rejected: -3 reads row 0 and 200 reads row 74.
    return kAir[static_cast<size_t>(std::clamp(row, 0, kAirRows - 1))];
}

int TKSimulatedObject::dragRow(float y)
{
    // Converts metres to thousands of feet: y = 3048 m gives 10.0 and therefore row 10.
    return clampRow(y * 3.28084f / 1000.0f);
}

int TKSimulatedObject::turnRow(float y)
{
    // Whole metres shifted by ten: 1024 m a row.
    if (!(y > 0.0f)) return 0;
    if (y >= static_cast<float>(kAirRows * 1024)) return kAirRows - 1;
    // For example, 5000 m gives 5000 >> 10 = 4. The float check above keeps a huge altitude from
    // overflowing the int cast.
    return std::min(static_cast<int>(y) >> 10, kAirRows - 1);
}

std::unique_ptr<HXEntity> TKSimulatedObject::readEntity(const std::string& path)
{
    const TreEntry* entry = AssetManager::instance()->getEntryByName(path);
    // A missing entry, or one without data, yields null rather than an empty entity.
    if (!entry || !entry->data) return nullptr;
    auto entity = std::make_unique<HXEntity>();
    entity->parse(entry->data, entry->size, path);
    return entity;
}

Vector3 TKSimulatedObject::directionToAngles(const Vector3& v)
{
    const float length = v.length();
    if (!(length > 0.0f)) return {};
    // Heading is atan2(x, z), so +z gives 0 and +x gives pi/2. The second angle is measured down
    // from straight up, so (0, 0, 1) gives pi/2. The ratio is clamped because rounding can push it
    // just past 1, where acos would return NaN.
    return {std::atan2(v.x, v.z), std::acos(std::clamp(v.y / length, -1.0f, 1.0f)), 0.0f};
}

TKSimulatedObject::Trajectory TKSimulatedObject::computeTrajectory(int tps)
{
    ticksPerSecond = tps;
    // The rate is stored as well as the count; from here on only locals change.
    ++stepCount;
    // A rate below 1 counts as 1, so dt never exceeds one second; at 30 ticks dt is 1/30 s.
    const float rate = static_cast<float>(std::max(tps, 1));
    const float dt = 1.0f / rate;
    // A massless object would divide by zero; it weighs what a decoy does.
    const float m = mass > 0.0f ? mass : 0.2f;

    const WdatRecord* data = weapon ? weapon->weaponData.get() : nullptr;
    // Missile data is read only when weapon data exists too, because the thrust formula needs the
    // weapon's reach.
    const MissileData* missile = weapon && data ? weapon->missileData.get() : nullptr;
    const bool bomb = weapon && weapon->kind == kEntityBomb;

    // Without missile data the cap is 2000 m/s and thrust stays 0, so the object only coasts under
    // drag, lift and gravity.
    float topSpeed = kDefaultTopSpeed;
    float thrust = 0.0f;
    if (missile) {
        // A negative top speed would turn the capped velocity round.
        topSpeed = static_cast<float>(std::max(missile->maxSpeed(), 0));
        // A weapon without a range would have endless thrust: none instead.
        if (data->reach() > 0)
            thrust = topSpeed * topSpeed * 0.5f * static_cast<float>(weapon->mass) / static_cast<float>(data->reach());
    }
    // Once the motor is out there is no thrust even with missile data; simulate sets motorOut
    // after the distance flown passes the reach.
    if (motorOut) thrust = 0.0f;

    const float s = velocity.length();
    const Vector3 n = s > 0.0f ? velocity * (1.0f / s) : Vector3{};
    // velocity is in metres per step, so speedPerSecond converts it: 2 m per step at 30 ticks is
    // 60 m/s. n is the unit direction, or zero when the object is still.
    const float speedPerSecond = s * rate;

    Vector3 drag;
    Vector3 lift;
    // Below kStill neither drag nor lift applies, so a resting object only falls.
    if (s >= kStill) {
        const float rho = airDensity(dragRow(position.y));
        // Drag points against n and grows with the square of speed, so doubling the speed
        // quadruples it.
        drag = n * -(rho * 0.5f * kSlugToKg * speedPerSecond * speedPerSecond * 0.01f * 0.1f);
        // A burning missile holds its height; a spent one sinks slowly.
        if (!bomb) lift = {0.0f, m * kGravity * (motorOut ? 0.98f : 1.0f), 0.0f};
    }

    Vector3 steer;
    // Steering acts only on a guided object whose target still has a part and that moves more than
    // 1 m per step.
    if (guided && target && target->part && s > 1.0f) {
        Vector3 u = target->part->position - position;
        const float toTarget = u.length();
        if (toTarget > 0.0f) {
            u *= 1.0f / toTarget;
            // across is the part of the unit line of sight perpendicular to the flight direction.
            // When the object is already on course it is near zero, and below 0.001 no steering is
            // applied.
            const Vector3 across = u - n * u.dot(n);
            const float acrossLength = across.length();
            if (acrossLength > 0.001f) {
                // The turn force is capped at 50 g of the object's mass. A bomb steers with a
                // fixed 10 g. Anything else steers with a force from the turnRow air density and
                // the squared speed, so thin air or low speed limits the turn.
                const float most = m * 50.0f * kGravity;
                float force = most;
                if (bomb) {
                    force = m * 10.0f * kGravity;
                } else {
                    const float rho = airDensity(turnRow(position.y));
                    force = std::min(most, rho * 0.5f * kSlugToKg * speedPerSecond * speedPerSecond * 15.0f * 0.1f);
                }
                // Applies the cap again, so no branch can exceed 50 g.
                force = std::min(force, most);
                steer = across * (force / acrossLength);
            }
        }
    }

    // With lift on and the motor burning, lift cancels the gravity term exactly, so only thrust,
    // drag and steering change the path.
    const Vector3 sum = n * thrust + drag + lift + steer + Vector3{0.0f, -m * kGravity, 0.0f};
    Vector3 next = velocity + sum * (dt / m);
    // The cap is top speed times dt, in metres per step: 600 m/s at 30 ticks allows 20 m per step.
    // A longer vector is scaled back along its own direction.
    const float cap = topSpeed * dt;
    const float nextLength = next.length();
    if (nextLength > cap && nextLength > 0.0f) next *= cap / nextLength;
    // Position advances by one step's velocity, which is already in metres per step.
    return {next, position + next};
}

bool TKSimulatedObject::decoyedFrom(const TKMissionActors& actor) const
{
    // Only an object whose weapon data names a decoy kind, aimed at an actor with a plane, can be
    // decoyed. Kind 1 follows the chaff timer, kind 2 the flare timer, and any other kind is never
    // fooled.
    if (!actor.plane || !weapon || !weapon->weaponData) return false;
    switch (weapon->weaponData->decoyKind) {
    case 1:
        return actor.plane->chaffTimer > 0.0f;
    case 2:
        return actor.plane->flareTimer > 0.0f;
    default:
        return false;
    }
}

void TKSimulatedObject::simulate(int tps)
{
    // An object that has ended, or struck and waits for its target's
    // handler, stays as it is: stepped on, it would report its hit again
    // while its owner is about to let it go.
    if (!active || hitPosted) return;
    // The step is computed first but applied only in advanceTo below, so the hit tests in between
    // use the position from before the move.
    const Trajectory next = computeTrajectory(tps);

    if (target) {
        // Set again on every step, so the target's incoming-missile pointer names this object for
        // as long as it stays locked.
        if (!prediction) target->incomingMissile = this;
        // A target whose part is gone or dead, or that is decoyed, is dropped. Its pointer is
        // cleared first so the target is not left naming this object.
        if (!target->part || !target->part->alive || decoyedFrom(*target)) {
            // Lost for good: it flies on unguided.
            if (!prediction) target->incomingMissile = nullptr;
            target = nullptr;
        } else if (hitTest(target)) {
            // The target's own handler takes the hit and ends this object.
            if (affectsMission()) {
                hitPosted = true;
                EventBus::instance()->post(std::make_unique<MissionEventActorHit>(shooter, target, this, mission));
            }
            // A prediction also returns here, but without posting, so each later step finds the
            // same hit and the copy stays where it is.
            return;
        }
    }

    // Only an object without a target strikes bystanders, and only the first actor in list order
    // that hitTest accepts. The explosion and effect 2 follow only when that actor's part is still
    // alive after takeHit.
    if (!target && affectsMission()) {
        for (TKMissionActors* actor : mission->actors) {
            if (!hitTest(actor)) continue;
            actor->takeHit(this, shooter);
            // The object still moves this step; its owner drops it once it sees active is false.
            active = false;
            if (actor->part && actor->part->alive) {
                explodeAt(next.position);
                playEffect(2);
            }
            break;
        }
    }

    // Trail points are laid only while the motor burns and never for a prediction. Points within
    // kTrailClearance of the shooter are skipped.
    if (!motorOut && !prediction) {
        const bool nearShooter =
            shooter && shooter->hasPosition() && (next.position - shooter->currentPosition()).length() <= kTrailClearance;
        if (!nearShooter) {
            // The newest point goes at the front, then the trail is trimmed back to kTrailPoints
            // by dropping the oldest.
            trail.insert(trail.begin(), next.position);
            if (trail.size() > kTrailPoints) trail.pop_back();
        }
    }

    advanceTo(next);
    const WdatRecord* data = weapon ? weapon->weaponData.get() : nullptr;
    // The motor goes out once the path flown exceeds the weapon's reach, which stops thrust, new
    // trail points and smoke drawing.
    if (data && weapon->missileData && distance > static_cast<float>(data->reach())) motorOut = true;

    // Unlike the airborne check, every actor that hitTest accepts at the new position takes the
    // hit here.
    if (next.position.y < groundHeightAt(next.position.x, next.position.z)) {
        if (affectsMission()) {
            explodeAt(next.position);
            playEffect(2);
            for (TKMissionActors* actor : mission->actors)
                if (hitTest(actor)) actor->takeHit(this, shooter);
        }
        active = false;
        // The target's pointer is cleared so it does not keep naming an ended object.
        if (target && !prediction) target->incomingMissile = nullptr;
    }
}

void TKSimulatedObject::render()
{
    if (!weapon) return;
    renderer->drawEntityAt(weapon, position, {heading, pitch, 0.0f});
    // Smoke is drawn only for a missile whose motor still burns, and the first puff texture is
    // used for every point.
    if (!weapon->missileData || motorOut || !smokeTextures || smokeTextures->puffs.empty()) return;
    const float n = static_cast<float>(trail.size());
    for (size_t k = 0; k < trail.size(); ++k)
        renderer->drawBillboard(trail[k], smokeTextures->puffs.front().get(), 10.0f,
                                (n - static_cast<float>(k)) / n);
}

bool TKSimulatedObject::hitTest(const TKMissionActors* actor) const
{
    if (!actor || actor == shooter) return false;
    if (shooter && actor->team == shooter->team) return false;
    if (actor->destroyed || !actor->part || !actor->part->alive) return false;
    const MissionPart& part = *actor->part;
    // The box test works in the part's frame by subtracting only the part position, so the box
    // does not turn with the part.
    if (part.entity) {
        const BoundingBox& box = part.entity->boundingBox();
        const Vector3 p = position - part.position;
        if (p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY && p.z >= box.minZ &&
            p.z <= box.maxZ)
            return true;
    }
    // Actors without an entity, or outside the box, are tested by distance instead: 49 m from the
    // part hits, 50 m does not.
    return (position - part.position).length() < kHitDistance;
}

float TKSimulatedObject::stepSeconds(int tps)
{
    return 1.0f / static_cast<float>(std::max(tps, 1));
}

void TKSimulatedObject::verticalStep(int tps, float verticalAcceleration)
{
    ticksPerSecond = tps;
    const float dt = stepSeconds(tps);
    // Only the vertical speed changes; x and z keep their speed, so the body drifts sideways at
    // the velocity it had.
    velocity.y += verticalAcceleration * dt;
    previousPosition = position;
    position += velocity * dt;
    // The step ends the body once the ground is above its new point, and the body keeps that
    // position.
    if (groundHeightAt(position.x, position.z) > position.y) active = false;
}

float TKSimulatedObject::groundHeightAt(float x, float z) const
{
    // Without a mission or an area the ground is flat at 0.
    return mission && mission->area ? mission->area->groundHeight(x, z) : 0.0f;
}

void TKSimulatedObject::advanceTo(const Trajectory& next)
{
    const float length = next.velocity.length();
    // Flying along +z gives a heading of -pi/2 and along +x gives 0. For a zero velocity, atan2(0,
    // 0) is 0, so the heading becomes -pi/2.
    heading = std::atan2(next.velocity.x, next.velocity.z) - std::numbers::pi_v<float> / 2.0f;
    if (length > 0.0f)
        pitch = std::numbers::pi_v<float> / 2.0f - std::acos(std::clamp(next.velocity.y / length, -1.0f, 1.0f));
    velocity = next.velocity;
    // previousPosition is taken before the move, so distance adds exactly this step's length.
    previousPosition = position;
    position = next.position;
    distance += (position - previousPosition).length();
    // A prediction never writes the weapon entity's world position.
    if (weapon && !prediction) weapon->worldPosition = position;
}

void TKSimulatedObject::playEffect(size_t index) const
{
    // Does nothing without a mixer, mission or sound bank, for an index past the list, or for an
    // empty slot.
    if (!mixer || !mission || !mission->soundBank) return;
    const std::vector<SoundClip*>& effects = mission->soundBank->effects;
    if (index >= effects.size() || !effects[index]) return;
    mixer->playSound(effects[index]->data, effects[index]->size);
}

void TKSimulatedObject::explodeAt(const Vector3& where) const
{
    if (!mission || !weapon || !weapon->explosion || !weapon->explosion->entity) return;
    // The explosion object is passed by raw pointer; get() leaves ownership with the weapon's
    // explosion.
    mission->addExplosion(weapon->explosion->entity.get(), where);
}
