/*
 * Simulates one jet's flight tick by tick from its entity's data. simulate loads that data once,
 * refreshes part health and mass, then either follows kinematic commands or runs the flight model.
 * The flight model's stages pass body-frame forces and rates to one another through member fields
 * in a fixed order. applyControls turns the stick into pitch, yaw and roll rates, which
 * integrateMotion turns into attitude. The forces computed afterwards become the acceleration that
 * integrateVelocity adds to the world velocity for the next tick. Fuel, gear, landing and crash
 * state are settled in the same tick.
 */
#include "flight/TKJetpPlane.h"

#include "data/AngleHelpers.h"
#include "data/AssetManager.h"
#include "data/TreArchive.h"
#include "display/HXScreen.h"
#include "engine/Timer.h"
#include "flight/PlaneWreckEvent.h"
#include "flight/WholeNumbers.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kRadToDeg = 57.29578f;
// The step length used when the timer reports no time.
constexpr float kDefaultDelta = 1.0f / 30.0f;

float clampUnit(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

// v held within [-|bound|, |bound|]. Bounds come from data and from the
// frame time, so their sign is not taken on trust.
float withinBound(float v, float bound)
{
    // E.g. withinBound(5, -2) gives 2, and withinBound(-5, -2) gives -2.
    const float b = std::fabs(bound);
    return std::min(std::max(v, -b), b);
}

float sign(float v)
{
    return v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
}

// The rate the control law asks for to close an error of `error` degrees
// with authority `authority`: none inside the dead band or without
// dynamic pressure, else proportional near zero and square-root shaped
// further out.
float rateCommand(float error, float authority, float q)
{
    const float size = std::fabs(error);
    if (!(q > 1.0f) || size < TKJetpPlane::kDeadBand) return 0.0f;
    // With authority 2 the proportional branch 25·size wins only below 0.0128 degrees. An error of
    // 4 degrees asks for 2·sqrt(8) ≈ 5.66 degrees a second.
    return sign(error) * std::min(25.0f * size, 2.0f * std::sqrt(size * authority));
}

} // namespace

TKJetpPlane::TKJetpPlane(HXArea* area, float massKg, float fuelCapacityKg, float thrustMaxN, const Vector3& start)
    : TKPlane(area, start),
      mass_kg(massKg),
      empty_mass_kg(massKg),
      thrust_max_n(thrustMaxN),
      fuel_capacity_kg(fuelCapacityKg),
      fuel(fuelCapacityKg)
{
    // A mass of zero or less gives forces no effect at all, rather than a division by zero.
    inverseMass = mass_kg > 0.0f ? 1.0f / mass_kg : 0.0f;
    // fuelKg is the whole-kilogram view of fuel and is refreshed wherever fuel changes.
    fuelKg = truncatedTo<int32_t>(fuel);
}

TKJetpPlane::~TKJetpPlane() = default;

// ---- The tick ----------------------------------------------------------------

void TKJetpPlane::simulate()
{
    // The entity's data is read on the first tick that has an entity; until then the constructor's
    // figures stand.
    if (!loaded) loadFromEntity();

    // Health sources are cached per entity and rebuilt when the mission part's entity changes.
    if (!healthSourcesFound_ || healthEntity_ != entity()) findHealthSources();
    // The indices follow the name table in findHealthSources: engine, fuel, wings, elevator,
    // rudder, aileron. Each health is 1 when no matching system exists.
    engineHealth = health(healthSources_[0]);
    fuelHealth = health(healthSources_[1]);
    wingHealth = health(healthSources_[2]);
    elevatorHealth = health(healthSources_[3]);
    rudderHealth = health(healthSources_[4]);
    aileronHealth = health(healthSources_[5]);

    // Mass is settled before the forces, so this tick's stores and fuel shape the acceleration.
    updateMass();

    // E.g. dt = 1/30 gives 30 ticks per second below, and dt = 0.4 gives 2.5 + 0.5, truncated to
    // 3.
    const float dt = tickDelta();
    // A frame of more than two seconds would round to 0 ticks per second,
    // which the weapons divide by.
    ticksPerSecond = std::max(1, truncatedTo<int32_t>(1.0f / dt + 0.5f));

    if (chaffTimer > 0.0f) chaffTimer -= dt;
    if (flareTimer > 0.0f) flareTimer -= dt;
    tickReloadTimers(dt);

    groundHeight = groundHeightAt(position.x, position.z);

    // The kinematic branch skips every force, but computeThrust still runs, so the throttle cap
    // and thrust follow engine health.
    if (kinematicMode) {
        computeThrust();
        kinematicStep(dt);
    } else {
        // Order matters here. integrateMotion moves with last tick's velocity and rates and
        // refreshes bodyVelocity, which the atmosphere, aerodynamics and drag read.
        // updateGroundState settles onGround before computeDrag and integrateVelocity use it.
        // sumForces must precede computeAccelerations, which divides the summed force by mass.
        computeWeight();
        applyControls();
        integrateMotion();
        updateAtmosphere();
        updateGroundState();
        computeAerodynamics();
        computeThrust();
        computeDrag();
        sumForces();
        computeAccelerations();
        integrateVelocity();
    }

    // Reads this tick's acceleration and lift, so it has to follow the branch.
    publishState();
    burnFuel(dt);
    moveGear();
    simulateWeaponsInFlight();

    if (missionPart && missionPart->entity) missionPart->entity->worldPosition = position;
    if (missionPart && !missionPart->alive) recordSmokeTrail();

    ++tickCount;
    lastYaw = yaw;
    lastPitch = pitch;
    lastRoll = roll;
}

void TKJetpPlane::loadFromEntity()
{
    const HXEntity* e = entity();
    // Without an entity nothing is read and loaded stays unset, so the next tick tries again.
    if (loaded || !e) return;

    empty_mass_kg = static_cast<float>(e->mass);
    mass_kg = empty_mass_kg;
    thrust_max_n = static_cast<float>(e->thrust_max_n);
    military_thrust_fraction = e->thrustCurveA;
    thrust_lapse_fraction = e->thrustCurveB;
    stability_gain = e->stability_gain;
    parasite_drag = e->parasite_drag;
    thrust_ceiling_m = static_cast<float>(e->thrustCurveLimit) * 100.0f;

    const JetDynamics* d = e->jetDynamics.get();
    if (d) {
        // Without a dynamics record these fields keep their earlier values, fuel capacity
        // included.
        fuel_capacity_kg = static_cast<float>(d->addedMass);
        fuel_flow = d->fuelFlow();
        airbrake_drag = d->airBrakeDrag();
        gear_drag = d->gearDrag();
        rolling_friction = d->rollingFriction();
        brake_friction = d->brakeFriction();
        rate_limit_dps = d->rate_limit_dps;
        max_turn_rate_dps = d->max_turn_rate_dps;
        stall_alpha_deg = d->stall_alpha_deg;
        wing_incidence_deg = d->wing_incidence_deg;
        flap_lift_increment_deg = d->flap_lift_increment_deg;
        pitch_rate_limit_dps = d->pitch_rate_limit_dps;
        full_roll_speed = d->fullRollSpeed();
        induced_drag_k = d->induced_drag_k;
        lift_gain = d->lift_gain;
        yaw_authority = d->yaw_authority;
        pitch_stick_gain = d->pitch_stick_gain;
        pitch_load_gain = d->pitch_load_gain;
    }
    // Loading fills the tanks to the capacity just read and recomputes mass with that fuel.
    fuel = fuel_capacity_kg;
    fuelKg = truncatedTo<int32_t>(fuel);
    updateMass();
    loaded = 1;

    // The density table is parsed only while it has no entries; a missing archive entry leaves it
    // empty.
    if (airDensity.entries().empty()) {
        if (const TreEntry* table = AssetManager::instance()->getEntryByName(AirDensityTable::kPath))
            airDensity.parse(table->data, table->size);
    }

    // Whether the dynamics record was there, not its address, which differs
    // from run to run and would make two runs' logs differ for nothing.
    std::printf("TKJetpPlane::loadFromEntity jdyn=%s mass_kg=%.2f thrust_max_n=%.2f stability_gain=%.4f "
                "parasite_drag=%.4f\n",
                d ? "present" : "none", mass_kg, thrust_max_n, stability_gain, parasite_drag);
    std::printf("  wing_incidence_deg=%.2f flap_lift_increment_deg=%.2f stall_alpha_deg=%.2f\n", wing_incidence_deg,
                flap_lift_increment_deg, stall_alpha_deg);
    std::printf("  lift_gain=%.4f induced_drag_k=%.4f yaw_authority=%.2f\n", lift_gain, induced_drag_k, yaw_authority);
    std::printf("  pitch_stick_gain(jdyn65)=%.2f pitch_load_gain(jdyn67)=%.2f rate_limit_dps=%.2f "
                "max_turn_rate_dps=%.2f pitch_rate_limit_dps(champ15)=%.2f\n",
                pitch_stick_gain, pitch_load_gain, rate_limit_dps, max_turn_rate_dps, pitch_rate_limit_dps);
}

float TKJetpPlane::partHealth(const std::string& name, const std::string& second) const
{
    const HXEntity* e = entity();
    if (!e) return 1.0f;
    float full = 0.0f;
    float current = 0.0f;
    for (const auto& [section, systems] : e->systemDamage) {
        for (const auto& [system, points] : systems) {
            // A system counts when it matches name, or when it matches second and second is not
            // empty.
            if (system != name && (second.empty() || system != second)) continue;
            full += points;
            float now = points;
            // A system that damageState does not list is taken as undamaged, at its full points.
            if (const auto s = damageState.find(section); s != damageState.end()) {
                if (const auto p = s->second.find(system); p != s->second.end()) now = p->second;
            }
            current += now;
        }
    }
    // E.g. LWING at 40 of 100 points and RWING untouched at 100 give 140 / 200 = 0.7.
    return full > 0.0f ? current / full : 1.0f;
}

void TKJetpPlane::findHealthSources()
{
    static const std::array<std::pair<const char*, const char*>, 6> kNames = {{
        {"ENGINE", ""},
        {"FUEL", ""},
        {"LWING", "RWING"},
        {"ELEVATOR", ""},
        {"RUDDER", ""},
        {"AILERON", ""},
    }};
    healthEntity_ = entity();
    healthSourcesFound_ = true;
    // The lists are cleared first, so a rebuild never keeps the sources of a former entity.
    for (HealthSources& sources : healthSources_) sources.clear();
    if (!healthEntity_) return;
    for (const auto& [section, systems] : healthEntity_->systemDamage) {
        for (const auto& [system, points] : systems) {
            for (size_t i = 0; i < kNames.size(); ++i) {
                // An empty second name matches nothing; LWING and RWING both feed the wing entry.
                if (system == kNames[i].first || (*kNames[i].second && system == kNames[i].second))
                    healthSources_[i].push_back({section, system, points});
            }
        }
    }
}

// As partHealth: a system damageState does not list counts as whole.
float TKJetpPlane::health(const HealthSources& sources) const
{
    float full = 0.0f;
    float current = 0.0f;
    for (const HealthSource& source : sources) {
        full += source.full;
        float now = source.full;
        if (const auto s = damageState.find(source.section); s != damageState.end()) {
            if (const auto p = s->second.find(source.system); p != s->second.end()) now = p->second;
        }
        current += now;
    }
    return full > 0.0f ? current / full : 1.0f;
}

void TKJetpPlane::updateMass()
{
    float stores = 0.0f;
    for (const auto& hardpoint : hardpoints) {
        // Each hardpoint adds its weapon's mass times the stores left; e.g. two 250 kg bombs add
        // 500 kg.
        if (hardpoint && hardpoint->weapon)
            stores += static_cast<float>(hardpoint->weapon->mass) * static_cast<float>(hardpoint->rounds);
    }
    mass_kg = fuel + empty_mass_kg + stores;
    inverseMass = mass_kg > 0.0f ? 1.0f / mass_kg : 0.0f;
}

void TKJetpPlane::burnFuel(float dt)
{
    // An empty tank forces thrust to zero and pins fuel at exactly zero.
    if (fuel <= 0.0f) {
        thrust = 0.0f;
        fuel = 0.0f;
        fuelKg = 0;
        return;
    }
    // The flow factor changes above g = 5, the point where computeThrust's afterburner half
    // begins.
    const float g = static_cast<float>(throttle) / 10.0f;
    const float h = g <= 5.0f ? 0.19921875f : 0.296875f;
    // A damaged fuel system multiplies the flow: health 1 gives fuel_flow, and health 0 gives ten
    // times it.
    const float base = (10.0f - 9.0f * fuelHealth) * fuel_flow;
    // At zero throttle the engine still burns its base flow.
    const float perSecond = h * g > 0.0f ? base * h * g : base;
    fuel = std::max(0.0f, fuel - perSecond * dt);
    fuelKg = truncatedTo<int32_t>(fuel);
}

void TKJetpPlane::moveGear()
{
    // Gear nonzero moves the stage up one every kGearStageTicks ticks until kGearStages. Gear zero
    // moves it down to 0 at the same pace.
    if (gear != 0) {
        if (--gearStageTicks <= 0) {
            gearStage = std::min(kGearStages, gearStage + 1);
            gearStageTicks = kGearStageTicks;
        }
        return;
    }
    if (gearStage < 1) {
        gearStage = 0;
        return;
    }
    if (--gearStageTicks <= 0) {
        gearStage = std::max(0, gearStage - 1);
        gearStageTicks = kGearStageTicks;
    }
}

// ---- Motion ----------------------------------------------------------------

void TKJetpPlane::integrateMotion()
{
    // Uses the raw timer delta, so with no timer or a zero frame the plane neither moves nor
    // turns.
    const float dt = timerDelta();
    previousPosition = position;

    // Somebody placed the plane since the last integration: start from there.
    if (!positionCopyValid || !(position == positionCopy)) {
        // position differs from what the last integration wrote, so it was set from outside, and
        // integration restarts from it.
        integrationPosition = position;
        positionCopyValid = 1;
    }
    integrationPosition += velocity * dt;

    // The matrix is rebuilt from the Euler angles only when they were changed from outside.
    // Otherwise the accumulated matrix carries on.
    if (!orientationValid || pitch != attitudeCopy.x || yaw != attitudeCopy.y || roll != attitudeCopy.z) {
        orientation.setIdentity();
        orientation.rotate(tenthsToRadians(yaw), 0.0f, 1.0f, 0.0f);
        orientation.rotate(tenthsToRadians(pitch), 1.0f, 0.0f, 0.0f);
        orientation.rotate(tenthsToRadians(roll), 0.0f, 0.0f, 1.0f);
        orientationValid = 1;
    }

    // Rates are in degrees per second. Each tick's increments are applied about the body's x, y
    // and z axes in that order.
    const float ip = degToRad(pitchRate * dt);
    const float iy = degToRad(yawRate * dt);
    const float ir = degToRad(rollRate * dt);
    if (ip != 0.0f) orientation.rotate(ip, 1.0f, 0.0f, 0.0f);
    if (iy != 0.0f) orientation.rotate(iy, 0.0f, 1.0f, 0.0f);
    if (ir != 0.0f) orientation.rotate(ir, 0.0f, 0.0f, 1.0f);

    const float* m = orientation.e;
    // Rounding can push the entry just past ±1, where asin would give NaN; clampUnit keeps it in
    // range.
    const float pitchDeg = std::asin(clampUnit(-m[9])) * kRadToDeg;
    const float yawDeg = std::atan2(m[8], m[10]) * kRadToDeg;
    const float rollDeg = std::atan2(m[1], m[5]) * kRadToDeg;

    previousPitch = pitch;
    previousYaw = yaw;
    // Attitude is stored in tenths of a degree. Yaw and roll go through wrapTenthsTo3600, while
    // pitch does not.
    pitch = pitchDeg * 10.0f;
    yaw = wrapTenthsTo3600(yawDeg * 10.0f);
    roll = wrapTenthsTo3600(rollDeg * 10.0f);
    pitchDelta = pitch - previousPitch;
    yawDelta = yaw - previousYaw;

    position = integrationPosition;
    // These copies are what the next tick compares position and attitude against.
    positionCopy = integrationPosition;
    attitudeCopy = {pitch, yaw, roll};

    groundHeight = groundHeightAt(position.x, position.z);
    orientation.setTranslation(position.x, position.y, position.z);
    // The nose is the body's negative z axis, the same direction thrustForce pushes.
    nose = {-m[8], -m[9], -m[10]};
    bodyVelocity = worldToBody(velocity);
    // A running average: 0.9 of the old value plus 0.1 of the negated increments.
    angularSmoothing = angularSmoothing * 0.9f - Vector3{ip, iy, ir} * 0.1f;
}

void TKJetpPlane::kinematicStep(float dt)
{
    velocity = kinematicVelocity;
    previousPosition = position;
    position += velocity * dt;
    // integrationPosition is kept equal to position while commands drive the plane.
    integrationPosition = position;

    previousPitch = pitch;
    previousYaw = yaw;
    yaw = kinematicYaw;
    pitch = kinematicPitch;
    roll = kinematicRoll;

    // With the rates zeroed, integrateMotion adds no leftover rotation when the flight model
    // resumes.
    pitchRate = 0.0f;
    yawRate = 0.0f;
    rollRate = 0.0f;
    angularSmoothing = {};

    orientation.setIdentity();
    orientation.translate(position.x, position.y, position.z);
    orientation.rotate(tenthsToRadians(yaw), 0.0f, 1.0f, 0.0f);
    orientation.rotate(tenthsToRadians(pitch), 1.0f, 0.0f, 0.0f);
    orientation.rotate(tenthsToRadians(roll), 0.0f, 0.0f, 1.0f);
    const float* m = orientation.e;
    nose = {-m[8], -m[9], -m[10]};

    groundHeight = groundHeightAt(position.x, position.z);
    worldToBodyVelocity();
}

void TKJetpPlane::updateAtmosphere()
{
    // Falls 0.0038 m/s per metre of height and stops at 295 m/s, which it reaches near 11,900 m.
    speedOfSound = std::max(295.0f, 340.3f - 0.0038f * position.y);
    mach = bodyVelocity.length() / speedOfSound;
}

void TKJetpPlane::computeWeight()
{
    gravity = kGravity;
    weight = mass_kg * kGravity;
}

void TKJetpPlane::computeAerodynamics()
{
    const float v = bodyVelocity.length();
    // Below 0.5 m/s the angles are not computed, avoiding a division by a near-zero speed; every
    // aerodynamic value reads zero.
    if (v < 0.5f) {
        alpha = beta = clampedAlpha = effectiveAlpha = 0.0f;
        dynamicPressure = 0.0f;
        lift = 0.0f;
        liftForce = {};
        sideForce = {};
        stalled = 0;
        return;
    }
    const float vx = bodyVelocity.x;
    const float vy = bodyVelocity.y;
    const float vz = bodyVelocity.z;
    // vy / v is the sine of the angle, used here as radians. E.g. vy = -10 and v = 100 give alpha
    // ≈ 5.73 degrees.
    alpha = vy / v * -kRadToDeg;
    beta = vx / v * -kRadToDeg;

    float a = alpha + wing_incidence_deg;
    if (flaps > 0) a += flap_lift_increment_deg;
    const float s = stall_alpha_deg;
    // E.g. with s = 15, a = 18 becomes 15, but the unclamped 18 still decides the stall below.
    clampedAlpha = a > s ? s : (a < -s ? -s : a);
    effectiveAlpha = clampedAlpha;

    // A stall is declared only for the player's plane, and only while stallEnabled is set.
    stalled = std::fabs(a) > s && stallEnabled && flownByPlayer() ? 1 : 0;
    dynamicPressure = airDensity.density(position.y) * 0.5f * v * v;

    // Lift is proportional to the clamped angle, dynamic pressure and wing health, and vanishes in
    // a stall.
    lift = stalled ? 0.0f : wingHealth * lift_gain * dynamicPressure * clampedAlpha;
    // Perpendicular to the velocity in the body's y-z (and x-z) plane. A
    // velocity with no component in that plane has no direction to push
    // along, and gets no force rather than an undefined one.
    const float yz = std::sqrt(vz * vz + vy * vy);
    liftForce = yz > 0.0f ? Vector3{0.0f, -vz / yz * lift, vy / yz * lift} : Vector3{};

    // Side force uses a quarter of the lift gain and drops to zero once sideslip passes the stall
    // angle.
    const float f = std::fabs(beta) > s ? 0.0f : lift_gain * 0.25f * dynamicPressure * beta;
    const float xz = std::sqrt(vz * vz + vx * vx);
    sideForce = xz > 0.0f ? Vector3{-vz / xz * f, 0.0f, vx / xz * f} : Vector3{};

    alphaLimitHigh = s;
    alphaLimitLow = -s;
}

void TKJetpPlane::computeThrust()
{
    // E.g. engine health 0.74 rounds to 7, capping throttle at 70; full health allows 100.
    const int32_t cap = static_cast<int32_t>(std::lround(engineHealth * 10.0f)) * 10;
    if (throttle > cap) throttle = cap;

    const float t = static_cast<float>(throttle) / 10.0f;
    float f = 0.0f;
    // E.g. with a military fraction of 0.6, throttle 80 gives t = 8 and f = 0.6 + 0.4·3/5 = 0.84.
    if (t <= 0.0f)
        f = 0.0f;
    else if (t <= 5.0f)
        f = t / 5.0f * military_thrust_fraction;
    else  // the upper half of the range is the afterburner
        f = military_thrust_fraction + (1.0f - military_thrust_fraction) * (t - 5.0f) / 5.0f;

    const float h = position.y;
    float e = 0.0f;
    // Up to 11,000 m the altitude factor falls linearly from 1 to thrust_lapse_fraction, then on
    // to 0 at thrust_ceiling_m. A ceiling at or below 11,000 m gives no thrust above that height.
    if (h <= 11000.0f) {
        e = 1.0f - (1.0f - thrust_lapse_fraction) * h / 11000.0f;
    } else {
        const float span = thrust_ceiling_m - 11000.0f;
        e = span <= 0.0f ? 0.0f : std::max(0.0f, thrust_lapse_fraction - (h - 11000.0f) * thrust_lapse_fraction / span);
    }

    thrust = fuel <= 0.0f ? 0.0f : f * e * thrust_max_n * engineHealth;
    thrustForce = {0.0f, 0.0f, -thrust};
}

void TKJetpPlane::computeDrag()
{
    const float parasite =
        (1.0f + (airBrake > 0 ? airbrake_drag : 0.0f) + (gear ? gear_drag : 0.0f)) * parasite_drag;
    // Sideslip counts an eighth as much as angle of attack toward induced drag. The airbrake and
    // gear scale only the parasite part.
    dragCoefficient = induced_drag_k * 0.125f * beta * beta + induced_drag_k * clampedAlpha * clampedAlpha + parasite;
    drag = dragCoefficient * dynamicPressure;

    if (onGround) {
        float r = rolling_friction + (airBrake > 0 ? brake_friction : 0.0f);
        const float forward = -bodyVelocity.z;
        // Below 1 m/s of forward speed the friction is scaled by that speed, so it fades toward
        // zero and changes sign when rolling backwards.
        if (std::fabs(forward) < 1.0f) r *= forward;
        drag += r * 256.0f;
    }

    const float v = bodyVelocity.length();
    // Drag opposes the body velocity. Under 0.01 m/s there is no direction, so there is no drag
    // force.
    dragForce = v > 0.01f ? bodyVelocity * (-drag / v) : Vector3{};
}

void TKJetpPlane::sumForces()
{
    acceleration = sideForce + liftForce + dragForce + thrustForce;
}

void TKJetpPlane::computeAccelerations()
{
    const float* m = orientation.e;
    // World up is expressed in body axes (the matrix's second row) and scaled by -gravity, so
    // gravity joins the body-frame acceleration.
    gravityBody = Vector3{m[1], m[5], m[9]} * -gravity;
    acceleration = acceleration * inverseMass + gravityBody;
}

void TKJetpPlane::integrateVelocity()
{
    const float dt = tickDelta();
    if (onGround && structureIntact) {
        acceleration.x = 0.0f;
        // The body's climb speed cannot fall below what the pitch attitude
        // over level ground gives: the ground carries the plane.
        const float theta = tenthsToRadians(pitch);
        float cosTheta = std::cos(theta);
        if (cosTheta == 0.0f) cosTheta = 0.0001f;
        const float c = std::sin(theta) * bodyVelocity.z / cosTheta;
        // E.g. pitch 100 tenths (10 degrees) with a forward body speed of -50 gives c ≈ -8.8. The
        // vertical acceleration is raised just enough that body y velocity ends no lower than
        // that.
        if (c > dt * acceleration.y + bodyVelocity.y) acceleration.y = (c - bodyVelocity.y) / dt;
    }
    // The acceleration is in body axes and becomes world velocity here, which integrateMotion uses
    // next tick.
    velocity += bodyToWorld(acceleration) * dt;
}

void TKJetpPlane::publishState()
{
    speedKnots = truncatedTo<int32_t>(bodyVelocity.length() * 1.944f);
    bodyClimbSpeed = truncatedTo<int16_t>(bodyVelocity.y);
    accelerationCopy = acceleration;
    loadFactor = lift * inverseMass / kGravity;
}

void TKJetpPlane::worldToBodyVelocity()
{
    bodyVelocity = worldToBody(velocity);
}

void TKJetpPlane::onWreck(const PlaneWreckEvent& event)
{
    if (event.plane != this) return;
    TKPlane::onWreck(event);
    // A wrecked plane makes no more lift, and the pitch law's per-g term, guarded on lift_gain,
    // stays 0.
    lift_gain = 0.0f;
}

// ---- Ground ------------------------------------------------------------------

void TKJetpPlane::updateGroundState()
{
    const float h = position.y;
    const float g = groundHeight;
    // Above 1 m over the ground the plane is airborne, and at or below 0.5 m it is in contact.
    // Between the two the previous state holds.
    if (h > g + 1.0f) {
        airborneOnce = 1;
        onGround = 0;
    } else if (h <= g + 0.5f) {
        if (missionPart && !missionPart->alive) structureIntact = 0;
        if (isOverAirfield()) {
            // Touchdown is graded only on the first tick of contact.
            if (!onGround) {
                const int quality = touchdownQuality(-bodyClimbSpeed, roll, truncatedTo<int>(bodyVelocity.x),
                                                     truncatedTo<int>(-bodyVelocity.z * 1.944f), gear);
                if (refuelOnTouchdown) {
                    // A quality of -1 breaks the structure; any other quality is added as
                    // kilograms of fuel, up to capacity.
                    if (quality == -1) {
                        // A hard landing: the plane rolls on, no longer held level.
                        structureIntact = 0;
                    } else {
                        fuel = std::min(fuel_capacity_kg, fuel + static_cast<float>(quality));
                        fuelKg = truncatedTo<int32_t>(fuel);
                    }
                }
            } else if (!refuelOnTouchdown) {
                // Without refuel-on-touchdown, contact after the first tick clears
                // structureIntact.
                structureIntact = 0;
            }
            // Slow and near idle on the airfield, the plane stops; it counts as landed only if it
            // has been airborne.
            if (std::fabs(bodyVelocity.z) < 5.0f && throttle < 20) {
                throttle = 0;
                bodyVelocity = {};
                if (airborneOnce) landed = 1;
            }
        } else {
            // Contact off an airfield is a crash: the plane stops and its mission part is marked
            // dead.
            velocity = {};
            bodyVelocity = {};
            crashed = 1;
            if (missionPart) missionPart->alive = false;
        }
        onGround = 1;
        // An intact plane on the ground is held level, with its nose not below the horizon and no
        // roll.
        if (structureIntact) {
            if (pitch < 0.0f) pitch = 0.0f;
            roll = 0.0f;
        }
    }
    if (fuel <= 0.0f) {
        fuel = 0.0f;
        fuelKg = 0;
        throttle = 0;
    }
}

// ---- Controls ----------------------------------------------------------------

TKJetpPlane::StickScale TKJetpPlane::stickScale(int windowWidth, int windowHeight)
{
    StickScale s;
    // Windows of 2 pixels or less keep the default scale. E.g. a 1000-pixel-wide window gives 400,
    // so stickX = -400 commands full roll.
    if (windowHeight > 2) s.y = static_cast<float>(windowHeight) / 2.5f;
    if (windowWidth > 2) s.x = static_cast<float>(windowWidth) / 2.5f;
    return s;
}

void TKJetpPlane::applyControls()
{
    const float dt = timerDelta();
    const HXScreen* screen = HXScreen::current();
    const StickScale scale = screen ? stickScale(screen->windowWidth(), screen->windowHeight()) : StickScale{};
    pitchCommand = clampUnit(-static_cast<float>(stickY) / scale.y);
    rollCommand = clampUnit(-static_cast<float>(stickX) / scale.x);
    if (analogStick) {
        pitchCommand = clampUnit(-analogY);
        rollCommand = clampUnit(-analogX);
    }

    const float q = dynamicPressure;
    const float v = bodyVelocity.length();
    const float authority = std::max(0.0f, q * stability_gain / 100.0f);
    const bool flying = onGround == 0 && v > 40.0f;
    // E.g. dt = 1/30 closes about 0.83 of the gap per tick, each change limited by 3·authority·dt.
    const float k = std::min(1.0f, 25.0f * dt);
    const float step = 3.0f * authority * dt;

    // Pitch: fly the angle of attack that gives the commanded load factor.
    const float gain = pitchCommand > 0.0f ? pitch_load_gain / 3.0f : pitch_load_gain;
    // A positive pitchCommand uses a third of the load gain.
    const float load = -pitchCommand * gain;
    float c = std::cos(tenthsToRadians(pitch));
    if (orientation.e[5] < 0.0f) c = -c;  // upside down
    // The wanted load factor is the level-flight share cos(pitch) plus the stick's load.
    const float n = c + load;
    float perG = 0.0f;
    // perG is the angle of attack per g of load; it stays zero without pressure or lift gain.
    if (q > 0.0f && lift_gain != 0.0f) perG = mass_kg / q / lift_gain * 1.5f * kGravity;
    float base = -wing_incidence_deg;
    if (flaps > 0) base -= flap_lift_increment_deg;
    float a = base + perG * n;
    // b is the angle that holds the no-stick load, and a is the commanded one.
    float b = base + perG * c;
    if (n == 0.0f) a = b = base;
    // The present angle counts as 0 on the ground or stalled. When a lies between it and b the
    // stick is easing back, and the present angle is held.
    const float current = (onGround || stalled) ? 0.0f : alpha;
    // While the command leads back toward neutral, hold the present angle.
    float target = (a >= std::min(current, b) && a <= std::max(current, b)) ? current : a;
    const float limit = elevatorHealth * pitch_stick_gain;
    target = withinBound(target, limit);
    const float pitchWanted = rateCommand(target - alpha, authority, q);
    // The rate lags toward the wanted rate, each change bounded by step, and the whole rate is
    // then bounded by max_turn_rate_dps.
    pitchRate += withinBound((pitchWanted - pitchRate) * k, step);
    pitchRate = withinBound(pitchRate, max_turn_rate_dps);

    // Yaw: fly the rudder's sideslip.
    const float yawError = rudderCommand / 10.0f * yaw_authority * rudderHealth - beta;
    // The error is the rudder's sideslip, scaled by rudder health, less the present sideslip; the
    // resulting rate is negated below.
    const float yawWanted = rateCommand(yawError, authority, q);
    yawRate += withinBound((-yawWanted - yawRate) * k, step);
    yawRate = withinBound(yawRate, max_turn_rate_dps);
    // On the ground the roll command steers the nose wheel below 40 m/s, and yaw stops above that
    // speed.
    if (onGround) yawRate = v < 40.0f ? v * rollCommand * 0.25f : 0.0f;  // nose-wheel steering

    // Roll: toward the rate limit times the command, the aileron's
    // acceleration bounding each step.
    const float rollLimit = rateLimit() * aileronHealth;
    // Roll is commanded only while flying: off the ground and above 40 m/s.
    const float desired = flying ? withinBound(rollLimit * rollCommand, rollLimit) : 0.0f;
    const float rollStep = dt * rate_limit_dps;
    // Each tick's change in roll rate is bounded by dt · rate_limit_dps.
    rollRate += withinBound(desired - rollRate, rollStep);
    if (onGround) rollRate = 0.0f;

    lastPitchRate = pitchRate;
    lastYawRate = yawRate;
}

float TKJetpPlane::pullLimit() const
{
    // The pitch law's angle of attack for a load, bounded by the elevator's
    // limit; the stick's own load as the law computes it level (its cosine
    // at most 1).
    const float byStick = 1.0f + pitch_load_gain;
    const float q = dynamicPressure;
    // Without dynamic pressure, lift gain or mass, only the stick's own limit applies.
    if (!(q > 0.0f) || lift_gain == 0.0f || !(mass_kg > 0.0f)) return byStick;
    const float perG = mass_kg / q / lift_gain * 1.5f * kGravity;
    float base = -wing_incidence_deg;
    if (flaps > 0) base -= flap_lift_increment_deg;
    // This is the load at which the pitch law's angle reaches the elevator limit; a negative value
    // counts as 0.
    const float byAngle = (elevatorHealth * pitch_stick_gain - base) / perG;
    return std::isfinite(byAngle) ? std::min(byStick, std::max(byAngle, 0.0f)) : byStick;
}

float TKJetpPlane::rateLimit() const
{
    float m = max_turn_rate_dps;
    const float d = std::sqrt(alpha * alpha + beta * beta);
    const float onset = stall_alpha_deg - 5.0f;
    // E.g. a stall angle of 15 and a total angle of 13 give an onset of 10, dividing the rate by
    // 4.
    if (d > onset) m /= d - onset + 1.0f;
    const float v = bodyVelocity.length();
    // Below full_roll_speed the rate scales with speed: half that speed gives half the rate.
    if (v < full_roll_speed) m *= v / full_roll_speed;
    return m;
}

// ---- Helpers -------------------------------------------------------------------

const HXEntity* TKJetpPlane::entity() const
{
    // A plane without a mission part has no entity, so loadFromEntity and the health lookups then
    // do nothing.
    return missionPart ? missionPart->entity : nullptr;
}

bool TKJetpPlane::flownByPlayer() const
{
    return actor && actor->isPlayer();
}

float TKJetpPlane::timerDelta()
{
    const std::unique_ptr<Timer>& timer = Timer::instance();
    // Without a timer the delta is 0.
    const float dt = timer ? timer->frameDelta() : 0.0f;
    // A frame does not run backwards (NaN counts as no time).
    return dt > 0.0f ? dt : 0.0f;
}

float TKJetpPlane::tickDelta()
{
    const float dt = timerDelta();
    // Zero time becomes one default step, so the ticks-per-second figure and per-second rates stay
    // finite.
    return dt > 0.0f ? dt : kDefaultDelta;
}
