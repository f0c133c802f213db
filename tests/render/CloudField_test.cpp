#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "render/CloudField.h"
#include "support/RecordingEmitter.h"

namespace {

AreaCloud cloudAt(float x, float z, float shade = 1.0f)
{
    AreaCloud c;
    c.x = x;
    c.y = 5000.0f;
    c.z = z;
    c.shade = shade;
    return c;
}

} // namespace

TEST(CloudField, CandidatesInTheSquareFarthestFirst)
{
    const Vector3 eye(1000.0f, 3000.0f, -2000.0f);
    const float d = 10000.0f;
    const std::vector<AreaCloud> clouds = {
        cloudAt(1000.0f, -2000.0f),           // 0: right over the eye
        cloudAt(10999.0f, 7999.0f),           // 1: in the square's corner, farther than d
        cloudAt(11001.0f, -2000.0f),          // 2: just outside on x
        cloudAt(1000.0f, -12001.0f),          // 3: just outside on z
        cloudAt(-9000.0f, -2000.0f),          // 4: on the square's edge
        cloudAt(4000.0f, 2000.0f),            // 5: 5000 away
        cloudAt(std::numeric_limits<float>::quiet_NaN(), 0.0f),  // 6: nowhere
    };
    std::vector<size_t> order = {42};
    CloudField::candidates(clouds, eye, d, order);
    EXPECT_EQ(order, (std::vector<size_t>{1, 4, 5, 0}));

    // An eye at infinity sees none (and nothing unordered is sorted).
    CloudField::candidates(clouds, Vector3(INFINITY, 0.0f, 0.0f), INFINITY, order);
    EXPECT_TRUE(order.empty());
}

TEST(CloudField, PuffsAreBandedEllipsoidsFadingDownwards)
{
    std::vector<AreaCloud> clouds = {cloudAt(100.0f, 200.0f, 0.8f), cloudAt(-500.0f, 0.0f, 0.5f)};
    clouds[0].puffs.push_back({10.0f, 20.0f, 30.0f, 400.0f, 100.0f, 200.0f});
    clouds[0].puffs.push_back({0.0f, 0.0f, 0.0f, 50.0f, 50.0f, 50.0f});
    clouds[1].puffs.push_back({0.0f, 0.0f, 0.0f, 60.0f, 60.0f, 60.0f});
    vftest::RecordingEmitter gl;
    CloudField::draw(gl, clouds, {1, 0});
    // Three puffs of six bands.
    ASSERT_EQ(gl.batches.size(), 18u);
    EXPECT_TRUE(gl.errors.empty());
    for (const auto& b : gl.batches) {
        EXPECT_EQ(b.primitive, Primitive::TriangleStrip);
        EXPECT_EQ(b.vertices.size(), 26u);
        EXPECT_FALSE(b.state.depthTest);
        EXPECT_FALSE(b.state.depthMask);
        EXPECT_FALSE(b.state.cullFace);
        EXPECT_TRUE(b.state.blend);
        EXPECT_EQ(b.state.blendSource, BlendFactor::SrcAlpha);
        EXPECT_EQ(b.state.blendDestination, BlendFactor::OneMinusSrcAlpha);
    }
    // Cloud 1 comes first: its lowest point is transparent.
    const auto& bottom = gl.batches[0].vertices;
    EXPECT_NEAR(bottom[0].y, 5000.0f - 60.0f, 1e-3f);
    EXPECT_NEAR(bottom[0].a, 0.0f, 1e-6f);
    // Cloud 0's first puff: band 3 starts at the equator, half transparent
    // (times the cloud's opacity), at the radii around the puff's centre.
    const auto& equator = gl.batches[6 + 3].vertices;
    EXPECT_NEAR(equator[0].a, 0.5f * 0.8f, 1e-6f);
    EXPECT_NEAR(equator[0].x, 110.0f + 400.0f, 1e-3f);
    EXPECT_NEAR(equator[0].y, 5020.0f, 1e-3f);
    EXPECT_NEAR(equator[0].z, 230.0f, 1e-3f);
    // A quarter turn later (column 3) the point lies at the z radius.
    EXPECT_NEAR(equator[6].x, 110.0f, 1e-2f);
    EXPECT_NEAR(equator[6].z, 230.0f + 200.0f, 1e-3f);
    // The top band ends opaque at the top.
    const auto& top = gl.batches[6 + 5].vertices;
    EXPECT_NEAR(top[1].a, 0.8f, 1e-6f);
    EXPECT_NEAR(top[1].y, 5020.0f + 100.0f, 1e-3f);
    for (const auto& v : top) EXPECT_FLOAT_EQ(v.r, 1.0f);

    // Afterwards everything later is drawn normally.
    EXPECT_TRUE(gl.state.depthTest);
    EXPECT_TRUE(gl.state.depthMask);
    EXPECT_TRUE(gl.state.cullFace);
    EXPECT_FALSE(gl.state.blend);
}
