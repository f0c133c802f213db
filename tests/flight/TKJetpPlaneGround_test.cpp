/*
 * Drives TKJetpPlane's ground handling in several ways. It checks isOverAirfield against the
 * area's one runway mesh and touchdownQuality's grading of a contact. It makes single calls to
 * updateGroundState for touchdown, stopping, crashing and fuel rules. It also runs whole
 * take-offs, landings and crashes through PlaneRig. SetUp installs a fixed 1/30 s timer for each
 * test, and TearDown clears the EventBus and empties the timer holder so nothing carries over to
 * the next test.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXArea.h"
#include "support/PlaneRig.h"
#include "support/TerrainFixture.h"

#include <cmath>
#include <memory>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKJetpPlaneGround_test {

using namespace vftest;

namespace {

// The tick length of the installed timer; tick counts in the runs below convert to seconds at 30 a
// second.
constexpr float kDt = 1.0f / 30.0f;

// An area with flat ground at height 0 and one airfield, x from -100 to 100
// and z from -5000 to 100 (the file keeps -z: 100 down to -5000).
std::unique_ptr<HXArea> airfieldArea()
{
    auto area = std::make_unique<HXArea>();
    AreaMesh runway;
    runway.minX = -100;
    runway.minY = -100;
    runway.maxX = 100;
    runway.maxY = 5000;
    // This single mesh is the only airfield the area has; every position outside it counts as open
    // ground.
    area->meshes.push_back(std::move(runway));
    return area;
}

// A plane built for taking off and landing: 9 t empty with 1 t of fuel
// (which does not burn), 120 kN, enough wing to fly at 90 m/s.
AircraftSpec runwayJet()
{
    AircraftSpec spec;
    spec.thrust = 120000;
    spec.jdyn.fuelCapacity = 1000;
    // With no fuel flow, the fuel changes only through the touchdown refuel and the empty-tank
    // clamp, which the tests read exactly.
    spec.jdyn.fuelFlow = 0;
    spec.jdyn.liftGain = 5;
    spec.jdyn.wingIncidence = 4;
    spec.jdyn.rollingFriction = 10;
    spec.jdyn.brakeFriction = 40;
    return spec;
}

class GroundTest : public ::testing::Test {
protected:
    // Plane code reads the timer through Timer::instance, so each test needs one installed before
    // it builds a rig.
    void SetUp() override { installFixedTimer(kDt); }
    void TearDown() override
    {
        EventBus::instance()->clear();
        Timer::instance().reset();
    }
    // Each test gets a fresh area, so changes made in one test never reach another.
    std::unique_ptr<HXArea> area = airfieldArea();
};

} // namespace

TEST_F(GroundTest, TheAirfieldRectangleIncludesItsEdges)
{
    struct Case {
        float x, z;
        bool over;
    };
    // Both bounds are inclusive on each axis. A point 0.5 m past an edge is already off the
    // airfield, and z 5000 is off because the file's y range maps to negative z.
    const Case cases[] = {
        {0, 0, true},      {-100, 0, true},  {100, 0, true},   {0, 100, true},  {0, -5000, true},
        {100.5f, 0, false}, {0, 100.5f, false}, {0, -5001, false}, {0, 5000, false}, {-101, -10, false},
    };
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, 0.0f}, area.get());
    for (const Case& c : cases) {
        rig.plane->position = {c.x, 0.0f, c.z};
        EXPECT_EQ(rig.plane->isOverAirfield(), c.over) << c.x << ", " << c.z;
    }
    PlaneRig bare(runwayJet(), {0.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_FALSE(bare.plane->isOverAirfield()) << "no area, no airfield";
    auto noMeshes = std::make_unique<HXArea>();  // too big for the stack
    // An area with no meshes has no airfield, just as a null area has none.
    bare.plane->area = noMeshes.get();
    EXPECT_FALSE(bare.plane->isOverAirfield());
}

TEST_F(GroundTest, TouchdownQuality)
{
    struct Case {
        int sink;
        float roll;  // tenths of a degree
        int side;
        uint16_t gear;
        bool overAirfield;
        int quality;
    };
    // The expectations grade each value separately and take the worst grade. A bank up to 10
    // degrees either way (roll 0..100 or 3500..3600 in tenths) is good, up to 20 degrees is
    // acceptable, and beyond that is a crash. A sink up to 20 is fine, and 21 is a crash. A side
    // value within 10 is good, within 20 is acceptable, and beyond 20 is a crash. Gear up, or
    // touching down beside the airfield, caps the grade at 0.
    const Case cases[] = {
        {3, 50, 0, 1, true, 1},
        {3, 150, 0, 1, true, 0},
        {3, 250, 0, 1, true, -1},
        {3, 100, 0, 1, true, 1},   // 10 degrees is still good
        {3, 101, 0, 1, true, 0},
        {3, 200, 0, 1, true, 0},   // 20 degrees is not yet a crash
        {3, 201, 0, 1, true, -1},
        {3, 3550, 0, 1, true, 1},  // 5 degrees the other way
        {3, 3300, 0, 1, true, -1},
        {3, 1900, 0, 1, true, -1}, // upside down
        {20, 50, 0, 1, true, 1},
        {21, 50, 0, 1, true, -1},
        {-5, 50, 0, 1, true, 1},   // climbing away
        {3, 50, 10, 1, true, 1},
        {3, 50, -10, 1, true, 1},
        {3, 50, 11, 1, true, 0},
        {3, 50, 20, 1, true, 0},
        {3, 50, 21, 1, true, -1},
        {3, 50, -21, 1, true, -1},
        {3, 50, 0, 0, true, 0},    // gear up
        {3, 50, 0, 1, false, 0},   // beside the airfield
        {25, 50, 0, 1, false, -1},
    };
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, 0.0f}, area.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sink " << c.sink << ", roll " << c.roll << ", side " << c.side
                                          << ", gear " << c.gear << ", airfield " << c.overAirfield);
        // x 500 is well outside the airfield's -100..100 span, so the same z decides nothing here.
        rig.plane->position = {c.overAirfield ? 0.0f : 500.0f, 0.0f, 0.0f};
        // The fourth argument is the same 120 in every case.
        EXPECT_EQ(rig.plane->touchdownQuality(c.sink, c.roll, c.side, 120, c.gear), c.quality);
    }
}

// One tick of the ground rules for a plane coming down onto the runway at
// 3 m/s with 60 m/s forward speed, as the previous tick left it.
TEST_F(GroundTest, ATouchdownIsJudged)
{
    struct Case {
        const char* what;
        float roll;
        int16_t climb;
        uint16_t gear;
        float fuelBefore;
        int32_t refuel;
        float fuelAfter;
        bool intact;
        float rollAfter;
    };
    // Only a good touchdown with refuelOnTouchdown set adds 1 kg of fuel, and never beyond the
    // 1000 kg capacity. An acceptable grade or gear up leaves the fuel as it was. A crash grade
    // breaks the structure and keeps the attitude. With refuelOnTouchdown at 0, even a crash-grade
    // contact leaves the plane intact and level.
    const Case cases[] = {
        {"good", 50, -3, 1, 500, 1, 501, true, 0},
        {"good with a full tank", 50, -3, 1, 1000, 1, 1000, true, 0},
        {"banked", 150, -3, 1, 500, 1, 500, true, 0},
        {"gear up", 50, -3, 0, 500, 1, 500, true, 0},
        {"hard: too steep a bank", 250, -3, 1, 500, 1, 500, false, 250},
        {"hard: too fast a sink", 50, -21, 1, 500, 1, 500, false, 50},
        {"no touchdown rules", 250, -21, 1, 500, 0, 500, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0.3 m is at or below the 0.5 m contact height, so this one update turns the plane into
        // one on the ground.
        PlaneRig rig(runwayJet(), {0.0f, 0.3f, -1000.0f}, area.get());
        TKJetpPlane& p = *rig.plane;
        p.onGround = 0;
        // airborneOnce marks the plane as arriving from flight, so the contact is judged as a
        // touchdown.
        p.airborneOnce = 1;
        p.throttle = 50;
        p.roll = c.roll;
        p.pitch = -20.0f;
        p.bodyClimbSpeed = c.climb;
        p.bodyVelocity = {0.0f, static_cast<float>(c.climb), -60.0f};
        p.velocity = {0.0f, static_cast<float>(c.climb), -60.0f};
        p.gear = c.gear;
        p.fuel = c.fuelBefore;
        p.fuelKg = static_cast<int32_t>(c.fuelBefore);
        p.refuelOnTouchdown = c.refuel;
        p.updateGroundState();
        EXPECT_EQ(p.onGround, 1);
        EXPECT_FLOAT_EQ(p.fuel, c.fuelAfter);
        // fuelKg must always equal the fuel truncated to whole kilograms after the update.
        EXPECT_EQ(p.fuelKg, static_cast<int32_t>(p.fuel));
        EXPECT_EQ(p.structureIntact != 0, c.intact);
        EXPECT_EQ(p.roll, c.rollAfter) << "an intact plane is held level";
        EXPECT_EQ(p.pitch, c.intact ? 0.0f : -20.0f) << "nose-down pitch is levelled, unless the structure gave way";
        EXPECT_EQ(p.crashed, 0) << "a hard landing on the airfield is no crash";
        EXPECT_TRUE(rig.part.alive);
        EXPECT_EQ(p.velocity.z, -60.0f) << "the plane rolls on";
    }
}

TEST_F(GroundTest, RollingOnWithoutTouchdownRulesBreaksTheStructure)
{
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, -1000.0f}, area.get());
    // Starting already on the ground with refuelOnTouchdown at 0 breaks the structure, unlike the
    // touchdown case above, yet still counts as no crash.
    rig.plane->onGround = 1;
    rig.plane->refuelOnTouchdown = 0;
    rig.plane->throttle = 50;
    rig.plane->updateGroundState();
    EXPECT_EQ(rig.plane->structureIntact, 0u);
    EXPECT_EQ(rig.plane->crashed, 0);
}

TEST_F(GroundTest, ContactBesideTheAirfieldIsACrash)
{
    // Speed does not matter off the airfield: even standing still at x 400 is a crash that kills
    // the part and zeroes both velocities.
    for (float speed : {0.0f, 3.0f, 80.0f}) {
        SCOPED_TRACE(speed);
        PlaneRig rig(runwayJet(), {400.0f, 0.2f, 0.0f}, area.get());
        TKJetpPlane& p = *rig.plane;
        p.onGround = 1;
        p.velocity = {0.0f, -1.0f, -speed};
        p.bodyVelocity = {0.0f, -1.0f, -speed};
        p.updateGroundState();
        EXPECT_EQ(p.crashed, 1);
        EXPECT_FALSE(rig.part.alive);
        EXPECT_EQ(p.velocity, Vector3{});
        EXPECT_EQ(p.bodyVelocity, Vector3{});
        EXPECT_EQ(p.onGround, 1);
    }
}

TEST_F(GroundTest, StoppingOnTheAirfieldLandsOnlyAPlaneThatFlew)
{
    struct Case {
        float forward;
        int throttle;
        uint8_t airborneOnce;
        bool stops;
        bool landed;
    };
    // The expectations say a plane stops only with a forward speed of magnitude below somewhere
    // between 4 and 6 m/s and a throttle below somewhere between 19 and 25. Stopping zeroes the
    // throttle and the body velocity's z. It counts as landed only after the plane has been
    // airborne once.
    const Case cases[] = {
        {4.0f, 10, 1, true, true},
        {4.0f, 19, 1, true, true},
        {4.0f, 25, 1, false, false},  // still driving
        {6.0f, 10, 1, false, false},  // still rolling
        {-4.0f, 10, 1, true, true},   // rolling backwards slowly
        {4.0f, 10, 0, true, false},   // never left the runway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.forward << " m/s, throttle " << c.throttle);
        PlaneRig rig(runwayJet(), {0.0f, 0.0f, -1000.0f}, area.get());
        TKJetpPlane& p = *rig.plane;
        p.onGround = 1;
        p.airborneOnce = c.airborneOnce;
        p.throttle = c.throttle;
        p.velocity = {0.0f, 0.0f, -c.forward};
        p.bodyVelocity = {0.0f, 0.0f, -c.forward};
        p.updateGroundState();
        EXPECT_EQ(p.landed, c.landed ? 1 : 0);
        EXPECT_EQ(p.throttle, c.stops ? 0 : c.throttle);
        EXPECT_EQ(p.bodyVelocity.z, c.stops ? 0.0f : -c.forward);
        EXPECT_EQ(p.velocity.z, -c.forward) << "the world velocity is left alone";
    }
}

TEST_F(GroundTest, BetweenHalfAMetreAndAMetreNothingChanges)
{
    struct Case {
        float height;
        int16_t onGroundBefore;
        int16_t onGroundAfter;
        uint8_t airborneOnce;
    };
    // The contact rule has hysteresis. At 0.5 m or below the plane is on the ground, and above 1.0
    // m it leaves the ground and sets airborneOnce. In between, the previous onGround value stays,
    // so 0.75 m keeps either state and 0.51 m does not yet touch down.
    const Case cases[] = {
        {0.75f, 0, 0, 0}, {0.75f, 1, 1, 0}, {1.0f, 1, 1, 0},  {1.01f, 1, 0, 1},
        {0.5f, 0, 1, 0},  {0.51f, 0, 0, 0}, {-3.0f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " m, on the ground before: " << c.onGroundBefore);
        PlaneRig rig(runwayJet(), {0.0f, c.height, -1000.0f}, area.get());
        TKJetpPlane& p = *rig.plane;
        p.groundHeight = 0.0f;
        p.onGround = c.onGroundBefore;
        p.throttle = 50;
        p.updateGroundState();
        EXPECT_EQ(p.onGround, c.onGroundAfter);
        EXPECT_EQ(p.airborneOnce, c.airborneOnce);
    }
}

TEST_F(GroundTest, AShotDownPlaneIsNoLongerHeldLevel)
{
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, -1000.0f}, area.get());
    // A dead part is treated differently on the ground: the structure counts as broken, and the
    // nose-down pitch and the bank are both left alone rather than levelled.
    rig.part.alive = false;
    rig.plane->onGround = 1;
    rig.plane->pitch = -300.0f;
    rig.plane->roll = 900.0f;
    rig.plane->throttle = 50;
    rig.plane->updateGroundState();
    EXPECT_EQ(rig.plane->structureIntact, 0u);
    EXPECT_EQ(rig.plane->pitch, -300.0f);
    EXPECT_EQ(rig.plane->roll, 900.0f);
}

TEST_F(GroundTest, AnEmptyTankCutsTheThrottleAnywhere)
{
    // 3000 m up shows the empty-tank rule applies away from the ground too. A negative fuel value
    // is clamped to 0 and the throttle is cut.
    PlaneRig rig(runwayJet(), {0.0f, 3000.0f, 0.0f}, area.get());
    rig.plane->fuel = -2.0f;
    rig.plane->throttle = 80;
    rig.plane->updateGroundState();
    EXPECT_EQ(rig.plane->fuel, 0.0f);
    EXPECT_EQ(rig.plane->fuelKg, 0);
    EXPECT_EQ(rig.plane->throttle, 0);
}

TEST_F(GroundTest, APlaneStandingOnTheRunwayStaysPut)
{
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, -1000.0f}, area.get());
    rig.plane->onGround = 1;
    // Three seconds with throttle 0 must leave the plane where it stands. It never counts as
    // landed because it was never airborne.
    rig.run(90);
    EXPECT_NEAR(rig.plane->position.y, 0.0f, 1e-3f) << "the ground carries it";
    EXPECT_EQ(rig.plane->velocity, Vector3{});
    EXPECT_EQ(rig.plane->crashed, 0);
    EXPECT_EQ(rig.plane->landed, 0);
}

// Full throttle down the runway: the plane gathers speed level on its
// wheels, lifts off by itself once the wing carries its weight, and climbs
// away; it never crashes or counts as landed.
TEST_F(GroundTest, TakeOffRun)
{
    PlaneRig rig(runwayJet(), {0.0f, 0.0f, 0.0f}, area.get());
    TKJetpPlane& p = *rig.plane;
    p.onGround = 1;
    p.throttle = 100;
    float lastSpeed = 0.0f;
    int liftOff = -1;
    // The 600-tick cap allows 20 s for the run. The loop ends on the first tick the plane counts
    // as airborne.
    for (int tick = 0; tick < 600 && liftOff < 0; ++tick) {
        rig.run(1);
        ASSERT_TRUE(rig.finite());
        if (p.airborneOnce) {
            liftOff = tick;
            break;
        }
        EXPECT_GE(p.pitch, 0.0f) << tick;
        EXPECT_EQ(p.roll, 0.0f) << tick;
        // Before lift-off, every tick must add forward speed while pitch stays non-negative and
        // roll stays exactly 0.
        EXPECT_GT(-p.velocity.z, lastSpeed) << "speeding up at tick " << tick;
        lastSpeed = -p.velocity.z;
    }
    ASSERT_GE(liftOff, 0) << "never left the ground";
    // The last ground speed must exceed 80 m/s, and lift-off must happen before the runway's far
    // end at z -5000.
    EXPECT_GT(lastSpeed, 80.0f) << "not before the wing carries the plane";
    EXPECT_GT(p.position.z, -5000.0f) << "on the runway";
    // Five more seconds of flight must take it above 10 m without a crash, a landing or a broken
    // structure.
    rig.run(150);
    EXPECT_GT(p.position.y, 10.0f) << "climbing away";
    EXPECT_EQ(p.crashed, 0);
    EXPECT_EQ(p.landed, 0);
    EXPECT_NE(p.structureIntact, 0u);
}

// Coming down onto the runway slowly at 5 degrees of bank with the gear
// down: a good touchdown (1 kg of fuel back), then the plane rolls out on
// its brakes at throttle 10 and stops, which lands it.
TEST_F(GroundTest, LandingRun)
{
    AircraftSpec spec = runwayJet();
    // Less thrust, throttle 10 and the air brake keep the roll-out short. The 6 m/s starting speed
    // is already close to the speed at which a plane stops.
    spec.thrust = 40000;
    PlaneRig rig(spec, {0.0f, 2.0f, -1000.0f}, area.get());
    TKJetpPlane& p = *rig.plane;
    p.fuel = 500.0f;
    p.throttle = 10;
    p.airBrake = 60;
    // A 5 degree bank (50 tenths) is within the 10 degree limit for a good touchdown, which is why
    // 1 kg of fuel comes back.
    p.roll = 50.0f;
    p.velocity = {0.0f, -3.0f, -6.0f};
    int touchdown = -1;
    // The loop ends once the plane counts as landed, or after 200 ticks.
    for (int tick = 0; tick < 200 && !p.landed; ++tick) {
        rig.run(1);
        ASSERT_TRUE(rig.finite());
        if (touchdown < 0 && p.onGround) {
            touchdown = tick;
            EXPECT_FLOAT_EQ(p.fuel, 501.0f) << "a good touchdown";
            EXPECT_EQ(p.roll, 0.0f);
        }
    }
    ASSERT_GE(touchdown, 0);
    EXPECT_EQ(p.airborneOnce, 1);
    EXPECT_EQ(p.landed, 1);
    EXPECT_EQ(p.throttle, 0);
    EXPECT_EQ(p.crashed, 0);
    EXPECT_NE(p.structureIntact, 0u);
    EXPECT_TRUE(rig.part.alive);
    EXPECT_GT(p.position.y, -0.5f) << "the ground stopped the sink";
}

TEST_F(GroundTest, FallingOntoOpenGroundCrashes)
{
    // x 600 is beside the airfield, and starting 3 m up makes the plane airborne first, so the
    // contact counts as a crash rather than a landing.
    PlaneRig rig(runwayJet(), {600.0f, 3.0f, 0.0f}, area.get());
    rig.plane->velocity = {0.0f, -2.0f, -40.0f};
    for (int tick = 0; tick < 60 && !rig.plane->crashed; ++tick) rig.run(1);
    EXPECT_EQ(rig.plane->crashed, 1);
    EXPECT_FALSE(rig.part.alive);
    EXPECT_LE(rig.plane->position.y, 0.5f);
    EXPECT_EQ(rig.plane->airborneOnce, 1);
    EXPECT_EQ(rig.plane->landed, 0);
}

TEST_F(GroundTest, TheGroundHeightComesFromTheArea)
{
    // Every terrain vertex sits at 350 m, so the area's ground height near x 600 is well above the
    // flat ground of the other tests.
    auto hills = TerrainFixture::area([](int, int, int, int) {
        TerrainFixture::VertexLook look;
        look.height = 350.0f;
        return look;
    });
    const float g = hills->groundHeight(600.0f, 0.0f);
    ASSERT_GT(g, 300.0f);
    PlaneRig rig(runwayJet(), {600.0f, g + 2.0f, 0.0f}, hills.get());
    rig.plane->velocity = {0.0f, -5.0f, 0.0f};
    for (int tick = 0; tick < 60 && !rig.plane->crashed; ++tick) rig.run(1);
    // The plane must take its ground height from the area and come to rest within 0.5 m above and
    // 1 m below it. With no mesh in this area, the contact is a crash.
    EXPECT_EQ(rig.plane->groundHeight, g);
    EXPECT_EQ(rig.plane->crashed, 1) << "no airfield in this area";
    EXPECT_LE(rig.plane->position.y, g + 0.5f);
    EXPECT_GT(rig.plane->position.y, g - 1.0f);
}

}  // namespace TKJetpPlaneGround_test
