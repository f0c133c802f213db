#include <gtest/gtest.h>

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "mission/AIPilot.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"

#include <cmath>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AIPilotFlight_test {

using namespace vftest;

// The autopilot flying the real flight model in a closed loop, frame by
// frame as a mission runs it: the bus delivers last frame's commands, the
// plane steps, the autopilot decides.

namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr float kStartY = 2000.0f;

class AIPilotFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventBus::instance()->clear();
        installFixedTimer(kDt);
        AircraftSpec spec;
        spec.jdyn.liftGain = 1.0;
        spec.jdyn.fuelFlow = 0.0;
        spec.parasite = 3.0;  // a top speed near 250 m/s at full throttle
        rig = std::make_unique<PlaneRig>(spec, Vector3{0.0f, kStartY, 0.0f});
        TKJetpPlane& p = *rig->plane;
        p.velocity = {0.0f, 0.0f, -180.0f};  // level, heading north (yaw 0)
        p.throttle = 70;
        pilot.plane = &p;
        pilot.throttleThreshold = -20;  // as for an airborne start
        pilot.cruiseAltitude = static_cast<int32_t>(kStartY);
    }
    void TearDown() override
    {
        rig.reset();
        EventBus::instance()->clear();
        Timer::instance().reset();
    }
    void fly(int frames)
    {
        OutputCapture quiet;
        for (int i = 0; i < frames; ++i) {
            EventBus::instance()->dispatch();
            rig->plane->simulate();
            pilot.update();
        }
        ASSERT_TRUE(rig->finite());
    }
    // Heading of the nose in degrees: 0 along -z (yaw 0), 90 along +x.
    float noseHeading() const
    {
        const Vector3& n = rig->plane->nose;
        return radToDeg(std::atan2(n.x, -n.z));
    }
    TKJetpPlane& plane() { return *rig->plane; }
    std::unique_ptr<PlaneRig> rig;
    AIPilot pilot;
};

} // namespace

// On its cruise heading and altitude the plane stays there, wings level.
TEST_F(AIPilotFlight, CruiseHoldsHeadingAndAltitude)
{
    pilot.cruiseHeading = 0.0f;
    for (int second = 0; second < 60; ++second) {
        fly(30);
        EXPECT_NEAR(plane().position.y, kStartY, 200.0f) << second;
        EXPECT_NEAR(noseHeading(), 0.0f, 1.0f) << second;
        EXPECT_LT(std::fabs(pilot.bankDegrees()), 5.0f) << second;
        EXPECT_EQ(plane().stalled, 0) << second;
    }
    EXPECT_EQ(pilot.mode, 0);  // the fly-toward step of cruise flight is undone
}

// A new cruise heading: the plane turns the short way round onto it and
// comes back to its altitude.
TEST_F(AIPilotFlight, CruiseTurnsOntoANewHeadingTheShortWay)
{
    struct Case {
        float cruiseTenths;
        float heading;  // degrees, as noseHeading gives it
    };
    const Case cases[] = {{900.0f, 90.0f}, {2700.0f, -90.0f}};
    for (const Case& c : cases) {
        SetUp();
        pilot.cruiseHeading = c.cruiseTenths;
        fly(90);
        // Three seconds in, the nose has swung toward the side of the turn.
        EXPECT_GT(noseHeading() * c.heading, 0.0f) << c.cruiseTenths;
        EXPECT_GT(std::fabs(noseHeading()), 3.0f) << c.cruiseTenths;
        fly(57 * 30);
        EXPECT_NEAR(noseHeading(), c.heading, 10.0f) << c.cruiseTenths;
        EXPECT_NEAR(plane().position.y, kStartY, 500.0f) << c.cruiseTenths;
        EXPECT_LT(std::fabs(pilot.bankDegrees()), 10.0f) << c.cruiseTenths;
        TearDown();
    }
}

// Pitch hold: the nose comes up to the held angle and stays within the
// tolerance, wings level.
TEST_F(AIPilotFlight, PitchHoldReachesAndKeepsTheAngle)
{
    pilot.setPitchHold(10.0f, 2.0f);
    fly(5 * 30);
    for (int second = 5; second < 40; ++second) {
        fly(30);
        EXPECT_NEAR(pilot.pitchDegrees(), 10.0f, 2.0f) << second;
        EXPECT_LT(std::fabs(pilot.bankDegrees()), 5.0f) << second;
    }
    EXPECT_GT(plane().position.y, kStartY + 500.0f);
}

// Fly toward a vector: the plane turns onto its direction, left and right.
TEST_F(AIPilotFlight, FlyToPointTurnsOntoTheVector)
{
    const Vector3 vectors[] = {{-3000.0f, 500.0f, -3000.0f}, {4000.0f, 0.0f, 1000.0f}};
    for (const Vector3& v : vectors) {
        SetUp();
        pilot.setFlyToPoint(v);
        fly(40 * 30);
        const float wanted = radToDeg(std::atan2(v.x, -v.z));
        EXPECT_NEAR(wrapDegreesTo180(noseHeading() - wanted), 0.0f, 10.0f) << v.x;
        EXPECT_EQ(pilot.mode, 1);
        EXPECT_EQ(plane().stalled, 0);
        TearDown();
    }
}

// A scripted approach carries the plane round its turning circle onto the
// line through the point, whichever side the plane starts on, until it is
// aligned with the line close to the point; then it is handed back.
TEST_F(AIPilotFlight, ApproachJoinsTheLineThroughThePoint)
{
    struct Case {
        Vector3 point;
        Vector3 lineVelocity;
    };
    const Case cases[] = {
        {{4000.0f, 2000.0f, -6000.0f}, {0.0f, 0.0f, 150.0f}},     // come back head-on, to the right
        {{-5000.0f, 1500.0f, -2000.0f}, {-150.0f, 0.0f, 0.0f}},   // a left turn onto a westerly line
        {{0.0f, 2000.0f, -8000.0f}, {0.0f, 0.0f, -150.0f}},       // straight ahead
    };
    for (const Case& c : cases) {
        SetUp();
        pilot.startApproach(c.point, c.lineVelocity);
        int frames = 0;
        {
            OutputCapture quiet;
            while (!pilot.approachAligned && frames < 120 * 30) {
                EventBus::instance()->dispatch();
                rig->plane->simulate();
                pilot.update();
                ++frames;
            }
        }
        ASSERT_TRUE(pilot.approachAligned) << c.point.x;
        EXPECT_GT(pilot.approachSide, 0);
        const Vector3 toPoint = c.point - plane().position;
        // Close to the point and on the line's heading, give or take the
        // one frame of turn (20 deg/s) the plane has not flown yet.
        EXPECT_LT(toPoint.length(), 150.0f * 20.0f * 0.2f + 1.0f) << c.point.x;
        const float lineHeading = radToDeg(std::atan2(c.lineVelocity.x, -c.lineVelocity.z));
        EXPECT_NEAR(wrapDegreesTo180(noseHeading() - lineHeading), 0.0f, 5.0f + 20.0f * kDt) << c.point.x;
        EXPECT_EQ(plane().kinematicMode, 1);
        pilot.cancelApproach();
        fly(1);
        EXPECT_EQ(plane().kinematicMode, 0);
        EXPECT_EQ(pilot.approachSide, -1);
        TearDown();
    }
}

}  // namespace AIPilotFlight_test
