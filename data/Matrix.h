#pragma once
#include "data/Vector3.h"

// A 4x4 float matrix in the layout OpenGL's fixed-function pipeline takes:
// column-major, element (row r, column c) at e[4c + r], the translation in
// e12..e14, transforming column vectors M x (x, y, z, 1). Operations
// post-multiply (this = this x other), so the last one applied is the first
// to act on a vector. Rotations are right-handed: a positive angle about Z
// turns the x axis towards the y axis.
class Matrix {
public:
    float e[16];

    // The identity.
    Matrix() { setIdentity(); }

    float* data() { return e; }
    const float* data() const { return e; }

    void clear();
    void setIdentity();
    // this = this x other.
    void multiply(const Matrix& other);
    // e12, e13, e14 = x, y, z; nothing else changes.
    void setTranslation(float x, float y, float z);
    // this = this x T(x, y, z).
    void translate(float x, float y, float z);
    // Angle in radians. x, y and z are flags, not an axis: for each non-zero
    // flag (NaN counts as set), in the order X, Y, Z, this = this x R(angle)
    // about that axis, every flagged axis turning by the whole angle.
    void rotate(float angle, float x, float y, float z);
    void transpose();
    // out = the inverse of this rotation-plus-translation matrix: transposed
    // rotation, translation -(R^T t), bottom row 0 0 0 1. out may be this.
    Matrix& rigidInverse(Matrix& out) const;
    // out = this x v for a 4-vector; out may be v. Returns out.
    float* transformVec4(float* out, const float* v) const;

    bool operator==(const Matrix& o) const;
};

// out = the first three components of matrix x (x, y, z, 1), without dividing
// by w (the bottom row is ignored). Returns out.
Vector3& transformPoint(const Vector3& point, Vector3& out, const Matrix& matrix);
// The same, returning the transformed point.
Vector3 transformPoint(const Vector3& point, const Matrix& matrix);
