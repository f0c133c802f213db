/*
 * Tests the jet flight model tick by tick. Each test builds a plane from generated object-file
 * bytes through PlaneRig, or straight from the constructor, and then either runs whole ticks or
 * calls one stage directly: computeThrust, computeDrag, integrateMotion, updateMass or partHealth.
 * The expected values are worked out by hand from the coefficients each test sets. The fixture
 * installs a fixed frame time before each test. Afterwards it clears the event bus and the timer
 * singleton and mounts an empty archive, so no timer, event or density table carries over into the
 * next test.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "formats/AirDensityTable.h"
#include "formats/HXEntity.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "support/ByteWriter.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"
#include "support/TreWriter.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKJetpPlane_test {

using namespace vftest;

namespace {

// One frame is a thirtieth of a second, so 30 ticks make one second of flight; most expected
// distances and burns below rely on this.
constexpr float kDt = 1.0f / 30.0f;
// The gravity the expected values use. The free-fall test shows the model applies this exact
// figure.
constexpr float kG = 9.797f;

float exponentialDensity(float h)
{
    // Exponential atmosphere with a sea-level density of 1.225 kg/m^3 and a scale height of 8000
    // m. For example, at 8000 m it gives 1.225/e, about 0.451. Tests compare against it when no
    // density table is mounted.
    return 1.225f * std::exp(-h / 8000.0f);
}

class TKJetpPlaneTest : public ::testing::Test {
protected:
    // Every simulate call then advances by kDt. Without this the timer-less path applies and
    // positions stop moving (see WithoutATimer...).
    void SetUp() override { installFixedTimer(kDt); }
    void TearDown() override
    {
        // Subscribers added by one test's planes must not receive events from the next test's
        // planes.
        EventBus::instance()->clear();
        Timer::instance().reset();
        // The asset manager keeps the last archive mounted after its folder
        // goes: an empty one takes its place, so that a table a test mounted
        // (the air density's) does not fly the next test's planes.
        MountedData nothing{TreWriter{}};
    }
};

} // namespace

// Builds a plane with every flight-model field set to a distinct value. It then checks that three
// ticks load each field once and print them once.
TEST_F(TKJetpPlaneTest, FirstTickCopiesTheCoefficientsByNameAndPrintsThemOnce)
{
    AircraftSpec spec;
    spec.mass = 8000;
    spec.thrust = 120000;
    spec.militaryByte = 192;  // 0.75
    spec.lapseByte = 64;      // 0.25
    spec.ceilingByte = 200;
    spec.jdyn.fuelCapacity = 2500;
    spec.jdyn.fuelFlow = 2;
    spec.jdyn.airbrakeDrag = 3;
    spec.jdyn.gearDrag = 4;
    spec.jdyn.rollingFriction = 5;
    spec.jdyn.brakeFriction = 6;
    spec.jdyn.rateLimit = 80;
    spec.jdyn.maxTurnRate = 25;
    spec.jdyn.stallAlpha = 22;
    spec.jdyn.wingIncidence = 3;
    spec.jdyn.flapLift = 7;
    spec.jdyn.pitchRateLimit = 12;
    spec.jdyn.fullRollSpeed = 110;
    spec.jdyn.inducedDragK = 0.5;
    spec.jdyn.liftGain = 2;
    spec.jdyn.pitchStickGain = 16;
    spec.jdyn.yawAuthority = 9;
    spec.jdyn.pitchLoadGain = 8;
    // The plane starts 1000 m up, clear of the ground.
    PlaneRig rig(spec, {0.0f, 1000.0f, 0.0f}, nullptr, false);

    OutputCapture capture;
    // Three ticks rather than one, so that the check at the end can tell a print made once from a
    // print made every tick.
    rig.run(3);
    const std::string out = capture.out();
    capture.stop();

    const TKJetpPlane& p = *rig.plane;
    // A loaded flag of 1 shows the entity's records were read on the first tick.
    EXPECT_EQ(p.loaded, 1);
    EXPECT_EQ(p.empty_mass_kg, 8000.0f);
    EXPECT_EQ(p.thrust_max_n, 120000.0f);
    EXPECT_EQ(p.military_thrust_fraction, 0.75f);
    EXPECT_EQ(p.thrust_lapse_fraction, 0.25f);
    // ceilingByte 200 comes back as 20000 m.
    EXPECT_EQ(p.thrust_ceiling_m, 20000.0f);
    EXPECT_NEAR(p.stability_gain, 2.0f, 1e-6f);
    // Only approximate: the printed value is 0.0196, so the stored figure is not exactly 0.02.
    EXPECT_NEAR(p.parasite_drag, 0.02f, 0.002f);
    EXPECT_EQ(p.fuel_capacity_kg, 2500.0f);
    EXPECT_EQ(p.fuel_flow, 2.0f);
    EXPECT_EQ(p.airbrake_drag, 3.0f);
    EXPECT_EQ(p.gear_drag, 4.0f);
    EXPECT_EQ(p.rolling_friction, 5.0f);
    EXPECT_EQ(p.brake_friction, 6.0f);
    EXPECT_EQ(p.rate_limit_dps, 80.0f);
    EXPECT_EQ(p.max_turn_rate_dps, 25.0f);
    EXPECT_EQ(p.stall_alpha_deg, 22.0f);
    EXPECT_EQ(p.wing_incidence_deg, 3.0f);
    EXPECT_EQ(p.flap_lift_increment_deg, 7.0f);
    EXPECT_EQ(p.pitch_rate_limit_dps, 12.0f);
    EXPECT_EQ(p.full_roll_speed, 110.0f);
    // The stored figure prints as 0.5020, hence the 0.002 tolerance.
    EXPECT_NEAR(p.induced_drag_k, 0.5f, 0.002f);
    EXPECT_EQ(p.lift_gain, 2.0f);
    // The three gain bytes go by name, not by the order they are listed in.
    EXPECT_EQ(p.pitch_stick_gain, 16.0f);
    EXPECT_EQ(p.yaw_authority, 9.0f);
    EXPECT_EQ(p.pitch_load_gain, 8.0f);

    // The printed mass is 10500 and not 8000: the full 2500 kg tank is already part of the mass
    // when it prints.
    const std::regex lines(
        "TKJetpPlane::loadFromEntity jdyn=present mass_kg=10500\\.00 thrust_max_n=120000\\.00 stability_gain=2\\.0000 "
        "parasite_drag=0\\.0196\n"
        "  wing_incidence_deg=3\\.00 flap_lift_increment_deg=7\\.00 stall_alpha_deg=22\\.00\n"
        "  lift_gain=2\\.0000 induced_drag_k=0\\.5020 yaw_authority=9\\.00\n"
        "  pitch_stick_gain\\(jdyn65\\)=16\\.00 pitch_load_gain\\(jdyn67\\)=8\\.00 rate_limit_dps=80\\.00 "
        "max_turn_rate_dps=25\\.00 pitch_rate_limit_dps\\(champ15\\)=12\\.00\n");
    EXPECT_TRUE(std::regex_search(out, lines)) << out;
    // This search starts one past the first match. Finding no second match proves the line was
    // printed once across the three ticks.
    EXPECT_EQ(out.find("loadFromEntity", out.find("loadFromEntity") + 1), std::string::npos)
        << "printed once per plane, not per tick";
}

// Object files with chunks missing or cut short fly on the defaults: no
// crash, nothing infinite or NaN, and the missing piece shows as its neutral value.
TEST_F(TKJetpPlaneTest, BadFlightRecordsFlyOnTheirDefaults)
{
    // Each case removes or corrupts one piece of the spec, flies the plane and checks the neutral
    // value that piece falls back to.
    struct Case {
        const char* what;
        void (*damage)(AircraftSpec&);
        void (*check)(const TKJetpPlane&);
    };
    const Case cases[] = {
        {"no THRS", [](AircraftSpec& s) { s.withThrs = false; },
         [](const TKJetpPlane& p) {
             EXPECT_EQ(p.thrust_max_n, 0.0f);
             EXPECT_EQ(p.thrust, 0.0f);
         }},
        {"no ATMO", [](AircraftSpec& s) { s.withAtmo = false; },
         [](const TKJetpPlane& p) { EXPECT_EQ(p.parasite_drag, 1.0f); }},
        {"no STBL", [](AircraftSpec& s) { s.withStbl = false; },
         [](const TKJetpPlane& p) {
             EXPECT_EQ(p.stability_gain, 0.0f);
             EXPECT_EQ(p.pitchRate, 0.0f) << "no authority";
         }},
        {"no DYNM", [](AircraftSpec& s) { s.withDynm = false; },
         [](const TKJetpPlane& p) { EXPECT_EQ(p.empty_mass_kg, 0.0f); }},
        {"no JDYN", [](AircraftSpec& s) { s.withJdyn = false; },
         [](const TKJetpPlane& p) {
             EXPECT_EQ(p.lift_gain, 0.0f);
             EXPECT_EQ(p.lift, 0.0f);
             EXPECT_EQ(p.fuel, 0.0f);
             // Without JDYN the fuel capacity is zero, so the tank starts empty. As in
             // AnEmptyTankStopsTheEngine, that kills thrust and resets the throttle.
             EXPECT_EQ(p.thrust, 0.0f) << "an empty tank gives no thrust";
             EXPECT_EQ(p.throttle, 0);
         }},
        {"negative rate limits", [](AircraftSpec& s) {
             s.jdyn.maxTurnRate = -30;
             s.jdyn.rateLimit = -90;
         },
         [](const TKJetpPlane& p) {
             // Of the two negated limits, 30 is the smaller in size, so it bounds every rate.
             EXPECT_LE(std::fabs(p.pitchRate), 30.0f) << "the limit's size still holds";
             EXPECT_LE(std::fabs(p.yawRate), 30.0f);
             EXPECT_LE(std::fabs(p.rollRate), 30.0f);
         }},
        {"JDYN one byte short", [](AircraftSpec& s) { s.jdynBytes = 72; },
         [](const TKJetpPlane& p) { EXPECT_EQ(p.max_turn_rate_dps, 0.0f); }},
        {"nothing but the form", [](AircraftSpec& s) {
             s.withDynm = s.withThrs = s.withStbl = s.withAtmo = s.withJdyn = false;
         },
         [](const TKJetpPlane& p) {
             EXPECT_EQ(p.mass_kg, 0.0f);
             // With every record gone the mass is zero. The inverse mass must come out as 0 rather
             // than an infinity.
             EXPECT_EQ(p.inverseMass, 0.0f) << "no mass must not divide by zero";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AircraftSpec spec;
        // A nonzero lift gain so that the undamaged parts of each case really produce lift.
        spec.jdyn.liftGain = 1.0;
        c.damage(spec);
        PlaneRig rig(spec, {0.0f, 3000.0f, 0.0f});
        // Forward at 150 m/s with full throttle and both stick axes deflected, so every force and
        // control path runs during the 90 ticks (3 s).
        rig.plane->velocity = {0.0f, 0.0f, -150.0f};
        rig.plane->throttle = 100;
        rig.plane->stickY = 100;
        rig.plane->stickX = -50;
        rig.run(90);
        EXPECT_TRUE(rig.finite());
        c.check(*rig.plane);
    }
}

// Flight-model records with random bytes: the plane flies on without a
// crash, whatever its numbers become (run under the sanitizers, this also
// catches a runaway value converted into a whole-number field).
TEST_F(TKJetpPlaneTest, RandomFlightRecordsNeverCrash)
{
    // Corrupts bytes in the flight-model part of a valid file 200 times, flies each result for two
    // seconds, and checks only invariants that must hold whatever values come out.
    AircraftSpec spec;
    spec.jdyn.liftGain = 2.0;
    spec.jdyn.fuelFlow = 1.0;
    spec.damage = {{30, "ENGINE", "FUSELAGE"}, {20, "LWING", "LEFT"}};
    // The damage diagram is included so that the health lookups also run over corrupted data.
    const Bytes clean = aircraftFile(spec);
    // The dynamics form: from its DYNM chunk to the end of the file.
    const size_t from = std::string(clean.begin(), clean.end()).find("DYNM");
    ASSERT_NE(from, std::string::npos);
    // A fixed seed, so a failing round repeats exactly.
    std::mt19937 random(7);
    // Positions range from the DYNM tag to the last byte, which keeps the header intact so the
    // file still parses as an entity.
    std::uniform_int_distribution<size_t> at(from, clean.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Bytes bytes = clean;
        // Twelve bytes per round. Half of them become 0xFF, which pushes fields to their extremes;
        // the rest take a random value.
        for (int n = 0; n < 12; ++n) bytes[at(random)] = static_cast<uint8_t>(byte(random) % 2 ? 0xFF : byte(random));
        HXEntity entity;
        entity.parse(bytes.data(), bytes.size(), objfile::objectPath("RANDOM"));
        MissionPart part;
        part.entity = &entity;
        // The constructor's thrust figure of 50000 stays in force wherever a record fails to load.
        TKJetpPlane plane(nullptr, 9000.0f, 1000.0f, 50000.0f, {0.0f, 500.0f, 0.0f});
        plane.missionPart = &part;
        plane.onGround = 0;
        plane.throttle = 100;
        plane.stickX = -150;
        plane.stickY = 150;
        plane.velocity = {0.0f, -20.0f, -150.0f};
        // Silences the load print for each of the 200 planes.
        OutputCapture quiet;
        for (int tick = 0; tick < 60; ++tick) plane.simulate();
        quiet.stop();
        // Holds even when the frame time read from the timer is odd.
        EXPECT_GE(plane.ticksPerSecond, 1);
        EXPECT_GE(plane.fuel, 0.0f);
        EXPECT_LE(plane.throttle, 100);
    }
}

// A plane with no mission part never loads. It must keep its constructor values and still fly.
TEST_F(TKJetpPlaneTest, APlaneWithoutEntityKeepsItsConstructionValues)
{
    auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, Vector3{0.0f, 500.0f, 0.0f});
    plane->onGround = 0;
    plane->throttle = 100;
    for (int i = 0; i < 30; ++i) plane->simulate();
    EXPECT_EQ(plane->loaded, 0);
    // With no entity nothing overwrites the default parasite drag of 1.
    EXPECT_EQ(plane->parasite_drag, 1.0f);
    EXPECT_EQ(plane->thrust_max_n, 50000.0f);
    EXPECT_EQ(plane->engineHealth, 1.0f);
    EXPECT_TRUE(std::isfinite(plane->position.y));
    // Nothing provides lift, so gravity wins.
    EXPECT_LT(plane->position.y, 500.0f) << "it falls";
}

// Gravity alone: position is integrated before velocity, so after N ticks
// the drop is g dt^2 N(N-1)/2. A body moving straight down has no velocity
// in the plane of the wings' side force; that must not turn into NaN.
TEST_F(TKJetpPlaneTest, FreeFallFollowsGravityExactly)
{
    // Everything but gravity is switched off: no drag, no stabiliser, no lift.
    AircraftSpec spec;
    spec.parasite = 0.0;
    spec.stability = 0.0;  // the controls hold the attitude as it is
    spec.jdyn.liftGain = 0.0;
    spec.jdyn.inducedDragK = 0.0;
    // Nonzero x and z, so that any sideways drift would show.
    PlaneRig rig(spec, {100.0f, 5000.0f, -200.0f});

    constexpr int n = 30;
    rig.run(n);
    const TKJetpPlane& p = *rig.plane;
    ASSERT_TRUE(rig.finite());
    // After 30 ticks the velocity is -9.797 * (1/30) * 30 = -9.797 m/s.
    EXPECT_NEAR(p.velocity.y, -kG * kDt * n, 1e-3f);
    // With n = 30 the drop is 9.797 * 30 * 29 / (2 * 900) = 4.735 m. That is less than g t^2 / 2 =
    // 4.90 m, because each tick moves the plane before gravity is added.
    EXPECT_NEAR(5000.0f - p.position.y, kG * kDt * kDt * n * (n - 1) / 2.0f, 1e-3f);
    EXPECT_NEAR(5000.0f - p.position.y, 4.735f, 1e-3f);
    EXPECT_EQ(p.position.x, 100.0f);
    EXPECT_EQ(p.position.z, -200.0f);
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.velocity.z, 0.0f);
}

// Calls computeThrust alone on one plane, resetting the coefficients each case so that no case
// depends on the one before.
TEST_F(TKJetpPlaneTest, ThrustFollowsThrottleAltitudeAndEngineHealth)
{
    // throttleAfter is the throttle once computeThrust has capped it for engine damage.
    struct Case {
        int throttle;
        float altitude;
        float engineHealth;
        float fuel;
        float ceiling;
        float thrust;
        int throttleAfter;
    };
    // Full thrust 100 kN, military fraction 0.7 at throttle 50, half the
    // thrust left at 11000 m, none at 23100 m.
    const Case cases[] = {
        {50, 0, 1, 100, 23100, 70000, 50},
        {100, 0, 1, 100, 23100, 100000, 100},
        {25, 0, 1, 100, 23100, 35000, 25},
        {75, 0, 1, 100, 23100, 85000, 75},     // half-way into the afterburner
        {0, 0, 1, 100, 23100, 0, 0},
        {-30, 0, 1, 100, 23100, 0, -30},
        {100, 5500, 1, 100, 23100, 75000, 100},
        {100, 11000, 1, 100, 23100, 50000, 100},
        {100, 17050, 1, 100, 23100, 25000, 100},
        {100, 23100, 1, 100, 23100, 0, 100},
        {100, 30000, 1, 100, 23100, 0, 100},
        {100, 12000, 1, 100, 0, 0, 100},        // no ceiling: nothing above 11000 m
        {100, 0, 0.55f, 100, 23100, 76000 * 0.55f, 60},  // capped at 60
        {100, 0, 0.04f, 100, 23100, 0, 0},
        {40, 0, 0.55f, 100, 23100, 56000 * 0.55f, 40},
        {100, 0, 1, 0, 23100, 0, 100},          // empty tank
    };
    AircraftSpec spec;
    PlaneRig rig(spec);
    TKJetpPlane& p = *rig.plane;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "throttle " << c.throttle << " at " << c.altitude << " m, engine "
                                          << c.engineHealth);
        p.thrust_max_n = 100000.0f;
        p.military_thrust_fraction = 0.7f;
        p.thrust_lapse_fraction = 0.5f;
        p.thrust_ceiling_m = c.ceiling;
        p.throttle = c.throttle;
        p.position.y = c.altitude;
        p.engineHealth = c.engineHealth;
        p.fuel = c.fuel;
        p.computeThrust();
        EXPECT_NEAR(p.thrust, c.thrust, 0.05f);
        // In the body frame the nose points along -z.
        EXPECT_EQ(p.thrustForce.z, -p.thrust) << "thrust pushes along the nose";
        EXPECT_EQ(p.throttle, c.throttleAfter);
    }
}

// Engine health from the diagram: (15 + 40) / (60 + 40) = 0.55. The throttle cap then follows the
// same rule as the thrust table.
TEST_F(TKJetpPlaneTest, EngineDamageFromTheDiagramCapsTheThrottle)
{
    AircraftSpec spec;
    spec.damage = {{60, "ENGINE", "FUSELAGE"}, {40, "ENGINE", "TAIL"}, {10, "FLAPS", "RWING"}};
    PlaneRig rig(spec);
    // TAIL has no entry, so it counts at its full 40.
    rig.plane->damageState["FUSELAGE"]["ENGINE"] = 15;  // TAIL has no entry: counts as whole
    rig.plane->throttle = 100;
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.plane->engineHealth, 0.55f);
    EXPECT_EQ(rig.plane->throttle, 60);
}

// partHealth adds the current points over every diagram entry of the named systems and divides by
// their summed maximum. A missing current value counts as its maximum.
TEST_F(TKJetpPlaneTest, PartHealthSumsEveryMatchingSystem)
{
    AircraftSpec spec;
    spec.damage = {{50, "LWING", "LEFT"}, {30, "RWING", "RIGHT"}, {20, "RWING", "TIP"}, {40, "FUEL", "FUSELAGE"}};
    PlaneRig rig(spec);
    TKJetpPlane& p = *rig.plane;
    p.damageState["LEFT"]["LWING"] = 0;
    p.damageState["RIGHT"]["RWING"] = 15;
    // An entry for a system that is not in the diagram; it must not change any result.
    p.damageState["FUSELAGE"]["OTHER"] = 0;

    // LWING 0 of 50, RWING/RIGHT 15 of 30, RWING/TIP missing so 20 of 20: 35 / 100.
    EXPECT_FLOAT_EQ(p.partHealth("LWING", "RWING"), (0.0f + 15 + 20) / 100.0f);
    // RWING alone: (15 + 20) / 50 = 0.7.
    EXPECT_FLOAT_EQ(p.partHealth("RWING"), 35.0f / 50.0f);
    EXPECT_FLOAT_EQ(p.partHealth("FUEL"), 1.0f) << "no current value: the full value";
    EXPECT_FLOAT_EQ(p.partHealth("AILERON"), 1.0f) << "no such system";

    PlaneRig bare{AircraftSpec{}};
    // A plane whose spec has no damage diagram reports full health.
    EXPECT_FLOAT_EQ(bare.plane->partHealth("ENGINE"), 1.0f) << "no diagram";
}

TEST_F(TKJetpPlaneTest, TickHealthsFollowTheDamageStateAndTheEntityAsPartHealthDoes)
{
    // The tick finds the diagram's systems by name once per entity; what it
    // reads from damageState each tick must still match partHealth through
    // in-place damage, added and removed entries, a whole new state and a
    // change of entity.
    AircraftSpec spec;
    // The spec covers every system the tick reads, several of them under more than one part, so
    // that sums and lookups by part name are both exercised.
    spec.damage = {{60, "ENGINE", "FUSELAGE"}, {40, "ENGINE", "TAIL"},  {50, "LWING", "LEFT"},
                   {30, "RWING", "RIGHT"},     {20, "ELEVATOR", "TAIL"}, {25, "RUDDER", "TAIL"},
                   {35, "AILERON", "LEFT"},    {45, "FUEL", "FUSELAGE"}, {10, "RADAR", "NOSE"}};
    PlaneRig rig(spec, {0.0f, 5000.0f, 0.0f});
    TKJetpPlane& p = *rig.plane;
    AircraftSpec otherSpec;
    otherSpec.damage = {{80, "ENGINE", "NOSE"}, {20, "RWING", "RIGHT"}, {40, "FUEL", "BELLY"}};
    // A second entity with a different diagram, switched in during one step to check that health
    // is not left cached from the first entity.
    const std::unique_ptr<HXEntity> other = aircraftEntity(otherSpec);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"as loaded", [] {}},
        {"damaged in place", [&] { p.damageState["FUSELAGE"]["ENGINE"] = 15; p.damageState["LEFT"]["LWING"] = 0; }},
        {"entries added", [&] { p.damageState["TAIL"]["ELEVATOR"] = 5; p.damageState["TAIL"]["RUDDER"] = 0; }},
        {"entry removed", [&] { p.damageState["FUSELAGE"].erase("ENGINE"); }},
        {"a whole new state", [&] { p.damageState = {{"LEFT", {{"AILERON", 7}}}, {"FUSELAGE", {{"FUEL", 9}}}}; }},
        {"state cleared", [&] { p.damageState.clear(); }},
        {"another entity", [&] { rig.part.entity = other.get(); p.damageState = {{"NOSE", {{"ENGINE", 20}}}}; }},
        {"no entity", [&] { rig.part.entity = nullptr; }},
    };
    // Steps run in order on the same plane, so each one starts from the state the step before
    // left.
    for (const Step& step : steps) {
        step.change();
        rig.run(1);
        // Each tick-time health must match what partHealth computes from scratch on the same
        // state.
        EXPECT_FLOAT_EQ(p.engineHealth, p.partHealth("ENGINE")) << step.what;
        EXPECT_FLOAT_EQ(p.fuelHealth, p.partHealth("FUEL")) << step.what;
        EXPECT_FLOAT_EQ(p.wingHealth, p.partHealth("LWING", "RWING")) << step.what;
        EXPECT_FLOAT_EQ(p.elevatorHealth, p.partHealth("ELEVATOR")) << step.what;
        EXPECT_FLOAT_EQ(p.rudderHealth, p.partHealth("RUDDER")) << step.what;
        EXPECT_FLOAT_EQ(p.aileronHealth, p.partHealth("AILERON")) << step.what;
    }
    // Spot values, so that the comparison above does not pass by both sides
    // reading nothing.
    rig.part.entity = rig.entity.get();
    // ENGINE is (15 + 40)/100 = 0.55. The wings are LWING 0 of 50 plus RWING 30 of 30 = 30/80.
    // RUDDER has no current value, so it stays at 1.
    p.damageState = {{"FUSELAGE", {{"ENGINE", 15}}}, {"LEFT", {{"LWING", 0}}}};
    rig.run(1);
    EXPECT_FLOAT_EQ(p.engineHealth, 0.55f);
    EXPECT_FLOAT_EQ(p.wingHealth, 30.0f / 80.0f);
    EXPECT_FLOAT_EQ(p.rudderHealth, 1.0f);
}

// Each case burns for one second at a base flow of 1 kg, with one fuel system scaled to 100
// points.
TEST_F(TKJetpPlaneTest, FuelBurnsWithThrottleAndFuelDamage)
{
    struct Case {
        int throttle;
        uint16_t fuelPoints;  // of 100
        float burnt;          // kg in one second at a flow of 1
    };
    const Case cases[] = {
        {100, 100, 2.96875f},
        {50, 100, 0.99609375f},
        {20, 100, 0.3984375f},
        {0, 100, 1.0f},  // idle still burns the base flow
        {100, 0, 29.6875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "throttle " << c.throttle << ", fuel system " << c.fuelPoints);
        AircraftSpec spec;
        spec.jdyn.fuelFlow = 1.0;
        spec.jdyn.fuelCapacity = 1000.0;
        spec.damage = {{100, "FUEL", "FUSELAGE"}};
        PlaneRig rig(spec, {0.0f, 5000.0f, 0.0f});
        rig.plane->damageState["FUSELAGE"]["FUEL"] = c.fuelPoints;
        rig.plane->throttle = c.throttle;
        rig.run(30);
        EXPECT_NEAR(1000.0f - rig.plane->fuel, c.burnt, 1e-3f);
        // fuelKg is the fuel truncated to whole kilograms.
        EXPECT_EQ(rig.plane->fuelKg, static_cast<int>(rig.plane->fuel));
        // The mass is taken at the start of a tick, before that tick's burn.
        EXPECT_NEAR(rig.plane->mass_kg, 9000.0f + rig.plane->fuel, c.burnt / 30.0f + 1e-3f)
            << "the burnt fuel leaves the mass";
    }
}

TEST_F(TKJetpPlaneTest, AnEmptyTankStopsTheEngine)
{
    AircraftSpec spec;
    spec.jdyn.fuelFlow = 1.0;
    // A 1 kg tank at about 2.97 kg/s lasts roughly ten ticks.
    spec.jdyn.fuelCapacity = 1.0;
    PlaneRig rig(spec, {0.0f, 5000.0f, 0.0f});
    rig.plane->throttle = 100;
    rig.run(1);
    // After one tick, about 0.1 kg has burnt and the engine still runs.
    EXPECT_GT(rig.plane->thrust, 0.0f);
    rig.run(30);  // 2.97 kg/s empties the tank within half a second
    EXPECT_EQ(rig.plane->fuel, 0.0f);
    EXPECT_EQ(rig.plane->fuelKg, 0);
    EXPECT_EQ(rig.plane->thrust, 0.0f);
    // Once the tank is empty a full tick also zeroes the throttle, unlike computeThrust on its
    // own.
    EXPECT_EQ(rig.plane->throttle, 0);
}

// Dynamic pressure takes the air's density at the plane's altitude: the
// exponential atmosphere without the game's table, the table when present.
TEST_F(TKJetpPlaneTest, DynamicPressureFollowsTheDensityAtAltitude)
{
    // Heights up to twice the scale height. The tolerance is relative, so it is equally strict at
    // every height.
    for (float h : {100.0f, 4000.0f, 8000.0f, 16000.0f}) {
        SCOPED_TRACE(h);
        PlaneRig rig{AircraftSpec{}, {0.0f, h, 0.0f}};
        rig.plane->velocity = {0.0f, 0.0f, -200.0f};
        rig.run(1);
        const float v = rig.plane->bodyVelocity.length();
        // Compared at the position after the tick, with the body-frame speed, so the small sink
        // during the tick does not matter.
        EXPECT_NEAR(rig.plane->dynamicPressure, exponentialDensity(rig.plane->position.y) * 0.5f * v * v,
                    rig.plane->dynamicPressure * 1e-5f);
    }
}

TEST_F(TKJetpPlaneTest, TheGameDensityTableIsReadOnceAndUsed)
{
    // Entries 256 m apart: 1000 at sea level, 500 at 256 m, 250 beyond.
    ByteWriter table;
    // The three entries are 1000, 500 and 250, 256 m apart.
    table.u32le(1000).u32le(500).u32le(250);
    TreWriter tre;
    tre.file(AirDensityTable::kPath, table.take());
    MountedData data(tre);

    // 128 m lies half-way between the first two entries, so the table gives 750, i.e. 0.75 of sea
    // level: 0.91875 kg/m^3.
    PlaneRig rig{AircraftSpec{}, {0.0f, 128.0f, 0.0f}};
    rig.plane->velocity = {0.0f, 0.0f, -100.0f};
    rig.run(1);
    // Three entries loaded shows the plane read the mounted table.
    ASSERT_EQ(rig.plane->airDensity.entries().size(), 3u);
    const float h = rig.plane->position.y;
    // Linear interpolation between the first two entries, scaled so that 1000 means 1.225. It uses
    // the height after the tick.
    const float density = (1000.0f - 500.0f * h / 256.0f) / 1000.0f * 1.225f;
    const float v = rig.plane->bodyVelocity.length();
    EXPECT_NEAR(rig.plane->dynamicPressure, density * 0.5f * v * v, 0.05f);
}

// A plane trimmed so that lift equals weight at zero angle of attack and
// thrust equals drag at throttle 50 flies straight and level for 30 s with
// the stick let go.
TEST_F(TKJetpPlaneTest, TrimmedLevelFlightHolds)
{
    // Sets up exact balances: lift = weight at the incidence angle, and thrust = parasite drag at
    // throttle 50.
    AircraftSpec spec;
    spec.jdyn.liftGain = 1.0;
    spec.jdyn.wingIncidence = 4;
    // No fuel burn, so the mass, and with it the weight, stays constant for the whole run.
    spec.jdyn.fuelFlow = 0.0;
    spec.jdyn.fuelCapacity = 3000.0;
    // No induced drag, so parasite drag is all the engine has to balance.
    spec.jdyn.inducedDragK = 0.0;
    spec.parasite = 0.5;
    spec.ceilingByte = 231;
    PlaneRig rig(spec);
    TKJetpPlane& p = *rig.plane;

    const float h = 1000.0f;
    // Weight = 12000 * 9.797 = 117564 N, counting the full 3000 kg tank.
    const float weight = (9000.0f + 3000.0f) * kG;
    // Lift at zero angle of attack is lift_gain * q * incidence, so q = 117564 / (1 * 4) = 29391
    // Pa.
    const float q = weight / (p.lift_gain * p.wing_incidence_deg);
    // The density at 1000 m is 1.225 * e^-0.125, about 1.081, so v = sqrt(2 * 29391 / 1.081),
    // about 233 m/s.
    const float v = std::sqrt(2.0f * q / exponentialDensity(h));
    // The engine that balances the drag at throttle 50 at this height.
    const float e = 1.0f - (1.0f - p.thrust_lapse_fraction) * h / 11000.0f;
    // Solves parasite_drag * q = thrust_max * military fraction * e for thrust_max.
    p.thrust_max_n = p.parasite_drag * q / (p.military_thrust_fraction * e);
    p.velocity = {0.0f, 0.0f, -v};
    p.throttle = 50;
    // Gear drag would otherwise upset the drag balance.
    p.toggleGear();  // built with the gear down

    // 900 ticks make 30 seconds.
    rig.run(900);
    ASSERT_TRUE(rig.finite());
    EXPECT_NEAR(p.position.y, h, 0.5f);
    EXPECT_NEAR(p.velocity.length(), v, 0.1f);
    // With the stick let go and the trim exact, the pitch rate stays at exactly zero.
    EXPECT_EQ(p.pitchRate, 0.0f);
    EXPECT_NEAR(p.pitch, 0.0f, 0.01f);
    EXPECT_NEAR(p.loadFactor, 1.0f, 1e-3f);
    // The plane has covered about 233 * 30, roughly 7000 m, along -z.
    EXPECT_NEAR(p.position.z, -v * 30.0f, 3.0f);
}

// Beyond the stall angle a computer-flown plane keeps the lift of the stall
// angle itself; below half a metre per second no plane has lift.
TEST_F(TKJetpPlaneTest, LiftIsClampedAtTheStallAngleAndVanishesWhenStill)
{
    // Uses a 20-degree stall angle and no incidence, so the lift depends only on the flight path
    // angle.
    AircraftSpec spec;
    spec.jdyn.liftGain = 1.0;
    spec.jdyn.stallAlpha = 20;
    spec.jdyn.wingIncidence = 0;
    PlaneRig rig(spec, {0.0f, 2000.0f, 0.0f});
    TKJetpPlane& p = *rig.plane;
    // Nose level, flying 26 degrees downward: 26 degrees of angle of attack.
    const float a = 26.0f * 0.017453292f;
    p.velocity = {0.0f, -150.0f * std::sin(a), -150.0f * std::cos(a)};
    rig.run(1);
    // The angle of attack is taken in its small-angle form: the sine, in degrees.
    EXPECT_NEAR(p.alpha, std::sin(a) * 57.29578f, 0.01f);
    EXPECT_EQ(p.clampedAlpha, 20.0f);
    EXPECT_EQ(p.stalled, 0);
    // Lift uses the clamped 20 degrees, not 25.1.
    EXPECT_NEAR(p.lift, p.lift_gain * p.dynamicPressure * 20.0f, p.lift * 1e-5f);
    EXPECT_GT(p.liftForce.y, 0.0f);

    PlaneRig still(spec, {0.0f, 2000.0f, 0.0f});
    // 0.4 m/s is under the half-metre-per-second threshold.
    still.plane->velocity = {0.0f, 0.0f, -0.4f};
    still.run(1);
    EXPECT_EQ(still.plane->lift, 0.0f);
    EXPECT_EQ(still.plane->dynamicPressure, 0.0f);
    EXPECT_EQ(still.plane->stalled, 0);
}

// Attitude is held in tenths of a degree. integrateMotion wraps yaw and roll into 0..3600, leaves
// pitch unwrapped, and rebuilds the nose vector from yaw and pitch.
TEST_F(TKJetpPlaneTest, AttitudeReadsBackAndWraps)
{
    struct Case {
        float yaw, pitch, roll;
        float yawAfter, pitchAfter, rollAfter;
    };
    const Case cases[] = {
        {450, 100, 300, 450, 100, 300},
        {-100, 0, 0, 3500, 0, 0},
        {3700, -200, 3500, 100, -200, 3500},
        {1800, 850, 0, 1800, 850, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
        TKJetpPlane& p = *rig.plane;
        p.yaw = c.yaw;
        p.pitch = c.pitch;
        p.roll = c.roll;
        p.integrateMotion();
        EXPECT_NEAR(p.yaw, c.yawAfter, 0.01f);
        EXPECT_NEAR(p.pitch, c.pitchAfter, 0.01f);
        EXPECT_NEAR(p.roll, c.rollAfter, 0.01f);
        // The nose points where yaw and pitch say (yaw turns it toward -x).
        const float y = c.yaw * 0.0017453292f;
        const float pt = c.pitch * 0.0017453292f;
        EXPECT_NEAR(p.nose.x, -std::sin(y) * std::cos(pt), 1e-5f);
        EXPECT_NEAR(p.nose.y, std::sin(pt), 1e-5f);
        EXPECT_NEAR(p.nose.z, -std::cos(y) * std::cos(pt), 1e-5f);
    }
}

// Rates are in degrees per second and attitude in tenths. One tick at 30 deg/s adds 1 degree, i.e.
// 10 tenths.
TEST_F(TKJetpPlaneTest, RatesTurnTheAttitudeAndYawCrossesNorth)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    TKJetpPlane& p = *rig.plane;
    p.yaw = 3595.0f;
    p.yawRate = 30.0f;  // one degree this tick
    p.integrateMotion();
    // 3595 + 10 = 3605, which wraps to 5.
    EXPECT_NEAR(p.yaw, 5.0f, 0.01f);
    // yawDelta is new minus old, 5 - 3595, taken after the wrap.
    EXPECT_NEAR(p.yawDelta, -3590.0f, 0.01f) << "the change is not wrapped";

    p.yawRate = 0.0f;
    p.pitchRate = 30.0f;
    p.integrateMotion();
    EXPECT_NEAR(p.pitch, 10.0f, 0.01f) << "a positive pitch rate raises the nose";
    EXPECT_NEAR(p.pitchDelta, 10.0f, 0.01f);

    p.pitchRate = 0.0f;
    p.rollRate = -60.0f;
    p.integrateMotion();
    // -60 deg/s for one tick is -20 tenths. 0 - 20 wraps to 3580.
    EXPECT_NEAR(p.roll, 3580.0f, 0.05f);
}

TEST_F(TKJetpPlaneTest, APlacedPlaneIntegratesFromItsNewPosition)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    TKJetpPlane& p = *rig.plane;
    p.velocity = {30.0f, 0.0f, 0.0f};
    p.integrateMotion();
    // 30 m/s for a thirtieth of a second is 1 m.
    EXPECT_NEAR(p.position.x, 1.0f, 1e-5f);
    p.position = {500.0f, 2000.0f, 100.0f};  // somebody moved it
    p.integrateMotion();
    // The next step starts from the assigned position, not from where the last step left the
    // plane.
    EXPECT_NEAR(p.position.x, 501.0f, 1e-4f);
    EXPECT_EQ(p.position.y, 2000.0f);
    EXPECT_EQ(p.previousPosition.x, 500.0f);
}

// Starts with the gear moving down from stage 0. The stage changes at ticks 10, 20, 30, 40 and 50
// and stops at 5.
TEST_F(TKJetpPlaneTest, GearMovesOneStageEveryTenTicks)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    TKJetpPlane& p = *rig.plane;
    ASSERT_EQ(p.gear, 1);
    ASSERT_EQ(p.gearStage, 0);
    // 49 ticks are one short of the fifth stage.
    rig.run(49);
    EXPECT_EQ(p.gearStage, 4);
    rig.run(1);
    EXPECT_EQ(p.gearStage, 5);
    rig.run(20);
    EXPECT_EQ(p.gearStage, 5) << "no further than down";

    p.toggleGear();
    // The first step back comes 10 ticks after the toggle, then one every 10 ticks down to 0.
    rig.run(10);
    EXPECT_EQ(p.gearStage, 4);
    rig.run(40);
    EXPECT_EQ(p.gearStage, 0);
    rig.run(15);
    EXPECT_EQ(p.gearStage, 0);
}

TEST_F(TKJetpPlaneTest, DecoyAndReloadTimersRunDown)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    TKJetpPlane& p = *rig.plane;
    // Timers count down in seconds, so 30 ticks take one off each.
    p.chaffTimer = 1.0f;
    p.flareTimer = 0.0f;
    p.reloadTimers[0] = 0.5f;
    p.reloadTimers[3] = 2.0f;
    rig.run(30);
    EXPECT_NEAR(p.chaffTimer, 0.0f, 1e-5f);
    EXPECT_EQ(p.flareTimer, 0.0f) << "a spent timer stays put";
    // 0.5 runs out after 15 ticks and is held at 0 rather than going negative.
    EXPECT_EQ(p.reloadTimers[0], 0.0f) << "never below zero";
    EXPECT_NEAR(p.reloadTimers[3], 1.0f, 1e-5f);
    EXPECT_EQ(p.ticksPerSecond, 30);
}

TEST_F(TKJetpPlaneTest, TicksPerSecondFollowTheFrameAndNeverReachZero)
{
    struct Case {
        float dt;
        int tps;
    };
    // 1/60 s gives 60 and 0.1 s gives 10. A zero or negative frame falls back to 30, and a 3 s
    // frame gives 1, not 0.
    for (const Case c : {Case{1.0f / 60.0f, 60}, Case{0.1f, 10}, Case{0.0f, 30}, Case{-1.0f, 30}, Case{3.0f, 1}}) {
        SCOPED_TRACE(c.dt);
        installFixedTimer(c.dt);
        PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
        rig.run(1);
        EXPECT_EQ(rig.plane->ticksPerSecond, c.tps);
    }
}

TEST_F(TKJetpPlaneTest, WithoutATimerThePlaneDoesNotMoveButGravityStillActs)
{
    // Drops the fixed timer the fixture installed.
    Timer::instance().reset();
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    rig.plane->pitchRate = 5.0f;
    rig.run(30);
    // No frame time, so position and attitude do not change.
    EXPECT_EQ(rig.plane->position.y, 3000.0f);
    // Yet after 30 ticks the velocity has gained one second's worth of gravity, the same as with a
    // 1/30 frame.
    EXPECT_NEAR(rig.plane->velocity.y, -kG, 1e-3f);
    EXPECT_EQ(rig.plane->pitch, 0.0f);
}

TEST_F(TKJetpPlaneTest, KinematicModeFollowsTheGivenMotion)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    TKJetpPlane& p = *rig.plane;
    p.rollRate = 40.0f;
    // In kinematic mode the plane takes its velocity and attitude as given and only integrates
    // position.
    p.kinematicMode = 1;
    p.kinematicVelocity = {30.0f, -3.0f, -60.0f};
    p.kinematicYaw = 900.0f;
    p.kinematicPitch = 50.0f;
    p.kinematicRoll = 100.0f;
    for (int i = 1; i <= 30; ++i) {
        rig.run(1);
        // Each tick adds the given velocity times the frame time, e.g. 30 m/s over i thirtieths of
        // a second.
        EXPECT_NEAR(p.position.x, 30.0f * kDt * i, 1e-3f);
        EXPECT_NEAR(p.position.y, 3000.0f - 3.0f * kDt * i, 5e-3f);
        EXPECT_NEAR(p.position.z, -60.0f * kDt * i, 1e-3f);
    }
    EXPECT_EQ(p.yaw, 900.0f);
    EXPECT_EQ(p.pitch, 50.0f);
    EXPECT_EQ(p.roll, 100.0f);
    // The roll rate set before the run is cleared.
    EXPECT_EQ(p.rollRate, 0.0f);
    EXPECT_EQ(p.velocity, (Vector3{30.0f, -3.0f, -60.0f}));
    // Yaw 90 degrees turns the nose to -x.
    EXPECT_NEAR(p.nose.x, -std::cos(0.0872665f), 1e-4f);
    // Element 12 of the 4x4 matrix is its x translation, and it tracks the position.
    EXPECT_EQ(p.orientation.e[12], p.position.x);
    EXPECT_TRUE(rig.finite());

    // Back to the flight model: it carries on from where the motion left it.
    p.kinematicMode = 0;
    const Vector3 at = p.position;
    rig.run(1);
    // 30 m/s in x for one tick moves the plane 1 m.
    EXPECT_NEAR(p.position.x, at.x + 1.0f, 0.01f);
}

TEST_F(TKJetpPlaneTest, TheEntityFollowsThePlane)
{
    PlaneRig rig{AircraftSpec{}, {10.0f, 3000.0f, 20.0f}};
    rig.plane->velocity = {0.0f, 0.0f, -90.0f};
    rig.run(2);
    // Each tick copies the plane's position to its entity.
    EXPECT_EQ(rig.entity->worldPosition, rig.plane->position);
    EXPECT_EQ(rig.plane->tickCount, 2);
    EXPECT_EQ(rig.plane->lastYaw, rig.plane->yaw);
}

// A loaded hardpoint weighs the weapon's mass times its rounds: 250 * 4 = 1000 kg.
TEST_F(TKJetpPlaneTest, StoresOnTheHardpointsWeighOnThePlane)
{
    PlaneRig rig{AircraftSpec{}, {0.0f, 3000.0f, 0.0f}};
    HXEntity bomb;
    bomb.mass = 250;
    auto station = std::make_unique<LoadedHardpoint>();
    station->weapon = &bomb;
    station->rounds = 4;
    rig.plane->hardpoints[2] = std::move(station);
    // A hardpoint with rounds but no weapon must add nothing.
    auto empty = std::make_unique<LoadedHardpoint>();  // no weapon: weighs nothing
    empty->rounds = 9;
    rig.plane->hardpoints[3] = std::move(empty);
    rig.plane->updateMass();
    EXPECT_EQ(rig.plane->mass_kg, 9000.0f + rig.plane->fuel + 1000.0f);
    EXPECT_FLOAT_EQ(rig.plane->inverseMass, 1.0f / rig.plane->mass_kg);
}

// Only the player's plane stalls: past the stall angle it loses its lift
// and sinks, where a computer-flown plane keeps the lift of the stall angle.
TEST_F(TKJetpPlaneTest, OnlyThePlayerStalls)
{
    // Stalls apply only when the actor is the player type and stalls are enabled. The name alone
    // does not count, and a plane with no actor never stalls.
    enum class Pilot { Player, Computer, None };
    struct Case {
        const char* what;
        Pilot pilot;
        const char* name;
        uint8_t stallEnabled;
        bool stalls;
    };
    const Case cases[] = {
        {"the player", Pilot::Player, "PLAYER", 1, true},
        {"a computer pilot", Pilot::Computer, "AI1", 1, false},
        {"a computer pilot by the player's name", Pilot::Computer, "PLAYER", 1, false},
        {"the player, stalls switched off", Pilot::Player, "PLAYER", 0, false},
        {"no actor", Pilot::None, "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AircraftSpec spec;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.stallAlpha = 20;
        spec.jdyn.wingIncidence = 0;
        spec.stability = 0.0;  // the attitude stays as set
        PlaneRig rig(spec, {0.0f, 2000.0f, 0.0f});
        TKMissionActorsPlayer player;
        TKMissionActors computer;
        // Only the object's type differs between player and computer; the name is set the same way
        // on both.
        TKMissionActors& actor = c.pilot == Pilot::Player ? player : computer;
        actor.name = c.name;
        if (c.pilot != Pilot::None) rig.plane->actor = &actor;
        TKJetpPlane& p = *rig.plane;
        p.stallEnabled = c.stallEnabled;
        // The same 26-degree path as the lift-clamp test, past the 20-degree stall.
        const float a = 26.0f * 0.017453292f;
        p.velocity = {0.0f, -150.0f * std::sin(a), -150.0f * std::cos(a)};
        rig.run(1);
        EXPECT_EQ(p.stalled, c.stalls ? 1 : 0);
        if (c.stalls) {
            EXPECT_EQ(p.lift, 0.0f);
            EXPECT_EQ(p.liftForce, Vector3{});
            EXPECT_EQ(p.loadFactor, 0.0f);
        } else {
            EXPECT_NEAR(p.lift, p.lift_gain * p.dynamicPressure * 20.0f, p.lift * 1e-5f);
        }
        const float sinkBefore = p.velocity.y;
        rig.run(15);
        if (c.stalls)
            EXPECT_LT(p.velocity.y, sinkBefore - 0.4f * 9.797f * 0.5f) << "falls nearly freely";
        else
            EXPECT_GT(p.velocity.y, sinkBefore) << "the wing arrests the sink";
        // The plane keeps a pointer to the actor on this iteration's stack, so it is destroyed
        // first.
        rig.plane.reset();  // before the actor goes
    }
}

TEST_F(TKJetpPlaneTest, DragAddsInducedParasiteBrakeGearAndWheelFriction)
{
    // Calls computeDrag alone with fixed coefficients and dynamic pressure.
    struct Case {
        const char* what;
        float alpha, beta;
        int32_t airBrake;
        uint16_t gear;
        int16_t onGround;
        float forward;  // m/s along the nose
        float drag;     // newtons
    };
    // Induced factor 0.01, parasite 0.02, air brake x(1+2), gear x(1+0.5),
    // dynamic pressure 10000; wheels 10, brakes 40 (times 256 newtons).
    const Case cases[] = {
        {"clean", 0, 0, 0, 0, 0, 50, 200},
        {"10 degrees of lift", 10, 0, 0, 0, 0, 50, 10200},
        {"8 degrees of sideslip", 0, 8, 0, 0, 0, 50, 1000},
        {"air brake", 0, 0, 60, 0, 0, 50, 600},
        {"gear", 0, 0, 0, 1, 0, 50, 300},
        {"air brake and gear", 0, 0, 60, 1, 0, 50, 700},
        {"rolling", 0, 0, 0, 0, 1, 50, 200 + 2560},
        {"braking", 0, 0, 60, 0, 1, 50, 600 + 12800},
        {"rolling slowly", 0, 0, 0, 0, 1, 0.5f, 200 + 1280},
        {"rolling back slowly", 0, 0, 0, 0, 1, -0.5f, 200 - 1280},
    };
    PlaneRig rig{AircraftSpec{}};
    TKJetpPlane& p = *rig.plane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.induced_drag_k = 0.01f;
        p.parasite_drag = 0.02f;
        p.airbrake_drag = 2.0f;
        p.gear_drag = 0.5f;
        p.rolling_friction = 10.0f;
        p.brake_friction = 40.0f;
        p.dynamicPressure = 10000.0f;
        p.clampedAlpha = c.alpha;
        p.beta = c.beta;
        p.airBrake = c.airBrake;
        p.gear = c.gear;
        p.onGround = c.onGround;
        p.bodyVelocity = {0.0f, 0.0f, -c.forward};
        p.computeDrag();
        EXPECT_NEAR(p.drag, c.drag, std::fabs(c.drag) * 1e-5f + 0.01f);
        // Against the motion.
        EXPECT_NEAR(p.dragForce.z, c.forward > 0 ? p.drag : -p.drag, std::fabs(p.drag) * 1e-5f);
    }

    p.onGround = 0;
    p.bodyVelocity = {3.0f, -4.0f, 0.0f};
    p.computeDrag();
    // The velocity (3, -4) has direction (0.6, -0.8), so the force points along (-0.6, 0.8) times
    // the drag.
    EXPECT_NEAR(p.dragForce.x, -0.6f * p.drag, 1e-2f);
    EXPECT_NEAR(p.dragForce.y, 0.8f * p.drag, 1e-2f);
    p.bodyVelocity = {0.0f, 0.0f, -0.005f};
    p.computeDrag();
    // 0.005 m/s is too slow to give a direction, so no drag force is applied.
    EXPECT_EQ(p.dragForce, Vector3{}) << "no direction to push against";
}

// Gliding level with the engine off and no lift, the plane slows at
// drag / mass: parasite drag times the dynamic pressure.
TEST_F(TKJetpPlaneTest, DragSlowsAGlidingPlane)
{
    // A level glide with no lift, no stabiliser and the gear up leaves parasite drag as the only
    // force along the path.
    AircraftSpec spec;
    spec.parasite = 0.5;
    spec.stability = 0.0;
    PlaneRig rig(spec, {0.0f, 4000.0f, 0.0f});
    TKJetpPlane& p = *rig.plane;
    p.toggleGear();
    p.velocity = {0.0f, 0.0f, -200.0f};
    // Two ticks first, so the speed used below is the one the measured tick starts from.
    rig.run(2);
    const float speedBefore = -p.velocity.z;
    // At 4000 m the density is 1.225 * e^-0.5, about 0.743; at 200 m/s that makes q about 14900
    // Pa.
    const float q = exponentialDensity(p.position.y) * 0.5f * speedBefore * speedBefore;
    const float expected = p.parasite_drag * q / p.mass_kg;
    rig.run(1);
    // One tick's slowdown is the deceleration times a thirtieth of a second, checked to within 1
    // %.
    EXPECT_NEAR(speedBefore + p.velocity.z, expected * kDt, expected * kDt * 0.01f);
}

}  // namespace TKJetpPlane_test
