/*
 * Implements the parts of a plane that do not depend on the flight model. Construction places the
 * plane, subscribes it to the bus for its five message kinds and loads its smoke textures;
 * destruction removes the subscription. The message handlers drop messages addressed to other
 * planes and copy the values of the rest into the state fields the next simulate tick reads. The
 * remaining helpers derive values from the position, velocity and orientation fields: body/world
 * conversion, muzzle velocity, equivalent airspeed and touchdown judgement.
 */
#include "flight/TKPlane.h"

#include "flight/WholeNumbers.h"

#include "audio/HXMixer.h"
#include "flight/GunTrajectoryPredictor.h"
#include "data/AngleHelpers.h"
#include "platform/Clock.h"
#include "engine/EventBus.h"
#include "flight/PlaneAttitudeEvent.h"
#include "mission/PlaneControlEvent.h"
#include "mission/PlaneFireEvent.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/PlaneWreckEvent.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXArea.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"

#include <algorithm>
#include <cmath>

TKPlane::TKPlane(HXArea* area, const Vector3& start)
    : createdAtMs(static_cast<uint32_t>(Clock::ticks())),
      renderer(SceneRenderer::instance()),
      mixer(HXMixer::instance()),
      bus(EventBus::instance()),
      area(area)
{
    // Placing first makes previousPosition equal position, so muzzleVelocity reads no inherited
    // motion before the first step.
    placeAt(start);
    // Every slot starts null, so a slot the loadout does not fill reads as empty.
    hardpoints.resize(kHardpointSlots);
    // Only the plane's own message kinds, addressed to it, reach it: the bus
    // carries every frame's mission messages and every other plane's too,
    // and each plane would otherwise try them all.
    subscriptionId = static_cast<int64_t>(
        bus->subscribeFor<PlaneControlEvent, PlaneKinematicEvent, PlaneFireEvent, PlaneWreckEvent, PlaneAttitudeEvent>(
            this, [this](const PlaneControlEvent& m) { onEvent(m); },
            [this](const PlaneKinematicEvent& m) { onEvent(m); }, [this](const PlaneFireEvent& m) { onEvent(m); },
            [this](const PlaneWreckEvent& m) { onWreck(m); }, [this](const PlaneAttitudeEvent& m) { onEvent(m); }));
    // Nothing has built the attitude yet: the first integration does.
    orientation.clear();
    smokeTextures = std::make_unique<SmokeTextureSet>();
    smokeTextures->load();
    smokeTextures->loaded = 1;
}

TKPlane::~TKPlane()
{
    // -1 means no subscription was taken, so there is nothing to remove.
    if (subscriptionId != -1) bus->unsubscribe(static_cast<uint64_t>(subscriptionId));
    if (smokeTextures) smokeTextures->clear();
}

void TKPlane::onWreck(const PlaneWreckEvent& event)
{
    if (event.plane != this) return;
    kinematicMode = 0;
    airBrake = static_cast<int32_t>(airBrakeDeployedValue);
    // Forward speed is negative z, so -150 m/s becomes -100 m/s; a y speed of 10 becomes 10.5.
    bodyVelocity.z /= 1.5f;
    bodyVelocity.y *= 1.05f;
}

void TKPlane::placeAt(const Vector3& where)
{
    previousPosition = where;
    position = where;
    integrationPosition = where;
}

float TKPlane::zVelocityPerTick() const
{
    // Without this guard a zero tick rate would divide by zero.
    if (ticksPerSecond <= 0) return bodyVelocity.z;
    return bodyVelocity.z / static_cast<float>(ticksPerSecond);
}

void TKPlane::toggleFlaps()
{
    // Any value other than the deployed one, including a partial setting such as 20, toggles to
    // deployed; only an exact 40 goes to 0.
    flaps = static_cast<float>(flaps) == flapsDeployedValue ? 0 : static_cast<int32_t>(flapsDeployedValue);
}

void TKPlane::toggleAirBrake()
{
    airBrake = static_cast<float>(airBrake) == airBrakeDeployedValue ? 0 : static_cast<int32_t>(airBrakeDeployedValue);
}

void TKPlane::toggleGear()
{
    gear = gear == 0 ? 1 : 0;
}

Vector3 TKPlane::muzzleVelocity(float speed) const
{
    // The last tick's displacement times the tick rate is a speed: 5 m per tick at 30 ticks per
    // second gives 150 m/s.
    return (position - previousPosition) * static_cast<float>(ticksPerSecond) + nose * speed;
}

float TKPlane::equivalentAirspeed() const
{
    // At 10000 m, s is about 0.774, s^4.2559 about 0.336 and its root about 0.58. Negative heights
    // count as 0, and s reaches 0 near 44300 m, where the result is 0.
    const float s = std::max(0.0f, 1.0f - 2.2558e-5f * std::max(0.0f, position.y));
    return velocity.length() * std::sqrt(std::pow(s, 4.2559f));
}

void TKPlane::alignVelocityWithNose()
{
    velocity = nose * velocity.length();
    pitchRate = 0.0f;
    yawRate = 0.0f;
    rollRate = 0.0f;
}

float TKPlane::angleBetween(const Vector3& a, const Vector3& b)
{
    const float la = a.length();
    const float lb = b.length();
    if (la == 0.0f || lb == 0.0f) return 0.0f;
    // Rounding can push the ratio just past ±1, where acos would return NaN.
    const float c = std::clamp(a.dot(b) / (la * lb), -1.0f, 1.0f);
    return radToDeg(std::acos(c));
}

bool TKPlane::isOverAirfield() const
{
    if (!area) return false;
    const float x = position.x;
    const float z = position.z;
    for (const AreaMesh& mesh : area->meshes) {
        // The rectangle is kept in the file's frame, where y is -z.
        const float zMin = -static_cast<float>(mesh.maxY);
        const float zMax = -static_cast<float>(mesh.minY);
        if (x >= static_cast<float>(mesh.minX) && x <= static_cast<float>(mesh.maxX) && z >= zMin && z <= zMax)
            return true;
    }
    return false;
}

int TKPlane::touchdownQuality(int sink, float roll, int side, int /*forward*/, uint16_t gear) const
{
    // Tenths become degrees and are folded into -180..180: a roll of 3500 gives 350, then -10, a
    // bank of 10.
    float r = roll / 10.0f;
    if (r > 180.0f) r -= 360.0f;
    const float bank = std::fabs(r);
    // Any one of these limits is enough to count as a crash, before the airfield is even checked.
    if (bank > 20.0f || sink > 20 || side < -20 || side > 20) return -1;
    // A good landing needs the airfield, lowered gear and the tighter side and bank limits
    // together; an in-bounds touchdown that misses any of them scores 0.
    if (isOverAirfield() && gear != 0 && side >= -10 && side <= 10 && bank <= 10.0f) return 1;
    return 0;
}

void TKPlane::onEvent(const EventMessage& message)
{
    // Messages of any other type match no branch and are ignored.
    if (const auto* control = dynamic_cast<const PlaneControlEvent*>(&message)) {
        onEvent(*control);
    } else if (const auto* kinematic = dynamic_cast<const PlaneKinematicEvent*>(&message)) {
        onEvent(*kinematic);
    } else if (const auto* fire = dynamic_cast<const PlaneFireEvent*>(&message)) {
        onEvent(*fire);
    } else if (const auto* wreck = dynamic_cast<const PlaneWreckEvent*>(&message)) {
        onWreck(*wreck);
    } else if (const auto* attitude = dynamic_cast<const PlaneAttitudeEvent*>(&message)) {
        onEvent(*attitude);
    }
}

void TKPlane::onEvent(const PlaneControlEvent& control)
{
    if (control.plane != this) return;
    throttle = truncatedTo<int32_t>(control.throttle);
    analogStick = control.analog != 0;
    if (analogStick) {
        analogX = control.stickX;
        analogY = control.stickY;
        // Analog input is scaled into stick units: 0.5 becomes 80. The raw values are also kept in
        // analogX and analogY.
        stickX = truncatedTo<int32_t>(control.stickX * 160.0f);
        stickY = truncatedTo<int32_t>(control.stickY * 160.0f);
    } else {
        stickX = truncatedTo<int32_t>(control.stickX);
        stickY = truncatedTo<int32_t>(control.stickY);
    }
    rudderCommand = control.rudder;
    flaps = control.flaps;
    airBrake = control.airBrake;
    gear = static_cast<uint16_t>(control.gear);
}

void TKPlane::onEvent(const PlaneKinematicEvent& kinematic)
{
    if (kinematic.plane != this) return;
    kinematicMode = kinematic.mode;
    kinematicVelocity = {kinematic.velocityX, kinematic.velocityY, kinematic.velocityZ};
    kinematicYaw = kinematic.yaw;
    kinematicPitch = kinematic.pitch;
    kinematicRoll = kinematic.roll;
    // Without a position the plane keeps its own and only the kinematic velocity and attitude
    // change.
    if (kinematic.positionGiven) placeAt({kinematic.positionX, kinematic.positionY, kinematic.positionZ});
}

void TKPlane::onEvent(const PlaneFireEvent& fire)
{
    if (fire.plane != this) return;
    fireWeaponFromEvent(fire.hardpointIndex, fire.target, fire.mission);
}

void TKPlane::onEvent(const PlaneAttitudeEvent& attitude)
{
    if (attitude.plane != this) return;
    yaw = attitude.yaw;
    pitch = attitude.pitch;
    roll = attitude.roll;
}

float TKPlane::groundHeightAt(float x, float z) const
{
    return area ? area->groundHeight(x, z) : 0.0f;
}

Vector3 TKPlane::bodyToWorld(const Vector3& b) const
{
    const float* m = orientation.e;
    // Each body component scales the matching axis stored in the matrix: x the right axis (0-2), y
    // up (4-6), z tail (8-10).
    return {b.x * m[0] + b.y * m[4] + b.z * m[8], b.x * m[1] + b.y * m[5] + b.z * m[9],
            b.x * m[2] + b.y * m[6] + b.z * m[10]};
}

Vector3 TKPlane::worldToBody(const Vector3& w) const
{
    const float* m = orientation.e;
    // Dotting with each stored axis applies the transpose, which undoes bodyToWorld as long as the
    // axes stay orthonormal.
    return {w.x * m[0] + w.y * m[1] + w.z * m[2], w.x * m[4] + w.y * m[5] + w.z * m[6],
            w.x * m[8] + w.y * m[9] + w.z * m[10]};
}
