/*
 * Tests Camera: its perspective projection, laid out column-major as in OpenGL; zoom dividing the
 * fov; a view matrix built from the position and an orientation quaternion; lookAt, which keeps
 * the old orientation when given degenerate input; the order in which Euler turns apply; and
 * override matrices that replace the camera's own matrices while these keep being updated
 * underneath. cameraAt builds a camera with a 45° fov, aspect 1.5, near 1.5 and far 192000 at a
 * given position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "render/Camera.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace Camera_test {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Compares component by component, each within the tolerance.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Camera cameraAt(const Vector3& position)
{
    Camera camera;
    camera.setPerspective(45.0f, 1.5f, 1.5f, 192000.0f);
    camera.setPosition(position);
    return camera;
}

} // namespace

TEST(Camera, ProjectionElements)
{
    Camera camera;
    camera.setPerspective(45.0f, 1.5f, 1.5f, 192000.0f);
    // f is the cotangent of half the fov: cot 22.5° ≈ 2.414.
    const float f = static_cast<float>(1.0 / std::tan(22.5 * std::numbers::pi / 180.0));
    const float* e = camera.projectionMatrix().data();
    EXPECT_NEAR(f, 2.41421356f, 1e-6f);
    // Column-major order: e[0] = f / aspect, e[10] and e[14] map depth, and e[11] = -1 copies -z
    // into w for the perspective divide.
    EXPECT_FLOAT_EQ(e[0], f / 1.5f);
    EXPECT_FLOAT_EQ(e[5], f);
    EXPECT_FLOAT_EQ(e[10], (1.5f + 192000.0f) / (1.5f - 192000.0f));
    EXPECT_FLOAT_EQ(e[11], -1.0f);
    EXPECT_FLOAT_EQ(e[14], 2.0f * 1.5f * 192000.0f / (1.5f - 192000.0f));
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(e[i], 0.0f) << "element " << i;
    EXPECT_FLOAT_EQ(camera.fov, 45.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.5f);
    EXPECT_FLOAT_EQ(camera.nearPlane(), 1.5f);
    EXPECT_FLOAT_EQ(camera.farPlane(), 192000.0f);

    // A point on the near plane straight ahead lands at depth -1, one on the
    // far plane at +1.
    for (const auto& [z, ndc] : {std::pair{-1.5f, -1.0f}, std::pair{-192000.0f, 1.0f}}) {
        float v[4] = {0.0f, 0.0f, z, 1.0f};
        // Transforms in place, with the same array as input and output.
        camera.projectionMatrix().transformVec4(v, v);
        EXPECT_NEAR(v[2] / v[3], ndc, 1e-4f) << "z " << z;
    }
}

// Zoom 2 with fov 45 gives exactly the matrix of fov 22.5, while the fov field itself keeps 45.
TEST(Camera, ZoomDividesTheFieldOfView)
{
    Camera zoomed;
    zoomed.zoom = 2.0f;
    zoomed.setPerspective(45.0f, 4.0f / 3.0f, 1.5f, 1000.0f);
    Camera narrow;
    narrow.setPerspective(22.5f, 4.0f / 3.0f, 1.5f, 1000.0f);
    EXPECT_EQ(zoomed.projectionMatrix(), narrow.projectionMatrix());
    EXPECT_FLOAT_EQ(zoomed.fov, 45.0f);

    // The fov written directly takes effect at the next updateProjection.
    Camera later;
    later.setPerspective(45.0f, 4.0f / 3.0f, 1.5f, 1000.0f);
    // updateProjection reads fov and zoom again at the time it is called.
    later.fov = 45.0f;
    later.zoom = 2.0f;
    later.updateProjection();
    EXPECT_EQ(later.projectionMatrix(), narrow.projectionMatrix());
}

TEST(Camera, ViewMapsThePositionToTheOrigin)
{
    const Camera camera = cameraAt(Vector3(100.0f, 2000.0f, -300.0f));
    expectNear(transformPoint(Vector3(100.0f, 2000.0f, -300.0f), camera.viewMatrix()), Vector3());
    // Unturned, the eye looks down -z.
    expectNear(transformPoint(Vector3(100.0f, 2000.0f, -310.0f), camera.viewMatrix()), Vector3(0.0f, 0.0f, -10.0f));
    // The default orientation looks down -z, with +x to the right and +y up.
    expectNear(camera.forward(), Vector3(0.0f, 0.0f, -1.0f));
    expectNear(camera.right(), Vector3(1.0f, 0.0f, 0.0f));
    expectNear(camera.up(), Vector3(0.0f, 1.0f, 0.0f));
    Camera xyz;
    xyz.setPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(xyz.position(), Vector3(1.0f, 2.0f, 3.0f));
}

TEST(Camera, LookAtPutsTheTargetOnTheLineOfSight)
{
    const Vector3 eye(10.0f, 50.0f, 20.0f);
    const Vector3 targets[] = {{110.0f, 50.0f, 20.0f}, {10.0f, 0.0f, -80.0f}, {-30.0f, 90.0f, 60.0f}, {10.0f, 49.0f, 21.0f}};
    for (const Vector3& target : targets) {
        Camera camera = cameraAt(eye);
        camera.lookAt(target);
        const float distance = (target - eye).length();
        // The target lands straight ahead at its distance, on view-space -z.
        expectNear(transformPoint(target, camera.viewMatrix()), Vector3(0.0f, 0.0f, -distance), 1e-3f);
        const Vector3 d = eye - target;
        const float side = std::sqrt(d.z * d.z + d.x * d.x);
        // Right stays horizontal. For the first target, d = (-100, 0, 0) and side = 100, giving
        // right = (0, 0, 1).
        expectNear(camera.right(), Vector3(d.z / side, 0.0f, -d.x / side));
        expectNear(camera.forward(), (target - eye) * (1.0f / distance));
        EXPECT_GT(camera.up().y, 0.0f);
    }

    // With an up of its own: looking down -z with up +x rolls the picture.
    Camera rolled = cameraAt(Vector3());
    // Up is +x here, so right becomes forward x up = (0, -1, 0).
    rolled.lookAt(Vector3(0.0f, 0.0f, -5.0f), Vector3(1.0f, 0.0f, 0.0f));
    expectNear(rolled.up(), Vector3(1.0f, 0.0f, 0.0f));
    expectNear(rolled.right(), Vector3(0.0f, -1.0f, 0.0f));
}

TEST(Camera, LookAtWithoutADirectionKeepsTheOrientation)
{
    const Vector3 eye(0.0f, 1000.0f, 0.0f);
    const struct {
        const char* what;
        Vector3 target;
        Vector3 up;
    } cases[] = {
        {"target at the eye", eye, {0.0f, 1.0f, 0.0f}},
        {"straight down", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"straight up", {0.0f, 5000.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"down, almost", {1e-5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"zero up", {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"NaN target", {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"infinite target", {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    // Degenerate cases: a zero direction, a direction parallel to up or off it by only 1e-5 over
    // 1000, a zero up, and a NaN or infinite target. Each leaves the orientation and the view bit
    // for bit unchanged and finite.
    for (const auto& c : cases) {
        Camera camera = cameraAt(eye);
        camera.lookAt(Vector3(300.0f, 1000.0f, 0.0f));
        const Quaternion before = camera.orientation();
        const Matrix viewBefore = camera.viewMatrix();
        camera.lookAt(c.target, c.up);
        EXPECT_EQ(camera.orientation().w, before.w) << c.what;
        EXPECT_EQ(camera.orientation().x, before.x) << c.what;
        EXPECT_EQ(camera.orientation().y, before.y) << c.what;
        EXPECT_EQ(camera.orientation().z, before.z) << c.what;
        EXPECT_EQ(camera.viewMatrix(), viewBefore) << c.what;
        for (float v : camera.viewMatrix().e) EXPECT_TRUE(std::isfinite(v)) << c.what;
    }

    // A steep but defined line of sight is still taken.
    Camera steep = cameraAt(eye);
    // Off vertical by 1 over 1000, far more than 1e-5 over 1000, so the line of sight is accepted.
    steep.lookAt(Vector3(1.0f, 0.0f, 0.0f));
    expectNear(steep.forward(), (Vector3(1.0f, 0.0f, 0.0f) - eye) * (1.0f / (Vector3(1.0f, 0.0f, 0.0f) - eye).length()));
}

TEST(Camera, RotationAxes)
{
    const struct {
        const char* what;
        float pitch, yaw, roll;
        Vector3 forward, right, up;
    } cases[] = {
        {"none", 0.0f, 0.0f, 0.0f, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {"yaw a quarter", 0.0f, kPi / 2, 0.0f, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"yaw a half", 0.0f, kPi, 0.0f, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {"pitch a quarter", kPi / 2, 0.0f, 0.0f, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"roll a quarter", 0.0f, 0.0f, kPi / 2, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
        // Roll acts first, then pitch, then yaw, each about the axis as it
        // stands: yaw then brings the pitched line of sight round.
        {"pitch and yaw", kPi / 2, kPi / 2, 0.0f, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        Camera camera = cameraAt(Vector3(5.0f, 6.0f, 7.0f));
        camera.resetOrientation();
        // Angles are in radians, given in the order pitch, yaw, roll.
        camera.rotate(c.pitch, c.yaw, c.roll);
        expectNear(camera.forward(), c.forward);
        expectNear(camera.right(), c.right);
        expectNear(camera.up(), c.up);
        // The view agrees with the axes: a point ahead of the eye lies on -z.
        const Vector3 ahead = camera.position() + camera.forward() * 10.0f;
        expectNear(transformPoint(ahead, camera.viewMatrix()), Vector3(0.0f, 0.0f, -10.0f), 1e-4f);
        SCOPED_TRACE(c.what);
    }

    // Turns compose: the second is applied before the first.
    Camera twice = cameraAt(Vector3());
    // Yaw first, then pitch; the result equals the matrix of the yaw rotation followed by the
    // pitch rotation.
    twice.rotate(0.0f, kPi / 2, 0.0f);
    twice.rotate(kPi / 2, 0.0f, 0.0f);
    Matrix expected;
    expected.rotate(kPi / 2, 0.0f, 1.0f, 0.0f);
    expected.rotate(kPi / 2, 1.0f, 0.0f, 0.0f);
    Matrix actual;
    twice.orientation().toMatrix(actual);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.e[i], expected.e[i], 1e-5f) << "element " << i;
}

TEST(Camera, RotateByNothingKeepsTheOrientation)
{
    Camera camera = cameraAt(Vector3(1.0f, 2.0f, 3.0f));
    camera.lookAt(Vector3(40.0f, -20.0f, 17.0f));
    const Quaternion before = camera.orientation();
    camera.rotate(0.0f, 0.0f, 0.0f);
    const Quaternion after = camera.orientation();
    // The same rotation up to the sign of the quaternion.
    const float dot = before.w * after.w + before.x * after.x + before.y * after.y + before.z * after.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-6f);
}

TEST(Camera, OverrideMatricesReplaceAndReturn)
{
    Camera camera = cameraAt(Vector3(1.0f, 2.0f, 3.0f));
    camera.lookAt(Vector3(0.0f, 0.0f, 0.0f));
    const Matrix ownProjection = camera.projectionMatrix();
    const Matrix ownView = camera.viewMatrix();
    EXPECT_FALSE(camera.overrideActive());

    Matrix eyeProjection;
    eyeProjection.e[0] = 0.5f;
    Matrix eyeView;
    eyeView.translate(0.032f, 0.0f, 0.0f);
    // Stands in for the per-eye matrices, such as a small sideways offset for one eye.
    camera.setOverrideMatrices(eyeProjection, eyeView);
    EXPECT_TRUE(camera.overrideActive());
    EXPECT_EQ(camera.projectionMatrix(), eyeProjection);
    EXPECT_EQ(camera.viewMatrix(), eyeView);
    // The camera still answers for its own position and axes.
    EXPECT_EQ(camera.position(), Vector3(1.0f, 2.0f, 3.0f));
    // Its own matrices go on being kept up to date underneath.
    camera.setPosition(Vector3(9.0f, 9.0f, 9.0f));
    // The view reported is still the override, even though the camera's own matrix moved.
    EXPECT_EQ(camera.viewMatrix(), eyeView);

    camera.clearOverrideMatrices();
    EXPECT_FALSE(camera.overrideActive());
    EXPECT_EQ(camera.projectionMatrix(), ownProjection);
    // The camera's own view reflects the position set while the override was active.
    expectNear(transformPoint(Vector3(9.0f, 9.0f, 9.0f), camera.viewMatrix()), Vector3());
    camera.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    // Setting the original position again reproduces the original view exactly.
    EXPECT_EQ(camera.viewMatrix(), ownView);
}

}  // namespace Camera_test
