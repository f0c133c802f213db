/*
 * Tests the chase, rotate and target cameras, each built from a CameraRecord and each reporting
 * its kind, name, subject name, fov and log tag. The tests check the fov fallback, the subject
 * size, where the eye sits behind the subject, the clamp on orbit distance, how the eye eases
 * toward its place, framing of a target, and trace output. Each test builds a Subject (a mission
 * part with an optional boxed entity and an actor pointing at that part), creates a camera from a
 * record, and calls activate with a subject and an optional target. It then calls tick with a time
 * step, which writes eye, aim and up into the fixture's vectors. Tests read the camera's public
 * fields such as orbitDistance and eyePosition directly, and may also overwrite them between the
 * two calls.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "formats/CameraRecord.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKChaseCamera.h"
#include "mission/TKMissionActors.h"
#include "mission/TKRotaCamera.h"
#include "mission/TKTargetCamera.h"
#include "support/CameraRig.h"
#include "support/OutputCapture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKOrbitCamera_test {

using namespace vftest;

namespace {

// An actor on a mission part whose object has a box of the given extents
// (none: no object), at `position`.
struct Subject {
    // The box is centred on the part's origin, so its sides are exactly the given extents. The
    // part and the actor hold raw pointers into this struct, so a Subject must outlive any camera
    // activated on it.
    explicit Subject(const Vector3& position, const Vector3* extents = nullptr)
    {
        part.position = position;
        if (extents) {
            entity = std::make_unique<HXEntity>();
            // Six values: the three minimum corners, then the three maximum corners.
            entity->setBoundingBox({-extents->x / 2, -extents->y / 2, -extents->z / 2, extents->x / 2,
                                    extents->y / 2, extents->z / 2});
            part.entity = entity.get();
        }
        actor.part = &part;
    }
    std::unique_ptr<HXEntity> entity;
    MissionPart part;
    TKMissionActors actor;
};

// subjectName is always PLAYER, and values {1, 2, 3, 4} is what the trace later prints as
// view=(1,2,3,4).
CameraRecord record(uint8_t kind, const std::string& name = "CAM", float fov = 60.0f)
{
    CameraRecord r;
    r.kind = kind;
    r.name = name;
    r.subjectName = "PLAYER";
    r.fov = fov;
    r.values = {1, 2, 3, 4};
    return r;
}

class OrbitCameraTest : public ::testing::Test {
protected:
    // Empties the shared EventBus singleton after each test, so nothing one test leaves there is
    // still present in the next.
    void TearDown() override { EventBus::instance()->clear(); }
    // Three distinct sentinel values let a test tell which of the outputs tick actually wrote.
    Vector3 eye{-1, -1, -1}, aim{-2, -2, -2}, up{-3, -3, -3};
};

} // namespace

// Chase, rotate and target report kinds 3, 8 and 9. Before activate, a camera has a zero orbit
// distance, a zero eye and no target.
TEST_F(OrbitCameraTest, RecordGivesKindNameSubjectAndFov)
{
    const CameraRecord chase = record(kCameraChase, "CHASE1", 55.0f);
    const CameraRecord rota = record(kCameraRotate, "ROT", 35.0f);
    const CameraRecord target = record(kCameraTarget, "TGT", 25.0f);
    const TKChaseCamera a(&chase);
    const TKRotaCamera b(&rota);
    const TKTargetCamera c(&target);
    EXPECT_EQ(a.kind(), 3);
    EXPECT_EQ(b.kind(), 8);
    EXPECT_EQ(c.kind(), 9);
    EXPECT_EQ(a.name(), "CHASE1");
    EXPECT_EQ(c.subjectName(), "PLAYER");
    EXPECT_EQ(b.fov(), 35.0f);
    EXPECT_STREQ(a.logTag(), "[CHASE]");
    EXPECT_STREQ(b.logTag(), "[ROTA]");
    EXPECT_STREQ(c.logTag(), "[TARGET]");
    EXPECT_FALSE(a.debugEnabled() || b.debugEnabled() || c.debugEnabled());
    EXPECT_EQ(a.orbitDistance, 0.0f);
    EXPECT_EQ(a.eyePosition, Vector3());
    EXPECT_EQ(c.target, nullptr);
}

// Zero, negative values, 180 and above, and NaN all give 45. A small positive fov such as 0.5 is
// kept as it is.
TEST_F(OrbitCameraTest, UnusableFieldOfViewGivesTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float fov : {0.0f, -10.0f, 180.0f, 255.5f, nan}) {
        const CameraRecord r = record(kCameraChase, "C", fov);
        EXPECT_EQ(TKChaseCamera(&r).fov(), 45.0f) << fov;
    }
    const CameraRecord narrow = record(kCameraChase, "C", 0.5f);
    EXPECT_EQ(TKChaseCamera(&narrow).fov(), 0.5f);
}

TEST_F(OrbitCameraTest, SubjectSize)
{
    const Vector3 box(3, 4, 12);
    const Vector3 point(0, 0, 0);
    Subject boxed({0, 0, 0}, &box);
    Subject dot({0, 0, 0}, &point);
    Subject bare({0, 0, 0});
    TKMissionActors partless;
    // The size is the length of the box's diagonal: sqrt(3² + 4² + 12²) = sqrt(169) = 13.
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(&boxed.actor), 13.0f);
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(&dot.actor), 0.0f);
    // With no entity, no part, or a null actor, the size falls back to 30.
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(&bare.actor), 30.0f);
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(&partless), 30.0f);
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(nullptr), 30.0f);
    // An object without faces keeps an empty box: taken as no box.
    HXEntity empty;
    empty.computeBoundingBox();
    boxed.part.entity = &empty;
    EXPECT_FLOAT_EQ(TKOrbitCamera::subjectSize(&boxed.actor), 30.0f);
}

// A part facing along its heading: the chase camera sits 2 x size behind it
// and looks at it.
struct AxisCase {
    const char* what;
    uint16_t heading, pitch, roll;
    Vector3 axis;
};

// Heading, pitch and roll are whole degrees. Heading 90 turns the -z axis to -x, and pitch 330
// points the nose 30° down, giving (0, -sin 30°, -cos 30°). Roll alone leaves the axis unchanged.
TEST_F(OrbitCameraTest, ChaseSitsBehindTheSubjectAlongItsAttitude)
{
    const std::vector<AxisCase> cases = {
        {"north", 0, 0, 0, {0, 0, -1}},
        {"yaw 90", 90, 0, 0, {-1, 0, 0}},
        {"yaw 180", 180, 0, 0, {0, 0, 1}},
        {"nose up 90", 0, 90, 0, {0, 1, 0}},
        {"nose down 30 (330)", 0, 330, 0, {0, -0.5f, -0.8660254f}},
        {"rolled only", 0, 0, 45, {0, 0, -1}},
    };
    const Vector3 box(0, 0, 10);  // size 10
    const CameraRecord r = record(kCameraChase);
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.what);
        Subject s({100, 50, -20}, &box);
        s.part.heading = c.heading;
        s.part.pitch = c.pitch;
        s.part.roll = c.roll;
        TKChaseCamera cam(&r);
        cam.activate(&s.actor, nullptr);
        EXPECT_TRUE(near(cam.viewAxis(s.part.position), c.axis));
        // The orbit distance starts at twice the size: 2 x 10 = 20.
        EXPECT_FLOAT_EQ(cam.orbitDistance, 20.0f);
        EXPECT_TRUE(near(cam.eyePosition, Vector3(100, 50, -20) - c.axis * 20.0f));
        // A step of 1 s is past the 0.16 s full-ease point, so the eye lands exactly on its place.
        cam.tick(1.0f, eye, aim, up);
        EXPECT_TRUE(near(eye, Vector3(100, 50, -20) - c.axis * 20.0f));
        // The aim is a far point 10000 along the axis. The 0.05 tolerance covers float rounding at
        // that magnitude.
        EXPECT_TRUE(near(aim, eye + c.axis * 10000.0f, 0.05f));
        EXPECT_EQ(up, Vector3(0, 1, 0));
    }
}

TEST_F(OrbitCameraTest, PlaneNoseGivesTheAxis)
{
    const CameraRecord r = record(kCameraRotate);
    // No entity here, so the size falls back to 30. The plane's position and nose replace the
    // part's position and heading.
    Subject s({0, 0, 0});
    auto plane = cameraPlane({10, 20, 30});
    plane->nose = Vector3(0.6f, 0, -0.8f);
    s.actor.plane = plane.get();
    TKRotaCamera cam(&r);
    cam.activate(&s.actor, nullptr);
    // The subject is where its plane is, 60 m (2 x 30) from the eye.
    EXPECT_TRUE(near(cam.eyePosition, Vector3(10, 20, 30) - Vector3(0.6f, 0, -0.8f) * 60.0f));
}

// The orbit distance is kept within [size, 4 x size] on every tick.
struct DistanceCase {
    float before;
    float after;
};

// With size 10, distances are kept in [10, 40]. Zero or negative distances are not clamped up to
// 10; they are reset to 2 x size = 20.
TEST_F(OrbitCameraTest, DistanceIsClampedToTheSubjectSize)
{
    const std::vector<DistanceCase> cases = {
        {0, 20}, {-5, 20}, {5, 10}, {10, 10}, {25, 25}, {40, 40}, {41, 40}, {1000, 40},
    };
    const Vector3 box(0, 10, 0);  // size 10
    const CameraRecord r = record(kCameraChase);
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.before);
        Subject s({0, 0, 0}, &box);
        TKChaseCamera cam(&r);
        cam.activate(&s.actor, nullptr);
        // Writing the field after activate stands in for a distance that has drifted out of range
        // before the tick.
        cam.orbitDistance = c.before;
        cam.tick(1.0f, eye, aim, up);
        EXPECT_FLOAT_EQ(cam.orbitDistance, c.after);
        // With the default heading the axis is (0, 0, -1), so the eye ends up 'after' units along
        // +z from the origin.
        EXPECT_TRUE(near(eye, Vector3(0, 0, c.after)));
    }
}

// The eye eases 6.25 x dt of the way to its place (all of it from 0.16 s).
struct EaseCase {
    float dt;
    float fraction;
};

// The fraction moved is min(6.25 x dt, 1), and dt at or below zero, or NaN, moves the eye not at
// all. For example, dt 0.08 gives 0.5, which takes the eye from (0, 0, 20) to half of the way to
// (100, 0, 20), i.e. to (50, 0, 20).
TEST_F(OrbitCameraTest, EyeEasesTowardItsPlace)
{
    const std::vector<EaseCase> cases = {
        {0.0f, 0.0f}, {0.04f, 0.25f}, {0.08f, 0.5f}, {0.16f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    const Vector3 box(0, 0, 10);
    const CameraRecord r = record(kCameraChase);
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.dt);
        Subject s({0, 0, 0}, &box);
        TKChaseCamera cam(&r);
        cam.activate(&s.actor, nullptr);  // eye at (0, 0, 20)
        s.part.position = Vector3(100, 0, 0);  // the subject moves on
        cam.tick(c.dt, eye, aim, up);
        EXPECT_TRUE(near(cam.eyePosition, Vector3(0, 0, 20) + Vector3(100, 0, 0) * c.fraction));
        // The output eye and the stored eyePosition hold the same eased value.
        EXPECT_EQ(eye, cam.eyePosition);
        // Looking at the subject from wherever the eye is.
        Vector3 toward = Vector3(100, 0, 0) - eye;
        toward = toward * (1.0f / toward.length());
        EXPECT_TRUE(near(aim, eye + toward * 10000.0f, 0.05f));
    }
}

// A size of 0 clamps the distance to [0, 0], so the eye sits on the subject and there is no
// direction left to aim along.
TEST_F(OrbitCameraTest, PointSizedSubjectPullsTheEyeOntoIt)
{
    const Vector3 point(0, 0, 0);
    const CameraRecord r = record(kCameraChase);
    Subject s({5, 6, 7}, &point);
    s.part.heading = 90;  // axis (-1, 0, 0)
    TKChaseCamera cam(&r);
    cam.activate(&s.actor, nullptr);
    EXPECT_EQ(cam.orbitDistance, 0.0f);
    cam.tick(1.0f, eye, aim, up);
    EXPECT_EQ(cam.orbitDistance, 0.0f);
    EXPECT_TRUE(near(eye, Vector3(5, 6, 7)));
    // At the subject the aim falls back to -axis.
    EXPECT_TRUE(near(aim, Vector3(5, 6, 7) + Vector3(10000, 0, 0), 0.05f));
}

// With no subject, tick leaves all three outputs at their sentinel values, and eyePosition stays
// at its default zero.
TEST_F(OrbitCameraTest, NoSubjectNeitherMovesNorWrites)
{
    const CameraRecord r = record(kCameraChase);
    TKChaseCamera cam(&r);
    cam.activate(nullptr, nullptr);
    cam.tick(1.0f, eye, aim, up);
    EXPECT_EQ(eye, Vector3(-1, -1, -1));
    EXPECT_EQ(aim, Vector3(-2, -2, -2));
    EXPECT_EQ(up, Vector3(-3, -3, -3));
    EXPECT_EQ(cam.eyePosition, Vector3());
}

// A zero nose gives no axis. The aim must still come out finite, and the size of 0 puts the eye on
// the plane's position.
TEST_F(OrbitCameraTest, PlaneWithoutNoseStillAimsSomewhere)
{
    // A plane before its first step has no nose yet.
    const Vector3 point(0, 0, 0);
    const CameraRecord r = record(kCameraChase);
    Subject s({0, 0, 0}, &point);
    auto plane = cameraPlane({1, 2, 3});
    plane->nose = Vector3();
    s.actor.plane = plane.get();
    TKChaseCamera cam(&r);
    cam.activate(&s.actor, nullptr);
    cam.tick(1.0f, eye, aim, up);
    EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
    EXPECT_TRUE(near(eye, Vector3(1, 2, 3)));
}

// The target camera keeps the subject between itself and the target, at
// least a little above the subject.
struct TargetCase {
    const char* what;
    Vector3 target;
    Vector3 axis;
};

// The cases fit this rule: take the unit direction from subject to target; if its y is above -0.1,
// set y to -0.1 and renormalise. The target above gives (0, 1, 0), then (0, -0.1, 0), then (0, -1,
// 0). A negative y puts the eye, at subject - axis x 20, above the subject.
TEST_F(OrbitCameraTest, TargetCameraFramesSubjectAndTarget)
{
    const float k = 1.0f / std::sqrt(1.01f);
    const std::vector<TargetCase> cases = {
        {"ahead, level", {0, 0, -1000}, {0, -0.1f * k, -k}},
        {"east, level", {500, 0, 0}, {k, -0.1f * k, 0}},
        {"above", {0, 300, 0}, {0, -1, 0}},
        {"below, steep", {0, -1000, -1000}, {0, -0.70710677f, -0.70710677f}},
        // x and z keep their share: only y is replaced before renormalising.
        {"below, shallow: lifted", {0, -50, -1000}, {0, -0.0996268f, -0.9950243f}},
        {"below, past the limit", {0, -200, -1000}, {0, -0.19611613f, -0.98058068f}},
    };
    const Vector3 box(0, 0, 10);  // distance 20
    const CameraRecord r = record(kCameraTarget);
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Subject s({0, 0, 0}, &box);
        Subject t(c.target, &box);
        TKTargetCamera cam(&r);
        cam.activate(&s.actor, &t.actor);
        EXPECT_EQ(cam.target, &t.actor);
        EXPECT_TRUE(near(cam.viewAxis(Vector3()), c.axis));
        // The first placement already uses the target's axis.
        EXPECT_TRUE(near(cam.eyePosition, c.axis * -20.0f));
        cam.tick(1.0f, eye, aim, up);
        // After the tick, the aim points from the eye toward the target itself, not along the
        // axis.
        Vector3 toward = c.target - eye;
        toward = toward * (1.0f / toward.length());
        EXPECT_TRUE(near(aim, eye + toward * 10000.0f, 0.05f));
    }
}

// A null target, or one only 0.0005 from the subject, falls back to the heading axis: heading 90
// gives (-1, 0, 0). aimPoint still returns the target's position whenever a target is set.
TEST_F(OrbitCameraTest, TargetCameraWithoutUsableTargetIsAChaseCamera)
{
    const Vector3 box(0, 0, 10);
    const CameraRecord r = record(kCameraTarget);
    Subject s({0, 0, 0}, &box);
    s.part.heading = 90;
    Subject same({0, 0, 0.0005f}, &box);
    for (TKMissionActors* target : {static_cast<TKMissionActors*>(nullptr), &same.actor}) {
        TKTargetCamera cam(&r);
        cam.activate(&s.actor, target);
        EXPECT_TRUE(near(cam.viewAxis(Vector3()), Vector3(-1, 0, 0)));
        EXPECT_EQ(cam.aimPoint(Vector3(1, 2, 3)), target ? same.part.position : Vector3(1, 2, 3));
    }
}

// Tracing is switched on per camera instance. Each line starts with the camera's log tag.
TEST_F(OrbitCameraTest, TraceLines)
{
    const Vector3 box(0, 0, 10);
    const CameraRecord r = record(kCameraChase, "CHASE1", 60.0f);
    Subject s({0, 0, 0}, &box);
    TKChaseCamera cam(&r);
    cam.traceEnabled = true;
    OutputCapture capture;
    // A first activation with no subject produces the NULL lines before the subject is set.
    cam.activate(nullptr, nullptr);
    cam.tick(0.1f, eye, aim, up);
    cam.activate(&s.actor, nullptr);
    cam.tick(0.1f, eye, aim, up);
    cam.tick(0.1f, eye, aim, up);
    capture.stop();
    const std::string& out = capture.out();
    EXPECT_NE(out.find("[CHASE] activate name='CHASE1' subject=NULL -> subject reste NULL, rien d'autre initialisé\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[CHASE] tick subject=NULL -> return sans toucher out_pos/out_aim\n"), std::string::npos);
    EXPECT_NE(out.find("[CHASE] activate name='CHASE1' fov=60.000 view=(1,2,3,4) subject=set entity=set "
                       "size=10.000 dist=20.000 subjPos=(0.000,0.000,0.000) axis=(0.000,0.000,-1.000) "
                       "camPos0=(0.000,0.000,20.000)\n"),
              std::string::npos)
        << out;
    // The tick with no subject takes no frame number, so the two later ticks are f=1 and f=2.
    // Alpha is 6.25 x 0.1 = 0.625.
    EXPECT_NE(out.find("[CHASE] f=1 dt=0.10000 alpha=0.62500 subjPos="), std::string::npos) << out;
    EXPECT_NE(out.find("[CHASE] f=2 dt=0.10000"), std::string::npos) << out;
    // The trace prints no pointer values.
    EXPECT_EQ(out.find("0x"), std::string::npos) << "no addresses: " << out;

    // The switch is the traced camera's own: another camera of the same
    // class or of another (another mission's) stays quiet.
    const CameraRecord t = record(kCameraTarget);
    TKTargetCamera quiet(&t);
    TKChaseCamera otherChase(&r);
    OutputCapture none;
    quiet.activate(&s.actor, nullptr);
    quiet.tick(0.1f, eye, aim, up);
    otherChase.activate(&s.actor, nullptr);
    otherChase.tick(0.1f, eye, aim, up);
    none.stop();
    EXPECT_EQ(none.out(), "");

    // And so is the count of traced ticks: a second traced camera numbers
    // its lines from the first.
    TKChaseCamera second(&r);
    second.traceEnabled = true;
    OutputCapture again;
    second.activate(&s.actor, nullptr);
    second.tick(0.1f, eye, aim, up);
    again.stop();
    // The frame count belongs to the camera, so this new one starts again at f=1.
    EXPECT_NE(again.out().find("[CHASE] f=1 dt=0.10000"), std::string::npos) << again.out();
}

}  // namespace TKOrbitCamera_test
