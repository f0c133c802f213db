/*
 * Converts a rotation between a quaternion and the rotation part of a 16-float matrix; fromMatrix
 * reads the same element positions that toMatrix writes, so a round trip gives the quaternion back
 * up to sign.
 */
#include "data/Quaternion.h"

#include <cmath>

Matrix& Quaternion::toMatrix(Matrix& out) const
{
    // The elements not set below (the translation) are left as clear sets them.
    out.clear();
    out.e[0] = 1.0f - 2.0f * (y * y + z * z);
    out.e[1] = 2.0f * (x * y - w * z);
    out.e[2] = 2.0f * (x * z + w * y);
    out.e[4] = 2.0f * (x * y + w * z);
    out.e[5] = 1.0f - 2.0f * (x * x + z * z);
    out.e[6] = 2.0f * (y * z - w * x);
    out.e[8] = 2.0f * (x * z - w * y);
    out.e[9] = 2.0f * (y * z + w * x);
    out.e[10] = 1.0f - 2.0f * (x * x + y * y);
    out.e[15] = 1.0f;
    return out;
}

Quaternion& Quaternion::fromMatrix(const Matrix& matrix)
{
    const float* e = matrix.e;
    const float trace = e[0] + e[5] + e[10];
    if (trace > 0.0f) {
        // For a unit quaternion trace + 1 = 4w², so s = 2w and f = 1/(4w); the identity has trace
        // 3, so s = 2 and w = 1.
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        w = s * 0.5f;
        x = (e[9] - e[6]) * f;
        y = (e[2] - e[8]) * f;
        z = (e[4] - e[1]) * f;
        return *this;
    }

    // From the largest diagonal element; ties go to the lower axis.
    int i = e[5] > e[0] ? 1 : 0;
    if (e[10] > e[5 * i]) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float q[3];
    // s is twice the largest vector component: 180 degrees about x gives diagonal (1, -1, -1), so
    // i = 0, s = 2 and x = 1.
    float s = std::sqrt(e[5 * i] - (e[5 * j] + e[5 * k]) + 1.0f);
    q[i] = s * 0.5f;
    // A zero s (an all-zero rotation part) is kept so the other components come out 0, not
    // infinite.
    if (s != 0.0f) s = 0.5f / s;
    w = (e[4 * k + j] - e[4 * j + k]) * s;
    q[j] = (e[4 * j + i] + e[4 * i + j]) * s;
    q[k] = (e[4 * k + i] + e[4 * i + k]) * s;
    x = q[0];
    y = q[1];
    z = q[2];
    return *this;
}
