/*
 * Checks how HXEntity turns an IFF model file into its data. Each check builds the file bytes with
 * the support writers, parses them through parseFile or parsePoly and reads the public fields:
 * vertices, faces, UV maps, detail levels, face attributes, bounding box, planform area, still and
 * animated textures, and sprite frames drawn through a palette. Sprite checks depend on
 * process-wide state. A mounted archive or the asset manager's base folder supplies PALETTE.IFF,
 * and the renderer palette hook set here stays registered afterwards. The last sprite check
 * destroys the asset manager singletons, so checks that follow it in the same process run without
 * them until parsing makes a new one.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/ConvAssetManager.h"
#include "formats/HXEntity.h"
#include "display/RendererHooks.h"
#include "support/ByteWriter.h"
#include "support/DclWriter.h"
#include "support/IffWriter.h"
#include "support/LzwWriter.h"
#include "support/MountedData.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXEntity_test {

using namespace vftest;
using namespace vftest::objfile;

namespace {

// The bounding box starts empty: each minimum at the largest float and each maximum at the lowest.
// A parse in which no face widens the box leaves exactly these values.
const float kHighest = std::numeric_limits<float>::max();
const float kLowest = std::numeric_limits<float>::lowest();

// Parses the whole buffer into a new entity, which keeps `name` as its name. The entity is
// returned by pointer so a check can read its fields, or set `jetDynamics`, after parsing.
std::unique_ptr<HXEntity> parseFile(const Bytes& file, const std::string& name = "TEST.IFF")
{
    auto entity = std::make_unique<HXEntity>();
    entity->parse(file.data(), file.size(), name);
    return entity;
}

// Wraps the POLY body with polyAppr and realFile, so each case builds only the POLY contents.
std::unique_ptr<HXEntity> parsePoly(const IffWriter& poly)
{
    return parseFile(realFile(polyAppr(poly.data())));
}

// A POLY body with the given vertices, one level naming `faceIds` and the
// triangles, in a TRIS form with any further TRIS chunks given.
IffWriter meshOf(const std::vector<std::array<double, 3>>& abc, const std::vector<uint16_t>& faceIds,
                 const std::vector<Triangle>& faces)
{
    // All faces go into a single FACE chunk. Level 0 has distance 0 and names the given face ids.
    IffWriter poly;
    poly.chunk("VERT", vert(abc))
        .form("DETA", IffWriter().chunk("LVL0", level(0, faceIds)))
        .form("TRIS", IffWriter().chunk("FACE", triangleFaces(faces)));
    return poly;
}

Bytes pixelsOf(const TextureImage& image)
{
    // Copies pixelSize() bytes from pixels(), so an image compares with an expected Bytes value in
    // one assertion.
    return Bytes(image.pixels(), image.pixels() + image.pixelSize());
}

// Texel i is counted row-major in an RGBA buffer. Pixel (x, y) of a frame w wide is i = y * w + x;
// for example, (3, 2) in a 5-wide frame is 13.
std::array<uint8_t, 4> texel(const GlTexture& t, size_t i)
{
    return {t.pixels[i * 4], t.pixels[i * 4 + 1], t.pixels[i * 4 + 2], t.pixels[i * 4 + 3]};
}

// Archive path of the palette file that the sprite checks mount in a TRE archive before parsing.
const std::string kPalettePath = "..\\..\\DATA\\PALETTE\\PALETTE.IFF";

} // namespace

// ---- Chunk layouts ------------------------------------------------------------

struct LayoutCase {
    // Label shown through SCOPED_TRACE when a case fails.
    const char* what;
    // Builds the POLY body that parsePoly wraps into a whole file.
    std::function<IffWriter()> poly;
    // Runs the assertions on the parsed entity.
    std::function<void(const HXEntity&)> check;
};

// Every case is parsed with stdout captured. Besides its own check, the output must not contain
// "not handled", so every tag each case uses is one the parser knows.
TEST(HXEntity, ChunkLayoutsFillTheirRecords)
{
    const std::vector<LayoutCase> cases = {
        {"VERT swizzles (a, b, c) to (b, c, a) and reads 24.8 with 255ths",
         [] { return IffWriter().chunk("VERT", vertRaw({{256, 512, 768}, {511, -512, 0x180}})); },
         [](const HXEntity& e) {
             ASSERT_EQ(e.vertices.size(), 2u);
             EXPECT_EQ(e.vertices[0], Vector3(2.0f, 3.0f, 1.0f));
             // Second record (511, -512, 0x180): x comes from b, so -512 / 256 = -2. The low byte
             // is divided by 255, not 256: y = 0x180 gives 1 + 128/255, and z = 511 gives 1 +
             // 255/255 = 2.
             EXPECT_FLOAT_EQ(e.vertices[1].x, -2.0f);
             EXPECT_FLOAT_EQ(e.vertices[1].y, 1.0f + 128.0f / 255.0f);
             EXPECT_FLOAT_EQ(e.vertices[1].z, 2.0f);
         }},
        {"VERT bytes after the last whole record are ignored; a short chunk gives nothing",
         [] {
             // One whole record, then 0x7F padding up to 20 bytes, which falls short of a second
             // record.
             Bytes v = vertRaw({{256, 256, 256}});
             v.resize(20, 0x7F);
             // The second VERT chunk of 11 bytes is below one record, so the total stays at one
             // vertex.
             return IffWriter().chunk("VERT", v).chunk("VERT", Bytes(11, 1));
         },
         [](const HXEntity& e) { EXPECT_EQ(e.vertices.size(), 1u); }},
        {"levels keep their file order whatever the digit; 4- and 5-byte levels have no faces",
         [] {
             // LVL3 comes first and stays at index 0. LVL0 and LVL1 have only a 4-byte
             // little-endian distance (1 and 2); LVL1's fifth byte is not a whole 16-bit id. LVL2,
             // at 3 bytes, is shorter than a distance and is dropped.
             return IffWriter().form("DETA", IffWriter()
                                                 .chunk("LVL3", level(300, {7, 8}))
                                                 .chunk("LVL0", Bytes{1, 0, 0, 0})
                                                 .chunk("LVL1", Bytes{2, 0, 0, 0, 9})
                                                 .chunk("LVL2", Bytes{1, 2, 3}));
         },
         [](const HXEntity& e) {
             ASSERT_EQ(e.detailLevelCount(), 3u);
             EXPECT_EQ(e.detailLevels[0].distance, 300u);
             EXPECT_EQ(e.detailLevels[0].faceCount, 2);
             EXPECT_EQ(e.detailLevels[0].faceIds, (std::vector<uint16_t>{7, 8}));
             EXPECT_EQ(e.detailLevels[1].distance, 1u);
             EXPECT_EQ(e.detailLevels[1].faceCount, 0);
             EXPECT_EQ(e.detailLevels[2].distance, 2u);
             EXPECT_EQ(e.detailLevels[2].faceCount, 0);
         }},
        {"a level keeps at most 16,337 face ids",
         [] {
             // 16,400 ids, numbered 0 to 16,399, so the kept count and the last kept id show which
             // ones survive the cap.
             std::vector<uint16_t> ids(16400);
             for (size_t i = 0; i < ids.size(); ++i) ids[i] = uint16_t(i);
             return IffWriter().form("DETA", IffWriter().chunk("LVL0", level(5, ids)));
         },
         [](const HXEntity& e) {
             ASSERT_EQ(e.detailLevelCount(), 1u);
             // The first 16,337 ids are kept, so the last one is 16,336.
             EXPECT_EQ(e.detailLevels[0].faceCount, 16337);
             ASSERT_EQ(e.detailLevels[0].faceIds.size(), 16337u);
             EXPECT_EQ(e.detailLevels[0].faceIds.back(), 16336);
         }},
        {"FACE in TRIS: style, colour, three 16-bit indices; extras zero",
         [] {
             // The index 65535 shows that vertex indices are read as unsigned 16-bit values with
             // no range check against the vertex list.
             return IffWriter().form("TRIS", IffWriter().chunk("FACE", triangleFaces({{6, 77, 300, 1, 65535}})));
         },
         [](const HXEntity& e) {
             ASSERT_EQ(e.triangles.size(), 1u);
             const EntityTriangle& t = e.triangles[0];
             EXPECT_EQ(t.style, 6);
             EXPECT_EQ(t.colour, 77);
             EXPECT_EQ(t.vertices[0], 300);
             EXPECT_EQ(t.vertices[1], 1);
             EXPECT_EQ(t.vertices[2], 65535);
             EXPECT_EQ(t.extra1 + t.extra2 + t.doubleSided, 0);
         }},
        {"VTRI: byte indices, colour, extras and double-sidedness",
         [] { return IffWriter().form("TRIS", IffWriter().chunk("VTRI", vtri({{9, 1, 2, 250, 33, 4, 5, 1}}))); },
         [](const HXEntity& e) {
             ASSERT_EQ(e.triangles.size(), 1u);
             const EntityTriangle& t = e.triangles[0];
             // The VTRI tuple {9, 1, 2, 250, 33, 4, 5, 1} is style, three byte vertex indices,
             // colour, two extras and the double-sided flag, in that order.
             EXPECT_EQ(t.style, 9);
             EXPECT_EQ(t.vertices[2], 250);
             EXPECT_EQ(t.colour, 33);
             EXPECT_EQ(t.extra1, 4);
             EXPECT_EQ(t.extra2, 5);
             EXPECT_EQ(t.doubleSided, 1);
         }},
        {"UVXY: byte triangle and texture indices, three (u, v) pairs",
         [] { return IffWriter().form("TRIS", IffWriter().chunk("UVXY", uvxy({{200, 3, {1, 2, 3, 4, 5, 6}}}))); },
         [](const HXEntity& e) {
             // Pairs are stored as uv[corner][0] = u and uv[corner][1] = v, so the coordinates 1
             // to 6 fill corners 0, 1 and 2 in order.
             ASSERT_EQ(e.uvMapCount(), 1u);
             const UvMap& m = e.uvMaps[0];
             EXPECT_EQ(m.triangleIndex, 200);
             EXPECT_EQ(m.textureIndex, 3);
             EXPECT_EQ(m.uv[0][0], 1);
             EXPECT_EQ(m.uv[2][1], 6);
         }},
        {"MAPS in TRIS: 16-bit indices, only the low byte of each coordinate",
         [] {
             // Coordinates read from MAPS are narrowed to one byte each; the fourth coordinate,
             // 40, lands in uv[1][1].
             return IffWriter().form(
                 "TRIS", IffWriter().chunk("MAPS", maps({{1000, 7, {10, 20, 30, 40, 50, 60}}}, 0x55)));
         },
         [](const HXEntity& e) {
             ASSERT_EQ(e.uvMapCount(), 1u);
             const UvMap& m = e.uvMaps[0];
             EXPECT_EQ(m.triangleIndex, 1000);
             EXPECT_EQ(m.textureIndex, 7);
             EXPECT_EQ(m.uv[0][0], 10);
             EXPECT_EQ(m.uv[1][1], 40);
             EXPECT_EQ(m.uv[2][1], 60);
         }},
        {"FACE and MAPS in QUAD",
         [] {
             // A QUAD form has its own FACE and MAPS layouts, with four vertex indices and four UV
             // pairs per record.
             return IffWriter().form("QUAD", IffWriter()
                                                 .chunk("FACE", quadFaces({{3, 12, {4, 5, 6, 700}}}))
                                                 .chunk("MAPS", maps({{0, 2, {1, 2, 3, 4, 5, 6, 7, 8}}}, 0xFF)));
         },
         [](const HXEntity& e) {
             ASSERT_EQ(e.quads.size(), 1u);
             EXPECT_EQ(e.quads[0].style, 3);
             EXPECT_EQ(e.quads[0].colour, 12);
             EXPECT_EQ(e.quads[0].vertices[3], 700);
             ASSERT_EQ(e.quadUvMaps.size(), 1u);
             EXPECT_EQ(e.quadUvMaps[0].textureIndex, 2);
             // The seventh and eighth coordinates give the fourth corner, uv[3] = (7, 8).
             EXPECT_EQ(e.quadUvMaps[0].uv[3][0], 7);
             EXPECT_EQ(e.quadUvMaps[0].uv[3][1], 8);
         }},
        {"records shorter than one are ignored everywhere",
         [] {
             // Each chunk is shorter than one record of its kind, and the 3-byte LVL0 is shorter
             // than a level's distance, so none of them adds anything.
             return IffWriter()
                 .form("TRIS", IffWriter()
                                   .chunk("FACE", Bytes(7, 1))
                                   .chunk("VTRI", Bytes(7, 1))
                                   .chunk("UVXY", Bytes(7, 1))
                                   .chunk("MAPS", Bytes(15, 1)))
                 .form("QUAD", IffWriter().chunk("FACE", Bytes(9, 1)).chunk("MAPS", Bytes(19, 1)))
                 .chunk("ATTR", Bytes(8, 'T'))
                 .form("DETA", IffWriter().chunk("LVL0", Bytes(3, 0)));
         },
         [](const HXEntity& e) {
             // Quad and triangle lists, both UV lists, attributes and levels all stay empty.
             EXPECT_TRUE(e.triangles.empty());
             EXPECT_TRUE(e.uvMaps.empty());
             EXPECT_TRUE(e.quads.empty());
             EXPECT_TRUE(e.quadUvMaps.empty());
             EXPECT_TRUE(e.faceAttributes.empty());
             EXPECT_TRUE(e.detailLevels.empty());
         }},
        {"ignored chunks are accepted silently",
         [] { return IffWriter().chunk("INFO", "x").chunk("LNTH", Bytes{1, 2}); },
         [](const HXEntity& e) { EXPECT_TRUE(e.vertices.empty()); }},
    };
    // Each case gets a fresh capture and entity, so one case's output cannot leak into the next.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Capture covers only parsing; it stops before the checks run.
        OutputCapture out;
        const auto entity = parsePoly(c.poly());
        out.stop();
        c.check(*entity);
        // "not handled" is the message an unknown tag prints, as the next checks show.
        EXPECT_EQ(out.out().find("not handled"), std::string::npos) << out.out();
    }
}

// A second form inside the appearance appends its vertices and faces to the same lists as the POLY
// form.
TEST(HXEntity, LaterFormsAddToTheSameListsWithoutOffsets)
{
    IffWriter appr;
    appr.form("POLY", IffWriter()
                          .chunk("VERT", vert({{1, 1, 1}}))
                          .form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 1, 0, 0, 0}}))));
    appr.form("AFTB", IffWriter()
                          .chunk("VERT", vert({{2, 2, 2}}))
                          .form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 2, 0, 0, 0}}))));
    // The file is wrapped with realFile directly, because parsePoly would allow only one POLY
    // form.
    const auto e = parseFile(realFile(appr.data()));
    ASSERT_EQ(e->vertices.size(), 2u);
    ASSERT_EQ(e->triangles.size(), 2u);
    // The second form's index 0 still names the first vertex.
    EXPECT_EQ(e->triangles[1].colour, 2);
    EXPECT_EQ(e->triangles[1].vertices[0], 0);
}

// An unknown chunk is reported once by its tag and skipped. The VERT chunk after it is still read.
TEST(HXEntity, UnknownTagsAreReportedAndTheRestIsRead)
{
    OutputCapture out;
    const auto e = parsePoly(IffWriter().chunk("XTRA", "??").chunk("VERT", vert({{1, 2, 3}})));
    out.stop();
    // The report is exactly the tag followed by " not handled" and a newline.
    EXPECT_EQ(out.out(), "XTRA not handled\n");
    EXPECT_EQ(e->vertices.size(), 1u);
}

// A top-level form other than the one realFile writes is reported and read no further. The entity
// keeps its name and kind 0.
TEST(HXEntity, AFileThatIsNotFormRealGivesAnEmptyEntity)
{
    OutputCapture out;
    const Bytes file = IffWriter().form("MISN", IffWriter().chunk("VERT", vert({{1, 2, 3}}))).take();
    const auto e = parseFile(file, "X.IFF");
    out.stop();
    EXPECT_EQ(out.out(), "MISN not handled\n");
    EXPECT_EQ(e->name, "X.IFF");
    EXPECT_TRUE(e->vertices.empty());
    EXPECT_EQ(e->kind, 0u);
    // Parsing starts the box at the empty values even when the form is rejected, whereas a freshly
    // constructed entity holds a zero box.
    EXPECT_EQ(e->boundingBox().minX, kHighest);
}

// A new entity takes the current AssetManager at construction. Its box is all zero and its
// quaternion is the identity.
TEST(HXEntity, ConstructorDefaults)
{
    AssetManager* assets = AssetManager::instance();
    HXEntity e;
    // The instance() call above ensures a manager exists before the entity is built.
    EXPECT_EQ(e.assetManager, assets);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.planformArea, 0.0f);
    EXPECT_EQ(e.boundingBox().minX, 0.0f);
    EXPECT_EQ(e.boundingBox().maxZ, 0.0f);
    EXPECT_EQ(e.quaternion.w, 1.0f);
    EXPECT_EQ(e.quaternion.x + e.quaternion.y + e.quaternion.z, 0.0f);
}

// ---- Face attributes, box and area ---------------------------------------------

TEST(HXEntity, FaceAttributesNumberEachLetterFromZeroInEveryChunk)
{
    // Ordinals count each letter from 0 and restart in every ATTR chunk. Attribute tuples are
    // face, letter, extra, double-sided.
    IffWriter poly;
    poly.chunk("ATTR", attr({{10, 'T'}, {11, 'Q', 4, 1}, {12, 'T'}, {13, 'L'}, {14, 'X'}, {15, 'X'}}))
        .chunk("ATTR", attr({{20, 'T', 0, 1}, {21, 'Q'}, {10, 'Q', 9}}));
    const auto e = parsePoly(poly);
    struct Expect {
        uint16_t face;
        char type;
        uint16_t ordinal;
    };
    // First chunk: T gives 10→0 and 12→1, Q gives 11→0, L gives 13→0, X gives 14→0 and 15→1.
    // Second chunk restarts: 20 'T'→0, 21 'Q'→0, 10 'Q'→1.
    for (const Expect& x : std::vector<Expect>{{11, 'Q', 0}, {12, 'T', 1}, {13, 'L', 0}, {14, 'X', 0}, {15, 'X', 1},
                                               {20, 'T', 0}, {21, 'Q', 0}, {10, 'Q', 1}}) {
        SCOPED_TRACE(x.face);
        ASSERT_TRUE(e->faceAttributes.count(x.face));
        EXPECT_EQ(e->faceAttributes.at(x.face).type, x.type);
        EXPECT_EQ(e->faceAttributes.at(x.face).ordinal, x.ordinal);
    }
    // The later record of face 10 replaced the first.
    EXPECT_EQ(e->faceAttributes.at(10).extra, 9);
    EXPECT_EQ(e->faceAttributes.at(11).doubleSided, 1);
    // Nine records but eight faces, because face 10 appears twice and the map keeps one entry per
    // face.
    EXPECT_EQ(e->faceAttributes.size(), 8u);
}

// Only faces named by level 0 widen the box. A face id names a triangle or quad through its ATTR
// letter and ordinal, and an id that no attribute names is used as a triangle index.
TEST(HXEntity, FaceIdsResolveThroughAttributesForTheBox)
{
    // Vertices spread so that each face widens the box on one side only.
    IffWriter poly;
    // Swizzled, triangle 0 spans x 0..1 and y 0..1, triangle 1 reaches x 6, and the quad reaches x
    // -8 and y -1. Every z is 0, and vertex 10 is reached only by triangles 2 and 3, which no
    // level-0 id names.
    poly.chunk("VERT", vert({{0, 0, 0}, {0, 1, 0}, {0, 0, 1},        // 0-2: triangle 0
                             {0, 5, 0}, {0, 5, 1}, {0, 6, 1},        // 3-5: triangle 1
                             {0, -7, 0}, {0, -7, -1}, {0, -8, 0}, {0, -8, -1},  // 6-9: quad 0
                             {50, 50, 50}}))                          // 10: used by no level-0 face
        .form("DETA", IffWriter().chunk("LVL0", level(0, {0, 100, 101, 102})).chunk("LVL1", level(0, {3})))
        .form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 1, 0, 1, 2}, {1, 1, 3, 4, 5}, {1, 1, 10, 10, 10},
                                                                 {1, 1, 10, 0, 0}})))
        .form("QUAD", IffWriter().chunk("FACE", quadFaces({{1, 1, {6, 7, 8, 9}}})))
        // 100: triangle 1; 101: quad 0; 102: an 'L' face, which is no face; 3 is only in level 1.
        .chunk("ATTR", attr({{100, 'T'}, {100, 'T'}, {101, 'Q'}, {102, 'L'}}));
    const auto e = parsePoly(poly);
    // Face 0 is not named by ATTR: it is triangle 0.
    const BoundingBox& b = e->boundingBox();
    // Face 100 appears twice as 'T', so the second record, with ordinal 1, replaces the first and
    // maps 100 to triangle 1.
    EXPECT_FLOAT_EQ(b.minX, -8.0f);
    EXPECT_FLOAT_EQ(b.maxX, 6.0f);
    EXPECT_FLOAT_EQ(b.minY, -1.0f);
    EXPECT_FLOAT_EQ(b.maxY, 1.0f);
    EXPECT_FLOAT_EQ(b.minZ, 0.0f);
    EXPECT_FLOAT_EQ(b.maxZ, 0.0f);
    // 101 is 'Q' with ordinal 0, so it resolves to quad 0 and to no triangle.
    ASSERT_NE(e->quadOfFace(101), nullptr);
    EXPECT_EQ(e->triangleOfFace(101), nullptr);
    EXPECT_EQ(e->triangleOfFace(102), nullptr);
    EXPECT_EQ(e->triangleOfFace(100), &e->triangles[1]);
    // An 'L' attribute resolves to no face, while the unnamed id 0 falls through to triangles[0].
    EXPECT_EQ(e->triangleOfFace(0), &e->triangles[0]);
}

TEST(HXEntity, BoundingBoxKeepsNegativeMaximaAndItsStartWhenNoFaceCounts)
{
    {
        // All y negative: the maximum y is the largest of them, not 0.
        const auto e = parsePoly(meshOf({{2, 1, -3}, {6, 4, -5}, {9, 7, -4}}, {0}, {{1, 1, 0, 1, 2}}));
        // Swizzled, the vertices are (1, -3, 2), (4, -5, 6) and (7, -4, 9), so maxY is -3, the
        // least negative y.
        EXPECT_FLOAT_EQ(e->boundingBox().maxY, -3.0f);
        EXPECT_FLOAT_EQ(e->boundingBox().minY, -5.0f);
        EXPECT_FLOAT_EQ(e->boundingBox().minX, 1.0f);
        EXPECT_FLOAT_EQ(e->boundingBox().maxZ, 9.0f);
    }
    struct Case {
        const char* what;
        IffWriter poly;
    };
    std::vector<Case> untouched;
    // Level 0 exists but names no face.
    untouched.push_back({"level 0 without faces", meshOf({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, {{1, 1, 0, 1, 2}})});
    untouched.push_back({"no level at all",
                         IffWriter().chunk("VERT", vert({{1, 2, 3}})).form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 1, 0, 0, 0}})))});
    // Face id 0 is triangle 0, whose vertices 5, 6 and 7 lie past the single vertex, and face id 9
    // lies past the single triangle. Neither widens the box.
    untouched.push_back({"face and vertex indices beyond their lists",
                         meshOf({{1, 2, 3}}, {0, 9}, {{1, 1, 5, 6, 7}})});
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.what);
        const auto e = parsePoly(c.poly);
        const BoundingBox& b = e->boundingBox();
        // In every case the box keeps its start values instead of collapsing to zero.
        EXPECT_EQ(b.minX, kHighest);
        EXPECT_EQ(b.minY, kHighest);
        EXPECT_EQ(b.minZ, kHighest);
        EXPECT_EQ(b.maxX, kLowest);
        EXPECT_EQ(b.maxY, kLowest);
        EXPECT_EQ(b.maxZ, kLowest);
    }
}

// The planform area is the area of the hull, in the x-z plane, of the vertices lying on the box's
// z minimum or maximum. The expected values are a quarter of the full-size hull areas.
TEST(HXEntity, PlanformAreaOfTheRimFacesHull)
{
    // File (a, b, c) = (-2, 0, 0), (2, 2, 0), (2, -2, 0) are the vertices
    // (0, 0, -2), (2, 0, 2), (-2, 0, 2): a triangle of area 8, at half scale 2.
    const IffWriter triangle = meshOf({{-2, 0, 0}, {2, 2, 0}, {2, -2, 0}}, {0}, {{1, 1, 0, 1, 2}});
    {
        const auto without = parsePoly(triangle);
        // Parsing alone leaves the area at 0; it is computed only by the explicit call below,
        // after jetDynamics is set.
        EXPECT_EQ(without->planformArea, 0.0f);
        // jetDynamics is set first; the computation runs with it in place.
        without->jetDynamics = std::make_unique<JetDynamics>();
        without->computePlanformArea();
        EXPECT_FLOAT_EQ(without->planformArea, 2.0f);
    }
    {
        // A wing: two quads sharing an edge (shared points count once), one
        // face between front and back that touches neither, one that does not
        // touch the rim but is ignored; the hull is the 8 x 4 rectangle at half scale.
        IffWriter poly;
        // Level 0 names face 1 as quad 0, face 2 as quad 1 and the unnamed face 0 as triangle 0.
        // The quads span x -4..4 with z at -2 and 2, so the rim hull is 8 by 4 = 32, a quarter of
        // which is 8.
        poly.chunk("VERT", vert({{-2, -4, 0}, {-2, 0, 0}, {2, 0, 0}, {2, -4, 0},  // 0-3
                                 {-2, 4, 0}, {2, 4, 0},                            // 4-5
                                 {0, 9, 0}, {1, 9, 0}, {0, 9, 1}}))                // 6-8: inside z, far x
            .form("DETA", IffWriter().chunk("LVL0", level(0, {1, 2, 0})))
            .form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 1, 6, 7, 8}})))
            .form("QUAD", IffWriter().chunk("FACE", quadFaces({{1, 1, {0, 1, 2, 3}}, {1, 1, {1, 4, 5, 2}}})))
            .chunk("ATTR", attr({{1, 'Q'}, {2, 'Q'}}));
        const auto wing = parsePoly(poly);
        wing->jetDynamics = std::make_unique<JetDynamics>();
        wing->computePlanformArea();
        // The box reaches x = 9 through triangle 0, whose z (0..1) touches neither rim.
        EXPECT_FLOAT_EQ(wing->boundingBox().maxX, 9.0f);
        // The triangle at x = 9 widens the box but not the hull, because its z of 0..1 lies on
        // neither rim.
        EXPECT_FLOAT_EQ(wing->planformArea, 4.0f * 2.0f);
    }
    {
        // A flat model (all z equal): every vertex is on the rim, and the hull
        // of collinear points has no area.
        const auto flat = parsePoly(meshOf({{0, 0, 0}, {0, 4, 0}, {0, 1, 3}}, {0}, {{1, 1, 0, 1, 2}}));
        flat->jetDynamics = std::make_unique<JetDynamics>();
        flat->computePlanformArea();
        // The swizzled points (0, 0), (4, 0) and (1, 0) in x-z lie on one line, so the hull
        // encloses nothing.
        EXPECT_EQ(flat->planformArea, 0.0f);
    }
}

// ---- Textures ---------------------------------------------------------------------

namespace {

// Puts the given chunks into a TXMS form inside the POLY body.
std::unique_ptr<HXEntity> parseTextures(const IffWriter& txms)
{
    return parsePoly(IffWriter().form("TXMS", txms));
}

} // namespace

// Still images come in three encodings. Raw and LZ pixels fill the image row by row; a packed
// image repeats each data row twice and has transparency mode 1 where the others have 0.
TEST(HXEntity, StillTexturesRawLzAndPacked)
{
    // The hook returns a pointer to this array, and the hook stays registered after this check
    // ends, so the array must outlive it.
    static uint8_t rendererPalette[256 * 4] = {};
    RendererHooks::registered().palette = [] { return rendererPalette; };
    const Bytes pic = patternPixels(8, 6, 1);
    // Two data rows fill rows 0 to 3 when packed, leaving rows 4 and 5 at zero.
    const Bytes halfRows(pic.begin(), pic.begin() + 8 * 2);  // two rows for an image of six
    const auto e = parseTextures(IffWriter()
                                     .chunk("INFO", "ignored")
                                     .chunk("TXMP", txmpRaw("RAWTEX", 8, 6, pic))
                                     .chunk("TXMP", txmpLz("LZTEXTUR", 8, 6, pic))
                                     .chunk("TXMP", txmpPacked("PACKED", 8, 6, halfRows)));
    ASSERT_EQ(e->textures.size(), 3u);
    const TextureImage& raw = *e->textures[0];
    EXPECT_EQ(std::string(raw.name, strnlen(raw.name, 8)), "RAWTEX");
    EXPECT_EQ(raw.width, 8u);
    EXPECT_EQ(raw.height, 6u);
    EXPECT_EQ(raw.frameCount, 1);
    EXPECT_EQ(raw.transparencyMode, 0);
    EXPECT_EQ(pixelsOf(raw), pic);
    // Images keep the palette pointer the renderer hook returned, not a copy of it.
    EXPECT_EQ(raw.palette, rendererPalette) << "the images take the renderer's palette";

    EXPECT_EQ(std::string(e->textures[1]->name, 8), "LZTEXTUR");
    EXPECT_EQ(pixelsOf(*e->textures[1]), pic);

    // Each packed row fills two rows; rows the data does not reach are 0.
    const TextureImage& packed = *e->textures[2];
    // Only the packed image is marked mode 1.
    EXPECT_EQ(packed.transparencyMode, 1);
    EXPECT_EQ(packed.glTexture().bleed, 0) << "the texture keeps the setting it took at creation";
    Bytes expected(8 * 6, 0);
    // Row r of the output is data row r / 2, so rows 0 and 1 come from data row 0, and rows 2 and
    // 3 from data row 1.
    for (int row = 0; row < 4; ++row) std::memcpy(&expected[row * 8], &halfRows[(row / 2) * 8], 8);
    EXPECT_EQ(pixelsOf(packed), expected);
}

// Doubling continues until the image height is reached, and the rest is dropped.
TEST(HXEntity, PackedRowsPastTheImageAreDropped)
{
    // Doubled, three data rows would make six output rows, one more than the image's five.
    const Bytes rows = patternPixels(4, 3, 9);  // three packed rows for an image of five
    const auto e = parseTextures(IffWriter().chunk("TXMP", txmpPacked("P", 4, 5, rows)));
    ASSERT_EQ(e->textures.size(), 1u);
    Bytes expected;
    // The fifth output row is the first copy of data row 2; its second copy has nowhere to go.
    for (int row : {0, 0, 1, 1, 2}) expected.insert(expected.end(), rows.begin() + row * 4, rows.begin() + row * 4 + 4);
    EXPECT_EQ(pixelsOf(*e->textures[0]), expected);
}

// Each damaged still texture either yields a 4 by 4 image with the pixels listed or is skipped
// with no output at all.
TEST(HXEntity, StillTexturesOfDamagedData)
{
    const Bytes pic = patternPixels(4, 4, 2);
    Bytes longer = pic;
    longer.insert(longer.end(), {1, 2, 3, 4});
    struct Case {
        const char* what;
        Bytes chunk;
        Bytes pixels;  // empty: no image
    };
    // Only 5 of the 16 pixels, so the expected image is those 5 followed by 11 zeros.
    Bytes shortRaw = Bytes(pic.begin(), pic.begin() + 5);
    Bytes shortPadded = shortRaw;
    shortPadded.resize(16, 0);
    // The "BAD" bytes show the header layout: an 8-byte name, little-endian 16-bit width and
    // height, then the 2-byte marker, 14 bytes in all. That is why a 13-byte chunk is too short.
    const std::vector<Case> cases = {
        {"raw pixels shorter than the image: the rest is 0", txmpRaw("S", 4, 4, shortRaw), shortPadded},
        {"LZ result shorter than the image: padded with 0", txmpLz("S", 4, 4, shortRaw), shortPadded},
        {"LZ result longer than the image replaces the pixels", txmpLz("L", 4, 4, longer), longer},
        {"LZ that does not decode: no image", ByteWriter().fixed("BAD", 8).u16le(4).u16le(4).str("LZ").u8(0xFF).take(), {}},
        {"width 0", txmpRaw("W", 0, 4, pic), {}},
        {"negative height", txmpRaw("H", 4, -4, pic), {}},
        {"larger than any texture", txmpRaw("BIG", 5000, 2, pic), {}},
        {"shorter than the header", Bytes(13, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputCapture out;
        const auto e = parseTextures(IffWriter().chunk("TXMP", c.chunk));
        out.stop();
        // Unlike animated textures, a still texture that fails to decode prints nothing.
        EXPECT_EQ(out.out(), "");
        if (c.pixels.empty()) {
            EXPECT_TRUE(e->textures.empty());
        } else {
            ASSERT_EQ(e->textures.size(), 1u);
            EXPECT_EQ(pixelsOf(*e->textures[0]), c.pixels);
            EXPECT_EQ(e->textures[0]->width, 4u);
            EXPECT_EQ(e->textures[0]->height, 4u);
        }
    }
}

// An animated image keeps all frames in one pixel buffer but reports the height of a single frame,
// here 3 of the 9 rows.
TEST(HXEntity, AnimatedTexturesHoldAllFramesAndTheHeightOfOne)
{
    // 4 by 9 pixels make three 4 by 3 frames stacked in order.
    const Bytes frames = patternPixels(4, 9, 3);  // three 4x3 frames
    const auto e = parseTextures(IffWriter()
                                     .chunk("TXMA", txmaRaw("ANRAW", 4, 3, 3, frames))
                                     .chunk("TXMA", txmaLz("ANLZ", 4, 3, 3, frames)));
    ASSERT_EQ(e->textures.size(), 2u);
    for (const auto& image : e->textures) {
        EXPECT_EQ(image->width, 4u);
        EXPECT_EQ(image->height, 3u);
        EXPECT_EQ(image->frameCount, 3);
        EXPECT_EQ(image->transparencyMode, 0);
        // Raw and LZ frames both come back byte for byte, with no doubling.
        EXPECT_EQ(pixelsOf(*image), frames);
    }
}

// In an LZ animation the header is name (8), width, height and frame count (2 each), then "LZ" at
// offsets 14 and 15. Offsets 16 and 17 are skipped before the stream.
TEST(HXEntity, AnimatedLzDataStartsAfterTwoUnusedBytes)
{
    // The two bytes after "LZ" would break the stream if they were read as its start.
    const Bytes frames = patternPixels(2, 4, 5);
    Bytes chunk = txmaLz("SKIP", 2, 2, 2, frames);
    // 0xFF in the two skipped bytes leaves the decoded frames unchanged, so the stream must begin
    // at offset 18.
    chunk[16] = 0xFF;
    chunk[17] = 0xFF;
    const auto e = parseTextures(IffWriter().chunk("TXMA", chunk));
    ASSERT_EQ(e->textures.size(), 1u);
    EXPECT_EQ(pixelsOf(*e->textures[0]), frames);
}

TEST(HXEntity, AnimatedLzThatDoesNotDecodeIsReported)
{
    OutputCapture out;
    // Name, width 4, height 4, two frames, "LZ", the two skipped bytes, then a single 0xFF that is
    // not a valid stream.
    const Bytes bad = ByteWriter().fixed("BROKEN", 8).u16le(4).u16le(4).u16le(2).str("LZ").u16le(0).u8(0xFF).take();
    // The second chunk ends right after "LZ", before any stream byte.
    const auto e = parseTextures(IffWriter().chunk("TXMA", bad).chunk("TXMA", Bytes(bad.begin(), bad.begin() + 16)));
    out.stop();
    // Both failures print the name read from the header, and neither adds an image.
    EXPECT_EQ(out.out(), "Error decoding image BROKEN\nError decoding image BROKEN\n");
    EXPECT_TRUE(e->textures.empty());
}

// A packed animation is a chain of frames, each a marker, a 16-bit length and compressed data.
// Each frame's rows are doubled as in a packed still. The chain stops at a marker other than "P+",
// at a length past the chunk, or after the frame count; frames not reached stay zero.
TEST(HXEntity, AnimatedPackedChains)
{
    const Bytes f0 = patternPixels(4, 1, 1);
    const Bytes f1 = patternPixels(4, 1, 2);
    const Bytes f2 = patternPixels(4, 1, 3);
    // A 4 by 1 data row becomes a 4 by 2 frame, the row written twice.
    auto doubled = [](const Bytes& row) {
        Bytes frame = row;
        frame.insert(frame.end(), row.begin(), row.end());
        return frame;
    };
    struct Case {
        const char* what;
        Bytes chunk;
        Bytes pixels;
    };
    const Bytes zeros(8, 0);
    // Concatenates expected frames in order.
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Dropping the last 3 bytes cuts into the second frame's data. That frame is then not decoded
    // at all, so frames 1 and 2 stay zero.
    Bytes cutLength = txmaChain("CUT", 4, 2, 3, {f0, f1});
    cutLength.resize(cutLength.size() - 3);  // the second frame's bytes run past the chunk
    Bytes hugeLength = txmaChain("HUGE", 4, 2, 2, {f0});
    // 0xFF, 0xFF read as a length of 65535, far beyond the two bytes that follow it.
    hugeLength.insert(hugeLength.end(), {0xFF, 0xFF, 1, 2});
    // Every case has a frame height of 2 and mode 1, whatever the chain yields.
    const std::vector<Case> cases = {
        {"every frame doubled, in order", txmaChain("CHAIN", 4, 2, 3, {f0, f1, f2}),
         join({doubled(f0), doubled(f1), doubled(f2)})},
        {"a marker other than P+ stops the chain", txmaChain("STOP", 4, 2, 3, {f0, f1}, "XX"),
         join({doubled(f0), doubled(f1), zeros})},
        {"a stop after the first frame", txmaChain("ONE", 4, 2, 3, {f0, f1}, "P+"), join({doubled(f0), doubled(f1), zeros})},
        {"frames beyond the count are dropped", txmaChain("MORE", 4, 2, 2, {f0, f1, f2}),
         join({doubled(f0), doubled(f1)})},
        {"a frame running past the chunk ends the chain", cutLength, join({doubled(f0), zeros, zeros})},
        {"a length beyond the chunk ends the chain", hugeLength, join({doubled(f0), zeros})},
    };
    // Each chain still gives exactly one image, even when some frames stay zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = parseTextures(IffWriter().chunk("TXMA", c.chunk));
        ASSERT_EQ(e->textures.size(), 1u);
        const TextureImage& image = *e->textures[0];
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.transparencyMode, 1);
        EXPECT_EQ(pixelsOf(image), c.pixels);
    }
    {
        // The marker between frames decides: "P+" then something else stops after two.
        Bytes chain = txmaChain("MID", 4, 2, 3, {f0, f1, f2});
        // Counting back from the end past two trailing bytes, the third frame's compressed data,
        // its 2-byte length and 2 more bytes lands on the first letter of the marker before the
        // third frame.
        const size_t secondMarker = chain.size() - 2 - DclWriter::compress(f2).size() - 2 - 2;
        ASSERT_EQ(chain[secondMarker], 'P');
        chain[secondMarker] = 'Q';
        const auto e = parseTextures(IffWriter().chunk("TXMA", chain));
        ASSERT_EQ(e->textures.size(), 1u);
        EXPECT_EQ(pixelsOf(*e->textures[0]), join({doubled(f0), doubled(f1), zeros}));
    }
}

// Images with a frame count of 0, width 0, or a chain of 0 frames are skipped silently. A raw
// animation shorter than its frames is padded with zeros.
TEST(HXEntity, AnimatedTexturesWithoutFramesOrPixelsAreSkipped)
{
    const Bytes pic = patternPixels(4, 4, 2);
    OutputCapture out;
    // Only SHORT survives: 2 by 2 by 2 = 8 pixels, of which the data gives 3.
    const auto e = parseTextures(IffWriter()
                                     .chunk("TXMA", txmaRaw("ZERO", 4, 4, 0, pic))
                                     .chunk("TXMA", txmaRaw("NOWIDTH", 0, 4, 1, pic))
                                     .chunk("TXMA", txmaChain("NOFRAMES", 4, 4, 0, {pic}))
                                     .chunk("TXMA", txmaRaw("SHORT", 2, 2, 2, {9, 8, 7})));
    out.stop();
    EXPECT_EQ(out.out(), "");
    ASSERT_EQ(e->textures.size(), 1u);
    // The three given bytes come first, then five zeros.
    EXPECT_EQ(pixelsOf(*e->textures[0]), (Bytes{9, 8, 7, 0, 0, 0, 0, 0}));
}

// TXMS forms at the POLY level and inside TRIS append to one texture list in file order.
TEST(HXEntity, TexturesOfPolyAndTrisShareOneList)
{
    const Bytes pic = patternPixels(2, 2, 4);
    IffWriter poly;
    poly.form("TXMS", IffWriter().chunk("TXMP", txmpRaw("FIRST", 2, 2, pic)))
        .form("TRIS", IffWriter().form("TXMS", IffWriter().chunk("TXMP", txmpRaw("SECOND", 2, 2, pic))))
        .form("TXMS", IffWriter().chunk("TXMA", txmaRaw("THIRD", 2, 1, 2, pic)));
    const auto e = parsePoly(poly);
    // SECOND, from the TRIS form, lands between the two POLY-level textures.
    ASSERT_EQ(e->textures.size(), 3u);
    EXPECT_EQ(std::string(e->textures[1]->name, strnlen(e->textures[1]->name, 8)), "SECOND");
    EXPECT_EQ(e->textures[2]->frameCount, 2);
}

// ---- Sprite frames -------------------------------------------------------------

namespace {

// An ANIM appearance: INFO and SEQU first, then one SHAP chunk per argument, each read as a set of
// sprite shapes. Callers wrap the result with realFile.
Bytes animAppr(const std::vector<Bytes>& shapChunks)
{
    IffWriter anim;
    anim.chunk("INFO", "x").chunk("SEQU", Bytes{1, 2});
    for (const Bytes& shap : shapChunks) anim.chunk("SHAP", shap);
    // The ANIM form is the whole appearance; nothing else is added around it.
    return IffWriter().form("ANIM", anim).take();
}

// 6-bit triples: entry 1 red, the rest black. (The key grey 211 has no
// 6-bit value; the 8-bit FORM "PAL " palette carries it.)
Bytes sixBitPalette()
{
    Bytes triples(768, 0);
    // Byte 3 is entry 1's red. 63, the 6-bit maximum, comes out as 255 in the check that reads
    // this palette.
    triples[3] = 63;
    return triples;
}

} // namespace

// Sprite frames are the shapes of every SHAP chunk, flattened in order and converted to RGBA
// through the palette file. The key grey and colour 255 get alpha 0 but keep their RGB.
TEST(HXEntity, SpriteFramesAreShapesDrawnThroughTheGamePalette)
{
    Bytes triples(768, 0);
    triples[1 * 3] = 255;           // 1: red
    triples[2 * 3] = 211;           // 2: the key grey
    triples[2 * 3 + 1] = 211;
    triples[2 * 3 + 2] = 211;
    triples[3 * 3 + 1] = 255;       // 3: green
    triples[255 * 3 + 2] = 255;     // 255: blue, opaque in this palette
    // The archive holding the palette stays in scope for the whole check, so the parse can read
    // it.
    MountedData data(TreWriter().file(kPalettePath, PaletteWriter().cmap(triples).palForm()));

    // A 3 by 2 frame of colour 1, with the key grey at (1, 0) and colour 255 at (2, 1).
    RleImage first = RleImage::filled(3, 2, 1);
    first.set(1, 0, 2);
    first.set(2, 1, 255);
    RleImage second = RleImage::filled(2, 1, 3);
    // Two SHAP chunks holding two shapes and one shape give two shape sets and three frames.
    const auto e = parseFile(realFile(animAppr({spriteShapes({first, second}), spriteShapes({second})})));

    ASSERT_EQ(e->animationShapes.size(), 2u);
    EXPECT_EQ(e->animationShapes[0]->count(), 2u);
    EXPECT_EQ(e->animationShapes[1]->count(), 1u);
    ASSERT_EQ(e->animationFrames.size(), 3u);
    const GlTexture& f0 = *e->animationFrames[0];
    EXPECT_EQ(f0.width, 3u);
    EXPECT_EQ(f0.height, 2u);
    // Frames carry pixels only; their GL texture name is still 0.
    EXPECT_EQ(f0.glTexture, 0u);
    using Rgba = std::array<uint8_t, 4>;
    EXPECT_EQ(texel(f0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(texel(f0, 1), (Rgba{211, 211, 211, 0})) << "the key grey is transparent";
    // Texel 5 is (2, 1) in the 3-wide frame: 1 * 3 + 2.
    EXPECT_EQ(texel(f0, 5), (Rgba{0, 0, 255, 0})) << "colour 255 is transparent";
    EXPECT_EQ(texel(*e->animationFrames[1], 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(e->animationFrames[2]->width, 2u);
}

// The same shape stored plain, imploded, LZW-packed and as an LZ-packed archive decodes to
// identical frames.
TEST(HXEntity, SpriteFramesOfCompressedArchiveEntries)
{
    MountedData data(TreWriter().file(kPalettePath, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm()));
    RleImage picture = RleImage::filled(5, 4, 9, 2, 1);
    picture.set(3, 2, 40);
    const Bytes shape = encodeRleShape(picture);
    const Bytes plain = PakWriter().plain(shape).build();
    // One archive with two entries, imploded and LZW, so this SHAP chunk adds two frames.
    const Bytes packed = PakWriter().imploded(DclWriter::compress(shape), uint16_t(shape.size())).lzw(shape).build();
    // 1 + 2 + 1 entries make the four frames checked below.
    std::unique_ptr<HXEntity> e = parseFile(realFile(animAppr({plain, packed, PakWriter::packLz(plain)})));
    ASSERT_EQ(e->animationFrames.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e->animationFrames[i]->pixels, e->animationFrames[0]->pixels);
    }
    // Texel 2 * 5 + 3 is (3, 2), the pixel set to 40, which is opaque in this palette.
    EXPECT_EQ(texel(*e->animationFrames[0], 2 * 5 + 3)[3], 255);
    // The shapes draw from the blocks the entity keeps until it goes.
    RLEShape* kept = e->animationShapes[1]->getShape(0);
    // Filled with 255 so that a pixel Expand does not write stays distinguishable.
    std::vector<uint8_t> target(5 * 4, 255);
    kept->x = 0;
    kept->y = 0;
    kept->targetWidth = 5;
    kept->targetHeight = 4;
    kept->Expand(target.data());
    EXPECT_EQ(target[2 * 5 + 3], 40);
}

TEST(HXEntity, SpriteFramesFromTheSixBitPaletteFile)
{
    // Without the archive entry the palette file is read from the data folder.
    TempDir dir;
    dir.write("PALETTE.IFF", PaletteWriter().palt(sixBitPalette()).paltForm());
    // The base folder set here stays in the singleton; the later sprite checks each set their own.
    AssetManager::instance()->setBaseFolder(dir.path().string());
    const auto e = parseFile(realFile(animAppr({spriteShapes({RleImage::filled(1, 1, 1)})})));
    ASSERT_EQ(e->animationFrames.size(), 1u);
    // Entry 1's 6-bit red of 63 is read as 255, and the entry is opaque.
    EXPECT_EQ(texel(*e->animationFrames[0], 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

// Without any palette the frames are still made, but every texel has alpha 0 and the missing file
// is reported on stderr.
TEST(HXEntity, SpriteFramesWithoutAPaletteAreTransparent)
{
    TempDir empty;
    AssetManager::instance()->setBaseFolder(empty.path().string());
    OutputCapture out;
    const auto e = parseFile(realFile(animAppr({spriteShapes({RleImage::filled(2, 2, 1)})})));
    out.stop();
    ASSERT_EQ(e->animationFrames.size(), 1u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(texel(*e->animationFrames[0], i)[3], 0);
    // Only the file name is checked in stderr, not the full message.
    EXPECT_NE(out.err().find("PALETTE.IFF"), std::string::npos);
}

TEST(HXEntity, SpriteFramesOfShapesWithoutPixelsKeepTheOrder)
{
    TempDir empty;
    AssetManager::instance()->setBaseFolder(empty.path().string());
    // A header whose extents give a width below 1, and one far beyond any texture.
    const Bytes flat = RleWriter().header(-2, 0, 0, 0).end().take();
    // Extents of 30000 give a frame larger than any texture, so it gets no pixels.
    const Bytes huge = RleWriter().header(30000, 30000, 30000, 30000).end().take();
    // The flat, normal and huge shapes sit in one archive, in that order.
    const Bytes pak = PakWriter().plain(flat).plain(encodeRleShape(RleImage::filled(2, 3, 1))).plain(huge).build();
    OutputCapture out;
    // The second SHAP chunk is empty.
    const auto e = parseFile(realFile(animAppr({pak, {}})));
    out.stop();
    ASSERT_EQ(e->animationFrames.size(), 3u);
    // A shape that cannot be drawn still takes its slot, so frame indices keep matching the
    // shapes.
    EXPECT_EQ(e->animationFrames[0]->width, 0u);
    EXPECT_TRUE(e->animationFrames[0]->pixels.empty());
    EXPECT_EQ(e->animationFrames[1]->width, 2u);
    EXPECT_EQ(e->animationFrames[1]->height, 3u);
    EXPECT_TRUE(e->animationFrames[2]->pixels.empty());
    // The empty SHAP chunk adds no shape set.
    EXPECT_EQ(e->animationShapes.size(), 1u);
}

TEST(HXEntity, AShapeReadingMoreBytesThanItsFrameHasPixelsIsReportedAndKept)
{
    // A one-pixel shape takes a whole line record (head, x, y, the pixel).
    TempDir empty;
    AssetManager::instance()->setBaseFolder(empty.path().string());
    // One literal pixel at (0, 0) in a 1 by 1 box, closed with end().
    const Bytes pak = PakWriter().plain(RleWriter().box(1, 1).literal(0, 0, {5}).end().take()).build();
    OutputCapture out;
    const auto e = parseFile(realFile(animAppr({pak})));
    out.stop();
    // Expand's failure is printed to stdout, and the frame stays.
    EXPECT_EQ(out.out(), "RLEShape::Expand failed\n");
    ASSERT_EQ(e->animationFrames.size(), 1u);
    EXPECT_EQ(e->animationFrames[0]->width, 1u);
    // 4 bytes: one RGBA texel for the 1 by 1 frame.
    EXPECT_EQ(e->animationFrames[0]->pixels.size(), 4u);
}

// Three bytes that are not an archive still add a shape set, with no shapes and so no frames.
TEST(HXEntity, SpriteFramesOfDamagedArchives)
{
    TempDir empty;
    AssetManager::instance()->setBaseFolder(empty.path().string());
    OutputCapture out;
    // The SHAP chunk is only the bytes 1, 2, 3.
    const auto e = parseFile(realFile(animAppr({{1, 2, 3}})));
    out.stop();
    EXPECT_NE(out.out().find("'SHAPE' is not a PAK archive !.\n"), std::string::npos);
    ASSERT_EQ(e->animationShapes.size(), 1u);
    // The set exists even though nothing in it could be read.
    EXPECT_EQ(e->animationShapes[0]->count(), 0u);
    EXPECT_TRUE(e->animationFrames.empty());
}

TEST(HXEntity, AnEntityMadeBeforeTheAssetManagerFindsItWhenItNeedsIt)
{
    // The process starts without an asset manager; earlier tests of this
    // program made one. Those that read through it go first, as at exit.
    ConvAssetManager::destroyInstance();
    FontManager::destroyInstance();
    AssetManager::destroyInstance();
    // ConvAssetManager and FontManager are destroyed before AssetManager, so no current manager
    // remains.
    ASSERT_EQ(AssetManager::current(), nullptr);
    // Constructed while current() is null, so the entity's manager starts null.
    HXEntity e;
    EXPECT_EQ(e.assetManager, nullptr);
    const Bytes file = realFile(animAppr({spriteShapes({RleImage::filled(1, 1, 1)})}));
    OutputCapture out;
    // Parsing a sprite appearance needs the palette, and afterwards the entity points at
    // AssetManager::current(), which is no longer null.
    e.parse(file.data(), file.size(), "LATE.IFF");
    out.stop();
    // Equal to current() and non-null, so the parse picked up a manager made after the entity.
    EXPECT_EQ(e.assetManager, AssetManager::current());
    EXPECT_NE(e.assetManager, nullptr);
    EXPECT_EQ(e.animationFrames.size(), 1u);
}

// ---- A whole object ------------------------------------------------------------

TEST(HXEntity, ASyntheticMeshParsesIntoEveryAppearanceField)
{
    // meshPoly(40, 4, 8) builds 40 faces, four detail levels and eight 64 by 64 textures, and the
    // name is a full data path.
    const auto e = parseFile(realFile(polyAppr(meshPoly(40, 4, 8))), "..\\..\\DATA\\OBJECTS\\SAMPLE.IFF");
    EXPECT_EQ(e->name, "..\\..\\DATA\\OBJECTS\\SAMPLE.IFF");
    // 42 vertices for the 40 triangles of the fan.
    EXPECT_EQ(e->vertices.size(), 42u);
    EXPECT_EQ(e->triangles.size(), 40u);
    ASSERT_EQ(e->detailLevelCount(), 4u);
    EXPECT_EQ(e->detailLevels[0].faceCount, 40);
    // The coarsest level names 5 of the 40 faces; level 2 sits at distance 2000.
    EXPECT_EQ(e->detailLevels[3].faceCount, 5);
    EXPECT_EQ(e->detailLevels[2].distance, 2000u);
    EXPECT_EQ(e->uvMapCount(), 40u);
    ASSERT_EQ(e->textures.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Bytes pic = patternPixels(64, 64, uint8_t(i));
        const Bytes pixels = pixelsOf(*e->textures[i]);
        // Every third texture, starting at index 2, is packed. Output row 5 is the second copy of
        // picture row 2.
        if (i % 3 == 2) {
            // Packed: rows 2k and 2k + 1 are the picture's row k.
            EXPECT_TRUE(std::equal(pixels.begin() + 64 * 5, pixels.begin() + 64 * 6, pic.begin() + 64 * 2));
        } else {
            EXPECT_EQ(pixels, pic);
        }
    }
    // The fan's rim is a circle of radius 10 (in x and z after the swizzle).
    EXPECT_NEAR(e->boundingBox().maxX, 10.0f, 0.01f);
    // The rim circle reaches about -10 in z, with a looser tolerance than the x maximum.
    EXPECT_NEAR(e->boundingBox().minZ, -10.0f, 0.2f);
    EXPECT_NEAR(e->boundingBox().maxY, 2.0f, 0.05f);
    // Nothing set jetDynamics or called computePlanformArea, so the area stays at the 0 that
    // parsing leaves.
    EXPECT_EQ(e->planformArea, 0.0f);
}

}  // namespace HXEntity_test
