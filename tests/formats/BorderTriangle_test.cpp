/*
 * Checks the skirt of triangles an area builds around its outer edge. For each of the 1436 edge
 * vertices, walked in ring order, two triangles join the vertex and its ring successor to points
 * pushed out to 720000 on that edge's side. The fixture parses an area built by AreaWriter and
 * keeps its bytes. ringWalk and vertexAt map ring entries to the parsed vertices, so expected
 * positions and colours come from the area itself. A second case recolours the edge and calls
 * buildBorderMesh again to check smoothing across the ring's wrap. A third shows that a missing or
 * unread edge block leaves the skirt empty.
 */
#include "formats/BorderTriangle.h"

#include "formats/HXArea.h"
#include "support/AreaWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vftest;

namespace {

struct GridPoint {
    int row, column;  // over the whole area: 0 to 359
};

// The area's outer vertices in ring order, walked over the whole-area vertex
// grid: the south edge eastwards, then east northwards, north westwards and
// west southwards, each corner closing its edge.
std::vector<GridPoint> ringWalk()
{
    // Each of the four runs holds 358 vertices plus its closing corner, so the ring has 4 * 359 =
    // 1436 entries. (0, 0) comes last, just before entry 0 at (0, 1) when the ring wraps.
    std::vector<GridPoint> ring;
    for (int c = 1; c <= 358; ++c) ring.push_back({0, c});
    ring.push_back({0, 359});
    for (int r = 1; r <= 358; ++r) ring.push_back({r, 359});
    ring.push_back({359, 359});
    for (int c = 358; c >= 1; --c) ring.push_back({359, c});
    ring.push_back({359, 0});
    for (int r = 358; r >= 1; --r) ring.push_back({r, 0});
    ring.push_back({0, 0});
    return ring;
}

// Splits a whole-area point into an 18 by 18 grid of blocks of 20 by 20 vertices, rows first; for
// example (359, 359) is block 17 * 18 + 17 = 323, vertex 19 * 20 + 19 = 399.
TerrainVertex& vertexAt(HXArea& area, GridPoint p)
{
    return area.blocks[0][(p.row / 20) * 18 + p.column / 20].vertices[(p.row % 20) * 20 + p.column % 20];
}

class BorderTest : public ::testing::Test {
protected:
    void SetUp() override { mountTexturePacks(dir, std::nullopt, std::nullopt); }

    // The built bytes go into the fixture's file member, so they stay held as long as the fixture
    // does, and parsing runs under an OutputCapture so what it prints is captured.
    std::unique_ptr<HXArea> parse(const AreaWriter& writer)
    {
        file = writer.build();
        auto area = std::make_unique<HXArea>();
        OutputCapture capture;
        area->parse("BORDER.PAK", file.data(), file.size());
        return area;
    }

    TempDir dir;
    std::vector<uint8_t> file;
};

void expectPoint(const BorderTriangle::Vertex& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

} // namespace

TEST_F(BorderTest, RingOfTheEdgeVerticesOutToTheFarEdge)
{
    // Heights differ from block to block and from vertex to vertex, so a triangle that takes the
    // wrong neighbour shows up in its y.
    auto area = parse(AreaWriter().vertices([](int, int block, int row, int column) {
        AreaVertexRecord v;
        v.height = static_cast<int16_t>(block * 7 + row + column);
        return v;
    }));
    const std::vector<GridPoint> ring = ringWalk();
    ASSERT_EQ(ring.size(), 1436u);
    ASSERT_EQ(area->borderTriangles.size(), 2872u);

    const float far = 720000.0f;
    for (size_t k = 0; k < ring.size(); ++k) {
        SCOPED_TRACE(k);
        const TerrainVertex& inner = vertexAt(*area, ring[k]);
        const TerrainVertex& next = vertexAt(*area, ring[(k + 1) % ring.size()]);
        // Entry k owns triangles 2k and 2k + 1. The first runs inner, next, then next's outer
        // point; the second runs inner, next's outer point, then its own outer point, as the x and
        // z checks show.
        const BorderTriangle& first = area->borderTriangles[2 * k];
        const BorderTriangle& second = area->borderTriangles[2 * k + 1];
        expectPoint(first.vertices[0], inner.x, inner.y, inner.z);
        expectPoint(first.vertices[1], next.x, next.y, next.z);
        expectPoint(second.vertices[0], inner.x, inner.y, inner.z);
        EXPECT_EQ(first.vertices[2].x, second.vertices[1].x);
        EXPECT_EQ(first.vertices[2].z, second.vertices[1].z);
        const BorderTriangle::Vertex& outer = second.vertices[2];
        EXPECT_EQ(outer.y, 0.0f);
        // Each outer point lies straight out from its inner one on its edge's side.
        const GridPoint p = ring[k];
        const bool corner = (p.row == 0 || p.row == 359) && (p.column == 0 || p.column == 359);
        if (corner) {
            EXPECT_EQ(outer.x, p.column == 0 ? -far : far);
            EXPECT_EQ(outer.z, p.row == 0 ? -far : far);
        } else if (p.row == 0 || p.row == 359) {
            EXPECT_EQ(outer.x, inner.x);
            EXPECT_EQ(outer.z, p.row == 0 ? -far : far);
        } else {
            EXPECT_EQ(outer.x, p.column == 0 ? -far : far);
            EXPECT_EQ(outer.z, inner.z);
        }
    }

    // The four corners of the skirt, each taken by the entry of its own corner vertex.
    expectPoint(area->borderTriangles[2 * 358 + 1].vertices[2], far, 0, -far);
    expectPoint(area->borderTriangles[2 * 717 + 1].vertices[2], far, 0, far);
    expectPoint(area->borderTriangles[2 * 1076 + 1].vertices[2], -far, 0, far);
    expectPoint(area->borderTriangles[2 * 1435 + 1].vertices[2], -far, 0, -far);
    // The first triangle reaches out to entry 1, the vertex of whole-area column 2.
    expectPoint(area->borderTriangles[0].vertices[2], -178000.0f, 0, -far);
}

TEST_F(BorderTest, ColoursSmoothedAroundTheRingsJoin)
{
    auto area = parse(AreaWriter());
    const std::vector<GridPoint> ring = ringWalk();
    const long long n = static_cast<long long>(ring.size());
    // Every edge vertex gets a colour of its own: its ring index in red.
    for (long long k = 0; k < n; ++k) {
        TerrainVertex& v = vertexAt(*area, ring[k]);
        v.red = static_cast<float>(k);
        v.green = static_cast<float>(k % 5);
        v.blue = 1.0f;
    }
    // The parse already built a skirt from the old colours; building again replaces it, and the
    // count stays at 2872.
    area->buildBorderMesh();
    ASSERT_EQ(area->borderTriangles.size(), 2872u);

    double mean = 0;
    for (long long k = 0; k < n; ++k) mean += static_cast<double>(k);
    mean /= static_cast<double>(n);
    for (long long k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        double red = 0, green = 0;
        // The expected colour is the mean of the 17 entries k - 8 to k + 8, taken modulo n so the
        // window wraps across the join between entry n - 1 and entry 0.
        for (long long j = k - 8; j <= k + 8; ++j) {
            const long long wrapped = (j % n + n) % n;
            red += static_cast<double>(wrapped);
            green += static_cast<double>(wrapped % 5);
        }
        const BorderTriangle::Vertex& smoothed = area->borderTriangles[2 * k].vertices[0];
        EXPECT_NEAR(smoothed.red, red / 17, 1e-3);
        EXPECT_NEAR(smoothed.green, green / 17, 1e-5);
        EXPECT_NEAR(smoothed.blue, 1.0f, 1e-6);
        // The two triangles of entry k and the first triangle of entry k - 1 carry the same
        // smoothed colour at this vertex. The outer points instead take the mean over the whole
        // ring, e.g. green 2870 / 1436, about 1.9986.
        EXPECT_EQ(area->borderTriangles[2 * k + 1].vertices[0].red, smoothed.red);
        EXPECT_EQ(area->borderTriangles[2 * ((k + n - 1) % n)].vertices[1].red, smoothed.red);
        EXPECT_NEAR(area->borderTriangles[2 * k].vertices[2].red, mean, 1e-2);
        EXPECT_NEAR(area->borderTriangles[2 * k + 1].vertices[2].green, 2.0, 1e-2);
    }
    // Entry 0 averages entries n - 8 to n - 1 and 0 to 8: (11452 + 36) / 17.
    EXPECT_NEAR(area->borderTriangles[0].vertices[0].red, 11488.0 / 17, 1e-3);
}

TEST_F(BorderTest, NoBorderWhileAnEdgeBlockIsUnread)
{
    // With 323 blocks, one fewer than the 18 * 18 grid, and with none, no skirt is built.
    auto area = parse(AreaWriter().blockCount(0, 323));
    EXPECT_TRUE(area->borderTriangles.empty());
    area = parse(AreaWriter().blockCount(0, 0));
    EXPECT_TRUE(area->borderTriangles.empty());

    // A block left unread on the west edge only, read on every other.
    area = parse(AreaWriter());
    ASSERT_EQ(area->borderTriangles.size(), 2872u);
    // Block 18 * 7 = 126 is block row 7, column 0, on the west edge; clearing its side and
    // rebuilding also drops the 2872 triangles already built.
    area->blocks[0][18 * 7].side = 0;
    area->buildBorderMesh();
    EXPECT_TRUE(area->borderTriangles.empty());
}
