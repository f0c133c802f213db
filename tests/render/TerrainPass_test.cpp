#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "formats/HXArea.h"
#include "render/TerrainPass.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"
#include "support/TerrainFixture.h"

using vftest::RecordingEmitter;
using vftest::TerrainFixture;

namespace {

// The triangles of one block drawn flat into a fresh batch.
RecordingEmitter drawBlock(TerrainPass& pass, const HXArea& area, int level, int block, bool textured = false)
{
    RecordingEmitter gl;
    gl.begin(Primitive::Triangles);
    pass.drawTerrainBlock(gl, area, level, block, textured);
    gl.end();
    return gl;
}

bool samePosition(const vftest::RecordedVertex& r, const TerrainVertex& v)
{
    return r.x == v.x && r.y == v.y && r.z == v.z;
}

TerrainVertex vertexOf(uint8_t type, float red)
{
    TerrainVertex v;
    v.type = type;
    v.red = red;
    v.green = red / 2.0f;
    v.blue = 0.25f;
    v.alpha = 255.0f;
    return v;
}

} // namespace

TEST(TerrainPass, CellsAndSeamsPerBlock)
{
    const auto area = TerrainFixture::area();
    TerrainPass pass;
    // Per block and level: interior cells (n x n), an east seam of n cells
    // unless in the last column, a south seam unless in the last row, and a
    // corner cell when both seams are there.
    const struct {
        int block, level;
        int interior, east, south, corner;
    } cases[] = {{0, 0, 361, 19, 19, 1},  {17, 0, 361, 0, 19, 0}, {306, 0, 361, 19, 0, 0}, {323, 0, 361, 0, 0, 0},
                 {170, 0, 361, 19, 19, 1}, {0, 2, 16, 4, 4, 1},   {17, 2, 16, 0, 4, 0},    {306, 2, 16, 4, 0, 0},
                 {323, 2, 16, 0, 0, 0},    {170, 1, 81, 9, 9, 1}};
    for (const auto& c : cases) {
        const RecordingEmitter gl = drawBlock(pass, *area, c.level, c.block);
        const int cells = c.interior + c.east + c.south + c.corner;
        EXPECT_EQ(gl.triangleCount(), static_cast<size_t>(2 * cells)) << c.block << " level " << c.level;
        EXPECT_TRUE(gl.errors.empty());
    }
}

TEST(TerrainPass, SeamsJoinTheNeighboursFirstColumnAndRow)
{
    const auto area = TerrainFixture::area();
    TerrainPass pass;
    const int level = 2, block = 20;
    const RecordingEmitter gl = drawBlock(pass, *area, level, block);
    const std::vector<vftest::RecordedVertex>& v = gl.batches.at(0).vertices;
    const TerrainBlock& own = area->blocks[level][block];
    const TerrainBlock& east = area->blocks[level][block + 1];
    const TerrainBlock& south = area->blocks[level][block + 18];
    const TerrainBlock& southEast = area->blocks[level][block + 19];
    const int d = own.side, n = d - 1;
    // Cells in order: interior, east seam, south seam, corner; a cell is the
    // triangles (p00, p11, p10) and (p00, p01, p11).
    const size_t eastStart = 6 * n * n;
    // East seam cell r = 1: p00 = v(0, n), p01 = E(0, 0), p11 = E(1, 0), p10 = v(1, n).
    EXPECT_TRUE(samePosition(v[eastStart + 0], own.at(0, n)));
    EXPECT_TRUE(samePosition(v[eastStart + 1], east.at(1, 0)));
    EXPECT_TRUE(samePosition(v[eastStart + 2], own.at(1, n)));
    EXPECT_TRUE(samePosition(v[eastStart + 4], east.at(0, 0)));
    const size_t southStart = eastStart + 6 * n;
    // South seam cell c = 0: p00 = v(n, 0), p01 = v(n, 1), p11 = S(0, 1), p10 = S(0, 0).
    EXPECT_TRUE(samePosition(v[southStart + 0], own.at(n, 0)));
    EXPECT_TRUE(samePosition(v[southStart + 1], south.at(0, 1)));
    EXPECT_TRUE(samePosition(v[southStart + 2], south.at(0, 0)));
    EXPECT_TRUE(samePosition(v[southStart + 4], own.at(n, 1)));
    const size_t cornerStart = southStart + 6 * n;
    ASSERT_EQ(v.size(), cornerStart + 6);
    EXPECT_TRUE(samePosition(v[cornerStart + 0], own.at(n, n)));
    EXPECT_TRUE(samePosition(v[cornerStart + 1], southEast.at(0, 0)));
    EXPECT_TRUE(samePosition(v[cornerStart + 2], south.at(0, n)));
    EXPECT_TRUE(samePosition(v[cornerStart + 4], east.at(n, 0)));
    // The seams close the gap: the corner cell reaches the next block's
    // first vertex, 20000 / d beyond the block's last one.
    EXPECT_FLOAT_EQ(v[cornerStart + 1].x - v[cornerStart].x, 20000.0f / static_cast<float>(d));
}

TEST(TerrainPass, EmptyOrMismatchedBlocksDrawOnlyWhatExists)
{
    auto area = TerrainFixture::area();
    TerrainPass pass;
    // A block never read (side 0), one with a single vertex and one whose
    // side would not fit its storage draw nothing at all.
    for (const int side : {0, 1, 21, -3}) {
        area->blocks[0][100].side = side;
        EXPECT_EQ(drawBlock(pass, *area, 0, 100).triangleCount(), 0u) << side;
    }
    // Its neighbours then get no seam towards it: block 99 (west of it)
    // loses its east seam and corner, block 82 (north) its south seam and
    // corner, block 81 (north-west) only its corner.
    EXPECT_EQ(drawBlock(pass, *area, 0, 99).triangleCount(), 2u * (361 + 19));
    EXPECT_EQ(drawBlock(pass, *area, 0, 82).triangleCount(), 2u * (361 + 19));
    EXPECT_EQ(drawBlock(pass, *area, 0, 81).triangleCount(), 2u * (361 + 19 + 19));
    // A neighbour at another side is not joined either (its first column
    // would not line up, or not exist).
    TerrainFixture::fillBlock(*area, 0, 100, 10, {});
    EXPECT_EQ(drawBlock(pass, *area, 0, 99).triangleCount(), 2u * (361 + 19));
    EXPECT_EQ(drawBlock(pass, *area, 0, 100).triangleCount(), 2u * 81);
    // Out of range.
    for (const auto& [level, block] : {std::pair{3, 0}, {-1, 0}, {0, 324}, {0, -1}})
        EXPECT_EQ(drawBlock(pass, *area, level, block).triangleCount(), 0u) << level << " " << block;

    // Every vertex sent is one of the vertices that were filled: none comes
    // from an unfilled slot at the origin.
    const RecordingEmitter gl = drawBlock(pass, *area, 0, 99);
    for (const auto& v : gl.batches.at(0).vertices) ASSERT_FALSE(v.x == 0.0f && v.z == 0.0f);
}

TEST(TerrainPass, FlatColourRule)
{
    // Types of a, b, c -> whose colour the whole triangle takes ("own": each
    // vertex its own).
    const struct {
        uint8_t a, b, c;
        char wins;
    } cases[] = {{2, 2, 2, '-'}, {3, 1, 1, 'a'}, {1, 3, 1, 'b'}, {1, 1, 3, 'c'}, {3, 3, 1, 'a'},
                 {1, 3, 3, 'c'}, {3, 1, 3, 'c'}, {0, 5, 4, 'b'}, {4, 0, 5, 'c'}, {6, 2, 5, 'a'}};
    for (const auto& c : cases) {
        const TerrainVertex a = vertexOf(c.a, 0.1f), b = vertexOf(c.b, 0.4f), cc = vertexOf(c.c, 0.8f);
        RecordingEmitter gl;
        gl.begin(Primitive::Triangles);
        TerrainPass::emitFlatTriangle(gl, a, b, cc);
        gl.end();
        const auto& v = gl.batches.at(0).vertices;
        ASSERT_EQ(v.size(), 3u);
        if (c.wins == '-') {
            EXPECT_FLOAT_EQ(v[0].r, 0.1f);
            EXPECT_FLOAT_EQ(v[1].r, 0.4f);
            EXPECT_FLOAT_EQ(v[2].r, 0.8f);
            EXPECT_FLOAT_EQ(v[1].g, 0.2f);
        } else {
            const float expected = c.wins == 'a' ? 0.1f : c.wins == 'b' ? 0.4f : 0.8f;
            for (const auto& p : v) {
                EXPECT_FLOAT_EQ(p.r, expected) << int(c.a) << int(c.b) << int(c.c);
                EXPECT_FLOAT_EQ(p.g, expected / 2.0f);
                EXPECT_FLOAT_EQ(p.b, 0.25f);
            }
        }
    }
}

TEST(TerrainPass, TexturedCellsAreQueuedByTexture)
{
    TerrainPass pass;
    TerrainVertex p00 = vertexOf(0, 0.5f), p01 = vertexOf(0, 0.5f), p11 = vertexOf(0, 0.5f), p10 = vertexOf(0, 0.5f);
    const struct {
        uint8_t a, b;
        bool textured;
        size_t flatTriangles, queuedA, queuedB;
    } cases[] = {{255, 255, true, 2, 0, 0}, {3, 255, true, 1, 1, 0}, {255, 4, true, 1, 0, 1},
                 {3, 4, true, 0, 1, 1},     {3, 3, true, 0, 2, 0},   {3, 4, false, 2, 0, 0}};
    for (const auto& c : cases) {
        pass.clearTextureLists();
        p00.textureA = c.a;
        p00.textureB = c.b;
        RecordingEmitter gl;
        gl.begin(Primitive::Triangles);
        pass.emitTerrainCell(gl, p00, p01, p11, p10, c.textured);
        gl.end();
        EXPECT_EQ(gl.triangleCount(), c.flatTriangles) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(pass.textureLists[3].size(), c.queuedA);
        EXPECT_EQ(pass.textureLists[4].size(), c.queuedB);
    }
    // The halves: the first triangle (p00, p11, p10) waits for texture A,
    // the second (p00, p01, p11) for texture B.
    pass.clearTextureLists();
    p00.textureA = 3;
    p00.textureB = 4;
    RecordingEmitter gl;
    pass.emitTerrainCell(gl, p00, p01, p11, p10, true);
    const QueuedCell& first = pass.textureLists[3].at(0);
    const QueuedCell& second = pass.textureLists[4].at(0);
    EXPECT_EQ(first.v[0], &p00);
    EXPECT_EQ(first.v[1], &p11);
    EXPECT_EQ(first.v[2], &p10);
    EXPECT_EQ(first.v[3], nullptr);
    EXPECT_EQ(second.v[0], nullptr);
    EXPECT_EQ(second.v[3], &p00);
    EXPECT_EQ(second.v[4], &p01);
    EXPECT_EQ(second.v[5], &p11);

    // Clearing keeps each list's room, so later frames do not allocate.
    const size_t capacity = pass.textureLists[3].capacity();
    pass.clearTextureLists();
    EXPECT_EQ(pass.queuedCount(), 0u);
    EXPECT_EQ(pass.textureLists[3].capacity(), capacity);
}

TEST(TerrainPass, WholeAreaWithTexturesOffIsFlat)
{
    const auto area = TerrainFixture::area([](int, int block, int row, int) {
        TerrainFixture::VertexLook look;
        look.textureA = static_cast<uint8_t>(block % 7);
        look.textureB = row % 2 ? 255 : 9;
        return look;
    });
    TerrainPass pass;
    const RecordingEmitter flat = drawBlock(pass, *area, 1, 40, false);
    EXPECT_EQ(pass.queuedCount(), 0u);
    EXPECT_EQ(flat.triangleCount(), 2u * 100);
    const RecordingEmitter textured = drawBlock(pass, *area, 1, 40, true);
    // Every first triangle is queued, second ones in rows with texture 9.
    EXPECT_EQ(pass.queuedCount() + textured.triangleCount(), 2u * 100);
    EXPECT_EQ(pass.textureLists[40 % 7].size(), 100u);
}

TEST(TerrainPass, UvTables)
{
    using Uv = TerrainPass::Uv;
    const auto expectTable = [](const std::array<Uv, 3>& t, std::array<Uv, 3> e, const char* what) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(t[i].u, e[i].u) << what << i;
            EXPECT_FLOAT_EQ(t[i].v, e[i].v) << what << i;
        }
    };
    expectTable(TerrainPass::uvTable(0, 64), {{{0, 0.03125f}, {0.9375f, 0.96875f}, {0, 0.96875f}}}, "narrow 0 ");
    expectTable(TerrainPass::uvTable(1, 127), {{{0.0625f, 0.03125f}, {1, 0.03125f}, {1, 0.96875f}}}, "narrow 1 ");
    expectTable(TerrainPass::uvTable(0, 128), {{{0, 0}, {1, 1}, {0, 1}}}, "wide 0 ");
    expectTable(TerrainPass::uvTable(1, 256), {{{0, 0}, {1, 0}, {1, 1}}}, "wide 1 ");
}

TEST(TerrainPass, TexturedPassUsesEachTexturesWidthAndReportsMissingOnes)
{
    // Texture 0 is 64 texels wide, texture 1 is 128; block 0 asks for 0 and
    // 1, block 1 for 0 and 7, which the area does not have.
    auto area = TerrainFixture::area([](int, int block, int, int) {
        TerrainFixture::VertexLook look;
        look.textureA = 0;
        look.textureB = block == 0 ? 1 : 7;
        look.type = 1;
        look.red = 0.5f;
        return look;
    });
    TerrainFixture::setTextures(*area, {64, 128});
    TerrainPass pass;
    RecordingEmitter gl;
    gl.begin(Primitive::Triangles);
    pass.drawTerrainBlock(gl, *area, 2, 0, true);
    pass.drawTerrainBlock(gl, *area, 2, 1, true);
    gl.end();
    EXPECT_EQ(gl.triangleCount(), 0u);
    // Block 1's cells with their seams: 16 + 4 + 4 + 1.
    EXPECT_EQ(pass.textureLists[7].size(), 25u);

    gl.clearRecording();
    vftest::OutputCapture capture;
    pass.drawTexturedPass(gl, *area);
    capture.stop();
    EXPECT_EQ(capture.out(), "This should never happen: Put a break point here.\n");
    // Texture 0 then texture 1, each in a batch of its own.
    ASSERT_EQ(gl.batches.size(), 2u);
    EXPECT_EQ(gl.batches[0].state.boundTexture, TerrainFixture::kFirstName + 0);
    EXPECT_EQ(gl.batches[1].state.boundTexture, TerrainFixture::kFirstName + 1);
    const auto& narrow = gl.batches[0].vertices;
    const auto& wide = gl.batches[1].vertices;
    // Texture 0 holds the first triangles of both blocks (with their seams:
    // block 0 has 25 cells, block 1 has 25).
    EXPECT_EQ(narrow.size(), 3u * 50);
    EXPECT_EQ(wide.size(), 3u * 25);
    EXPECT_FLOAT_EQ(narrow[0].v, 0.03125f);
    EXPECT_FLOAT_EQ(narrow[1].u, 0.9375f);
    EXPECT_FLOAT_EQ(wide[0].u, 0.0f);
    EXPECT_FLOAT_EQ(wide[1].u, 1.0f);
    EXPECT_FLOAT_EQ(wide[1].v, 0.0f);
    // The vertex colour goes with each vertex, so that it shows through
    // transparent texels.
    EXPECT_FLOAT_EQ(wide[2].r, 0.5f);
    EXPECT_TRUE(gl.errors.empty());
}

TEST(TerrainPass, WindingFollowsTheGrid)
{
    auto area = TerrainFixture::area();
    // The area's grid runs +x along a row and +z down the rows: seen from
    // above, a cell's triangles turn clockwise.
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 0, 0), Winding::Clockwise);
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 2, 323), Winding::Clockwise);
    // A grid whose rows run the other way turns the other way.
    TerrainBlock& b = area->blocks[1][5];
    for (int i = 0; i < b.side * b.side; ++i) b.vertices[i].z = -b.vertices[i].z;
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 1, 5), Winding::CounterClockwise);
    // No grid, or out of range: counter-clockwise.
    area->blocks[1][6].side = 0;
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 1, 6), Winding::CounterClockwise);
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 3, 0), Winding::CounterClockwise);
    EXPECT_EQ(TerrainPass::frontFaceWinding(*area, 0, 324), Winding::CounterClockwise);
}

TEST(TerrainPass, BorderIsDrawnInFrontOfCoplanarTerrain)
{
    auto area = std::make_unique<HXArea>();
    BorderTriangle t;
    for (int i = 0; i < 3; ++i) t.vertices[i] = {float(i), 2.0f, 3.0f, 0.1f * float(i), 0.5f, 0.75f};
    area->borderTriangles = {t, t};
    RecordingEmitter gl;
    gl.frontFace(Winding::Clockwise);
    TerrainPass::drawBorder(gl, *area, Winding::Clockwise);
    ASSERT_EQ(gl.batches.size(), 1u);
    const vftest::RecordedBatch& batch = gl.batches[0];
    EXPECT_EQ(batch.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(batch.vertices[2].r, 0.2f);
    EXPECT_FLOAT_EQ(batch.vertices[2].x, 2.0f);
    EXPECT_EQ(batch.state.depthFunc, CompareFunc::LessEqual);
    EXPECT_TRUE(batch.state.polygonOffsetFill);
    EXPECT_FLOAT_EQ(batch.state.polygonOffsetFactor, -1.0f);
    EXPECT_FLOAT_EQ(batch.state.polygonOffsetUnits, -1.0f);
    EXPECT_EQ(batch.state.frontFace, Winding::CounterClockwise);
    EXPECT_FALSE(gl.state.polygonOffsetFill);
    EXPECT_EQ(gl.state.depthFunc, CompareFunc::Less);
    EXPECT_EQ(gl.state.frontFace, Winding::Clockwise);
}

namespace {

AreaMesh overlayMesh()
{
    AreaMesh mesh;
    mesh.vertices = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    mesh.triangles[0] = {0, 0, 1, 2, 0, 2, {0, 0, 64, 0, 128, 128}};   // textured, texture 255 + 2
    mesh.triangles[1] = {0, 2, 1, 0, 0, 255, {}};                      // untextured
    mesh.triangles[2] = {0, 0, 1, 9, 0, 255, {}};                      // a corner beyond the vertices
    mesh.triangles[3] = {0, 0, 1, 2, 0, 300, {}};                      // texture 555 is not there
    mesh.triangleCount = 4;
    mesh.drawOrder = {1, 0, 2, 3, 17};                                 // 17 is no stored triangle
    return mesh;
}

} // namespace

TEST(TerrainPass, OverlaysInDrawingOrder)
{
    auto area = std::make_unique<HXArea>();
    // Overlay texture numbers start at 255: 257 is the one of texture word 2.
    TerrainFixture::setTextures(*area, std::vector<uint64_t>(258, 4));
    area->meshes.push_back(AreaMesh{});  // no vertices: passed over
    area->meshes.push_back(overlayMesh());
    uint8_t palette[1024] = {};
    palette[4 * 2 + 0] = 255;
    palette[4 * 2 + 1] = 51;
    palette[4 * 255 + 2] = 102;
    palette[4 * 44 + 1] = 204;  // 300 & 0xff

    RecordingEmitter gl;
    TerrainPass::drawAreaOverlays(gl, *area, palette, true);
    ASSERT_EQ(gl.batches.size(), 3u);
    EXPECT_TRUE(gl.errors.empty());

    // Triangle 1 first: untextured, in palette colour 255.
    const vftest::RecordedBatch& plain = gl.batches[0];
    EXPECT_FALSE(plain.state.texture2D);
    EXPECT_FLOAT_EQ(plain.vertices[0].b, 102.0f / 255.0f);
    EXPECT_FLOAT_EQ(plain.vertices[0].r, 0.0f);
    // File (x, y, altitude) becomes (x, altitude, -y).
    EXPECT_FLOAT_EQ(plain.vertices[0].x, 70.0f);
    EXPECT_FLOAT_EQ(plain.vertices[0].y, 90.0f);
    EXPECT_FLOAT_EQ(plain.vertices[0].z, -80.0f);

    // Triangle 0: texture 257, colour palette[2], uv / 128.
    const vftest::RecordedBatch& textured = gl.batches[1];
    EXPECT_TRUE(textured.state.texture2D);
    EXPECT_EQ(textured.state.boundTexture, TerrainFixture::kFirstName + 257);
    EXPECT_FLOAT_EQ(textured.vertices[0].r, 1.0f);
    EXPECT_FLOAT_EQ(textured.vertices[0].g, 0.2f);
    EXPECT_FLOAT_EQ(textured.vertices[1].u, 0.5f);
    EXPECT_FLOAT_EQ(textured.vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(textured.vertices[2].v, 1.0f);
    EXPECT_FLOAT_EQ(textured.vertices[1].x, 40.0f);

    // Triangle 2 names vertex 9 and is passed over; triangle 3's texture is
    // missing, so it is drawn in its colour.
    const vftest::RecordedBatch& missing = gl.batches[2];
    EXPECT_FALSE(missing.state.texture2D);
    EXPECT_FLOAT_EQ(missing.vertices[0].g, 0.8f);

    // Over the terrain without writing depth, then back.
    EXPECT_FALSE(textured.state.depthMask);
    EXPECT_EQ(textured.state.depthFunc, CompareFunc::LessEqual);
    EXPECT_TRUE(textured.state.polygonOffsetFill);
    EXPECT_TRUE(gl.state.depthMask);
    EXPECT_EQ(gl.state.depthFunc, CompareFunc::Less);
    EXPECT_FALSE(gl.state.polygonOffsetFill);
    EXPECT_FALSE(gl.state.texture2D);

    // With textures off every triangle is drawn in its colour.
    RecordingEmitter flat;
    TerrainPass::drawAreaOverlays(flat, *area, palette, false);
    ASSERT_EQ(flat.batches.size(), 3u);
    for (const auto& b : flat.batches) EXPECT_FALSE(b.state.texture2D);
    EXPECT_FLOAT_EQ(flat.batches[1].vertices[0].r, 1.0f);
}
