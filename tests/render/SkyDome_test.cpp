/*
 * Tests the sky dome's colour gradients and its drawing. upper and lower map a height fraction to
 * a colour, and draw builds horizontal rings of triangle strips on a sphere around the eye, taking
 * those colours at each ring's edges. The tests record the strips and the render state through a
 * RecordingEmitter and check the state draw puts back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/SkyDome.h"
#include "support/RecordingEmitter.h"

TEST(SkyDome, UpperGradient)
{
    // The rows at t = 0, 0.08, 0.25, 0.6 and 1 hold the stops, and the rows between them expect
    // their average, e.g. 0.425 expects r = (0.4 + 0.18) / 2 = 0.29; t outside 0..1 expects the
    // end colours.
    const struct {
        float t, r, g, b;
    } cases[] = {{-1.0f, 1.0f, 1.0f, 1.0f},  {0.0f, 1.0f, 1.0f, 1.0f},      {0.04f, 0.86f, 0.915f, 0.985f},
                 {0.08f, 0.72f, 0.83f, 0.97f}, {0.25f, 0.4f, 0.62f, 0.92f},  {0.425f, 0.29f, 0.53f, 0.87f},
                 {0.6f, 0.18f, 0.44f, 0.82f},  {0.8f, 0.13f, 0.36f, 0.77f},  {1.0f, 0.08f, 0.28f, 0.72f},
                 {2.0f, 0.08f, 0.28f, 0.72f}};
    for (const auto& c : cases) {
        const SkyDome::Color s = SkyDome::upper(c.t);
        EXPECT_NEAR(s.r, c.r, 1e-5f) << c.t;
        EXPECT_NEAR(s.g, c.g, 1e-5f) << c.t;
        EXPECT_NEAR(s.b, c.b, 1e-5f) << c.t;
    }
}

TEST(SkyDome, LowerHalfDarkensTowardsTheNadir)
{
    const SkyDome::Color horizon = SkyDome::lower(0.0f);
    EXPECT_FLOAT_EQ(horizon.r, 1.0f);
    EXPECT_FLOAT_EQ(horizon.b, 1.0f);
    // The expected values fit 1 - k·t² with k = (0.48, 0.53, 0.65): at t = 0.5 the drop is k·0.25,
    // and at t = 1 it gives 0.52, 0.47, 0.35.
    const SkyDome::Color half = SkyDome::lower(0.5f);
    EXPECT_FLOAT_EQ(half.r, 1.0f - 0.48f * 0.25f);
    EXPECT_FLOAT_EQ(half.g, 1.0f - 0.53f * 0.25f);
    EXPECT_FLOAT_EQ(half.b, 1.0f - 0.65f * 0.25f);
    const SkyDome::Color nadir = SkyDome::lower(1.0f);
    EXPECT_FLOAT_EQ(nadir.r, 0.52f);
    EXPECT_FLOAT_EQ(nadir.g, 0.47f);
    EXPECT_FLOAT_EQ(nadir.b, 0.35f);
}

TEST(SkyDome, RingsAroundTheEye)
{
    vftest::RecordingEmitter gl;
    const Vector3 eye(100.0f, 2000.0f, -300.0f);
    const float radius = 156800.0f;
    // 12 rings per half give 24 strips; each strip of 48 segments has 49 columns of two vertices,
    // the last column repeating the first to close the ring.
    SkyDome::draw(gl, eye, radius, 12, 48, false);
    ASSERT_EQ(gl.batches.size(), 24u);
    EXPECT_TRUE(gl.errors.empty());
    for (const auto& b : gl.batches) {
        EXPECT_EQ(b.primitive, Primitive::TriangleStrip);
        ASSERT_EQ(b.vertices.size(), 2u * 49);
        // Drawn over everything, unfogged, writing depth, from both sides.
        EXPECT_EQ(b.state.depthFunc, CompareFunc::Always);
        EXPECT_TRUE(b.state.depthTest);
        EXPECT_TRUE(b.state.depthMask);
        EXPECT_FALSE(b.state.fog);
        EXPECT_FALSE(b.state.cullFace);
        for (const auto& v : b.vertices) {
            const float d = std::sqrt((v.x - eye.x) * (v.x - eye.x) + (v.y - eye.y) * (v.y - eye.y) +
                                      (v.z - eye.z) * (v.z - eye.z));
            // A relative tolerance, since at this radius float rounding reaches a few units.
            ASSERT_NEAR(d, radius, radius * 1e-5f);
        }
    }
    // The first ring starts white at the horizon (eye height), the twelfth
    // ends at the zenith in the deepest blue; the lower half starts white
    // at the horizon too and ends at the nadir.
    const auto& first = gl.batches[0].vertices;
    EXPECT_FLOAT_EQ(first[0].y, eye.y);
    EXPECT_FLOAT_EQ(first[0].r, 1.0f);
    EXPECT_FLOAT_EQ(first[0].x, eye.x + radius);
    // The first ring's upper edge takes the colour one twelfth of the way up.
    EXPECT_FLOAT_EQ(first[1].r, SkyDome::upper(1.0f / 12.0f).r);
    const auto& zenith = gl.batches[11].vertices;
    EXPECT_NEAR(zenith[1].y, eye.y + radius, 1.0f);
    EXPECT_FLOAT_EQ(zenith[1].b, 0.72f);
    const auto& lower = gl.batches[12].vertices;
    EXPECT_FLOAT_EQ(lower[0].g, 1.0f);
    EXPECT_LT(lower[1].y, eye.y);
    const auto& nadir = gl.batches[23].vertices;
    EXPECT_NEAR(nadir[1].y, eye.y - radius, 1.0f);
    EXPECT_FLOAT_EQ(nadir[1].b, 0.35f);

    // Afterwards: depth LESS with writes, culling on, fog as it was.
    EXPECT_EQ(gl.state.depthFunc, CompareFunc::Less);
    EXPECT_TRUE(gl.state.depthMask);
    EXPECT_TRUE(gl.state.cullFace);
    EXPECT_FALSE(gl.state.fog);
}

TEST(SkyDome, FogComesBackAndNoRingsDrawNothing)
{
    vftest::RecordingEmitter gl;
    gl.enable(Capability::Fog);
    // With no rings nothing is drawn, yet fog, which was on before, is on again afterwards along
    // with the rest of the restored state.
    SkyDome::draw(gl, Vector3(), 1000.0f, 0, 48, true);
    EXPECT_TRUE(gl.batches.empty());
    EXPECT_TRUE(gl.state.fog);
    EXPECT_TRUE(gl.state.cullFace);
    EXPECT_EQ(gl.state.depthFunc, CompareFunc::Less);
    // No segments would divide by zero: nothing either.
    SkyDome::draw(gl, Vector3(), 1000.0f, 12, 0, true);
    EXPECT_TRUE(gl.batches.empty());
}
