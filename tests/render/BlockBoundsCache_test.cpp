#include <gtest/gtest.h>

#include "formats/HXArea.h"
#include "render/BlockBoundsCache.h"
#include "support/TerrainFixture.h"

using vftest::TerrainFixture;

namespace {

void expectBox(const BoundingBox& b, float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    EXPECT_FLOAT_EQ(b.minX, minX);
    EXPECT_FLOAT_EQ(b.minY, minY);
    EXPECT_FLOAT_EQ(b.minZ, minZ);
    EXPECT_FLOAT_EQ(b.maxX, maxX);
    EXPECT_FLOAT_EQ(b.maxY, maxY);
    EXPECT_FLOAT_EQ(b.maxZ, maxZ);
}

} // namespace

TEST(BlockBoundsCache, VerticesWithTheirMargins)
{
    // Heights from -300 to +500 over block 0.
    const auto area = TerrainFixture::area([](int, int, int row, int column) {
        TerrainFixture::VertexLook look;
        look.height = row == 1 && column == 2 ? -300.0f : row == 3 && column == 0 ? 500.0f : 10.0f;
        return look;
    });
    BlockBoundsCache cache;
    // Level 0: cells of 1000 m, so 2000 m on each side; the last vertex
    // stops one cell short of the next block.
    expectBox(cache.blockBounds(area.get(), 0, 0), -182000.0f, -500.0f, -182000.0f, -161000.0f + 2000.0f, 700.0f,
              -161000.0f + 2000.0f);
    // Level 2: cells of 4000 m, 8000 m on each side.
    expectBox(cache.blockBounds(area.get(), 2, 19), -168000.0f, -500.0f, -168000.0f, -144000.0f + 8000.0f, 700.0f,
              -144000.0f + 8000.0f);

    // Narrow cells still get 100 m.
    auto tight = std::make_unique<HXArea>();
    TerrainBlock& b = tight->blocks[1][3];
    b.side = 2;
    for (int i = 0; i < 4; ++i) b.vertices[i] = {float(i % 2) * 10.0f, 0.0f, float(i / 2) * 30.0f};
    expectBox(BlockBoundsCache::compute(b), -100.0f, -200.0f, -100.0f, 110.0f, 200.0f, 130.0f);
}

TEST(BlockBoundsCache, OutOfRangeAndEmptyBlocksGiveTheZeroBoxAndAreKept)
{
    auto area = TerrainFixture::area();
    area->blocks[0][7].side = 0;
    area->blocks[0][8].side = 30;  // more vertices than a block holds
    BlockBoundsCache cache;
    const struct {
        int level, block;
    } cases[] = {{3, 0}, {0, 324}, {-1, 0}, {0, -1}, {0, 7}, {0, 8}};
    for (const auto& c : cases) expectBox(cache.blockBounds(area.get(), c.level, c.block), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(cache.size(area.get()), 6u);
    // A null area has only zero boxes.
    expectBox(cache.blockBounds(nullptr, 0, 0), 0, 0, 0, 0, 0, 0);
}

TEST(BlockBoundsCache, ComputedOnceUntilCleared)
{
    auto area = TerrainFixture::area();
    BlockBoundsCache cache;
    const float before = cache.blockBounds(area.get(), 1, 50).maxY;
    area->blocks[1][50].vertices[0].y = 9000.0f;
    EXPECT_FLOAT_EQ(cache.blockBounds(area.get(), 1, 50).maxY, before);
    cache.clear();
    EXPECT_EQ(cache.size(area.get()), 0u);
    EXPECT_FLOAT_EQ(cache.blockBounds(area.get(), 1, 50).maxY, 9200.0f);
}

TEST(BlockBoundsCache, PrecomputeFillsTheLevelsAskedFor)
{
    auto area = TerrainFixture::area();
    auto other = TerrainFixture::area();
    BlockBoundsCache cache;
    cache.precompute(area.get(), 1, 0);
    EXPECT_EQ(cache.size(area.get()), 2u * 324);
    EXPECT_EQ(cache.size(other.get()), 0u);
    // Levels the area does not have add nothing, however wide the range.
    cache.precompute(other.get(), -5, 1000000);
    EXPECT_EQ(cache.size(other.get()), 3u * 324);
    cache.precompute(nullptr, 0, 2);
    EXPECT_EQ(cache.size(nullptr), 0u);
}
