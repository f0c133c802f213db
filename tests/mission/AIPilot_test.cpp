#include <gtest/gtest.h>

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "mission/PlaneControlEvent.h"
#include "mission/PlaneFireEvent.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/PlaneWreckEvent.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "mission/AIPilot.h"
#include "mission/TKMissionActors.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"

#include <cmath>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AIPilot_test {

using namespace vftest;

namespace {

constexpr float kDt = 1.0f / 30.0f;

// Keeps a copy of every plane message the bus delivers.
struct Recorder {
    Recorder()
    {
        id = EventBus::instance()->subscribe([this](const EventMessage& m) {
            if (auto* c = dynamic_cast<const PlaneControlEvent*>(&m)) controls.push_back(*c), order.push_back('c');
            else if (auto* k = dynamic_cast<const PlaneKinematicEvent*>(&m)) kinematics.push_back(*k), order.push_back('k');
            else if (auto* f = dynamic_cast<const PlaneFireEvent*>(&m)) fires.push_back(*f), order.push_back('f');
            else if (dynamic_cast<const PlaneWreckEvent*>(&m)) order.push_back('w');
        });
    }
    ~Recorder() { EventBus::instance()->unsubscribe(id); }
    void deliver() { EventBus::instance()->dispatch(); }
    uint64_t id = 0;
    std::vector<PlaneControlEvent> controls;
    std::vector<PlaneKinematicEvent> kinematics;
    std::vector<PlaneFireEvent> fires;
    std::string order;
};

class AIPilotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventBus::instance()->clear();
        installFixedTimer(kDt);
        AircraftSpec spec;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.pitchLoadGain = 9;
        rig = std::make_unique<PlaneRig>(spec, Vector3{0.0f, 2000.0f, 0.0f});
        TKJetpPlane& p = *rig->plane;
        p.velocity = {0.0f, 0.0f, -180.0f};
        {
            OutputCapture quiet;
            rig->run(1);  // builds the attitude
        }
        pilot = AIPilot();
        pilot.plane = &p;
        pilot.cruiseAltitude = 2000;
        pilot.throttleThreshold = -20;
        recorder = std::make_unique<Recorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        rig.reset();
        EventBus::instance()->clear();
        Timer::instance().reset();
    }
    TKJetpPlane& plane() { return *rig->plane; }
    std::unique_ptr<PlaneRig> rig;
    AIPilot pilot;
    std::unique_ptr<Recorder> recorder;
};

} // namespace

TEST_F(AIPilotTest, WithoutPlaneOrWhenInactiveNothingIsPosted)
{
    AIPilot noPlane;  // like the instance the flight activity embeds
    noPlane.update();
    noPlane.cancelApproach();
    noPlane.fireWeapon(0xFFFF, nullptr);
    EXPECT_EQ(noPlane.pitchDegrees(), 0.0f);
    pilot.active = 0;
    pilot.update();
    EXPECT_EQ(EventBus::instance()->pendingCount(), 0u);
}

// The wreck notice goes once; the kinematic release only when an approach ran.
TEST_F(AIPilotTest, ADeadPartIsWreckedOnce)
{
    for (bool approach : {false, true}) {
        SetUp();
        if (approach) pilot.startApproach({0.0f, 2000.0f, -5000.0f}, {0.0f, 0.0f, -150.0f});
        pilot.cruiseHeading = 450.0f;
        rig->part.alive = false;
        pilot.update();
        pilot.update();
        recorder->deliver();
        EXPECT_EQ(recorder->order, approach ? "kcw" : "cw");
        ASSERT_EQ(recorder->controls.size(), 1u);
        const PlaneControlEvent& c = recorder->controls[0];
        EXPECT_EQ(c.throttle, 0.0f);
        EXPECT_EQ(c.stickX, 0.0f);
        EXPECT_EQ(c.stickY, 0.0f);
        EXPECT_EQ(c.analog, 0);
        if (approach) {
            EXPECT_EQ(recorder->kinematics[0].mode, 0);
        }
        EXPECT_EQ(pilot.active, 0);
        EXPECT_EQ(pilot.approachSide, -1);
        EXPECT_EQ(pilot.cruiseAltitude, 0);
        EXPECT_EQ(pilot.cruiseHeading, 0.0f);
        EXPECT_EQ(plane().airBrake, 60);  // the plane took the wreck notice
        TearDown();
    }
}

TEST_F(AIPilotTest, ManualControlsWinOverEveryModeAndTheApproach)
{
    struct Case {
        int tenths;
        float throttle;
    };
    const Case cases[] = {{7, 70.0f}, {10, 100.0f}, {0, 0.0f}, {11, 0.0f}, {-1, 0.0f}};
    for (const Case& c : cases) {
        SetUp();
        pilot.setDirectMode();
        pilot.setRollCommand(16.0f);
        pilot.startApproach({0.0f, 2000.0f, -5000.0f}, {0.0f, 0.0f, -150.0f});
        plane().stalled = 5;
        pilot.enableManualControls();
        pilot.setManualControls(40.0f, c.tenths, 1, 1, 1);
        pilot.update();
        recorder->deliver();
        ASSERT_EQ(recorder->order, "c") << c.tenths;
        const PlaneControlEvent& e = recorder->controls[0];
        EXPECT_EQ(e.throttle, c.throttle) << c.tenths;
        EXPECT_EQ(e.stickX, 0.0f);
        EXPECT_EQ(e.stickY, 1.0f);  // 40 clamped to 16, sent as 16/16
        EXPECT_EQ(e.analog, 1);
        EXPECT_EQ(e.flaps, 1);
        EXPECT_EQ(e.airBrake, 1);
        TearDown();
    }
}

TEST_F(AIPilotTest, OnTheGroundWithoutCruiseAltitudeOnlyTheThrottleCloses)
{
    plane().onGround = 1;
    pilot.cruiseAltitude = 0;
    pilot.setFlyToPoint({0.0f, 0.0f, -100.0f});
    pilot.update();
    recorder->deliver();
    ASSERT_EQ(recorder->order, "c");
    EXPECT_EQ(recorder->controls[0].throttle, 0.0f);
    EXPECT_EQ(recorder->controls[0].analog, 0);
    EXPECT_EQ(pilot.logCounter, 0);  // no steering ran
    EXPECT_EQ(pilot.gear, 1);         // still down on the ground
}

// A stall overrides direct mode, not the approach.
TEST_F(AIPilotTest, StallRecoveryBeforeDirectModeButNotDuringAnApproach)
{
    plane().stalled = 3;
    plane().roll = 3500.0f;  // -10 degrees
    plane().rollRate = 4.0f;
    pilot.setDirectMode();
    pilot.setThrottleTarget(3);
    pilot.update();
    recorder->deliver();
    ASSERT_EQ(recorder->order, "c");
    const PlaneControlEvent& c = recorder->controls[0];
    EXPECT_EQ(c.throttle, 100.0f);
    EXPECT_EQ(c.stickY, 80.0f);
    EXPECT_EQ(c.stickX, -46.0f);  // trunc(-100 x 0.5 + 4)
    EXPECT_EQ(c.analog, 0);
    EXPECT_EQ(c.gear, 0);  // airborne: gear comes up

    pilot.startApproach({0.0f, 2000.0f, -5000.0f}, {0.0f, 0.0f, -150.0f});
    pilot.update();
    recorder->deliver();
    EXPECT_EQ(recorder->order, "ck");
}

TEST_F(AIPilotTest, DirectModeSendsTheCommandsAndItsOwnThrottleOnlyWhenSet)
{
    pilot.setDirectMode();
    pilot.setRollCommand(-20.0f);
    pilot.setPitchCommand(4.0f);
    plane().throttle = 50;
    plane().bodyVelocity = {0.0f, 0.0f, -180.0f};  // -6 m per tick: above the threshold -20
    pilot.update();
    pilot.setThrottleTarget(14);
    pilot.update();
    recorder->deliver();
    ASSERT_EQ(recorder->controls.size(), 2u);
    EXPECT_EQ(recorder->controls[0].throttle, 100.0f);  // the throttle law
    EXPECT_EQ(recorder->controls[0].stickX, -1.0f);
    EXPECT_EQ(recorder->controls[0].stickY, 0.25f);
    EXPECT_EQ(recorder->controls[1].throttle, 100.0f);  // 14 tenths clamp to 10
    pilot.setThrottleTarget(4);
    pilot.update();
    recorder->deliver();
    EXPECT_EQ(recorder->controls[2].throttle, 40.0f);
}

// Without a target speed the throttle opens below the threshold speed and
// closes in steps of 10 above it; with one it follows the airspeed.
TEST_F(AIPilotTest, ThrottleLaw)
{
    struct Case {
        float targetSpeed;
        int threshold;
        float bodyZ;        // m/s, forward is negative
        int planeThrottle;  // what the plane holds now
        float before;       // the autopilot's last throttle
        float expected;
    };
    const Case cases[] = {
        {0.0f, -20, -180.0f, 60, 0.0f, 100.0f},   // -6 per tick is above -20
        {0.0f, -5, -180.0f, 60, 0.0f, 50.0f},     // faster than the threshold: plane's throttle - 10
        {0.0f, -5, -180.0f, 5, 0.0f, 0.0f},       // never below 0
        {250.0f, 0, -180.0f, 60, 30.0f, 100.0f},  // slower than wanted
        {100.0f, 0, -180.0f, 60, 30.0f, 20.0f},   // faster: own value - 10
        {100.0f, 0, -180.0f, 60, 5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        pilot.setDirectMode();
        pilot.targetSpeed = c.targetSpeed;
        pilot.throttleThreshold = c.threshold;
        pilot.throttle = c.before;
        plane().bodyVelocity = {0.0f, 0.0f, c.bodyZ};
        plane().throttle = c.planeThrottle;
        pilot.update();
        EXPECT_EQ(pilot.throttle, c.expected) << c.targetSpeed << " " << c.threshold << " " << c.planeThrottle;
        TearDown();
    }
}

TEST_F(AIPilotTest, LimitPitchUsesSkillOfAtLeastEightOverTheLoadFactor)
{
    HXProf profile;
    TKMissionActors actor;
    actor.profile = &profile;
    pilot.actor = &actor;
    struct Case {
        uint8_t skill;
        float in, out;
    };
    // Load factor 9: the limit is max(skill, 8).
    const Case cases[] = {{15, 40.0f, 15.0f}, {15, -40.0f, -15.0f}, {3, 40.0f, 8.0f}, {10, 5.0f, 5.0f}};
    for (const Case& c : cases) {
        profile.attributes[4] = c.skill;
        EXPECT_FLOAT_EQ(pilot.limitPitch(c.in), c.out) << int(c.skill);
    }
    pilot.actor = nullptr;
    EXPECT_FLOAT_EQ(pilot.limitPitch(40.0f), 8.0f);
    rig->entity->jetDynamics->pitch_load_gain = 0;  // a bad file byte: no limit, no fault
    EXPECT_EQ(pilot.limitPitch(40.0f), 40.0f);
}

TEST_F(AIPilotTest, SteerTowardWithNoErrorOnlyLevelsTheWings)
{
    plane().roll = 3300.0f;  // banked 30 degrees right
    EXPECT_TRUE(pilot.steerToward(0.0f, 0.0f, 0.0f, 0.04f));
    EXPECT_LT(pilot.rollCommand, 0.0f);  // rolls back left
    EXPECT_EQ(pilot.pitchCommand, 0.0f);
    pilot.rollCommand = 0.0f;
    EXPECT_FALSE(pilot.steerToward(0.5f, 0.0f, 0.0f, 0.04f));
    EXPECT_FALSE(pilot.steerToward(0.0f, -0.5f, 0.0f, 0.04f));
}

// The aircraft's flight record gives a roll acceleration c of 90 deg/s^2, a
// turn rate of 30 deg/s, stall at 20 degrees and full roll from 100 m/s.
// The roll-rate limit w is 30, cut by the speed below 100 m/s and divided
// by (d - 15 + 1) once the angle d of the airflow passes 15 degrees. With
// dt 0.04 (c dt = 3.6) the rate that still stops within e is
// q = sqrt(180 e + 12.96) - 3.6, and the command is min(w, q) x 16 / w:
//   e 1: q = sqrt(192.96) - 3.6 = 10.2910;  e 5: sqrt(912.96) - 3.6 = 26.6152;
//   e 0.25: sqrt(57.96) - 3.6 = 4.01315;    e 170: 171.4, beyond any w.
TEST_F(AIPilotTest, RollRateCommandStopsWithinTheErrorAndHasTheErrorsSign)
{
    struct Case {
        const char* what;
        float speed, alpha, beta;
        float error;
        float command;
    };
    const Case cases[] = {
        {"far off: full command", 180.0f, 0.0f, 0.0f, 170.0f, 16.0f},
        {"far off the other way", 180.0f, 0.0f, 0.0f, -170.0f, -16.0f},
        {"1 degree: 10.2910 x 16 / 30", 180.0f, 0.0f, 0.0f, 1.0f, 5.488536f},
        {"-1 degree", 180.0f, 0.0f, 0.0f, -1.0f, -5.488536f},
        {"5 degrees: 26.6152 x 16 / 30", 180.0f, 0.0f, 0.0f, 5.0f, 14.194788f},
        {"slow, w = 30 x 50 / 100 = 15: 10.2910 x 16 / 15", 50.0f, 0.0f, 0.0f, 1.0f, 10.977071f},
        {"slow, 5 degrees: q above w", 50.0f, 0.0f, 0.0f, 5.0f, 16.0f},
        {"alpha 18, w = 30 / 4 = 7.5: 4.01315 x 16 / 7.5", 180.0f, 18.0f, 0.0f, 0.25f, 8.561379f},
        {"alpha 18, 1 degree: q above w", 180.0f, 18.0f, 0.0f, 1.0f, 16.0f},
        {"alpha 12 and beta 16 make 20, w = 30 / 6 = 5", 180.0f, 12.0f, 16.0f, -0.25f, -12.842069f},
        {"standing still: no roll authority", 0.0f, 0.0f, 0.0f, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        plane().bodyVelocity = {0.0f, 0.0f, -c.speed};
        plane().alpha = c.alpha;
        plane().beta = c.beta;
        EXPECT_NEAR(pilot.rollRateCommand(c.error, 0.04f), c.command, 1e-4f) << c.what;
    }
}

// The steering log goes out on every 25th steering step only.
TEST_F(AIPilotTest, SteeringPrintsALogLineEveryTwentyFifthStep)
{
    HXProf profile;
    TKMissionActors actor;
    actor.name = "RAVEN";
    actor.profile = &profile;
    pilot.actor = &actor;
    pilot.setPitchHold(10.0f, 1.0f);
    OutputCapture out;
    for (int i = 0; i < 24; ++i) pilot.update();
    pilot.setDirectMode();
    for (int i = 0; i < 10; ++i) pilot.update();
    pilot.setPitchHold(10.0f, 1.0f);
    pilot.update();
    out.stop();
    const std::string& text = out.out();
    EXPECT_EQ(text.rfind("PILOT RAVEN mode=2 h=0.0 v=", 0), 0u) << text;
    EXPECT_EQ(text.find("PILOT", 1), std::string::npos);
    EXPECT_NE(text.find(" stick_x="), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(AIPilotTest, FireWeaponPicksTheFirstMatchingLoadedHardpoint)
{
    auto weapon = [](uint8_t id) {
        auto e = std::make_unique<HXEntity>();
        e->weaponData = std::make_unique<WdatRecord>();
        e->weaponData->weaponId = id;
        return e;
    };
    std::vector<std::unique_ptr<HXEntity>> weapons;
    for (uint8_t id : {0, 3, 3, 5, 17}) weapons.push_back(weapon(id));
    auto load = [&](size_t slot, size_t w, int rounds) {
        plane().hardpoints[slot] = std::make_unique<LoadedHardpoint>();
        plane().hardpoints[slot]->weapon = weapons[w].get();
        plane().hardpoints[slot]->rounds = rounds;
    };
    load(0, 0, 10);  // id 0 never matches
    load(1, 1, 0);   // id 3, empty
    load(3, 2, 2);   // id 3
    load(4, 3, 1);   // id 5
    load(5, 4, 9);   // id 17 never matches
    TKMissionActors target;
    struct Case {
        uint16_t mask;
        int hardpoint;  // -1: nothing fired
    };
    const Case cases[] = {{0x0004, 3}, {0x0014, 3}, {0x0010, 4}, {0x0001, -1}, {0x0000, -1}, {0xFFFF, 3}};
    for (const Case& c : cases) {
        recorder->fires.clear();
        pilot.fireWeapon(c.mask, &target);
        recorder->deliver();
        if (c.hardpoint < 0) {
            EXPECT_TRUE(recorder->fires.empty()) << c.mask;
            continue;
        }
        ASSERT_EQ(recorder->fires.size(), 1u) << c.mask;
        EXPECT_EQ(recorder->fires[0].hardpointIndex, c.hardpoint);
        EXPECT_EQ(recorder->fires[0].target, &target);
        EXPECT_EQ(recorder->fires[0].plane, &plane());
    }
}

// A heading made from a direction, given to the plane, points its nose
// along that direction.
TEST_F(AIPilotTest, PlacedPlaneFacesTheGivenDirection)
{
    const Vector3 directions[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0.6f, 0, -0.8f}};
    for (const Vector3& d : directions) {
        pilot.placePlane({100.0f, 500.0f, 200.0f}, d, 5.0f);
        recorder->deliver();
        OutputCapture quiet;
        rig->run(1);
        quiet.stop();
        EXPECT_NEAR(plane().nose.x, d.x * std::cos(degToRad(5.0f)), 1e-3f) << d.x << "," << d.z;
        EXPECT_NEAR(plane().nose.z, d.z * std::cos(degToRad(5.0f)), 1e-3f) << d.x << "," << d.z;
        EXPECT_NEAR(plane().nose.y, std::sin(degToRad(5.0f)), 1e-3f);
        EXPECT_NEAR(plane().position.x, 100.0f, 1e-3f);
        EXPECT_NEAR(pilot.pitchDegrees(), 5.0f, 1e-2f);
    }
}

TEST(AIPilotHelpers, AttitudeFromVectorsOnTheAxes)
{
    struct Case {
        Vector3 forward, right;
        float yaw, pitch, roll;
    };
    const Case cases[] = {
        {{0, 0, -1}, {1, 0, 0}, 0.0f, 0.0f, 0.0f},
        {{-1, 0, 0}, {0, 0, -1}, 900.0f, 0.0f, 0.0f},
        {{0, 0, -1}, {0, 1, 0}, 0.0f, 0.0f, 900.0f},
        {{0, 0.70710678f, -0.70710678f}, {1, 0, 0}, 0.0f, 450.0f, 0.0f},
        {{0.6f, 0, 0.8f}, {-0.8f, 0, 0.6f}, radToDeg(std::atan2(-0.6f, -0.8f)) * 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float yaw = -1, pitch = -1, roll = -1;
        attitudeFromVectors(c.forward, c.right, yaw, pitch, roll);
        EXPECT_NEAR(wrapTenthsTo1800(yaw - c.yaw), 0.0f, 0.1f) << c.forward.x << c.forward.y << c.forward.z;
        EXPECT_NEAR(pitch, c.pitch, 0.1f);
        EXPECT_NEAR(wrapTenthsTo1800(roll - c.roll), 0.0f, 0.1f);
    }
    EXPECT_NEAR(elevationDegrees({3, 3, 0}), 45.0f, 1e-4f);
    EXPECT_NEAR(elevationDegrees({0, -2, 0}), -90.0f, 1e-4f);
    EXPECT_NEAR(headingTenthsOfVector({0, 0, -1}), 0.0f, 0.01f);
}

}  // namespace AIPilot_test
