/*
 * Implements the column-major matrix operations. Products build each element from a row of this
 * and a column of the other. Rotations are made as single-axis matrices and post-multiplied. The
 * inverse and transform helpers copy their input before writing, so the output may alias it.
 */
#include "data/Matrix.h"

#include <cmath>
#include <cstring>

namespace {

// A rotation about one axis by (c, s) = (cos, sin) of the angle; `a` and `b`
// are the two axes turned, a towards b.
Matrix axisRotation(int a, int b, float c, float s)
{
    // Starts as the identity, so only the four entries of the turned plane change. For a = 0, b =
    // 1 (about Z), column 0 becomes (c, s, 0, 0), which sends the x axis to (cos, sin): towards y.
    Matrix r;
    r.e[4 * a + a] = c;
    r.e[4 * b + b] = c;
    r.e[4 * a + b] = s;   // row b, column a
    r.e[4 * b + a] = -s;  // row a, column b
    return r;
}

} // namespace

void Matrix::clear()
{
    // An all-zero bit pattern is 0.0f for IEEE floats.
    std::memset(e, 0, sizeof e);
}

void Matrix::setIdentity()
{
    clear();
    e[0] = e[5] = e[10] = e[15] = 1.0f;
}

void Matrix::multiply(const Matrix& other)
{
    // The sums are gathered apart from e because every element reads a whole row of e. This also
    // lets other be this matrix itself.
    float result[16];
    // Element (r, c) is the sum over k of this(r, k) times other(k, c), that is e[4k + r] times
    // other.e[4c + k].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[4 * c + r] = e[r] * other.e[4 * c] + e[4 + r] * other.e[4 * c + 1] +
                                e[8 + r] * other.e[4 * c + 2] + e[12 + r] * other.e[4 * c + 3];
    std::memcpy(e, result, sizeof e);
}

void Matrix::setTranslation(float x, float y, float z)
{
    e[12] = x;
    e[13] = y;
    e[14] = z;
}

// On the identity this just adds x, y and z to e12..e14.
void Matrix::translate(float x, float y, float z)
{
    // Only the last column of this x T differs from this.
    for (int r = 0; r < 4; ++r) e[12 + r] += e[r] * x + e[4 + r] * y + e[8 + r] * z;
}

void Matrix::rotate(float angle, float x, float y, float z)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // rotate(a, 1, 0, 1) gives this x Rx(a) x Rz(a), each by the full angle a.
    if (x != 0.0f) multiply(axisRotation(1, 2, c, s));  // y towards z
    if (y != 0.0f) multiply(axisRotation(2, 0, c, s));  // z towards x
    if (z != 0.0f) multiply(axisRotation(0, 1, c, s));  // x towards y
}

void Matrix::transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = e[4 * c + r];
            e[4 * c + r] = e[4 * r + c];
            e[4 * r + c] = t;
        }
}

Matrix& Matrix::rigidInverse(Matrix& out) const
{
    // Reads go through this copy, since out may be this matrix.
    const Matrix m = *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.e[4 * c + r] = m.e[4 * r + c];
    // Each is minus the dot product of one rotation column with t, which is one row of R^T t.
    out.e[12] = -(m.e[0] * m.e[12] + m.e[1] * m.e[13] + m.e[2] * m.e[14]);
    out.e[13] = -(m.e[4] * m.e[12] + m.e[5] * m.e[13] + m.e[6] * m.e[14]);
    out.e[14] = -(m.e[8] * m.e[12] + m.e[9] * m.e[13] + m.e[10] * m.e[14]);
    out.e[3] = out.e[7] = out.e[11] = 0.0f;
    out.e[15] = 1.0f;
    return out;
}

float* Matrix::transformVec4(float* out, const float* v) const
{
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    for (int r = 0; r < 4; ++r) out[r] = e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r] * w;
    return out;
}

bool Matrix::operator==(const Matrix& o) const
{
    // The comparison is exact: -0 equals 0, and a matrix holding a NaN is unequal to itself.
    for (int i = 0; i < 16; ++i)
        if (e[i] != o.e[i]) return false;
    return true;
}

Vector3& transformPoint(const Vector3& point, Vector3& out, const Matrix& matrix)
{
    const float* m = matrix.e;
    const Vector3 p = point;
    out.x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    out.y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    out.z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    return out;
}

Vector3 transformPoint(const Vector3& point, const Matrix& matrix)
{
    Vector3 out;
    return transformPoint(point, out, matrix);
}
