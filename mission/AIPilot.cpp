/*
 * Turns steering goals for a computer-flown plane into control and kinematic messages posted on
 * the event bus. Callers set a mode (0 cruise, 1 fly toward a vector, 2 pitch hold, 3 direct
 * commands) or start a scripted approach. Once per tick, update handles a dead plane, manual
 * controls, an idle grounded plane, the approach, throttle and stall recovery, and only then the
 * mode. The steering laws write only rollCommand and pitchCommand, in units of kStick; steer and
 * direct mode scale them by kAnalog into stickX and stickY and send them. The plane's angles are
 * in tenths of a degree; the laws work in degrees.
 */
#include "mission/AIPilot.h"

#include "data/AngleHelpers.h"
#include "data/Matrix.h"
#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "mission/PlaneControlEvent.h"
#include "mission/PlaneFireEvent.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/PlaneWreckEvent.h"
#include "flight/TKPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "formats/WeaponId.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kStick = 16.0f;       // full deflection of a command
// Full deflection, 16 times 0.0625, is an analog stick value of 1.
constexpr float kAnalog = 0.0625f;    // command to analog stick value
constexpr int kProfileSkill = 4;      // attribute bytes of the pilot profile
constexpr int kProfileGunnery = 6;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Heading and elevation of a vector in degrees: heading 0 along +z, 90 along +x.
float headingOf(const Vector3& v) { return radToDeg(std::atan2(v.x, v.z)); }
float horizontalLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

const JetDynamics* dynamicsOf(const TKPlane* plane)
{
    if (!plane || !plane->missionPart || !plane->missionPart->entity) return nullptr;
    return plane->missionPart->entity->jetDynamics.get();
}

using AIControllerParts::row;

void post(std::unique_ptr<EventMessage> message) { EventBus::instance()->post(std::move(message)); }

} // namespace

float elevationDegrees(const Vector3& v) { return radToDeg(std::atan2(v.y, horizontalLength(v))); }

// Heading is shifted by 180 degrees and put in tenths, so a vector along -z gives 0 and one along
// +z gives -1800 before the wrap; placePlane and setKinematicMotion send headings in this form.
float headingTenthsOfVector(const Vector3& v) { return wrapTenthsTo3600((headingOf(v) - 180.0f) * 10.0f); }

// Yaw and pitch come from forward alone, with yaw 0 facing -z as in headingTenthsOfVector. Roll is
// up's angle in the frame left after rotating by that yaw and pitch. up is first made
// perpendicular to forward, which assumes forward has unit length, and must not be parallel to it.
// Outputs are in tenths, pitch unwrapped.
void attitudeFromVectors(const Vector3& forward, const Vector3& up, float& yaw, float& pitch, float& roll)
{
    const Vector3& f = forward;
    Vector3 u = up - f * up.dot(f);
    u *= invSqrt(u.dot(u));
    const float yawDeg = radToDeg(std::atan2(-f.x, -f.z));
    const float pitchDeg = radToDeg(std::atan2(f.y, horizontalLength(f)));
    Matrix m;
    m.setIdentity();
    m.rotate(degToRad(yawDeg), 0.0f, 1.0f, 0.0f);
    m.rotate(degToRad(pitchDeg), 1.0f, 0.0f, 0.0f);
    const float rollDeg = radToDeg(std::atan2(u.dot(row(m, 1)), u.dot(row(m, 0))));
    yaw = wrapTenthsTo3600(yawDeg * 10.0f);
    pitch = pitchDeg * 10.0f;
    roll = wrapTenthsTo3600(rollDeg * 10.0f);
}

// ---- Set-up, modes and commands ----

void AIPilot::setManualControls(float pitch, int throttleTenths, int flapsValue, int gearValue, int airBrakeValue)
{
    manualPitch = clampf(pitch, -kStick, kStick);
    // Tenths 0 to 10 become throttle 0 to 100 (7 gives 70); anything outside gives 0, not a clamp.
    manualThrottle = throttleTenths >= 0 && throttleTenths <= 10 ? throttleTenths * 10 : 0;
    flaps = flapsValue;
    gear = gearValue;
    airBrake = airBrakeValue;
}

void AIPilot::setCruiseMode()
{
    mode = 0;
    targetSpeed = 0.0f;
}

void AIPilot::setFlyToPoint(const Vector3& vector)
{
    flyVector = vector;
    mode = 1;
}

void AIPilot::setPitchHold(float pitchDegrees, float tolerance)
{
    pitchTarget = pitchDegrees;
    pitchTolerance = tolerance;
    mode = 2;
}

void AIPilot::setDirectMode()
{
    rollCommand = 0.0f;
    pitchCommand = 0.0f;
    mode = 3;
    // -1 lets update keep the throttle from its speed rules; setThrottleTarget replaces it with 0
    // to 100.
    throttleTarget = -1;
}

void AIPilot::setRollCommand(float v) { rollCommand = clampf(v, -kStick, kStick); }
void AIPilot::setPitchCommand(float v) { pitchCommand = limitPitch(v); }
void AIPilot::setThrottleTarget(int tenths) { throttleTarget = std::clamp(tenths, 0, 10) * 10; }

// One steering step using kAiStep instead of the frame time; only rollCommand and pitchCommand
// change, and update sends them in direct mode.
bool AIPilot::flyToPoint(const Vector3& vector) { return flyTowardStep(vector, kAiStep); }
bool AIPilot::holdPitch(float pitchDegrees, float tolerance) { return holdPitchStep(pitchDegrees, tolerance, kAiStep); }
bool AIPilot::holdBank(float bankDegrees, float tolerance) { return holdBankStep(bankDegrees, tolerance, kAiStep); }

// ---- Attitude ----

float AIPilot::bankDegrees() const { return plane ? -normalizeTenthsTo1800(plane->roll) / 10.0f : 0.0f; }

float AIPilot::pitchDegrees() const
{
    return plane ? radToDeg(std::asin(clampf(plane->nose.y, -1.0f, 1.0f))) : 0.0f;
}

// Gives 0 when the direction's projection lies along orientation row 1, and plus or minus 90 along
// plus or minus row 0; flyTowardStep uses it as the roll error toward a target.
float AIPilot::relativeBearing(const Vector3& direction) const
{
    if (!plane) return 0.0f;
    return radToDeg(std::atan2(direction.dot(row(plane->orientation, 0)), direction.dot(row(plane->orientation, 1))));
}

// ---- Aircraft values ----

float AIPilot::loadFactor() const
{
    // This and the next three values read 0 when the plane has no jet dynamics.
    const JetDynamics* j = dynamicsOf(plane);
    return j ? static_cast<float>(j->pitch_load_gain) : 0.0f;
}
float AIPilot::rollAcceleration() const
{
    const JetDynamics* j = dynamicsOf(plane);
    return j ? j->rate_limit_dps : 0.0f;
}
float AIPilot::maxTurnRate() const
{
    const JetDynamics* j = dynamicsOf(plane);
    return j ? j->max_turn_rate_dps : 0.0f;
}
float AIPilot::minimumSpeed() const
{
    const JetDynamics* j = dynamicsOf(plane);
    return j ? static_cast<float>(j->minSpeed()) : 0.0f;
}

// ---- Messages ----

float AIPilot::stepSeconds() const
{
    // Frame time first, then one plane tick, then a fixed 1/30 when neither is positive.
    const auto& timer = Timer::instance();
    if (timer && timer->frameDelta() > 0.0f) return timer->frameDelta();
    if (plane && plane->ticksPerSecond > 0) return 1.0f / static_cast<float>(plane->ticksPerSecond);
    return 1.0f / 30.0f;
}

void AIPilot::sendControls(bool analog)
{
    post(std::make_unique<PlaneControlEvent>(plane, throttle, stickX, stickY, 0.0f, flaps, airBrake,
                                             static_cast<int16_t>(gear), analog ? 1 : 0));
}

void AIPilot::postKinematicStop()
{
    post(std::make_unique<PlaneKinematicEvent>(plane, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f));
}

void AIPilot::setKinematicMotion(uint8_t kinematicMode, const Vector3& velocity, const Vector3& direction, float pitch)
{
    post(std::make_unique<PlaneKinematicEvent>(plane, kinematicMode, velocity.x, velocity.y, velocity.z,
                                               headingTenthsOfVector(direction), pitch * 10.0f, 0.0f, 0, 0.0f,
                                               0.0f, 0.0f));
}

void AIPilot::placePlane(const Vector3& position, const Vector3& direction, float pitch)
{
    post(std::make_unique<PlaneKinematicEvent>(plane, 1, 0.0f, 0.0f, 0.0f, headingTenthsOfVector(direction),
                                               pitch * 10.0f, 0.0f, 1, position.x, position.y, position.z));
}

// Posts one fire event, for the first station with rounds whose weapon id's mask overlaps
// weaponMask; nothing is posted when none match.
void AIPilot::fireWeapon(uint16_t weaponMask, TKMissionActors* target)
{
    if (!plane) return;
    for (size_t i = 0; i < plane->hardpoints.size(); ++i) {
        const LoadedHardpoint* hardpoint = plane->hardpoints[i].get();
        if (!hardpoint || hardpoint->rounds <= 0 || !hardpoint->weapon || !hardpoint->weapon->weaponData) continue;
        const int id = hardpoint->weapon->weaponData->weaponId;
        if (!(weaponMask & WeaponId::maskOf(id))) continue;
        post(std::make_unique<PlaneFireEvent>(plane, static_cast<int32_t>(i), target,
                                              actor ? actor->mission : nullptr));
        return;
    }
}

// ---- Approach ----

void AIPilot::startApproach(const Vector3& point, const Vector3& velocity)
{
    // approachSide 0 makes the next approachStep choose the circle side. The path starts from the
    // current velocity, so speed and pitch are blended from it.
    approachPoint = point;
    approachVelocity = velocity;
    approachSide = 0;
    approachAligned = 0;
    pathVelocity = plane ? plane->velocity : Vector3{};
    pathSpeed = horizontalLength(pathVelocity);
}

void AIPilot::updateApproach(const Vector3& point, const Vector3& velocity)
{
    approachPoint = point;
    approachVelocity = velocity;
    approachAligned = 0;
}

void AIPilot::cancelApproach()
{
    // -1 marks no approach, so the stop message is posted only on the first cancel.
    if (approachSide < 0) return;
    approachSide = -1;
    approachAligned = 0;
    postKinematicStop();
}

// ---- Update ----

void AIPilot::update()
{
    if (!plane || !active) return;
    // A dead plane is shut down once: the approach is stopped, controls are zeroed and a wreck
    // event is posted. Clearing active makes later ticks return at the top.
    if (plane->missionPart && !plane->missionPart->alive) {
        if (approachSide >= 0) {
            approachSide = -1;
            approachAligned = 0;
            postKinematicStop();
        }
        throttleThreshold = 0;
        cruiseAltitude = 0;
        cruiseHeading = 0.0f;
        stickX = stickY = throttle = 0.0f;
        sendControls(false);
        post(std::make_unique<PlaneWreckEvent>(plane));
        active = 0;
        return;
    }
    if (manualControls) {
        throttle = static_cast<float>(manualThrottle);
        stickX = 0.0f;
        stickY = manualPitch * kAnalog;
        sendControls(true);
        return;
    }
    const bool airborne = !plane->onGround;
    if (airborne && plane->getGear() != 0) gear = 0;
    if (!airborne && cruiseAltitude == 0) {
        throttle = 0.0f;
        sendControls(false);
        return;
    }
    const float dt = stepSeconds();
    if (approachSide >= 0) {
        approachStep(dt);
        return;
    }
    // With a target speed, throttle is full below it and drops 10 per update above it. Otherwise
    // it is full when zVelocityPerTick exceeds throttleThreshold, else 10 under the plane's
    // current throttle. Stall recovery or a direct throttle target can override this.
    if (targetSpeed > 0.0f) {
        throttle = targetSpeed > plane->velocity.length() ? 100.0f : std::max(throttle - 10.0f, 0.0f);
    } else if (plane->zVelocityPerTick() > static_cast<float>(throttleThreshold)) {
        throttle = 100.0f;
    } else {
        throttle = std::max(static_cast<float>(plane->getThrottle() - 10), 0.0f);
    }
    if (plane->stalled > 0 && airborne) {
        throttle = 100.0f;
        stickY = 80.0f;
        const float r = normalizeTenthsTo1800(plane->roll);
        stickX = clampf(std::trunc(r * 0.5f + plane->rollRate), -160.0f, 160.0f);
        sendControls(false);
        return;
    }
    if (mode == 3) {
        if (throttleTarget >= 0) throttle = static_cast<float>(throttleTarget);
        stickX = rollCommand * kAnalog;
        stickY = pitchCommand * kAnalog;
        sendControls(true);
        return;
    }
    if (mode == 1 || mode == 2) {
        steer(dt);
        return;
    }
    // Cruise steers toward a point 5000 units out along cruiseHeading, at the height gap to
    // cruiseAltitude; cruiseHeading 0 gives a vector along -z. mode is 1 only for this steer call.
    if (airborne) {
        const float a = tenthsToRadians(wrapTenthsTo3600(3600.0f - cruiseHeading));
        flyVector = {-std::sin(a) * 5000.0f, static_cast<float>(cruiseAltitude) - plane->position.y,
                     -std::cos(a) * 5000.0f};
        mode = 1;
        steer(dt);
        mode = 0;
        return;
    }
    groundRoll(dt);
    sendControls(false);
}

// Holds cruiseHeading and cruiseAltitude. The bank limit b is acos(1/g) in tenths (g 2 gives 600),
// kept within 250 to 600, or up to 900 under a defend order. Heading errors under 15 tenths ask
// for wings level; larger ones bank 2.5 times the error within f. For height, the wanted climb is
// the altitude gap after vy * lead, scaled by 0.08, plus pitch for bank: 60 degrees of roll adds
// (1/0.5 - 1) * 120 = 120.
void AIPilot::groundRoll(float dt)
{
    const float r = normalizeTenthsTo1800(plane->roll);
    const float e = wrapTenthsTo1800(wrapTenthsTo3600(3600.0f - cruiseHeading) - plane->yaw);
    const float g = loadFactor();
    float b = g <= 1.0f ? 450.0f : radToDeg(std::acos(1.0f / g)) * 10.0f;
    b = clampf(b, 250.0f, 600.0f);
    if (actor && actor->order == TKMissionActors::kOrderDefendTarget) b = clampf(b * 1.25f, 250.0f, 900.0f);
    const float k = clampf((std::fabs(e) - 15.0f) / 250.0f, 0.0f, 1.0f);
    const float s = actor && actor->profile ? actor->profile->attributes[kProfileGunnery] / 16.0f : 0.5f;
    const float f = clampf(250.0f * k * (g / 10.0f) * (0.8f * s + 0.6f) + b, 250.0f, 850.0f);
    const float h = std::fabs(e) < 15.0f ? 0.0f : clampf(2.5f * e, -f, f);
    stickX = clampf(std::trunc(plane->rollRate - (h - r) * 0.5f), -160.0f, 160.0f);

    const float lead = clampf(0.7f / dt, 4.0f, 24.0f);
    const float vy = plane->bodyVelocity.y;
    const float c = clampf((static_cast<float>(cruiseAltitude) - (vy * lead + plane->position.y)) * 0.08f, -150.0f,
                           200.0f);
    const float n = (1.0f / std::max(std::cos(tenthsToRadians(std::fabs(r))), 0.2f) - 1.0f) * 120.0f;
    const float p = clampf((c - vy) * 1.35f + n, -220.0f, 320.0f);
    stickY = clampf(std::trunc(((p - plane->pitch) * 0.6f - 2.0f * plane->pitchRate) * 3.0f), -160.0f, 160.0f);
}

// ---- Steering laws ----

void AIPilot::steer(float dt)
{
    // Both commands are zeroed first, so an axis the law leaves alone stays centred.
    rollCommand = pitchCommand = 0.0f;
    if (mode == 1) flyTowardStep(flyVector, dt);
    else holdPitchStep(pitchTarget, pitchTolerance, dt);
    stickX = rollCommand * kAnalog;
    stickY = pitchCommand * kAnalog;
    if (++logCounter >= kLogEvery) {
        logCounter = 0;
        std::printf("PILOT %s mode=%d h=%.1f v=%.1f r=%.1f bank=%.1f pitch=%.1f stick_x=%.2f stick_y=%.2f "
                    "throttle=%.0f\n",
                    actor ? actor->name.c_str() : "?", mode, logHeading, logVertical, logRoll, bankDegrees(),
                    pitchDegrees(), stickX, stickY, throttle);
    }
    sendControls(true);
}

// h is the heading error, and the target's elevation is ignored when the target is behind. Below
// 200 above ground, with the nose above the target's elevation, the wanted pitch becomes (floor -
// y) * 80/200, at most 80. Higher up, a dive is limited to what a pull at half the load factor can
// recover: speed 200 at g 8 gives a radius near 1020, and 300 above the floor then allows about 45
// degrees down. A nose already past 45 degrees with the target beyond it aims at 45.
bool AIPilot::flyTowardStep(Vector3 d, float dt)
{
    if (!plane) return false;
    const float h = wrapDegreesTo180(headingOf(plane->nose) - headingOf(d));
    const float p = pitchDegrees();
    const float e = std::fabs(h) >= 90.0f ? 0.0f : elevationDegrees(d);
    const float y = plane->position.y;
    const float floor = plane->groundHeight + 200.0f;
    const float g = loadFactor();
    bool limited = false;
    float limit = 0.0f;
    if (y <= floor && p > e) {
        limit = std::min((floor - y) * 80.0f / 200.0f, 80.0f);
        limited = true;
    } else {
        float dive = 0.0f;
        if (g >= 2.0f) {
            const float speed2 = plane->velocity.dot(plane->velocity);
            const float radius = speed2 / (g * 9.8f * 0.5f);
            dive = radius <= 0.0f || radius <= y - floor ? -90.0f
                                                         : -radToDeg(std::acos((radius - (y - floor)) / radius));
        }
        if (dive > e) {
            limit = dive;
            limited = true;
        } else if (p < -45.0f && p > e) {
            limit = -45.0f;
            limited = true;
        } else if (p >= 45.0f && e > p) {
            limit = 45.0f;
            limited = true;
        }
    }
    if (limited) d.y = std::sin(degToRad(limit)) * horizontalLength(d);
    const float v = wrapDegreesTo180(elevationDegrees(d) - elevationDegrees(plane->nose));
    const float bank = bankDegrees();
    float r;
    // A target behind asks for a bank of 90 degrees toward its side, less any upward error,
    // expressed as a roll error from the current bank.
    if (h >= 90.0f) r = 90.0f - bank - std::max(v, 0.0f);
    else if (h <= -90.0f) r = -90.0f - bank + std::max(v, 0.0f);
    else r = relativeBearing(d);
    r = wrapDegreesTo180(r);
    logHeading = h;
    logVertical = v;
    logRoll = r;
    return steerToward(h, v, r, dt);
}

// Stalled or at minimum speed, throttle goes full and both errors are capped at 10 from above. A
// combined error m over 20 that is not well below banks toward r and pulls fully within 20
// degrees. Otherwise the pull is 16 * (m/20)^2 * maxTurnRate / 270; m 10 with a turn rate of 27
// gives 0.4. Returns true only when both errors are zero.
bool AIPilot::steerToward(float h, float v, float r, float dt)
{
    if (!plane) return false;
    if (plane->stalled > 0 || plane->velocity.length() <= minimumSpeed()) {
        throttle = 100.0f;
        v = std::min(10.0f, v);
        h = std::min(10.0f, h);
    }
    const float bank = bankDegrees();
    if (h == 0.0f && v == 0.0f) {
        const float e = wrapDegreesTo180(-bank);
        if (std::fabs(e) > 2.0f) rollCommand = rollRateCommand(e, dt);
        return true;
    }
    const float m = std::sqrt(h * h + v * v);
    if (m > 20.0f && v > -10.0f) {
        bankToward(r, 2.0f, dt);
        if (std::fabs(r) < 20.0f) {
            throttle = 100.0f;
            pitchCommand = limitPitch(kStick);
        }
        return false;
    }
    // When bank and roll error add past 145 degrees, the wings are levelled first, then the pilot
    // pushes -16 * (v/10)^2, no further than -16: v of 5 gives -4.
    if (std::fabs(wrapDegreesTo180(bank + r)) > 145.0f) {
        const float q = v / 10.0f;
        if (holdBankStep(0.0f, 5.0f, dt)) pitchCommand = limitPitch(std::max(-16.0f * q * q, -16.0f));
        return false;
    }
    const float k = (m / 20.0f) * (m / 20.0f) * maxTurnRate() / 270.0f;
    float pull = 16.0f * k;
    if (pull >= 16.0f) {
        pull = 16.0f;
        throttle = 100.0f;
    }
    float rr = k * r;
    if (std::fabs(k * r) > std::fabs(r)) rr = r;
    if (bankToward(rr, 5.0f, dt)) pitchCommand = limitPitch(pull);
    return false;
}

// Within tolerance the wings are levelled. A need of more than 15 degrees down, or any downward
// need past 90 of bank, rolls toward inverted and pulls once within 15 of it. Otherwise the wings
// are levelled and, under 15 degrees of bank, pitch is proportional: 7.5 degrees up gives 8.
bool AIPilot::holdPitchStep(float target, float tolerance, float dt)
{
    const float e = target - pitchDegrees();
    logVertical = e;
    logHeading = logRoll = 0.0f;
    const float b = bankDegrees();
    if (std::fabs(e) <= tolerance) {
        const float level = wrapDegreesTo180(-b);
        if (std::fabs(level) > 5.0f) rollCommand = rollRateCommand(level, dt);
        return true;
    }
    if (e < -15.0f || (std::fabs(b) > 90.0f && e < 0.0f)) {
        const float x = wrapDegreesTo180(180.0f - b);
        if (std::fabs(x) > 5.0f) rollCommand = rollRateCommand(x, dt);
        if (std::fabs(b) > 165.0f) pitchCommand = limitPitch(std::max(std::fabs(e) / 15.0f, 1.0f) * 16.0f);
        return false;
    }
    holdBankStep(0.0f, 5.0f, dt);
    if (std::fabs(b) < 15.0f) pitchCommand = limitPitch(e < 15.0f ? e * 16.0f / 15.0f : 16.0f);
    return false;
}

bool AIPilot::holdBankStep(float bank, float tolerance, float dt)
{
    const float e = wrapDegreesTo180(bank - bankDegrees());
    if (std::fabs(e) > tolerance) {
        rollCommand = rollRateCommand(e, dt);
        return false;
    }
    return true;
}

// The target bank is the current bank plus r, limited to 15 degrees per g below 6 g: g 4 allows
// 60.
bool AIPilot::bankToward(float r, float tolerance, float dt)
{
    const float g = loadFactor();
    const float most = g < 6.0f ? g * 90.0f / 6.0f : 90.0f;
    const float b = bankDegrees();
    const float e = clampf(b + r, -most, most) - b;
    if (std::fabs(e) > tolerance) {
        rollCommand = rollRateCommand(e, dt);
        return false;
    }
    return true;
}

// Gives the roll rate that can still stop at the error, decelerating at rollAcceleration one step
// late, capped at rateLimit and scaled to kStick. For example, c 90, error 10 and dt 0.1 give
// sqrt(1881) - 9, about 34.4, or 5.5 of stick for a limit of 100.
float AIPilot::rollRateCommand(float e, float dt) const
{
    const float w = plane ? plane->rateLimit() : 0.0f;
    if (w == 0.0f) return 0.0f;
    const float c = rollAcceleration();
    const float q = std::sqrt(2.0f * c * std::fabs(e) + (c * dt) * (c * dt)) - c * dt;
    return std::copysign(std::min(w, q) * kStick / w, e);
}

// Pitch authority shrinks with load factor: a skill under 8 counts as 8, so g 6 allows 8 * 9 / 6 =
// 12.
float AIPilot::limitPitch(float x) const
{
    const float skill = actor && actor->profile ? static_cast<float>(actor->profile->attributes[kProfileSkill]) : 0.0f;
    // Computed in floats: a load factor of 0 in the file gives no limit
    // rather than a division fault; the plane clamps its stick anyway.
    const float most = std::max(skill, 8.0f) * 9.0f / loadFactor();
    return clampf(x, -most, most);
}

// ---- Scripted approach ----

void AIPilot::approachStep(float dt)
{
    if (!plane) return;
    const Vector3& a = approachPoint;
    const Vector3& d = approachVelocity;
    const Vector3& p = plane->position;
    const Vector3& n = plane->nose;
    const float s = horizontalLength(d);
    const float hn = headingOf(n);
    float lineHeading;
    float turn;
    if (s > 0.001f) {
        lineHeading = headingOf(d);
        const float radius = s * 180.0f / 62.831856f;
        const float m = radius - s * dt;
        const Vector3 c1{a.x + m * d.z / s, a.y, a.z - m * d.x / s};
        const Vector3 c2{a.x - m * d.z / s, a.y, a.z + m * d.x / s};
        const float d1 = horizontalLength(p - c1);
        const float d2 = horizontalLength(p - c2);
        if (approachSide == 0) approachSide = ((d1 > d2 && d2 > m) || m > d1) ? 1 : 2;
        const Vector3& centre = approachSide == 1 ? c2 : c1;
        const float dist = approachSide == 1 ? d2 : d1;
        if (radius > dist) {
            turn = 0.0f;
        } else if (dist < radius + s * dt) {
            turn = wrapDegreesTo180(lineHeading - hn);
            // Forcing the sign keeps the turn going its circle's way, even past 180 degrees.
            if (approachSide == 1 && turn > 0.0f) turn -= 360.0f;
            if (approachSide == 2 && turn < 0.0f) turn += 360.0f;
        } else {
            float tangent = radToDeg(std::asin(radius / dist));
            if (approachSide == 2) tangent = -tangent;
            turn = wrapDegreesTo180(wrapDegreesTo180(headingOf(centre - p) + tangent) - hn);
        }
    } else {
        // A line without speed has no direction and no circle: turn
        // straight toward the point instead of dividing by zero.
        if (approachSide == 0) approachSide = 1;
        lineHeading = headingOf(a - p);
        turn = wrapDegreesTo180(lineHeading - hn);
    }
    // Heading changes by at most 20 degrees per unit of dt.
    const float clamped = clampf(turn, -20.0f * dt, 20.0f * dt);
    const float heading = hn + clamped;

    float pitch = radToDeg(std::asin(clampf(n.y, -1.0f, 1.0f)));
    const float pathPitch = elevationDegrees(pathVelocity);
    if (pathPitch != pitch) {
        // Whenever its pitch differs from the path's elevation, the nose is blended toward level
        // by a fraction giving about 5 degrees per unit of dt.
        const float f = std::min(5.0f * dt / std::fabs(pathPitch - pitch), 1.0f);
        Vector3 flat{n.x, 0.0f, n.z};
        const float flatLength = flat.length();
        if (flatLength > 0.0f) flat *= 1.0f / flatLength;
        pitch = elevationDegrees(n + (flat - n) * f);
    }

    const float bank = wrapDegreesTo180(plane->roll / 10.0f);
    float goal = 0.0f;
    // Bank aims at 10 degrees into any turn over 10 degrees, else level, changing by at most
    // maxTurnRate per unit of dt.
    if (std::fabs(turn) > 10.0f) goal = clamped > 0.0f ? 10.0f : (clamped < 0.0f ? -10.0f : 0.0f);
    const float rollStep = dt * maxTurnRate();
    const float newRoll = bank + clampf(goal - bank, -rollStep, rollStep);

    const float ground = plane->groundHeight;
    float targetY = a.y;
    // A point less than 250 above ground is flown at that height or the current height if higher;
    // the vertical speed is at most 50.
    if (a.y < ground + 250.0f) targetY = std::max(ground + 250.0f, p.y);
    const float climb = clampf(targetY - p.y, -50.0f, 50.0f);

    if (std::fabs(s - pathSpeed) < 25.0f * dt) pathSpeed = s;
    else pathSpeed += s > pathSpeed ? 25.0f * dt : -25.0f * dt;

    pathVelocity = {pathSpeed * std::sin(degToRad(heading)), climb, pathSpeed * std::cos(degToRad(heading))};
    // Aligned once the heading is within 5 degrees of the line and the point lies within 20 steps'
    // travel, with a step counted as at least 0.2: s 100 and dt 0.05 give 400 units.
    approachAligned = std::fabs(wrapDegreesTo180(lineHeading - heading)) < 5.0f &&
                      s * 20.0f * std::max(0.2f, dt) > (a - p).length();
    post(std::make_unique<PlaneKinematicEvent>(plane, 1, pathVelocity.x, pathVelocity.y, pathVelocity.z,
                                               wrapTenthsTo3600((heading - 180.0f) * 10.0f), pitch * 10.0f,
                                               wrapTenthsTo3600(newRoll * 10.0f), 0, 0.0f, 0.0f, 0.0f));
}
