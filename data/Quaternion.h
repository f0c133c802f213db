#pragma once
#include "data/Matrix.h"

// A rotation as four floats {w, x, y, z}. Its matrix form is the transpose of
// the usual rotation matrix of the quaternion (the inverse rotation): the
// cameras keep the rotation of the world into the camera frame and use that
// matrix directly as their view rotation.
class Quaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The identity rotation (1, 0, 0, 0).
    constexpr Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

    // Writes the rotation into out (translation zero, e15 = 1). Returns out.
    Matrix& toMatrix(Matrix& out) const;
    // Sets this quaternion from the rotation part of a matrix laid out as
    // toMatrix writes it; toMatrix then fromMatrix gives a unit quaternion
    // back up to sign. Returns this.
    Quaternion& fromMatrix(const Matrix& matrix);
};
