#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "support/PlaneRig.h"

#include <cmath>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKJetpPlaneControls_test {

using namespace vftest;

namespace {

constexpr float kDt = 1.0f / 30.0f;

// A plane whose control inputs a test sets directly: stability gain 2,
// maximum turn rate 30 deg/s, roll acceleration 90 deg/s2, stall at 20
// degrees, full roll rate from 100 m/s.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFixedTimer(kDt);
        AircraftSpec spec;
        spec.stability = 2.0;
        spec.jdyn.maxTurnRate = 30;
        spec.jdyn.rateLimit = 90;
        spec.jdyn.stallAlpha = 20;
        spec.jdyn.fullRollSpeed = 100;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.pitchStickGain = 15;
        spec.jdyn.pitchLoadGain = 6;
        spec.jdyn.yawAuthority = 10;
        rig = std::make_unique<PlaneRig>(spec, Vector3{0.0f, 2000.0f, 0.0f});
        flyAt(150.0f);
    }
    void TearDown() override
    {
        rig.reset();
        EventBus::instance()->clear();
        Timer::instance().reset();
    }
    // Level, in the air, at `speed` with the dynamic pressure of sea level.
    void flyAt(float speed)
    {
        TKJetpPlane& p = plane();
        p.onGround = 0;
        p.orientation.setIdentity();
        p.bodyVelocity = {0.0f, 0.0f, -speed};
        p.dynamicPressure = 0.5f * 1.225f * speed * speed;
    }
    TKJetpPlane& plane() { return *rig->plane; }
    std::unique_ptr<PlaneRig> rig;
};

} // namespace

TEST(TKJetpPlaneStickScale, WindowSizeSetsTheFullDeflection)
{
    struct Case {
        int width, height;
        float x, y;
    };
    const Case cases[] = {
        {1000, 750, 400.0f, 300.0f},
        {1920, 1080, 768.0f, 432.0f},
        {3, 3, 1.2f, 1.2f},
        {2, 2, 200.0f, 150.0f},  // not a usable window
        {0, 0, 200.0f, 150.0f},
        {-5, 600, 200.0f, 240.0f},
    };
    for (const Case& c : cases) {
        const TKJetpPlane::StickScale s = TKJetpPlane::stickScale(c.width, c.height);
        EXPECT_FLOAT_EQ(s.x, c.x) << c.width;
        EXPECT_FLOAT_EQ(s.y, c.y) << c.height;
    }
}

// Without a screen, 200 stick units are a full roll command and 150 a full
// pitch command; pushing the stick right or forward gives negative commands.
TEST_F(ControlsTest, StickUnitsBecomeCommands)
{
    struct Case {
        int stickX, stickY;
        bool analog;
        float analogX, analogY;
        float roll, pitch;
    };
    const Case cases[] = {
        {200, 0, false, 0, 0, -1.0f, 0.0f},
        {-100, 75, false, 0, 0, 0.5f, -0.5f},
        {-1000, -1000, false, 0, 0, 1.0f, 1.0f},  // clamped
        {200, 150, true, 0.25f, -0.5f, -0.25f, 0.5f},  // the analog stick wins
        {0, 0, true, -3.0f, 2.0f, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        TKJetpPlane& p = plane();
        p.stickX = c.stickX;
        p.stickY = c.stickY;
        p.analogStick = c.analog;
        p.analogX = c.analogX;
        p.analogY = c.analogY;
        p.applyControls();
        EXPECT_FLOAT_EQ(p.rollCommand, c.roll) << c.stickX;
        EXPECT_FLOAT_EQ(p.pitchCommand, c.pitch) << c.stickY;
    }
}

// With almost no dynamic pressure nothing is commanded; the rates relax
// toward zero by at most 3 C dt a tick, C = q x stability gain / 100.
TEST_F(ControlsTest, SlowFlightCommandsNoRate)
{
    TKJetpPlane& p = plane();
    p.dynamicPressure = 0.8f;
    p.pitchRate = 10.0f;
    p.yawRate = -4.0f;
    p.alpha = 5.0f;
    p.stickY = 150;
    p.applyControls();
    const float step = 3.0f * (0.8f * 2.0f / 100.0f) * kDt;
    EXPECT_FLOAT_EQ(p.pitchRate, 10.0f - step);
    EXPECT_FLOAT_EQ(p.yawRate, -4.0f + step);
    EXPECT_EQ(p.lastPitchRate, p.pitchRate);
    EXPECT_EQ(p.lastYawRate, p.yawRate);
}

// With the elevator gone the target angle of attack is 0 whatever the
// stick; an error inside the dead band commands nothing, one outside it
// commands 25 deg/s per degree near zero.
TEST_F(ControlsTest, DeadBandAndElevatorLoss)
{
    struct Case {
        float alpha;
        float pitchRate;
    };
    const float k = 25.0f * kDt;  // the share of the way taken in one tick
    const Case cases[] = {
        {0.2f, 0.0f},
        {-0.21f, 0.0f},
        {0.25f, -25.0f * 0.25f * k},
        {-0.5f, 25.0f * 0.5f * k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        TKJetpPlane& p = plane();
        p.elevatorHealth = 0.0f;
        p.stickY = 150;
        p.pitchRate = 0.0f;
        p.alpha = c.alpha;
        p.applyControls();
        EXPECT_NEAR(p.pitchRate, c.pitchRate, 1e-4f);
    }
}

TEST_F(ControlsTest, RatesAreLimitedByAuthorityAndTheTurnRate)
{
    TKJetpPlane& p = plane();
    p.elevatorHealth = 0.0f;
    p.alpha = -20.0f;  // far below the target of 0
    // Little authority: the change per tick is 3 C dt.
    p.dynamicPressure = 100.0f;
    p.applyControls();
    EXPECT_FLOAT_EQ(p.pitchRate, 3.0f * 2.0f * kDt);
    // Plenty: the rate stops at the maximum turn rate.
    p.dynamicPressure = 1e6f;
    for (int i = 0; i < 10; ++i) p.applyControls();
    EXPECT_FLOAT_EQ(p.pitchRate, 30.0f);
}

// Pulling the stick back asks for more g, so a higher angle of attack and a
// nose-up rate; pushing it forward asks for a third of the gain below 1 g.
TEST_F(ControlsTest, PullingRaisesTheNoseAndPushingLowersIt)
{
    struct Case {
        int stickY;
        float rateSign;
    };
    for (const Case c : {Case{150, 1.0f}, Case{-150, -1.0f}}) {
        SCOPED_TRACE(c.stickY);
        rig->plane->velocity = {0.0f, 0.0f, -150.0f};
        rig->plane->pitch = 0.0f;
        rig->plane->pitchRate = 0.0f;
        rig->plane->stickY = c.stickY;
        const float pitchBefore = rig->plane->pitch;
        rig->run(15);
        EXPECT_GT(rig->plane->pitchRate * c.rateSign, 0.0f);
        EXPECT_GT((rig->plane->pitch - pitchBefore) * c.rateSign, 0.0f);
        EXPECT_GT((rig->plane->loadFactor - 1.0f) * c.rateSign, 0.0f);
    }
}

TEST_F(ControlsTest, PushingAsksForAThirdOfThePull)
{
    // A load gain of 6 g: pulling asks for 7 g (held back by the stick's
    // angle-of-attack limit), pushing for 1 - 6/3 = -1 g, not -5 g.
    auto settle = [&](int stickY) {
        installFixedTimer(kDt);
        AircraftSpec spec;
        spec.stability = 4.0;
        spec.jdyn.maxTurnRate = 40;
        spec.jdyn.stallAlpha = 25;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.pitchStickGain = 25;
        spec.jdyn.pitchLoadGain = 6;
        spec.jdyn.wingIncidence = 0;
        PlaneRig r(spec, {0.0f, 3000.0f, 0.0f});
        r.plane->velocity = {0.0f, 0.0f, -250.0f};
        r.plane->stickY = stickY;
        float extreme = 1.0f;
        for (int i = 0; i < 45; ++i) {
            r.run(1);
            extreme = stickY > 0 ? std::max(extreme, r.plane->loadFactor) : std::min(extreme, r.plane->loadFactor);
        }
        return extreme;
    };
    const float pulled = settle(150);
    const float pushed = settle(-150);
    EXPECT_GT(pulled, 3.0f);
    EXPECT_LT(pushed, 0.5f);
    EXPECT_GT(pushed, -2.5f);
}

TEST_F(ControlsTest, RudderFliesASideslip)
{
    TKJetpPlane& p = plane();
    p.rudderCommand = 10.0f;  // asks for beta = yaw authority (10 degrees)
    p.beta = 0.0f;
    p.applyControls();
    EXPECT_LT(p.yawRate, 0.0f) << "a negative yaw rate swings the nose right, building positive sideslip";
    p.rudderHealth = 0.0f;
    p.yawRate = 0.0f;
    p.beta = 0.1f;
    p.applyControls();
    EXPECT_EQ(p.yawRate, 0.0f) << "no rudder and a sideslip inside the dead band";
}

// On the ground the roll input steers the nose wheel and the wings stay level.
TEST_F(ControlsTest, GroundSteering)
{
    struct Case {
        float speed;
        int stickX;
        float yawRate;
    };
    const Case cases[] = {
        {20.0f, -200, 5.0f},
        {20.0f, 200, -5.0f},
        {39.0f, -100, 4.875f},
        {45.0f, -200, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TKJetpPlane& p = plane();
        flyAt(c.speed);
        p.onGround = 1;
        p.rollRate = 12.0f;
        p.stickX = c.stickX;
        p.applyControls();
        EXPECT_FLOAT_EQ(p.yawRate, c.yawRate);
        EXPECT_EQ(p.rollRate, 0.0f);
    }
}

// Full roll stick: the roll rate ramps by the roll acceleration (90 deg/s2,
// 3 deg/s a tick) up to the roll-rate limit (the turn rate, 30 deg/s).
TEST_F(ControlsTest, RollRateRampsToTheLimit)
{
    TKJetpPlane& p = plane();
    p.stickX = -200;
    for (int i = 1; i <= 10; ++i) {
        p.applyControls();
        EXPECT_NEAR(p.rollRate, 3.0f * i, 1e-4f) << i;
    }
    p.applyControls();
    EXPECT_NEAR(p.rollRate, 30.0f, 1e-4f);

    // Ailerons lost: the rate decays back to zero at the same acceleration.
    p.aileronHealth = 0.0f;
    p.applyControls();
    EXPECT_NEAR(p.rollRate, 27.0f, 1e-4f);
    for (int i = 0; i < 20; ++i) p.applyControls();
    EXPECT_EQ(p.rollRate, 0.0f);
}

TEST_F(ControlsTest, SlowOrNearStallFlightRollsSlower)
{
    struct Case {
        float speed, alpha, beta;
        float limit;
    };
    const Case cases[] = {
        {150.0f, 0.0f, 0.0f, 30.0f},
        {100.0f, 15.0f, 0.0f, 30.0f},            // at the onset: no reduction yet
        {150.0f, 18.0f, 0.0f, 30.0f / 4.0f},     // 3 degrees into it
        {150.0f, 12.0f, 9.0f, 30.0f / 1.0f},     // 15 degrees overall: the onset
        {150.0f, 16.0f, 12.0f, 30.0f / 6.0f},    // 20 degrees overall
        {50.0f, 0.0f, 0.0f, 15.0f},              // half the full-roll speed
        {50.0f, 18.0f, 0.0f, 30.0f / 4.0f / 2.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " m/s, alpha " << c.alpha << ", beta " << c.beta);
        flyAt(c.speed);
        plane().alpha = c.alpha;
        plane().beta = c.beta;
        EXPECT_NEAR(plane().rateLimit(), c.limit, 1e-4f);
    }
}

TEST_F(ControlsTest, WithoutATimerOnlyTheGroundRulesChangeTheRates)
{
    Timer::instance().reset();
    TKJetpPlane& p = plane();
    p.pitchRate = 4.0f;
    p.yawRate = 3.0f;
    p.rollRate = 2.0f;
    p.stickX = -200;
    p.stickY = 150;
    p.applyControls();
    EXPECT_EQ(p.pitchRate, 4.0f);
    EXPECT_EQ(p.yawRate, 3.0f);
    EXPECT_EQ(p.rollRate, 2.0f);

    flyAt(20.0f);
    p.onGround = 1;
    p.applyControls();
    EXPECT_EQ(p.rollRate, 0.0f);
    EXPECT_FLOAT_EQ(p.yawRate, 5.0f);
}

// Stick right banks the right wing down and a pull then turns the plane to
// the right (toward +x when flying along -z); stick left the other way.
TEST_F(ControlsTest, BankAndPullTurnsTheWayTheStickWent)
{
    struct Case {
        int stickX;
        float side;  // +1: the turn goes toward +x
    };
    for (const Case c : {Case{200, 1.0f}, Case{-200, -1.0f}}) {
        SCOPED_TRACE(c.stickX);
        installFixedTimer(kDt);
        AircraftSpec spec;
        spec.stability = 2.0;
        spec.jdyn.maxTurnRate = 30;
        spec.jdyn.rateLimit = 90;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.pitchStickGain = 15;
        spec.jdyn.pitchLoadGain = 5;
        PlaneRig r(spec, {0.0f, 3000.0f, 0.0f});
        TKJetpPlane& p = *r.plane;
        p.toggleGear();
        p.throttle = 100;
        p.velocity = {0.0f, 0.0f, -200.0f};
        p.stickX = c.stickX;
        r.run(30);
        // The bank, -180..180 degrees, negative with the right wing down.
        const float bank = p.roll > 1800.0f ? (p.roll - 3600.0f) / 10.0f : p.roll / 10.0f;
        EXPECT_LT(bank * c.side, -20.0f);
        EXPECT_GT(bank * c.side, -90.0f);
        p.stickX = 0;
        p.stickY = 150;
        r.run(60);
        ASSERT_TRUE(r.finite());
        EXPECT_GT(p.velocity.x * c.side, 10.0f) << "turning the way it banked";
        EXPECT_GT(p.nose.x * c.side, 0.1f);
        EXPECT_GT(p.yawDelta * -c.side, 0.0f) << "heading to the right is a falling yaw";
    }
}

}  // namespace TKJetpPlaneControls_test
