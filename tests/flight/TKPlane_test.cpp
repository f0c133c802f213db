/*
 * Checks a jet plane's flight model and how it takes bus messages: thrust from throttle and
 * altitude, drag and the acceleration that results, control, kinematic, fire, attitude and wreck
 * messages reaching only the plane they name, the toggles, per-tick speed, equivalent airspeed,
 * muzzle velocity, nose alignment and the angle helper. Planes come from makePlane as a subclass
 * that records fire calls instead of firing. Posted messages change nothing until dispatch runs.
 * The fixture clears the process-wide bus after each test so that nothing one test posts or
 * subscribes reaches the next.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/PlaneAttitudeEvent.h"
#include "mission/PlaneControlEvent.h"
#include "mission/PlaneFireEvent.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/PlaneWreckEvent.h"
#include "flight/TKJetpPlane.h"
#include "support/PlaneRig.h"

#include <cmath>
#include <memory>

using namespace vftest;

namespace {

// Records the fire messages that reach it, to see the routing.
class FiringPlane : public TKJetpPlane {
public:
    using TKJetpPlane::TKJetpPlane;
    // Counts each call and keeps its arguments, so the routing test can see that the fire message
    // reached this plane with its index, target and mission unchanged.
    void fireWeaponFromEvent(int32_t index, TKMissionActors* target, TKMission* mission) override
    {
        ++fired;
        lastIndex = index;
        lastTarget = target;
        lastMission = mission;
    }
    int fired = 0;
    int32_t lastIndex = -1;
    TKMissionActors* lastTarget = nullptr;
    TKMission* lastMission = nullptr;
};

// Going by the comments below, 9000 kg and 50000 N of full thrust, placed at 1000 m on the y axis;
// the first argument is null.
std::unique_ptr<FiringPlane> makePlane()
{
    return std::make_unique<FiringPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, Vector3{0.0f, 1000.0f, 0.0f});
}

class TKPlaneTest : public ::testing::Test {
protected:
    // The bus is one process-wide instance, so it is cleared after every test; without this,
    // queued messages or subscriptions from one test would outlive its planes.
    void TearDown() override { EventBus::instance()->clear(); }
    EventBus& bus = *EventBus::instance();
};

} // namespace

// A plane whose object file has not been read flies on the built-in engine
// and drag: 70% of its thrust at throttle 50, all of it still at 11000 m,
// none at 23100 m; a drag coefficient of 1 (zero-lift drag 1, nothing for
// gear, flaps or lift). Here 50 kN on 9000 kg.
TEST_F(TKPlaneTest, ANewPlaneFliesOnTheBuiltInEngineAndDrag)
{
    struct Case {
        int throttle;
        float altitude;
        float thrust;
    };
    // Below throttle 50 the thrust shrinks in proportion (throttle 20 gives 20/50 of the 70%).
    // Half-way between 11000 and 23100 m it is halved.
    const Case cases[] = {
        {50, 1000.0f, 35000.0f},   // 0.7 x 50000
        {20, 1000.0f, 14000.0f},   // 2 / 5 x 0.7 x 50000
        {100, 1000.0f, 50000.0f},  // full afterburner
        {100, 11000.0f, 50000.0f},
        {100, 17050.0f, 25000.0f},  // half-way from 11000 to 23100 m: 1 - 6050 / 12100
        {100, 23100.0f, 0.0f},
    };
    // A fresh plane for each case, so a throttle or altitude set in one case never carries into
    // the next.
    for (const Case& c : cases) {
        auto p = makePlane();
        p->throttle = c.throttle;
        p->position.y = c.altitude;
        p->computeThrust();
        EXPECT_NEAR(p->thrust, c.thrust, 0.05f) << c.throttle << " at " << c.altitude;
    }

    // Airborne at 100 m/s along the nose in a dynamic pressure of 2000 Pa:
    // 2000 N of drag against the motion, so (-50000 + 2000) / 9000 =
    // -5.3333 m/s^2 along the nose.
    auto p = makePlane();
    p->onGround = 0;
    p->throttle = 100;
    p->computeThrust();
    // Forward is -z in body axes, so thrust shows as a negative z acceleration and drag as a
    // positive term.
    p->bodyVelocity = {0.0f, 0.0f, -100.0f};
    p->dynamicPressure = 2000.0f;
    p->computeDrag();
    EXPECT_NEAR(p->drag, 2000.0f, 1e-3f);
    // sumForces must run first, because computeAccelerations works from the summed force and not
    // from thrust and drag directly.
    p->sumForces();
    p->computeAccelerations();
    EXPECT_NEAR(p->acceleration.z, -48000.0f / 9000.0f, 1e-4f);
}

// Every message names its plane; only the named plane takes it (the wreck
// message is checked inside onWreck).
TEST_F(TKPlaneTest, BusMessagesReachOnlyTheirPlane)
{
    auto mine = makePlane();
    auto other = makePlane();
    // Fake addresses that are only compared as pointers; FiringPlane stores them and never follows
    // them.
    auto* target = reinterpret_cast<TKMissionActors*>(0x10);
    auto* mission = reinterpret_cast<TKMission*>(0x20);

    // Float controls are cut toward zero: 75.9 becomes throttle 75, and 12.7 and -30.2 become
    // sticks 12 and -30. The last four arguments are flaps 40, air brake 60, gear 0 and analog
    // flag 0.
    bus.post(std::make_unique<PlaneControlEvent>(mine.get(), 75.9f, 12.7f, -30.2f, 3.0f, 40, 60, 0, 0));
    // Mode 1, velocity (1, 2, 3), yaw, pitch and roll 100, 200 and 300, then placement flag 1 and
    // position (7, 8, 9). With the flag set, the previous and integration positions jump to that
    // same point.
    bus.post(std::make_unique<PlaneKinematicEvent>(mine.get(), 1, 1.0f, 2.0f, 3.0f, 100.0f, 200.0f, 300.0f, 1, 7.0f,
                                                   8.0f, 9.0f));
    bus.post(std::make_unique<PlaneFireEvent>(mine.get(), 4, target, mission));
    // Angles such as 450 and 3590 are stored as given, not wrapped.
    bus.post(std::make_unique<PlaneAttitudeEvent>(mine.get(), 450.0f, 55.0f, 3590.0f));
    bus.dispatch();

    EXPECT_EQ(mine->throttle, 75);
    EXPECT_EQ(mine->stickX, 12);
    EXPECT_EQ(mine->stickY, -30);
    EXPECT_FALSE(mine->analogStick);
    EXPECT_EQ(mine->rudderCommand, 3.0f);
    EXPECT_EQ(mine->flaps, 40);
    EXPECT_EQ(mine->airBrake, 60);
    EXPECT_EQ(mine->gear, 0);
    EXPECT_EQ(mine->kinematicMode, 1);
    EXPECT_EQ(mine->kinematicVelocity, (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(mine->kinematicYaw, 100.0f);
    EXPECT_EQ(mine->kinematicPitch, 200.0f);
    EXPECT_EQ(mine->kinematicRoll, 300.0f);
    EXPECT_EQ(mine->position, (Vector3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(mine->previousPosition, mine->position);
    EXPECT_EQ(mine->integrationPosition, mine->position);
    EXPECT_EQ(mine->fired, 1);
    EXPECT_EQ(mine->lastIndex, 4);
    EXPECT_EQ(mine->lastTarget, target);
    EXPECT_EQ(mine->lastMission, mission);
    EXPECT_EQ(mine->yaw, 450.0f);
    EXPECT_EQ(mine->pitch, 55.0f);
    EXPECT_EQ(mine->roll, 3590.0f);

    // The second plane keeps its constructor state, gear down (1) included.
    EXPECT_EQ(other->throttle, 0);
    EXPECT_EQ(other->stickX, 0);
    EXPECT_EQ(other->gear, 1);
    EXPECT_EQ(other->kinematicMode, 0);
    EXPECT_EQ(other->position, (Vector3{0.0f, 1000.0f, 0.0f}));
    EXPECT_EQ(other->fired, 0);
    EXPECT_EQ(other->yaw, 0.0f);
}

TEST_F(TKPlaneTest, AKinematicMessageWithoutPlacementLeavesThePosition)
{
    auto p = makePlane();
    // Placement flag 0: the mode is still taken, but the position (7, 8, 9) is ignored.
    bus.post(std::make_unique<PlaneKinematicEvent>(p.get(), 1, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0, 7.0f, 8.0f,
                                                   9.0f));
    bus.dispatch();
    EXPECT_EQ(p->kinematicMode, 1);
    EXPECT_EQ(p->position, (Vector3{0.0f, 1000.0f, 0.0f}));
}

TEST_F(TKPlaneTest, AnalogSticksAreScaledTo160)
{
    auto p = makePlane();
    // The last two arguments are gear 1 and analog flag 1. The stick values are then fractions,
    // kept as given and scaled by 160 into the integer stick: 0.5 gives 80 and -0.25 gives -40.
    bus.post(std::make_unique<PlaneControlEvent>(p.get(), 50.0f, 0.5f, -0.25f, 0.0f, 0, 0, 1, 1));
    bus.dispatch();
    EXPECT_TRUE(p->analogStick);
    EXPECT_EQ(p->analogX, 0.5f);
    EXPECT_EQ(p->analogY, -0.25f);
    EXPECT_EQ(p->stickX, 80);
    EXPECT_EQ(p->stickY, -40);
}

TEST_F(TKPlaneTest, AWreckLosesItsLiftForGood)
{
    auto p = makePlane();
    auto other = makePlane();
    for (auto* plane : {p.get(), other.get()}) {
        plane->lift_gain = 3.0f;
        plane->kinematicMode = 1;
        plane->bodyVelocity = {1.0f, -10.0f, -150.0f};
    }
    // The message names p only. Besides taking away lift, it ends kinematic mode and opens the air
    // brake to 60.
    bus.post(std::make_unique<PlaneWreckEvent>(p.get()));
    bus.dispatch();
    EXPECT_EQ(p->lift_gain, 0.0f);
    EXPECT_EQ(p->kinematicMode, 0);
    EXPECT_EQ(p->airBrake, 60);
    EXPECT_FLOAT_EQ(p->bodyVelocity.z, -100.0f);
    EXPECT_FLOAT_EQ(p->bodyVelocity.y, -10.5f);
    EXPECT_EQ(p->bodyVelocity.x, 1.0f);

    EXPECT_EQ(other->lift_gain, 3.0f) << "another plane's wreck";
    EXPECT_EQ(other->kinematicMode, 1);
    EXPECT_EQ(other->airBrake, 0);
    EXPECT_EQ(other->bodyVelocity.z, -150.0f);
}

TEST_F(TKPlaneTest, Toggles)
{
    auto p = makePlane();
    p->toggleFlaps();
    EXPECT_EQ(p->getFlaps(), 40);
    p->toggleFlaps();
    EXPECT_EQ(p->getFlaps(), 0);
    p->flaps = 10;  // set by a control message
    p->toggleFlaps();
    EXPECT_EQ(p->getFlaps(), 40) << "anything but the lowered value lowers";

    p->toggleAirBrake();
    EXPECT_EQ(p->getAirBrake(), 60);
    p->toggleAirBrake();
    EXPECT_EQ(p->getAirBrake(), 0);

    EXPECT_EQ(p->getGear(), 1);
    p->toggleGear();
    EXPECT_EQ(p->getGear(), 0);
    // Gear is not limited to 0 or 1: the toggle takes any nonzero value to 0.
    p->gear = 7;
    p->toggleGear();
    EXPECT_EQ(p->getGear(), 0);
    p->toggleGear();
    EXPECT_EQ(p->getGear(), 1);

    p->setThrottle(85);
    EXPECT_EQ(p->getThrottle(), 85);
}

TEST_F(TKPlaneTest, ZVelocityPerTick)
{
    auto p = makePlane();
    p->bodyVelocity.z = -300.0f;
    // The default rate is 30 ticks a second: -300 / 30 = -10.
    EXPECT_EQ(p->zVelocityPerTick(), -10.0f);
    p->ticksPerSecond = 60;
    EXPECT_EQ(p->zVelocityPerTick(), -5.0f);
    // A zero rate returns the per-second value as it is, with no division.
    p->ticksPerSecond = 0;
    EXPECT_EQ(p->zVelocityPerTick(), -300.0f);
}

TEST_F(TKPlaneTest, EquivalentAirspeedThinsWithAltitude)
{
    struct Case {
        float altitude;
        float eas;
    };
    auto p = makePlane();
    p->velocity = {0.0f, 60.0f, -80.0f};  // 100 m/s
    // The factor is sqrt((1 - 2.2558e-5 h)^4.2559). Its base reaches zero near 44330 m, so 44400 m
    // and above give 0.
    const Case cases[] = {
        {0.0f, 100.0f},
        {-500.0f, 100.0f},  // below sea level counts as sea level
        {11000.0f, 100.0f * std::sqrt(std::pow(1.0f - 2.2558e-5f * 11000.0f, 4.2559f))},
        {44000.0f, 100.0f * std::sqrt(std::pow(1.0f - 2.2558e-5f * 44000.0f, 4.2559f))},
        {44400.0f, 0.0f},
        {90000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        p->position.y = c.altitude;
        EXPECT_NEAR(p->equivalentAirspeed(), c.eas, 1e-3f);
    }
    p->position.y = 11000.0f;
    // The standard atmosphere's density at 11 km is 0.3639 kg/m3 against 1.225.
    EXPECT_NEAR(p->equivalentAirspeed(), 100.0f * std::sqrt(0.3639f / 1.225f), 0.1f);
}

TEST_F(TKPlaneTest, MuzzleVelocityAddsTheLastTicksMotion)
{
    auto p = makePlane();
    p->previousPosition = {0.0f, 1000.0f, 0.0f};
    // The last tick moved the plane by (1, 0, -5). At the default 30 ticks a second that is (30,
    // 0, -150) m/s, which added to 1000 m/s along the nose gives (30, 0, -1150).
    p->position = {1.0f, 1000.0f, -5.0f};
    p->nose = {0.0f, 0.0f, -1.0f};
    const Vector3 v = p->muzzleVelocity(1000.0f);
    EXPECT_EQ(v, (Vector3{30.0f, 0.0f, -1150.0f}));
}

TEST_F(TKPlaneTest, AligningTheVelocityWithTheNoseStopsTheRotation)
{
    auto p = makePlane();
    p->velocity = {0.0f, 30.0f, -40.0f};
    p->nose = {1.0f, 0.0f, 0.0f};
    p->pitchRate = p->yawRate = p->rollRate = 9.0f;
    // The speed |(0, 30, -40)| = 50 is kept but pointed along the nose, and all three rates are
    // zeroed.
    p->alignVelocityWithNose();
    EXPECT_EQ(p->velocity, (Vector3{50.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p->pitchRate, 0.0f);
    EXPECT_EQ(p->yawRate, 0.0f);
    EXPECT_EQ(p->rollRate, 0.0f);
}

TEST_F(TKPlaneTest, AngleBetween)
{
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // A zero-length vector on either side gives 0 degrees rather than an undefined angle.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90.0f},
        {{1, 0, 0}, {5, 0, 0}, 0.0f},
        {{1, 0, 0}, {-2, 0, 0}, 180.0f},
        {{1, 1, 0}, {1, 0, 0}, 45.0f},
        {{0, 0, 0}, {1, 0, 0}, 0.0f},
        {{1, 0, 0}, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(TKPlane::angleBetween(c.a, c.b), c.degrees, 1e-3f);
}

// Deleted through the base type, a plane frees all of itself and leaves
// the bus: a later dispatch reaches nothing of it.
TEST_F(TKPlaneTest, ADeletedPlaneLeavesTheBus)
{
    const size_t before = bus.subscriberCount();
    // release hands over the raw pointer so the plane can be deleted through TKPlane*. Building
    // the plane subscribed it to the bus.
    TKPlane* plane = makePlane().release();
    EXPECT_EQ(bus.subscriberCount(), before + 1);
    bus.post(std::make_unique<PlaneAttitudeEvent>(plane, 1.0f, 2.0f, 3.0f));
    // Deleting through the base pointer has to reach the plane's own teardown and take it off the
    // bus while its message is still queued.
    delete plane;
    EXPECT_EQ(bus.subscriberCount(), before);
    bus.dispatch();  // the message names a dead plane; nobody touches it
}
