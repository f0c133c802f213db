#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/Camera.h"
#include "render/WorldFrame.h"

namespace {

std::vector<int> listed(const WorldFrame::BlockList& list) { return std::vector<int>(list.begin(), list.end()); }

// Bounds of a flat block at height 0, as a terrain cache would give them.
bool flatBounds(int block, Vector3& min, Vector3& max)
{
    const Vector3 c = WorldFrame::blockCentre(block);
    min = Vector3(c.x - 10000.0f, -200.0f, c.z - 10000.0f);
    max = Vector3(c.x + 10000.0f, 200.0f, c.z + 10000.0f);
    return true;
}

Frustum everything()
{
    // Planes that nothing lies outside of.
    Frustum f;
    for (Frustum::Plane& p : f.planes) p.d = 1e30f;
    return f;
}

} // namespace

TEST(WorldFrame, BlockCentres)
{
    const struct {
        int block;
        float x, z;
    } cases[] = {{0, -170000.0f, -170000.0f},
                 {17, 170000.0f, -170000.0f},
                 {18, -170000.0f, -150000.0f},
                 {170, -10000.0f, 10000.0f},
                 {171, 10000.0f, 10000.0f},
                 {306, -170000.0f, 170000.0f},
                 {323, 170000.0f, 170000.0f}};
    for (const auto& c : cases) EXPECT_EQ(WorldFrame::blockCentre(c.block), Vector3(c.x, 0.0f, c.z)) << c.block;
}

TEST(WorldFrame, ViewDistanceIsHorizontalAndInclusive)
{
    // Block 171's centre is (10000, 10000).
    EXPECT_TRUE(WorldFrame::withinViewDistance(171, Vector3(10000.0f, 0.0f, -10000.0f), 20000));
    EXPECT_FALSE(WorldFrame::withinViewDistance(171, Vector3(10000.0f, 0.0f, -10001.0f), 20000));
    // Height does not count.
    EXPECT_TRUE(WorldFrame::withinViewDistance(171, Vector3(10000.0f, 90000.0f, 10000.0f), 1));
}

TEST(WorldFrame, VisibleBlocksWithinTheDistanceInBlockOrder)
{
    std::vector<int> blocks;
    // From the middle of the terrain only the four blocks around it have
    // their centres within 20 km (14.1 km away; the next ones are 31.6 km).
    WorldFrame::visibleBlocks(everything(), Vector3(0.0f, 500.0f, 0.0f), 20000, flatBounds, blocks);
    EXPECT_EQ(blocks, (std::vector<int>{152, 153, 170, 171}));

    // The whole terrain at 160 km from its middle: the blocks whose centres
    // lie within the circle, a ring of corners left out.
    blocks.clear();
    WorldFrame::visibleBlocks(everything(), Vector3(), 160000, flatBounds, blocks);
    int expected = 0;
    for (int b = 0; b < WorldFrame::kBlockCount; ++b) {
        const Vector3 c = WorldFrame::blockCentre(b);
        expected += c.x * c.x + c.z * c.z <= 160000.0f * 160000.0f;
    }
    EXPECT_EQ(blocks.size(), static_cast<size_t>(expected));
    EXPECT_LT(expected, WorldFrame::kBlockCount);
    EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));

    // A camera outside the terrain still sees the blocks within reach.
    blocks.clear();
    WorldFrame::visibleBlocks(everything(), Vector3(195000.0f, 0.0f, 10000.0f), 30000, flatBounds, blocks);
    EXPECT_EQ(blocks, (std::vector<int>{179}));

    // A block without bounds is never drawn.
    blocks.clear();
    auto no171 = [](int block, Vector3& min, Vector3& max) { return block != 171 && flatBounds(block, min, max); };
    WorldFrame::visibleBlocks(everything(), Vector3(), 20000, no171, blocks);
    EXPECT_EQ(blocks, (std::vector<int>{152, 153, 170}));
}

TEST(WorldFrame, VisibleBlocksPassTheFrustum)
{
    // Looking along +x from just east of the middle, high up: the blocks to
    // the west are behind.
    Camera camera;
    camera.setPerspective(45.0f, 1.6f, 1.5f, 48000.0f);
    camera.setPosition(Vector3(100.0f, 3000.0f, 0.0f));
    camera.lookAt(Vector3(30000.0f, 0.0f, 0.0f));
    const Frustum frustum = extractFrustumPlanes(camera.projectionMatrix(), camera.viewMatrix());
    std::vector<int> blocks;
    WorldFrame::visibleBlocks(frustum, camera.position(), 40000, flatBounds, blocks);
    ASSERT_FALSE(blocks.empty());
    for (int b : blocks) EXPECT_GE(WorldFrame::blockCentre(b).x, 10000.0f) << b;
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), 171), blocks.end());
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), 172), blocks.end());
    EXPECT_EQ(std::find(blocks.begin(), blocks.end(), 170), blocks.end());
}

TEST(WorldFrame, LocalBlocksAroundTheCamera)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Vector3 camera;
        std::vector<int> blocks;
    } cases[] = {
        {"middle", {0.0f, 100.0f, 0.0f}, {171, 172, 170, 189, 153, 190, 154, 188, 152}},
        {"first block", {-179000.0f, 0.0f, -179000.0f}, {0, 1, 18, 19, 17}},
        // Truncation towards zero: just outside the west edge counts as the
        // first column.
        {"just west", {-190000.0f, 0.0f, 0.0f}, {162, 163, 161, 180, 144, 181, 145, 179, 143}},
        // The last column's east neighbour is the next row's first block.
        {"last column", {179000.0f, 0.0f, 0.0f}, {179, 180, 178, 197, 161, 198, 162, 196, 160}},
        {"last block", {179000.0f, 0.0f, 179000.0f}, {323, 322, 305, 306, 304}},
        {"far south", {0.0f, 0.0f, -500000.0f}, {}},
        {"not a number", {nan, 0.0f, 0.0f}, {}},
        {"infinitely far", {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(WorldFrame::localBlocks(c.camera)), c.blocks) << c.what;
}

TEST(WorldFrame, FogAndSkyDistances)
{
    EXPECT_FLOAT_EQ(WorldFrame::fogStart(160000), 64000.0f);
    EXPECT_FLOAT_EQ(WorldFrame::fogEnd(160000), 148800.0f);
    EXPECT_FLOAT_EQ(WorldFrame::skyRadius(160000), 156800.0f);
    EXPECT_FLOAT_EQ(WorldFrame::fogStart(20000), 8000.0f);
    EXPECT_FLOAT_EQ(WorldFrame::fogEnd(20000), 18600.0f);
    EXPECT_FLOAT_EQ(WorldFrame::skyRadius(20000), 19600.0f);
}
