#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "render/CloudField.h"
#include "render/CloudMesh.h"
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

namespace {

std::vector<AreaCloud> someClouds()
{
    std::vector<AreaCloud> clouds = {cloudAt(100.0f, 200.0f, 0.8f), cloudAt(-500.0f, 0.0f, 0.5f),
                                     cloudAt(7000.0f, -3000.0f, 0.93f)};
    clouds[0].puffs.push_back({10.0f, 20.0f, 30.0f, 400.0f, 100.0f, 200.0f});
    clouds[0].puffs.push_back({-3.7f, 1.1f, 0.3f, 51.3f, 47.9f, 50.2f});
    clouds[1].puffs.push_back({0.0f, 0.0f, 0.0f, 60.0f, 60.0f, 60.0f});
    for (int i = 0; i < 9; ++i)
        clouds[2].puffs.push_back({123.4f * static_cast<float>(i), 7.7f * static_cast<float>(i), -91.1f,
                                   1234.5f + static_cast<float>(i), 333.3f, 987.6f - static_cast<float>(i)});
    return clouds;
}

} // namespace

TEST(CloudMesh, KeptPuffsSendTheVerySameVerticesAsPuffsDrawnOneByOne)
{
    const std::vector<AreaCloud> clouds = someClouds();
    const std::vector<size_t> order = {2, 0, 1, 0};
    vftest::RecordingEmitter direct;
    CloudField::draw(direct, clouds, order);
    vftest::RecordingEmitter kept;
    CloudMesh mesh;
    mesh.update(clouds);
    CloudField::draw(kept, mesh, order);
    ASSERT_EQ(kept.batches.size(), direct.batches.size());
    for (size_t b = 0; b < direct.batches.size(); ++b) {
        const auto& d = direct.batches[b];
        const auto& k = kept.batches[b];
        EXPECT_EQ(k.primitive, d.primitive);
        ASSERT_EQ(k.vertices.size(), d.vertices.size());
        for (size_t v = 0; v < d.vertices.size(); ++v) {
            // Bit for bit: the same sums in the same order.
            EXPECT_EQ(k.vertices[v].x, d.vertices[v].x) << b << "/" << v;
            EXPECT_EQ(k.vertices[v].y, d.vertices[v].y) << b << "/" << v;
            EXPECT_EQ(k.vertices[v].z, d.vertices[v].z) << b << "/" << v;
            EXPECT_EQ(k.vertices[v].a, d.vertices[v].a) << b << "/" << v;
            EXPECT_EQ(k.vertices[v].r, d.vertices[v].r) << b << "/" << v;
        }
        EXPECT_EQ(k.state.blend, d.state.blend);
        EXPECT_EQ(k.state.depthTest, d.state.depthTest);
    }
    EXPECT_EQ(kept.log, direct.log);
}

TEST(CloudMesh, BuiltOnceAndAgainOnlyWhenTheCloudsChange)
{
    std::vector<AreaCloud> clouds = someClouds();
    CloudMesh mesh;
    for (int frame = 0; frame < 5; ++frame) mesh.update(clouds);
    EXPECT_EQ(mesh.builds(), 1u);
    EXPECT_EQ(mesh.vertexCount(), 12u * CloudField::kBands * 2 * (CloudField::kColumns + 1));

    // A moved cloud, a cloud more, another field in a new list: each is
    // worked out again, and what is drawn is the new field.
    clouds[1].x += 1.0f;
    mesh.update(clouds);
    EXPECT_EQ(mesh.builds(), 2u);
    clouds.push_back(cloudAt(0.0f, 0.0f));
    clouds.back().puffs.push_back({0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f});
    mesh.update(clouds);
    EXPECT_EQ(mesh.builds(), 3u);
    std::vector<AreaCloud> other = {cloudAt(0.0f, 0.0f, 0.25f)};
    other[0].puffs.push_back({0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f});
    mesh.update(other);
    EXPECT_EQ(mesh.builds(), 4u);
    vftest::RecordingEmitter gl;
    mesh.draw(gl, {0, 1, 7});  // indexes past the field are passed over
    ASSERT_EQ(gl.batches.size(), static_cast<size_t>(CloudField::kBands));
    EXPECT_FLOAT_EQ(gl.batches.back().vertices.back().a, 0.25f);

    // Another field copied into the same list: the same storage, the same
    // centres, shades and puff counts, but puffs of other sizes. The mesh
    // is worked out again, from the new puffs.
    std::vector<AreaCloud> next = other;
    next[0].puffs[0].sizeY = 90.0f;
    const AreaCloud* storage = other.data();
    other = next;
    ASSERT_EQ(other.data(), storage) << "the list kept its storage";
    mesh.update(other);
    EXPECT_EQ(mesh.builds(), 5u);
    vftest::RecordingEmitter resized;
    mesh.draw(resized, {0});
    vftest::RecordingEmitter direct;
    CloudField::draw(direct, other, {0});
    ASSERT_EQ(resized.batches.size(), direct.batches.size());
    for (size_t b = 0; b < direct.batches.size(); ++b) {
        ASSERT_EQ(resized.batches[b].vertices.size(), direct.batches[b].vertices.size());
        for (size_t v = 0; v < direct.batches[b].vertices.size(); ++v)
            EXPECT_EQ(resized.batches[b].vertices[v].y, direct.batches[b].vertices[v].y) << b << "/" << v;
    }

    // No clouds at all: nothing drawn, nothing read.
    mesh.update({});
    vftest::RecordingEmitter none;
    mesh.draw(none, {0});
    EXPECT_TRUE(none.batches.empty());
}
