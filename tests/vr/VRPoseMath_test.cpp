/*
 * Tests the pose math that turns OpenXR poses and fields of view into Matrix values. It also
 * covers where the cinema quad and panel are placed relative to the head, the quad's width and the
 * centred copy rectangle. Matrices are compared element by element through e[0..15]. The
 * expectations use column-major layout, with translation in e[12..14] and the perspective -1 in
 * e[11]. Local helpers build poses, rotate by axis and angle, and project points with perspective
 * division.
 */
#include <gtest/gtest.h>

#include "vr/VRPoseMath.h"

#include <cmath>

namespace {

XrPosef pose(XrQuaternionf q, XrVector3f p)
{
    XrPosef result{};
    result.orientation = q;
    result.position = p;
    return result;
}

// Rotation of `angle` radians about a unit axis.
XrQuaternionf axisAngle(float x, float y, float z, float angle)
{
    // Uses the half angle. For example, pi/2 about y gives (0, 0.7071, 0, 0.7071).
    const float s = std::sin(angle / 2.0f);
    return {x * s, y * s, z * s, std::cos(angle / 2.0f)};
}

constexpr float pi = 3.14159265f;
const XrQuaternionf identity{0.0f, 0.0f, 0.0f, 1.0f};

void expectMatrixNear(const Matrix& actual, const float (&expected)[16], float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.e[i], expected[i], tolerance) << "element " << i;
}

void expectPoseNear(const XrPosef& actual, const XrPosef& expected)
{
    EXPECT_NEAR(actual.position.x, expected.position.x, 1e-5f);
    EXPECT_NEAR(actual.position.y, expected.position.y, 1e-5f);
    EXPECT_NEAR(actual.position.z, expected.position.z, 1e-5f);
    EXPECT_NEAR(actual.orientation.x, expected.orientation.x, 1e-5f);
    EXPECT_NEAR(actual.orientation.y, expected.orientation.y, 1e-5f);
    EXPECT_NEAR(actual.orientation.z, expected.orientation.z, 1e-5f);
    EXPECT_NEAR(actual.orientation.w, expected.orientation.w, 1e-5f);
}

// (x, y, z, 1) through m, divided by w.
XrVector3f project(const Matrix& m, float x, float y, float z)
{
    // w = 1 marks a point. Dividing by out[3] after the transform gives normalized device
    // coordinates.
    const float v[4] = {x, y, z, 1.0f};
    float out[4];
    m.transformVec4(out, v);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

} // namespace

TEST(VRPoseMath, ProjectionOfASymmetricFieldOfView)
{
    // Each tangent is 1, so 2/(right-left) and 2/(up-down) are both 1. With n = 0.5 and f = 100,
    // e[10] = 100.5/-99.5 and e[14] = 100/-99.5.
    const XrFovf fov{-pi / 4, pi / 4, pi / 4, -pi / 4};
    const float n = 0.5f;
    const float f = 100.0f;
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (n + f) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    expectMatrixNear(projectionFromFov(fov, n, f), expected);
}

TEST(VRPoseMath, ProjectionOfAnAsymmetricFieldOfView)
{
    // tan: left -0.5, right 1, up 0.75, down -0.25.
    const XrFovf fov{std::atan(-0.5f), std::atan(1.0f), std::atan(0.75f), std::atan(-0.25f)};
    const Matrix m = projectionFromFov(fov, 1.0f, 10.0f);
    // right-left = 1.5 gives e[0] = 2/1.5, and up-down = 1 gives e[5] = 2. The off-centre terms
    // are (r+l)/(r-l) = 0.5/1.5 and (u+d)/(u-d) = 0.5. For n = 1 and f = 10, the depth terms are
    // 11/-9 and 20/-9.
    const float expected[16] = {2.0f / 1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0.5f / 1.5f, 0.5f, -11.0f / 9.0f, -1,
                                0, 0, -20.0f / 9.0f, 0};
    expectMatrixNear(m, expected);

    // The edges of the field of view land on the edges of clip space, the
    // near and far planes on depths -1 and 1.
    const XrVector3f leftNear = project(m, -0.5f, 0.0f, -1.0f);
    EXPECT_NEAR(leftNear.x, -1.0f, 1e-5f);
    EXPECT_NEAR(leftNear.z, -1.0f, 1e-5f);
    // At depth 10, x = 10 matches tangent 1 and y = 7.5 matches tangent 0.75, which is the
    // top-right corner of the far plane.
    const XrVector3f topRightFar = project(m, 10.0f, 7.5f, -10.0f);
    EXPECT_NEAR(topRightFar.x, 1.0f, 1e-5f);
    EXPECT_NEAR(topRightFar.y, 1.0f, 1e-5f);
    EXPECT_NEAR(topRightFar.z, 1.0f, 1e-5f);
    // At depth 2, y = -0.5 matches the down tangent -0.25.
    const XrVector3f bottom = project(m, 0.0f, -0.5f, -2.0f);
    EXPECT_NEAR(bottom.y, -1.0f, 1e-5f);
}

TEST(VRPoseMath, PoseMatrixRotatesAndScalesThePosition)
{
    // The scale 10 multiplies only the position, (1,2,3) to (10,20,30); the rotation columns stay
    // unit length.
    const Matrix m = poseMatrix(pose(axisAngle(0, 1, 0, pi / 2), {1.0f, 2.0f, 3.0f}), 10.0f);
    // A quarter turn about y takes x to -z and z to x.
    const float expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 20, 30, 1};
    expectMatrixNear(m, expected);
}

TEST(VRPoseMath, ViewIsTheInverseOfTheEyePlacedInTheWorld)
{
    struct Case {
        const char* name;
        Matrix world;
        XrPosef eye;
        float scale;
    };
    // Translating and then rotating about two axes gives a world matrix with both a turn and an
    // offset.
    Matrix turnedAndMoved;
    turnedAndMoved.translate(100.0f, -20.0f, 5.0f);
    turnedAndMoved.rotate(0.7f, 0, 0, 1);
    turnedAndMoved.rotate(-1.1f, 1, 0, 0);
    const Case cases[] = {
        {"identity", Matrix(), pose(identity, {0, 0, 0}), 1.0f},
        {"left eye scaled", Matrix(), pose(identity, {-0.032f, 1.6f, 0.1f}), 10.0f},
        {"turned eye", Matrix(), pose(axisAngle(0.6f, 0.8f, 0.0f, 0.9f), {0.03f, 1.7f, -0.2f}), 1.0f},
        {"world moved", turnedAndMoved, pose(axisAngle(0.0f, 0.6f, 0.8f, -2.0f), {0.5f, 1.2f, 0.3f}), 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix view = eyeViewMatrix(c.world, c.eye, c.scale);
        Matrix eyeInWorld = c.world;
        eyeInWorld.multiply(poseMatrix(c.eye, c.scale));
        Matrix product = eyeInWorld;
        // world * pose(eye, scale) * view must be the identity, which makes view the exact inverse
        // of the eye placed in the world.
        product.multiply(view);
        const float identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        expectMatrixNear(product, identityMatrix, 1e-4f);
        // A zero last row and e[15] = 1 mean the view is affine, with no projective part.
        EXPECT_EQ(view.e[3], 0.0f);
        EXPECT_EQ(view.e[7], 0.0f);
        EXPECT_EQ(view.e[11], 0.0f);
        EXPECT_EQ(view.e[15], 1.0f);
    }
}

TEST(VRPoseMath, ViewPutsTheScaledEyeAtTheOrigin)
{
    // The eye at (0.03, 1.5, 0) scaled by 10 sits at (0.3, 15, 0), so the view translates by its
    // negation.
    const Matrix view = eyeViewMatrix(Matrix(), pose(identity, {0.03f, 1.5f, 0.0f}), 10.0f);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.3f, -15.0f, 0, 1};
    expectMatrixNear(view, expected);
}

TEST(VRPoseMath, CinemaQuadPlacement)
{
    // A yaw of -pi/2 has half angle -pi/4; these two values make that quaternion.
    const float s = std::sin(-pi / 4);
    const float c = std::cos(-pi / 4);
    struct Case {
        const char* name;
        XrPosef head;
        XrPosef placed;
    };
    const Case cases[] = {
        {"level ahead", pose(identity, {0.0f, 1.6f, 0.0f}), pose(identity, {0.0f, 1.6f, -2.0f})},
        // Turned to face +x: the quad 2 m along +x, turned the same way so it faces back.
        {"facing +x", pose(axisAngle(0, 1, 0, -pi / 2), {1.0f, 1.0f, 1.0f}),
         pose({0.0f, s, 0.0f, c}, {3.0f, 1.0f, 1.0f})},
        {"facing +z", pose(axisAngle(0, 1, 0, pi), {0.0f, 0.0f, 0.0f}), pose({0.0f, 1.0f, 0.0f, 0.0f}, {0, 0, 2})},
        // Pitch does not tilt the quad or move it off the head's height.
        {"looking down 30 degrees", pose(axisAngle(1, 0, 0, -pi / 6), {0.5f, 1.7f, -0.5f}),
         pose(identity, {0.5f, 1.7f, -2.5f})},
        // Straight down leaves no horizontal heading: -z, facing +z.
        {"straight down", pose(axisAngle(1, 0, 0, -pi / 2), {0.2f, 1.5f, 0.4f}),
         pose(identity, {0.2f, 1.5f, -1.6f})},
        {"straight up", pose(axisAngle(1, 0, 0, pi / 2), {0.0f, 1.5f, 0.0f}), pose(identity, {0.0f, 1.5f, -2.0f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases show the quad placed 2 m ahead along the head's horizontal heading, at head
        // height, yawed like the head, with pitch dropped. Looking straight down or up falls back
        // to -z.
        const XrPosef placed = placeCinemaPose(c.head);
        // Either sign of a quaternion is the same rotation.
        XrPosef comparable = placed;
        // q and -q are the same rotation. The expected orientations are yaw only (x = z = 0), so
        // the sign of the w and y dot product decides whether to flip.
        if (placed.orientation.w * c.placed.orientation.w + placed.orientation.y * c.placed.orientation.y < 0) {
            comparable.orientation = {-placed.orientation.x, -placed.orientation.y, -placed.orientation.z,
                                      -placed.orientation.w};
        }
        expectPoseNear(comparable, c.placed);
    }
}

TEST(VRPoseMath, PanelPlacementIsBelowAheadAndTiltedBack)
{
    // -0.39269876 is about -pi/8, so (sin t, 0, 0, cos t) is a -pi/4 turn about x.
    const float t = -0.39269876f;
    const XrPosef level = placePanelPose(pose(identity, {0.0f, 1.6f, 0.0f}));
    // For a head at y 1.6, the panel sits at y -0.1 and 0.8 ahead, along -z.
    expectPoseNear(level, pose({std::sin(t), 0.0f, 0.0f, std::cos(t)}, {0.0f, -0.1f, -0.8f}));

    const XrPosef turned = placePanelPose(pose(axisAngle(0, 1, 0, -pi / 2), {1.0f, 1.8f, 0.0f}));
    // Facing +x from x = 1, the panel lands 0.8 ahead at x = 1.8. Its y, 0.1, is again 1.7 below
    // the head's 1.8.
    EXPECT_NEAR(turned.position.x, 1.8f, 1e-5f);
    EXPECT_NEAR(turned.position.y, 0.1f, 1e-5f);
    EXPECT_NEAR(turned.position.z, 0.0f, 1e-5f);
    const XrQuaternionf& q = turned.orientation;
    // The orientation must stay a unit quaternion.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // The panel's normal (+z) points back at the head and 45 degrees up.
    const Matrix m = poseMatrix(turned, 1.0f);
    // e[8..10] is where +z goes. (-0.707, 0.707, 0) points back along -x toward the head and 45
    // degrees up.
    EXPECT_NEAR(m.e[8], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m.e[9], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m.e[10], 0.0f, 1e-5f);
}

TEST(VRPoseMath, QuadWidthFollowsTheImageAspect)
{
    // The width is the height times the image aspect: 4 * 1440/1600 = 3.6. A zero or negative
    // image height falls back to an aspect of 1.3333.
    EXPECT_FLOAT_EQ(quadWidth(4.0f, 1440, 1600), 3.6f);
    EXPECT_FLOAT_EQ(quadWidth(0.5f, 800, 600), 0.5f * 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(quadWidth(4.0f, 800, 0), 1.3333f * 4.0f);
    EXPECT_FLOAT_EQ(quadWidth(4.0f, 800, -3), 1.3333f * 4.0f);
}

TEST(VRPoseMath, CentreCopyRectangle)
{
    struct Case {
        int drawableW, drawableH, imageW, imageH;
        CopyRect rect;  // src x, y, dst x, y, width, height
    };
    // Width and height are the smaller of the two sizes on each axis. The larger side is centred
    // by an offset of half the difference, on the source side when the drawable is larger and on
    // the destination side when the image is larger: 1920 vs 1440 gives src x 240, and 1600 vs
    // 1080 gives dst y 260. An odd difference rounds down, so 519 gives 259. A negative drawable
    // side counts as 0.
    const Case cases[] = {
        {1920, 1080, 1440, 1600, {240, 0, 0, 260, 1440, 1080}},
        {2000, 1800, 1440, 1600, {280, 100, 0, 0, 1440, 1600}},
        {800, 600, 1024, 1024, {0, 0, 112, 212, 800, 600}},
        {1921, 1081, 1440, 1600, {240, 0, 0, 259, 1440, 1081}},
        {1440, 1600, 1440, 1600, {0, 0, 0, 0, 1440, 1600}},
        {0, 0, 1024, 1024, {0, 0, 512, 512, 0, 0}},
        {-5, 300, 1024, 1024, {0, 0, 512, 362, 0, 300}},
        {640, 480, 0, 0, {320, 240, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CopyRect r = centreCopyRect(c.drawableW, c.drawableH, c.imageW, c.imageH);
        EXPECT_EQ(r, c.rect) << c.drawableW << "x" << c.drawableH << " into " << c.imageW << "x" << c.imageH
                             << ": got src (" << r.srcX << "," << r.srcY << ") dst (" << r.dstX << "," << r.dstY
                             << ") " << r.width << "x" << r.height;
    }
}
