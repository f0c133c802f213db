#pragma once
#include "data/Matrix.h"
#include "data/Quaternion.h"
#include "data/Vector3.h"

// One perspective view: an eye position, the rotation of the world into the
// eye's frame, the projection and the view matrix, and a pair of override
// matrices with which a head-mounted display's eye replaces both while it is
// drawn. The eye looks down its local -z axis, +y up, +x to the right, in a
// right-handed world with y up. A plain value: no GL calls; the renderer loads
// its matrices into the GL.
class Camera {
public:
    // Vertical field of view in degrees; the in-flight activity writes it and
    // then calls updateProjection.
    float fov = 45.0f;
    // Divisor of the field of view in the projection (2 halves the view's
    // angle); the camera itself never changes it.
    float zoom = 1.0f;

    // Stores the four values and rebuilds the projection.
    void setPerspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    // Rebuilds the projection from the stored fov, zoom, aspect and planes.
    void updateProjection();

    void setPosition(const Vector3& position);
    void setPosition(float x, float y, float z) { setPosition(Vector3(x, y, z)); }
    // Turns the eye towards the target with the given up direction. Without a
    // defined orientation (the target at the eye, or up along the line of
    // sight) the camera keeps the orientation it had.
    void lookAt(const Vector3& target, const Vector3& up);
    void lookAt(const Vector3& target) { lookAt(target, Vector3(0.0f, 1.0f, 0.0f)); }
    void resetOrientation();
    // Turns the eye: orientation = orientation x (Rz(roll) Rx(pitch) Ry(yaw)),
    // radians. From the reset orientation this is the attitude itself; on an
    // already turned eye the turn acts before it, about the world's axes.
    void rotate(float pitch, float yaw, float roll);
    // view = rotation of the orientation x translation by -position.
    void updateViewMatrix();

    // A head-mounted display's eye: both matrices replace the camera's own
    // until cleared. Clearing keeps the stored pair.
    void setOverrideMatrices(const Matrix& projection, const Matrix& view);
    void clearOverrideMatrices() { overrideActive_ = false; }
    bool overrideActive() const { return overrideActive_; }

    const Matrix& projectionMatrix() const { return overrideActive_ ? overrideProjection_ : projection_; }
    const Matrix& viewMatrix() const { return overrideActive_ ? overrideView_ : view_; }

    const Vector3& position() const { return position_; }
    const Quaternion& orientation() const { return orientation_; }
    float aspect() const { return aspect_; }
    float nearPlane() const { return nearPlane_; }
    float farPlane() const { return farPlane_; }

    // The eye's axes in world coordinates.
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

private:
    float aspect_ = 1.0f;
    float nearPlane_ = 1.0f;
    float farPlane_ = 2.0f;
    Vector3 position_;
    Quaternion orientation_;
    Matrix projection_;
    Matrix view_;
    bool overrideActive_ = false;
    Matrix overrideProjection_;
    Matrix overrideView_;
};
