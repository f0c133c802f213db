/*
 * Unit tests for Matrix, Quaternion and Vector3 rotations that run without a GL context. A Matrix
 * is 16 floats in e, stored column by column: element e[4 * c + r] is row r, column c, and
 * e[12..14] hold the translation. Most tests build a rotation through the local rotation helper
 * and then compare transformed points or whole matrices, with a tolerance where sin and cos round.
 * They use exact equality where two calls must give the same floats. The Quaternion tests check
 * that toMatrix writes the transpose of the matching rotation, and that fromMatrix recovers the
 * quaternion through each of its branches.
 */
#include <gtest/gtest.h>

#include "data/Matrix.h"
#include "data/Quaternion.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// A quarter turn in radians, the unit Matrix::rotate takes.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Compares components with an absolute tolerance, 1e-5 by default, so rounding in sin and cos does
// not fail a check.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const Matrix& a, const Matrix& b, float tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.e[i], b.e[i], tol) << "element " << i;
}

// A default Matrix is the identity, so the result is the bare rotation with no translation.
Matrix rotation(float angle, float x, float y, float z)
{
    Matrix m;
    m.rotate(angle, x, y, z);
    return m;
}

} // namespace

TEST(Matrix, StartsAsIdentityAndClears)
{
    Matrix m;
    // Only 0, 5, 10 and 15 satisfy i % 5 == 0 in 0..15, and those are the diagonal slots.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.e[i], i % 5 == 0 ? 1.0f : 0.0f);
    m.clear();
    for (float v : m.e) EXPECT_EQ(v, 0.0f);
    m.setIdentity();
    EXPECT_EQ(m, Matrix());
}

TEST(Matrix, RotationsAreRightHanded)
{
    struct Case { const char* name; Vector3 flags; Vector3 from, to; };
    const Case cases[] = {
        {"about X: y to z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about X: z to -y", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"about Y: z to x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"about Y: x to -z", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"about Z: x to y", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"about Z: y to -x", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a counterclockwise quarter turn seen from the positive axis; for example,
        // about Z, (1,0,0) goes to (0,1,0).
        expectNear(transformPoint(c.from, rotation(kHalfPi, c.flags.x, c.flags.y, c.flags.z)), c.to);
    }

    const Matrix z = rotation(kHalfPi, 0, 0, 1);
    EXPECT_NEAR(z.e[0], 0.0f, 1e-6f);
    // e[1] is row 1, column 0, which holds sin(pi/2); the test expects it to round to exactly 1,
    // while the cosine slots only come near zero.
    EXPECT_EQ(z.e[1], 1.0f);
    EXPECT_EQ(z.e[4], -1.0f);
    EXPECT_NEAR(z.e[5], 0.0f, 1e-6f);
}

TEST(Matrix, SeveralFlagsTurnInTurnByTheWholeAngle)
{
    const float a = 0.7f;
    Matrix expected = rotation(a, 1, 0, 0);
    expected.multiply(rotation(a, 0, 1, 0));
    // Exact equality means rotate with two flags takes the same float steps as an X turn followed
    // by a Y turn, each through the whole angle a.
    EXPECT_EQ(rotation(a, 1, 1, 0), expected);

    Matrix all = rotation(a, 1, 0, 0);
    all.multiply(rotation(a, 0, 1, 0));
    all.multiply(rotation(a, 0, 0, 1));
    EXPECT_EQ(rotation(a, 2, -1, 0.5f), all);  // any non-zero value is a flag
    // NaN is non-zero, so it counts as a set flag; with all three flags zero the matrix stays the
    // identity.
    EXPECT_EQ(rotation(a, std::numeric_limits<float>::quiet_NaN(), 0, 0), rotation(a, 1, 0, 0));
    EXPECT_EQ(rotation(a, 0, 0, 0), Matrix());
}

TEST(Matrix, OperationsPostMultiply)
{
    // this x T x R: a point is turned first, then moved.
    Matrix m;
    // Worked example: (1,0,0) is turned to (0,1,0) and then moved by (1,0,0), ending at (1,1,0).
    m.translate(1, 0, 0);
    m.rotate(kHalfPi, 0, 0, 1);
    expectNear(transformPoint({1, 0, 0}, m), {1, 1, 0});

    Matrix a = rotation(0.3f, 0, 1, 0);
    a.setTranslation(4, 5, 6);
    const Matrix b = rotation(1.1f, 1, 0, 0);
    Matrix ab = a;
    ab.multiply(b);
    const Vector3 p{0.5f, -2, 3};
    // Applying ab to a point equals applying b first and then a.
    expectNear(transformPoint(p, ab), transformPoint(transformPoint(p, b), a));
}

TEST(Matrix, TranslateOnARotationMovesAlongTheRotatedAxes)
{
    const Matrix r = rotation(0.9f, 0, 1, 1);
    Matrix m = r;
    m.translate(1, 2, 3);
    const Vector3 moved = transformPoint({1, 2, 3}, r);
    // translate adds R times (1,2,3) to the translation column and leaves the other 13 elements as
    // they were.
    EXPECT_NEAR(m.e[12], moved.x, 1e-6f);
    EXPECT_NEAR(m.e[13], moved.y, 1e-6f);
    EXPECT_NEAR(m.e[14], moved.z, 1e-6f);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}) EXPECT_EQ(m.e[i], r.e[i]);

    Matrix s = r;
    // setTranslation overwrites e[12..14] outright and does not compose with the rotation.
    s.setTranslation(7, 8, 9);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.e[i], r.e[i]);
    EXPECT_EQ(s.e[12], 7.0f);
    EXPECT_EQ(s.e[14], 9.0f);
    EXPECT_EQ(s.e[15], 1.0f);
}

TEST(Matrix, RigidInverseUndoesARotationAndTranslation)
{
    Matrix m = rotation(0.5f, 0, 1, 0);
    m.setTranslation(10, 0, 0);
    Matrix inv;
    // inv times m must come back to the identity, with the bottom row 0, 0, 0, 1.
    m.rigidInverse(inv);
    Matrix product = inv;
    product.multiply(m);
    expectNear(product, Matrix());
    EXPECT_EQ(inv.e[3], 0.0f);
    EXPECT_EQ(inv.e[15], 1.0f);

    Matrix general = rotation(1.3f, 1, 1, 0);
    general.setTranslation(-3, 2, 5);
    Matrix self = general;
    // rigidInverse returns its target, and passing the matrix itself as the target works.
    EXPECT_EQ(&self.rigidInverse(self), &self);  // in place
    Matrix back = general;
    back.multiply(self);
    expectNear(back, Matrix());
}

TEST(Matrix, TransformPointIgnoresTheBottomRow)
{
    Matrix m = rotation(0.4f, 0, 0, 1);
    m.setTranslation(1, 2, 3);
    Matrix skewed = m;
    // e[3], e[7], e[11] and e[15] form the bottom row; the point must come out the same as with m,
    // so there is no divide by w.
    skewed.e[3] = 5;
    skewed.e[7] = -7;
    skewed.e[11] = 9;
    skewed.e[15] = 0;
    const Vector3 p{2, -1, 4};
    Vector3 out;
    EXPECT_EQ(&transformPoint(p, out, skewed), &out);
    EXPECT_EQ(out, transformPoint(p, m));
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    // Turning (2,-1,4) by 0.4 about z gives (2c + s, 2s - c, 4); adding the translation (1,2,3)
    // gives these values, with z = 7.
    expectNear(out, {2 * c + s + 1, 2 * s - c + 2, 7});
}

TEST(Matrix, TransformVec4UsesTheWholeMatrix)
{
    Matrix m;
    m.setTranslation(1, 2, 3);
    // w' = 0.5 * 2 + 2 = 3. The translation is scaled by w = 2: x' = 2 + 2 = 4, y' = 3 + 4 = 7, z'
    // = 4 + 6 = 10.
    m.e[3] = 0.5f;  // a bottom row that mixes x into w
    float v[4] = {2, 3, 4, 2};
    float out[4];
    EXPECT_EQ(m.transformVec4(out, v), out);
    EXPECT_FLOAT_EQ(out[0], 4);
    EXPECT_FLOAT_EQ(out[1], 7);
    EXPECT_FLOAT_EQ(out[2], 10);
    EXPECT_FLOAT_EQ(out[3], 3);
    m.transformVec4(v, v);  // in place
    EXPECT_FLOAT_EQ(v[0], 4);
    EXPECT_FLOAT_EQ(v[3], 3);
}

TEST(Matrix, TransposeSwapsRowsAndColumns)
{
    Matrix m;
    for (int i = 0; i < 16; ++i) m.e[i] = static_cast<float>(i);
    Matrix t = m;
    t.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.e[4 * c + r], m.e[4 * r + c]);
    t.transpose();
    EXPECT_EQ(t, m);
}

TEST(Quaternion, ToMatrixWritesTheInverseRotation)
{
    // The constructor's order is w, x, y, z, so the half-angle cosine comes first: q below, with
    // half-angle 0.5, is a turn of 1 radian.
    const Quaternion identity;
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    Matrix m;
    m.e[12] = 5;
    // toMatrix writes every element, so the 5 placed in e[12] is cleared as well.
    EXPECT_EQ(identity.toMatrix(m), Matrix());

    // A turn of 1 radian about Z: the matrix is the transpose of Rz(1).
    const Quaternion q(std::cos(0.5f), 0, 0, std::sin(0.5f));
    Matrix out;
    q.toMatrix(out);
    EXPECT_NEAR(out.e[1], -std::sin(1.0f), 1e-6f);
    EXPECT_NEAR(out.e[4], std::sin(1.0f), 1e-6f);
    Matrix rz = rotation(1.0f, 0, 0, 1);
    rz.transpose();
    expectNear(out, rz, 1e-6f);
}

TEST(Quaternion, FromMatrixRoundTripsThroughEveryBranch)
{
    struct Case { const char* name; Quaternion q; };
    const Case cases[] = {
        {"trace above zero", {0.9f, 0.1f, -0.3f, 0.2f}},
        {"largest x", {0.1f, 0.9f, 0.3f, -0.2f}},
        {"largest y", {-0.2f, 0.3f, 0.9f, 0.1f}},
        {"largest z", {0.05f, -0.2f, 0.1f, 0.95f}},
        {"half turn about x", {0, 1, 0, 0}},
        {"half turn about y", {0, 0, 1, 0}},
        {"half turn about z", {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.q;
        const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        // toMatrix is given a unit quaternion, so the round trip can match within 1e-5.
        q = {q.w / n, q.x / n, q.y / n, q.z / n};
        Matrix m;
        q.toMatrix(m);
        // The 7s make sure fromMatrix overwrites all four components.
        Quaternion back(7, 7, 7, 7);
        EXPECT_EQ(&back.fromMatrix(m), &back);
        // q and -q stand for the same rotation, so back is flipped to the sign nearer q before
        // comparing.
        const float sign = (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
    }
}

TEST(Quaternion, FromMatrixTiesGoToTheLowerAxis)
{
    // A half turn about (1, -1, 0)/sqrt 2: e0 = e5 = 0, e10 = -1. Taking x as
    // the axis gives x > 0; taking y would give y > 0 and x < 0.
    const float h = std::sqrt(0.5f);
    Matrix m;
    Quaternion(0, h, -h, 0).toMatrix(m);
    // Guards the premise: without an exact tie, the checks below would not test how ties are
    // broken.
    ASSERT_EQ(m.e[0], m.e[5]);
    Quaternion q;
    q.fromMatrix(m);
    EXPECT_NEAR(q.x, h, 1e-6f);
    EXPECT_NEAR(q.y, -h, 1e-6f);

    // A trace of exactly 0 takes the diagonal branch.
    Matrix zeroTrace;
    // clear zeroes all 16 elements; y and z are only required to be finite.
    zeroTrace.clear();
    Quaternion z;
    z.fromMatrix(zeroTrace);
    EXPECT_EQ(z.x, 0.5f);
    EXPECT_EQ(z.w, 0.0f);
    EXPECT_TRUE(std::isfinite(z.y) && std::isfinite(z.z));
}

TEST(Vector3, RotateByRotationVectorFollowsRodrigues)
{
    const float third = 2.0f * std::numbers::pi_v<float> / 3.0f;
    // k * sqrt(3) = 2pi/3, so the vector (k, k, k) has the angle as its length.
    const float k = third / std::sqrt(3.0f);
    Vector3 out;
    // A third of a turn about (1, 1, 1) cycles the axes.
    expectNear(Vector3(1, 0, 0).rotateByRotationVector(out, {k, k, k}), {0, 1, 0});
    // About z it agrees with the matrix rotation.
    const Vector3 p{0.3f, -1.2f, 2};
    expectNear(p.rotateByRotationVector(out, {0, 0, 0.8f}), transformPoint(p, rotation(0.8f, 0, 0, 1)));
    // The length of the rotation vector is the angle.
    expectNear(Vector3(0, 1, 0).rotateByRotationVector(out, {kHalfPi, 0, 0}), {0, 0, 1});

    Vector3 inPlace{1, 0, 0};
    inPlace.rotateByRotationVector({0, 0, kHalfPi});
    expectNear(inPlace, {0, 1, 0});

    // Below 1e-7 the vector is left exactly as it is.
    const Vector3 v{1.5f, -2, 3};
    // The length here is 1e-8, and EXPECT_EQ requires the result to match v exactly.
    EXPECT_EQ(v.rotateByRotationVector(out, {0, 0, 1e-8f}), v);
}
