#include "render/Camera.h"

#include <cmath>
#include <numbers>

void Camera::setPerspective(float fovDegrees, float aspect, float nearPlane, float farPlane)
{
    fov = fovDegrees;
    aspect_ = aspect;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    updateProjection();
}

void Camera::updateProjection()
{
    // The angle is divided by the zoom in single precision, the tangent taken
    // in double, as the projection has always been computed.
    const float angle = fov / zoom;
    const double t = std::tan(static_cast<double>(angle) * std::numbers::pi / 180.0 * 0.5);
    const float f = static_cast<float>(1.0 / t);
    projection_.clear();
    projection_.e[0] = f / aspect_;
    projection_.e[5] = f;
    projection_.e[10] = (nearPlane_ + farPlane_) / (nearPlane_ - farPlane_);
    projection_.e[11] = -1.0f;
    projection_.e[14] = 2.0f * nearPlane_ * farPlane_ / (nearPlane_ - farPlane_);
}

void Camera::setPosition(const Vector3& position)
{
    position_ = position;
    updateViewMatrix();
}

void Camera::lookAt(const Vector3& target, const Vector3& up)
{
    const Vector3 d = position_ - target;
    const Vector3 side = up.cross(d);
    const float dLength = d.length();
    const float sideLength = side.length();
    // A target at the eye, or an up along the line of sight, leaves no
    // orientation to take: a NaN view would blank the frame, so the camera
    // keeps looking the way it did. The side test is relative, so that a far
    // target seen almost straight down still counts as along the line.
    if (!(dLength > 0.0f) || !(sideLength > 1e-6f * dLength * up.length()) || !std::isfinite(sideLength)) {
        updateViewMatrix();
        return;
    }
    const Vector3 z = d * (1.0f / dLength);
    const Vector3 x = side * (1.0f / sideLength);
    const Vector3 y = z.cross(x);

    Matrix r;
    r.e[0] = x.x;
    r.e[1] = y.x;
    r.e[2] = z.x;
    r.e[4] = x.y;
    r.e[5] = y.y;
    r.e[6] = z.y;
    r.e[8] = x.z;
    r.e[9] = y.z;
    r.e[10] = z.z;
    orientation_.fromMatrix(r);
    updateViewMatrix();
}

void Camera::resetOrientation()
{
    orientation_.fromMatrix(Matrix());
    updateViewMatrix();
}

void Camera::rotate(float pitch, float yaw, float roll)
{
    Matrix p;
    p.rotate(roll, 0.0f, 0.0f, 1.0f);
    p.rotate(pitch, 1.0f, 0.0f, 0.0f);
    p.rotate(yaw, 0.0f, 1.0f, 0.0f);
    Matrix m;
    orientation_.toMatrix(m);
    m.multiply(p);
    orientation_.fromMatrix(m);
    updateViewMatrix();
}

void Camera::updateViewMatrix()
{
    Matrix t;
    t.setTranslation(-position_.x, -position_.y, -position_.z);
    orientation_.toMatrix(view_);
    view_.multiply(t);
}

void Camera::setOverrideMatrices(const Matrix& projection, const Matrix& view)
{
    overrideProjection_ = projection;
    overrideView_ = view;
    overrideActive_ = true;
}

Vector3 Camera::forward() const
{
    Matrix r;
    orientation_.toMatrix(r);
    return Vector3(-r.e[2], -r.e[6], -r.e[10]);
}

Vector3 Camera::right() const
{
    Matrix r;
    orientation_.toMatrix(r);
    return Vector3(r.e[0], r.e[4], r.e[8]);
}

Vector3 Camera::up() const
{
    Matrix r;
    orientation_.toMatrix(r);
    return Vector3(r.e[1], r.e[5], r.e[9]);
}
