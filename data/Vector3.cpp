/*
 * Computes a vector's length and turns a vector about the axis and angle packed into a rotation
 * vector.
 */
#include "data/Vector3.h"

#include <cmath>

float Vector3::length() const
{
    return std::sqrt(dot(*this));
}

Vector3& Vector3::rotateByRotationVector(Vector3& out, const Vector3& v) const
{
    const float angle = v.length();
    // A near-zero angle gives no usable axis to divide by, so the vector is copied unchanged.
    if (angle < 1e-7f) {
        out = *this;
        return out;
    }
    const Vector3 k = v * (1.0f / angle);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vector3 p = *this;
    out = p * c + k.cross(p) * s + k * (k.dot(p) * (1.0f - c));
    return out;
}
