/*
 * Checks how HXArea::readMesh turns one mesh entry into vertices, triangles, bounds, an index
 * list, a grid and a draw order, and which warnings it prints. Each case writes bytes with
 * MeshWriter, points a PakEntry at them and captures the output. The draw order comes from grid
 * cells that name offsets into the index list, each offset holding a count followed by that many
 * triangle indices. When the grid names no triangle, the order falls back to every triangle in
 * file order. Entries that are too long or too short still warn and keep a mesh, and an empty
 * entry adds none.
 */
#include "formats/AreaMesh.h"

#include "data/PakArchive.h"
#include "formats/HXArea.h"
#include "support/AreaWriter.h"
#include "support/MeshWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AreaMesh_test {

using namespace vftest;

namespace {

// Holds the area together with the bytes its entry pointed at, and the captured output. mesh()
// uses at(0), so it throws when no mesh was read.
struct Read {
    std::unique_ptr<HXArea> area = std::make_unique<HXArea>();
    std::vector<uint8_t> bytes;
    std::string out;
    const AreaMesh& mesh() const { return area->meshes.at(0); }
};

std::unique_ptr<Read> readMesh(const std::vector<uint8_t>& bytes)
{
    auto r = std::make_unique<Read>();
    r->bytes = bytes;
    PakEntry entry;
    // The entry points into r->bytes, which lives as long as the returned Read.
    entry.data = r->bytes.data();
    entry.size = r->bytes.size();
    OutputCapture capture;
    r->area->readMesh(entry);
    capture.stop();
    r->out = capture.out();
    return r;
}

// Three vertices and five triangles over them.
MeshWriter fiveTriangles()
{
    MeshWriter w;
    w.vertex(0, 0, 0).vertex(10, 0, 0).vertex(0, 10, 0);
    for (int i = 0; i < 5; ++i) w.triangle(0, 1, 2);
    return w;
}

// Makes a vector<uint16_t> from a braced list, which EXPECT_EQ cannot take directly as an
// argument.
std::vector<uint16_t> order(std::initializer_list<uint16_t> v)
{
    return v;
}

} // namespace

TEST(AreaMesh, DrawOrderFollowsTheGridsLists)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> indexList;
        uint16_t side;
        std::vector<uint16_t> grid;
        std::vector<uint16_t> expected;
    };
    // Tracing the first case: cell 0 has offset 4 and count 2, adding 1 and 0. Cell 1 has offset 0
    // and count 3, adding 4 and skipping 1 and 4 as already drawn. Cell 2 has offset 7 with count
    // 0. Cell 3 repeats offset 0 and adds nothing, giving 1, 0, 4.
    const Case cases[] = {
        {"lists in cell order, each triangle once", {3, 4, 1, 4, 2, 1, 0, 0}, 2, {4, 0, 7, 0}, order({1, 0, 4})},
        {"offsets at or past the list's end add nothing", {1, 3}, 2, {9, 2, 100, 0}, order({3})},
        {"a count of 0xFFFF adds nothing", {0xFFFF, 1, 2, 1, 3}, 2, {0, 3, 0, 0}, order({3})},
        {"a count of 0 adds nothing", {0, 1, 2, 1, 3}, 2, {0, 0, 3, 0}, order({3})},
        {"a count running past the list stops at its end", {5, 2, 4}, 1, {0}, order({2, 4})},
        {"indices past the triangles are passed over", {3, 7, 1, 5}, 1, {0}, order({1})},
        {"a grid naming no triangle draws them all in file order", {0}, 2, {0, 0, 0, 0}, order({0, 1, 2, 3, 4})},
        {"no grid at all", {}, 0, {}, order({0, 1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = readMesh(fiveTriangles().indexList(c.indexList).grid(c.side, c.grid).build());
        EXPECT_EQ(r->out, "");
        EXPECT_EQ(r->mesh().drawOrder, c.expected);
        EXPECT_EQ(r->mesh().indexList, c.indexList);
        EXPECT_EQ(r->mesh().grid, c.grid);
        EXPECT_EQ(r->mesh().gridSide, c.side);
        EXPECT_EQ(r->mesh().indexCount, c.indexList.size());
    }
}

TEST(AreaMesh, VerticesTrianglesAndBounds)
{
    MeshWriter::Triangle t;
    t.a = 2;
    t.b = 0;
    t.c = 1;
    t.material = 17;
    t.leadByte = 0xA1;
    t.midByte = 0xB2;
    t.uv = {1, 2, 3, 4, 128, 255};
    // -3 + 128/255 truncates towards zero to -2.
    auto r = readMesh(MeshWriter()
                          .vertex(100, -50, 7, 9)
                          .vertex(-300, 20, 0)
                          .vertex(250, 400, 1)
                          .vertex(-3, 2, 5, 0, 128)
                          .triangle(t)
                          .build());
    EXPECT_EQ(r->out, "");
    const AreaMesh& m = r->mesh();
    // vertexArray mirrors the x, y and altitude of vertices. The bounds span x from -300 to 250
    // and y from -50 to 400.
    ASSERT_EQ(m.vertexArray.size(), 4u);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].x, 100);
    EXPECT_EQ(m.vertices[0].y, -50);
    EXPECT_EQ(m.vertices[0].altitude, 7);
    EXPECT_EQ(m.vertices[0].extra, 9);
    EXPECT_EQ(m.vertices[3].x, -2);
    EXPECT_EQ(m.vertices[3].y, 2);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.vertexArray[i].x, m.vertices[i].x);
        EXPECT_EQ(m.vertexArray[i].y, m.vertices[i].y);
        EXPECT_EQ(m.vertexArray[i].altitude, m.vertices[i].altitude);
    }
    EXPECT_EQ(m.minX, -300);
    EXPECT_EQ(m.maxX, 250);
    EXPECT_EQ(m.minY, -50);
    EXPECT_EQ(m.maxY, 400);

    ASSERT_EQ(m.triangleCount, 1);
    const AreaMeshTriangle& tri = m.triangles[0];
    EXPECT_EQ(tri.leadByte, 0xA1);
    EXPECT_EQ(tri.cornerA, 2);
    EXPECT_EQ(tri.cornerB, 0);
    EXPECT_EQ(tri.cornerC, 1);
    EXPECT_EQ(tri.midByte, 0xB2);
    EXPECT_EQ(tri.material, 17);
    EXPECT_EQ(std::vector<uint8_t>(tri.uv, tri.uv + 6), std::vector<uint8_t>({1, 2, 3, 4, 128, 255}));
    EXPECT_EQ(m.drawOrder, order({0}));
}

TEST(AreaMesh, CornerIndicesOutOfBounds)
{
    // Corners 5 and 3 both reach past the three vertices, so each is reported in turn and reads
    // back as 0; corner 0 is valid and is kept.
    auto r = readMesh(MeshWriter().vertex(1, 1, 1).vertex(2, 2, 2).vertex(3, 3, 3).triangle(0, 5, 3).build());
    EXPECT_EQ(r->out, "Warning: TRI vertex index out of bounds: 5 >= 3\n"
                      "Warning: TRI vertex index out of bounds: 3 >= 3\n");
    EXPECT_EQ(r->mesh().triangles[0].cornerA, 0);
    EXPECT_EQ(r->mesh().triangles[0].cornerB, 0);
    EXPECT_EQ(r->mesh().triangles[0].cornerC, 0);

    // Without vertices every corner is reported and the bounds stay 0.
    r = readMesh(MeshWriter().triangle(1, 2, 0).build());
    EXPECT_EQ(r->out, "Warning: TRI vertex index out of bounds: 1 >= 0\n"
                      "Warning: TRI vertex index out of bounds: 2 >= 0\n"
                      "Warning: TRI vertex index out of bounds: 0 >= 0\n");
    EXPECT_EQ(r->mesh().minX, 0);
    EXPECT_EQ(r->mesh().maxX, 0);
    EXPECT_EQ(r->mesh().minY, 0);
    EXPECT_EQ(r->mesh().maxY, 0);
    EXPECT_EQ(r->mesh().triangleCount, 1);
    // Corner 0 of a mesh without vertices names nothing: nothing is drawn.
    EXPECT_TRUE(r->mesh().drawOrder.empty());
}

TEST(AreaMesh, SizeMismatchIsReportedAndTheMeshKept)
{
    // 8 + 13 * 3 + 16 * 5 + 2 * 2 + 2 * 1 = 133 bytes accounted for.
    std::vector<uint8_t> bytes = fiveTriangles().indexList({1, 4}).grid(1, {0}).build();
    ASSERT_EQ(bytes.size(), 133u);
    bytes.insert(bytes.end(), {7, 7, 7});
    // Three bytes beyond the 133 accounted for give a mismatch warning. The mesh is still kept,
    // and its one-entry list at offset 0 still draws triangle 4.
    auto r = readMesh(bytes);
    EXPECT_EQ(r->out, "Warning: TRI file read mismatch: 133 != 136\n");
    EXPECT_EQ(r->mesh().drawOrder, order({4}));

    // Cut in the middle of the grid's only cell: the cell reads as offset 0.
    bytes.resize(132);
    r = readMesh(bytes);
    EXPECT_EQ(r->out, "Warning: TRI file read mismatch: 133 != 132\n");
    EXPECT_TRUE(r->mesh().grid.empty());
    EXPECT_EQ(r->mesh().drawOrder, order({4}));
}

TEST(AreaMesh, TrianglesPastTheSlotsAreReadPastNotStored)
{
    MeshWriter w;
    w.vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0);
    for (int i = 0; i < 403; ++i) {
        MeshWriter::Triangle t{0, 1, 2};
        t.material = static_cast<uint16_t>(i);
        w.triangle(t);
    }
    // Only 400 of the 403 triangles are stored, yet the index list after them still reads
    // correctly. Count 3 names 401, which is not stored and is passed over, then 399 and 2.
    auto r = readMesh(w.indexList({3, 401, 399, 2}).grid(1, {0}).build());
    EXPECT_EQ(r->out, "");
    EXPECT_EQ(r->mesh().triangleCount, 400);
    EXPECT_EQ(r->mesh().triangles[399].material, 399);
    EXPECT_EQ(r->mesh().indexList, order({3, 401, 399, 2}));
    EXPECT_EQ(r->mesh().drawOrder, order({399, 2}));

    // With no list and no grid, the draw order is every stored triangle from 0 to 399.
    r = readMesh(w.indexList({}).grid(0, {}).build());
    std::vector<uint16_t> all(400);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(r->mesh().drawOrder, all);
}

TEST(AreaMesh, HugeGridSideReadsOnlyWhatTheEntryHolds)
{
    // A side of 65535 implies 2 × 65535² grid bytes, more than a 32-bit count can hold, and the
    // warning gives the full total. No grid is read, but the side is kept and the draw order falls
    // back to triangle 0.
    auto r = readMesh(MeshWriter().vertex(0, 0, 0).triangle(0, 0, 0).gridSide(65535).build());
    // 8 + 13 + 16 + 2 * 65535 * 65535
    EXPECT_EQ(r->out, "Warning: TRI file read mismatch: 8589672487 != 37\n");
    EXPECT_TRUE(r->mesh().grid.empty());
    EXPECT_EQ(r->mesh().gridSide, 65535);
    EXPECT_EQ(r->mesh().drawOrder, order({0}));
}

TEST(AreaMesh, ShortEntryReadsZeros)
{
    // Counts promise two vertices and a triangle; the bytes stop in the first vertex.
    std::vector<uint8_t> bytes = MeshWriter().vertex(5, 6, 7).vertex(8, 9, 10).triangle(1, 1, 1).build();
    // The header's eight bytes and six bytes of the first vertex leave x = 5 readable. Reads past
    // the end print a ByteStream warning and give zeros, so the second vertex and the triangle's
    // corner read as 0 while the counts still hold. The expected 50 is 8 + 2 × 13 + 16.
    bytes.resize(8 + 6);
    auto r = readMesh(bytes);
    EXPECT_NE(r->out.find("ByteStream: Attempt to read"), std::string::npos);
    EXPECT_NE(r->out.find("Warning: TRI file read mismatch: 50 != 14\n"), std::string::npos);
    EXPECT_EQ(r->mesh().vertices.size(), 2u);
    EXPECT_EQ(r->mesh().vertices[0].x, 5);
    EXPECT_EQ(r->mesh().vertices[1].x, 0);
    EXPECT_EQ(r->mesh().triangleCount, 1);
    EXPECT_EQ(r->mesh().triangles[0].cornerA, 0);

    r = readMesh({});
    EXPECT_TRUE(r->area->meshes.empty());
    EXPECT_EQ(r->out, "");
}

TEST(AreaMesh, AreaReadsOneMeshPerNonEmptyEntry)
{
    TempDir dir;
    mountTexturePacks(dir, std::nullopt, std::nullopt);
    const std::vector<uint8_t> file =
        AreaWriter()
            .meshes({fiveTriangles().build(), {}, MeshWriter().vertex(-20, -30, 0).vertex(40, 50, 0).build()})
            .build();
    auto area = std::make_unique<HXArea>();
    OutputCapture capture;
    area->parse("MESHES.PAK", file.data(), file.size());
    capture.stop();
    // The empty middle entry adds no mesh, so the third entry becomes meshes[1].
    ASSERT_EQ(area->meshes.size(), 2u);
    EXPECT_EQ(area->meshes[0].triangleCount, 5);
    EXPECT_EQ(area->meshes[1].minX, -20);
    EXPECT_EQ(area->meshes[1].maxY, 50);

    // Moving the list around keeps every mesh's vertices its own.
    std::vector<AreaMesh> moved = std::move(area->meshes);
    area->meshes.clear();
    EXPECT_EQ(moved[1].vertexArray[1].x, 40);
}

}  // namespace AreaMesh_test
