/*
 * Turns OpenXR poses and fields of view into column-major GL matrices for eye rendering, and
 * places the flat cinema and panel quads in front of the head. headingOf flattens the head's
 * forward direction onto the floor, and both placement functions build their yaw quaternions from
 * its half angle. eyeViewMatrix composes the world matrix with poseMatrix and inverts the result.
 * quadWidth and centreCopyRect size the images the quads show.
 */
#include "vr/VRPoseMath.h"

#include <algorithm>
#include <cmath>

namespace {

struct Heading {
    float fx = 0.0f;  // horizontal forward, unit length
    float fz = -1.0f;
    float halfAngle = 0.0f;  // half the rotation about y that faces the quad to the head
};

// The head's forward direction flattened onto the floor. Looking straight up
// or down leaves no horizontal direction; the quad then goes along -z.
Heading headingOf(const XrQuaternionf& q)
{
    // Forward is the head's rotated -z axis, the negated third column of poseMatrix's rotation; y
    // is dropped because only the floor direction matters.
    const float forwardX = -2.0f * (q.x * q.z + q.w * q.y);
    const float forwardZ = -(1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    Heading h;
    const float length = std::sqrt(forwardX * forwardX + forwardZ * forwardZ);
    // When looking straight up or down the length is near 0, so the default (0, -1) and a zero
    // angle are kept.
    if (length >= 0.0001f) {
        h.fx = forwardX / length;
        h.fz = forwardZ / length;
    }
    // Example: forward (1, 0) gives atan2(-1, 0) = -pi/2 and a half angle of -pi/4. Rotating -90
    // degrees about y turns the quad's +z normal to -x, back toward the head.
    h.halfAngle = std::atan2(-h.fx, -h.fz) / 2.0f;
    return h;
}

} // namespace

Matrix projectionFromFov(const XrFovf& fov, float nearZ, float farZ)
{
    const float l = std::tan(fov.angleLeft);
    const float r = std::tan(fov.angleRight);
    const float u = std::tan(fov.angleUp);
    const float d = std::tan(fov.angleDown);
    Matrix m;
    m.clear();
    // Asymmetric frustum from the tangents: for a symmetric field r = -l, so e[8] is 0.
    m.e[0] = 2.0f / (r - l);
    m.e[5] = 2.0f / (u - d);
    m.e[8] = (r + l) / (r - l);
    m.e[9] = (u + d) / (u - d);
    m.e[10] = (nearZ + farZ) / (nearZ - farZ);
    m.e[11] = -1.0f;
    // Together with e[10], this maps depth nearZ to -1 and farZ to +1.
    m.e[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
    return m;
}

Matrix poseMatrix(const XrPosef& pose, float positionScale)
{
    const XrQuaternionf& q = pose.orientation;
    Matrix m;
    // Rotation matrix of a unit quaternion, stored column by column: e[0..2] is the first column.
    m.e[0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m.e[1] = 2.0f * (q.x * q.y + q.w * q.z);
    m.e[2] = 2.0f * (q.x * q.z - q.w * q.y);
    m.e[4] = 2.0f * (q.x * q.y - q.w * q.z);
    m.e[5] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m.e[6] = 2.0f * (q.y * q.z + q.w * q.x);
    m.e[8] = 2.0f * (q.x * q.z + q.w * q.y);
    m.e[9] = 2.0f * (q.y * q.z - q.w * q.x);
    m.e[10] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    m.e[12] = pose.position.x * positionScale;
    m.e[13] = pose.position.y * positionScale;
    m.e[14] = pose.position.z * positionScale;
    return m;
}

Matrix eyeViewMatrix(const Matrix& world, const XrPosef& eyePose, float positionScale)
{
    // The eye pose in local space is composed with the local-to-world matrix, giving the eye in
    // world space; rigidInverse then turns that into world-to-eye.
    Matrix eyeInWorld = world;
    eyeInWorld.multiply(poseMatrix(eyePose, positionScale));
    Matrix view;
    eyeInWorld.rigidInverse(view);
    return view;
}

XrPosef placeCinemaPose(const XrPosef& head)
{
    const Heading h = headingOf(head.orientation);
    XrPosef pose{};
    pose.position = {head.position.x + 2.0f * h.fx, head.position.y, head.position.z + 2.0f * h.fz};
    // Unit quaternion for a rotation of twice halfAngle about y, so the quad stays upright.
    pose.orientation = {0.0f, std::sin(h.halfAngle), 0.0f, std::cos(h.halfAngle)};
    return pose;
}

XrPosef placePanelPose(const XrPosef& head)
{
    const Heading h = headingOf(head.orientation);
    const float tilt = -0.39269876f;  // half of -45 degrees about the panel's own x axis
    const float sa = std::sin(h.halfAngle);
    const float ca = std::cos(h.halfAngle);
    const float st = std::sin(tilt);
    const float ct = std::cos(tilt);
    // Product of the yaw (0, sa, 0, ca) and the tilt (st, 0, 0, ct), yaw times tilt. The tilt
    // therefore acts about the panel's own x axis after yaw.
    XrQuaternionf q{ca * st, sa * ct, -sa * st, ca * ct};
    // A product of unit quaternions is already unit; this only removes float drift.
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (norm > 0.000001f) {
        q.x /= norm;
        q.y /= norm;
        q.z /= norm;
        q.w /= norm;
    }
    XrPosef pose{};
    pose.position = {head.position.x + 0.8f * h.fx, head.position.y - 1.7f,
                     head.position.z + 0.8f * h.fz};
    pose.orientation = q;
    return pose;
}

float quadWidth(float height, int imageWidth, int imageHeight)
{
    // Example: a height of 4 with a 1600x1200 image gives a width of 5.33.
    if (imageHeight <= 0)
        return 1.3333f * height;
    return height * static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
}

CopyRect centreCopyRect(int drawableWidth, int drawableHeight, int imageWidth, int imageHeight)
{
    CopyRect rect;
    // Example: a 1920x1080 drawable into a 1280x720 image copies 1280x720 from source (320, 180)
    // to destination (0, 0).
    rect.width = std::max(0, std::min(imageWidth, drawableWidth));
    rect.height = std::max(0, std::min(imageHeight, drawableHeight));
    rect.srcX = std::max(0, (drawableWidth - rect.width) / 2);
    rect.srcY = std::max(0, (drawableHeight - rect.height) / 2);
    rect.dstX = std::max(0, (imageWidth - rect.width) / 2);
    rect.dstY = std::max(0, (imageHeight - rect.height) / 2);
    return rect;
}
