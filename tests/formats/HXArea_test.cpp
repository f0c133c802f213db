/*
 * Checks how HXArea parses an area archive and answers queries on it. The archive holds terrain
 * blocks at three levels of detail, block averages, meshes, placements and texture packs. Each
 * test builds the archive in memory with AreaWriter or PakWriter and parses it through the
 * fixture. It then checks block geometry, ground heights, vertex colours, texture numbering or the
 * printed messages. Before every test the fixture loads a known colour ramp into the renderer's
 * palette and mounts two empty texture packs. Tests that need textures mount their own packs over
 * these.
 */
#include "formats/HXArea.h"

#include "data/AssetManager.h"
#include "display/TextureImage.h"
#include "game/GameHooks.h"
#include "render/SceneRenderer.h"
#include "support/AreaWriter.h"
#include "support/GroundHeightScan.h"
#include "support/MeshWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace vftest;

namespace {

// A height per level-0 vertex that tells blocks apart (by block mod 32) and
// vertices inside a block.
int16_t testHeight(int block, int row, int column)
{
    // Example: block 171, row 3, column 7 gives 11 * 1000 + 60 + 7 - 16000 = -4933. Values run
    // from -16000 up to 31 * 1000 + 399 - 16000 = 15399, so they fit int16_t.
    return static_cast<int16_t>((block % 32) * 1000 + row * 20 + column - 16000);
}

// Every field is derived from the vertex's position, so a test can tell which record fed which
// vertex field. Levels 1 and 2 get the flat height level * 100.
AreaVertexRecord testVertex(int level, int block, int row, int column)
{
    AreaVertexRecord v;
    v.height = level == 0 ? testHeight(block, row, column) : static_cast<int16_t>(level * 100);
    v.type = static_cast<uint8_t>((row + column) % 7);
    v.shade = static_cast<uint8_t>(column % 16);
    v.textureA = static_cast<uint8_t>(row);
    v.textureB = static_cast<uint8_t>(column + 100);
    return v;
}

class HXAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameHooks::install();  // terrain colours come from the renderer's palette
        uint8_t* palette = SceneRenderer::instance()->palette();
        // Entry i holds red i, green 255 - i, blue i * 3 (wrapping past 255) and full alpha, so a
        // vertex's red channel alone identifies the palette index it was coloured from.
        for (int i = 0; i < 256; ++i) {
            palette[i * 4 + 0] = static_cast<uint8_t>(i);
            palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
            palette[i * 4 + 2] = static_cast<uint8_t>(i * 3);
            palette[i * 4 + 3] = 255;
        }
        mountTexturePacks(dir, PakWriter::of({}), PakWriter::of({}));
    }

    // Parses the bytes into a fresh area and keeps what it printed.
    std::unique_ptr<HXArea> parse(const std::vector<uint8_t>& bytes)
    {
        // The bytes are copied into the fixture, so the buffer handed to parse stays alive until
        // the test ends.
        file = bytes;
        auto area = std::make_unique<HXArea>();
        OutputCapture capture;
        area->parse("TEST.PAK", file.data(), file.size());
        capture.stop();
        out = capture.out();
        return area;
    }

    TempDir dir;
    std::vector<uint8_t> file;
    std::string out;
};

} // namespace

TEST_F(HXAreaTest, FullAreaBlocksAtThreeLevels)
{
    // Each of the 324 averages is distinct, so a swapped or dropped entry shows.
    std::vector<uint16_t> averages(324);
    for (int i = 0; i < 324; ++i) averages[i] = static_cast<uint16_t>(i * 200);
    auto area = parse(AreaWriter().vertices(testVertex).averages(averages).build());
    EXPECT_EQ(out, "");

    const int sides[3] = {20, 10, 5};
    for (int level = 0; level < 3; ++level)
        for (int b = 0; b < 324; ++b) ASSERT_EQ(area->blocks[level][b].side, sides[level]) << level << " " << b;

    // Block 171 starts at the origin; its vertices are 1000 m apart, its
    // last one a spacing short of the next block.
    const TerrainBlock& centre = area->blocks[0][171];
    // at(row, column) takes x from the column and z from the row. The grid is 18 blocks square, so
    // block 171 is row 9, column 9, and -180000 + 9 * 20000 = 0.
    EXPECT_EQ(centre.at(0, 0).x, 0.0f);
    EXPECT_EQ(centre.at(0, 0).z, 0.0f);
    EXPECT_FLOAT_EQ(centre.at(0, 1).x, 1000.0f);
    EXPECT_FLOAT_EQ(centre.at(19, 19).x, 19000.0f);
    EXPECT_FLOAT_EQ(centre.at(19, 19).z, 19000.0f);
    EXPECT_FLOAT_EQ(centre.at(3, 7).z, 3000.0f);
    EXPECT_FLOAT_EQ(centre.at(3, 7).x, 7000.0f);
    EXPECT_EQ(centre.at(3, 7).y, testHeight(171, 3, 7));

    // Block 323 is row 17, column 17: -180000 + 17 * 20000 + 19 * 1000 = 179000. Block 0 starts at
    // -180000.
    const TerrainBlock& corner = area->blocks[0][323];
    EXPECT_FLOAT_EQ(corner.at(19, 19).x, 179000.0f);
    EXPECT_FLOAT_EQ(corner.at(19, 19).z, 179000.0f);
    EXPECT_FLOAT_EQ(area->blocks[0][0].at(0, 0).x, -180000.0f);
    EXPECT_FLOAT_EQ(area->blocks[0][0].at(0, 0).z, -180000.0f);

    // Coarser levels cover the same 20000 m per block with wider spacing: 2000 m at side 10 and
    // 4000 m at side 5, e.g. 4 * 4000 = 16000. Their heights are testVertex's level * 100.
    EXPECT_FLOAT_EQ(area->blocks[1][171].at(1, 1).x, 2000.0f);
    EXPECT_FLOAT_EQ(area->blocks[1][171].at(9, 0).z, 18000.0f);
    EXPECT_EQ(area->blocks[1][5].at(4, 4).y, 100.0f);
    EXPECT_FLOAT_EQ(area->blocks[2][171].at(4, 4).x, 16000.0f);
    EXPECT_EQ(area->blocks[2][300].at(2, 3).y, 200.0f);

    // Offset 4 of the record is the second triangle's texture, offset 5 the first's.
    EXPECT_EQ(centre.at(3, 7).textureA, 3);
    // With row 3 and column 7, textureA reads 3 and textureB reads 7 + 100.
    EXPECT_EQ(centre.at(3, 7).textureB, 107);
    EXPECT_EQ(centre.at(3, 7).alpha, 255.0f);

    for (int i = 0; i < 324; ++i) ASSERT_EQ(area->blockAverages[i], static_cast<float>(i * 200));
}

TEST_F(HXAreaTest, GroundHeightTable)
{
    auto area = parse(AreaWriter().vertices(testVertex).build());
    // Every expected terrain height carries the 5 that groundHeight adds to the vertex height.
    auto h = [](int block, int row, int column) { return static_cast<float>(testHeight(block, row, column)) + 5.0f; };
    // At x = 500, midway between columns 0 and 1, vertex 0 is taken and interpolated half a
    // spacing toward vertex 1, which gives the mean of the two heights.
    const float tieHeight = (static_cast<float>(testHeight(171, 0, 0)) + static_cast<float>(testHeight(171, 0, 1))) / 2 + 5;
    struct Row {
        const char* what;
        float x, z;
        float expected;
    };
    // The corner row weights block 0's first cell by 0.5 / 1000 = 0.0005 in x and in z. Outside
    // columns 0 to 17 the block is still found as row * 18 + column. x = -210000 is column -1,
    // giving block 161 in row 9 and -1 in row 0. x = 185000 is column 18, giving block 180 in row
    // 9 and 324, past the end, in row 17. Out-of-range and non-finite input gives 0.
    const Row rows[] = {
        {"the origin is vertex (0, 0) of block 171", 0, 0, h(171, 0, 0)},
        {"on a vertex inside a block", 7000, 3000, h(171, 3, 7)},
        {"on the last vertex of block 171", 19000, 19000, h(171, 19, 19)},
        {"half a metre inside the area's corner: block 0", -179999.5f, -179999.5f,
         (h(0, 0, 0) - 5) * (1 - 0.0005f) * (1 - 0.0005f) + (h(0, 0, 1) - 5) * 0.0005f * (1 - 0.0005f) +
             (h(0, 1, 1) - 5) * 0.0005f * 0.0005f + (h(0, 1, 0) - 5) * (1 - 0.0005f) * 0.0005f + 5},
        {"nearest vertex on the last column: no interpolation", 19400, 100, h(171, 0, 19)},
        {"nearest vertex on the last row: no interpolation", 100, 19400, h(171, 19, 0)},
        {"a point before its nearest vertex takes that vertex's edge", 600, 0, h(171, 0, 1)},
        {"equally near vertices: the lower index wins", 500, 0, tieHeight},
        {"west of the area, still column 0", -190000, 0, h(162, 0, 0)},
        {"column -1 in row 0", -210000, -179000, 0.0f},
        {"column -1 in row 9 reads the last block of row 8", -210000, 0, h(161, 19, 0)},
        {"column 18 reads the first block of the next row", 185000, 0, h(180, 0, 19)},
        {"column 18 of row 17 lies past the last block", 185000, 175000, 0.0f},
        {"north of the area", 0, 181000, 0.0f},
        {"far away", 1.0e9f, 1.0e9f, 0.0f},
        {"beyond the range of int", 3.0e9f, 0, 0.0f},
        {"minus infinity", -INFINITY, 0, 0.0f},
        {"infinity", 0, INFINITY, 0.0f},
        {"not a number", NAN, 0, 0.0f},
        {"not a number in z", 0, NAN, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(area->groundHeight(row.x, row.z), row.expected);
    }
}

TEST_F(HXAreaTest, InterpolationInsideOneCell)
{
    // Only block 171's first cell is given heights; every other vertex keeps the record's default,
    // which the flat results below read as 0.
    auto area = parse(AreaWriter()
                          .vertices([](int level, int block, int row, int column) {
                              AreaVertexRecord v;
                              if (level == 0 && block == 171) {
                                  const int16_t cell[2][2] = {{100, 200}, {300, 500}};
                                  if (row < 2 && column < 2) v.height = cell[row][column];
                              }
                              return v;
                          })
                          .build());
    // At x = 250, z = 400 the fractions are 0.25 and 0.4. Row 0 gives 100 + 25 = 125 and row 1
    // gives 300 + 50 = 350. Then 125 + 0.4 * 225 = 215, plus 5 is 220.
    EXPECT_FLOAT_EQ(area->groundHeight(250, 400), 220.0f);
    // Swapped, x mixes to 140 and 380, then 140 + 0.25 * 240 = 200, plus 5.
    EXPECT_FLOAT_EQ(area->groundHeight(400, 250), 205.0f);
    EXPECT_FLOAT_EQ(area->groundHeight(0, 499), (100 * 0.501f + 300 * 0.499f) + 5);
    // blockHeight takes a block index and world coordinates. Inside the block it matches
    // groundHeight.
    EXPECT_FLOAT_EQ(area->blockHeight(171, 250, 400), 220.0f);
    // The same point asked of another block is measured against that block's
    // own vertices (flat here).
    EXPECT_FLOAT_EQ(area->blockHeight(170, 250, 400), 5.0f);
    // Indices outside 0 to 323 give 0, without the 5 added.
    EXPECT_EQ(area->blockHeight(-1, 0, 0), 0.0f);
    EXPECT_EQ(area->blockHeight(324, 0, 0), 0.0f);
}

TEST_F(HXAreaTest, GroundHeightMatchesAPlainScanOfEveryVertex)
{
    std::mt19937 random(7);
    auto area = parse(AreaWriter()
                          .vertices([&](int, int, int, int) {
                              AreaVertexRecord v;
                              v.height = static_cast<int16_t>(random() % 4000) - 1000;
                              return v;
                          })
                          .build());
    // Samples reach 20000 m past each edge of the area, which spans -180000 to 180000, so the
    // outside cases are covered as well.
    std::uniform_real_distribution<float> anywhere(-200000.0f, 200000.0f);
    std::uniform_int_distribution<int> grid(-200, 200);
    for (int i = 0; i < 200000; ++i) {
        float x = anywhere(random);
        float z = anywhere(random);
        if (i % 4 == 1) x = grid(random) * 500.0f;          // midpoints and vertices: ties
        if (i % 4 == 2) z = grid(random) * 500.0f + 0.25f;
        if (i % 4 == 3) {
            x = grid(random) * 1000.0f + 499.99997f;        // just short of a midpoint
            z = grid(random) * 500.0f;
        }
        // Equality is exact, not within a float tolerance. A different vertex choice at a tie or
        // just short of a midpoint therefore fails.
        const float expected = scannedGroundHeight(*area, x, z);
        ASSERT_EQ(area->groundHeight(x, z), expected) << "x " << x << " z " << z;
    }
}

TEST_F(HXAreaTest, AreaFileOfSixEntries)
{
    auto entries = AreaWriter().entries();
    entries.pop_back();
    auto area = parse(PakWriter::of(entries));
    EXPECT_EQ(out,
              "***Error: An area PAK file should have 7 files:\n"
              "        - IFF file.\n"
              "        - 1 file containing records of size 2400.\n"
              "        - 1 file containing records of size 600 (mipmaps of the 2400 records ?)\n"
              "        - 1  file containing records of size 150 (mipmaps of the 600  records ?)\n"
              "        - 1 file containing the map 3D data (MAURITAN.TRI).\n"
              "        - 1 file containing the objects locations on the map (MAURITAN.OBJ).\n"
              "        - 1 file containing MAURITAN.AVG (I assume Average of something ?)\n");
    // A rejected file leaves all three levels empty and mounts no texture packs. Ground height
    // then answers 0 and texture lookups answer null.
    for (int level = 0; level < 3; ++level)
        for (int b = 0; b < 324; ++b) ASSERT_EQ(area->blocks[level][b].side, 0);
    EXPECT_TRUE(area->texturePacks.empty());
    EXPECT_EQ(area->groundHeight(0, 0), 0.0f);
    EXPECT_EQ(area->texture(0), nullptr);
}

TEST_F(HXAreaTest, ColourBands)
{
    // Shade 14 picks the band's eighth colour, shade 1 its first.
    const int bases[7] = {160, 48, 112, 80, 144, 16, 192};
    auto area = parse(AreaWriter()
                          .vertices([](int level, int block, int row, int column) {
                              AreaVertexRecord v;
                              // Only the first row of block 0 varies. Columns 0 to 15 run through
                              // types 0 to 7 twice, with shade 14 in the first eight columns and
                              // shade 1 in the rest.
                              if (level == 0 && block == 0 && row == 0) {
                                  v.type = static_cast<uint8_t>(column % 8);
                                  v.shade = column < 8 ? 14 : 1;
                              }
                              return v;
                          })
                          .build());
    // Type 7 has no band and falls in columns 7 and 15, so the message appears once for each.
    EXPECT_EQ(out, "No color for type 7\nNo color for type 7\n");
    const uint8_t* palette = SceneRenderer::instance()->palette();
    for (int column = 0; column < 16; ++column) {
        SCOPED_TRACE(column);
        const TerrainVertex& v = area->blocks[0][0].at(0, column);
        const int type = column % 8;
        // Example: column 2 is type 2 with shade 14, index 112 + 7 = 119, red 119 / 255. Type 7 is
        // coloured as if its base were 0.
        const int index = (type < 7 ? bases[type] : 0) + (column < 8 ? 7 : 0);
        EXPECT_EQ(HXArea::colorBandBase(static_cast<uint8_t>(type)), type < 7 ? bases[type] : -1);
        EXPECT_FLOAT_EQ(v.red, palette[index * 4] / 255.0f);
        EXPECT_FLOAT_EQ(v.green, palette[index * 4 + 1] / 255.0f);
        EXPECT_FLOAT_EQ(v.blue, palette[index * 4 + 2] / 255.0f);
    }
    EXPECT_EQ(HXArea::colorBandBase(255), -1);
}

TEST_F(HXAreaTest, MissingAndShortBlocks)
{
    // 100 full-size blocks, the 60th cut to three records and a half, and a
    // medium level with one entry more than the area has blocks.
    auto entries = AreaWriter().vertices(testVertex).blockCount(0, 100).blockCount(1, 325).entries();
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (int b = 0; b < 100; ++b)
            blocks.push_back(AreaWriter::blockEntry(20, [&](int r, int c) { return testVertex(0, b, r, c); }));
        // Each record is 6 bytes (2400 for a 20 by 20 block), so 21 bytes keep vertices 0 to 2
        // whole and half of vertex 3.
        blocks[60].resize(21);
        entries[1] = PakWriter::of(blocks);
    }
    auto area = parse(PakWriter::of(entries));
    EXPECT_NE(out.find("ByteStream: Attempt to read short past end of stream"), std::string::npos);
    EXPECT_EQ(area->blocks[0][99].side, 20);
    // Blocks past the hundredth entry stay empty, while level 1 is still read through block 323.
    EXPECT_EQ(area->blocks[0][100].side, 0);
    EXPECT_EQ(area->blocks[0][323].side, 0);
    EXPECT_EQ(area->blocks[1][323].side, 10);

    const TerrainBlock& cut = area->blocks[0][60];
    EXPECT_EQ(cut.side, 20);
    EXPECT_EQ(cut.at(0, 2).y, testHeight(60, 0, 2));
    // Vertex 3's record starts at byte 18. Its height (bytes 18 and 19) and shade (byte 20) are
    // read; from vertex 4 on, heights stay 0.
    EXPECT_EQ(cut.at(0, 3).y, testHeight(60, 0, 3));
    EXPECT_EQ(cut.at(0, 3).shade, 3);
    EXPECT_EQ(cut.at(0, 3).type, 0);  // byte 21 is past the entry
    EXPECT_EQ(cut.at(0, 4).y, 0.0f);
    EXPECT_EQ(cut.at(19, 19).y, 0.0f);
    // Positions are still set: block 60 is row 3, column 6, so its last vertex lies at -41000.
    EXPECT_FLOAT_EQ(cut.at(19, 19).x, 20000.0f * 6 + 19000.0f - 180000.0f);

    // (-80000, -80000) is column 5, row 5, block 5 * 18 + 5 = 95, which was read.
    EXPECT_FLOAT_EQ(area->groundHeight(-180000.0f + 20000.0f * 5, -180000.0f + 20000.0f * 5),
                    testHeight(95, 0, 0) + 5.0f);
    EXPECT_EQ(area->groundHeight(0, 0), 0.0f);  // block 171 was not read
}

TEST_F(HXAreaTest, SecondParseReplacesTheFirst)
{
    auto area = parse(AreaWriter().vertices(testVertex).build());
    ASSERT_EQ(area->blocks[0][200].side, 20);
    const std::vector<uint8_t> second = AreaWriter().blockCount(0, 10).build();
    OutputCapture capture;
    area->parse("SECOND.PAK", second.data(), second.size());
    capture.stop();
    // Block 9 now reads the second file's height 0, and block 200, filled by the first parse, is
    // emptied.
    EXPECT_EQ(area->blocks[0][9].at(5, 5).y, 0.0f);
    EXPECT_EQ(area->blocks[0][200].side, 0);
    EXPECT_EQ(area->groundHeight(0, 0), 0.0f);
}

TEST_F(HXAreaTest, TexturesNumberedAcrossBothPacks)
{
    // Three textures in the first pack and two in the second, the last of them an empty entry.
    // Each textureEntry's last argument is checked below as the texture's first pixel.
    mountTexturePacks(dir, PakWriter::of({textureEntry(8, 8, 1), textureEntry(8, 8, 2), textureEntry(4, 4, 3)}),
                      PakWriter::of({textureEntry(2, 2, 4), {}}));
    auto area = parse(AreaWriter().build());
    ASSERT_EQ(area->texturePacks.size(), 2u);
    EXPECT_STREQ(area->texturePacks[0]->name, "TXMPACK");
    EXPECT_STREQ(area->texturePacks[1]->name, "ACCPACK.PAK");
    // Numbering continues from the first pack into the second: 0 to 2 come from the first pack,
    // and 3 and 4 from the second. The empty entry still yields a texture whose first pixel reads
    // 0.
    const uint8_t firstPixels[] = {1, 2, 3, 4, 0};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(area->texture(i), nullptr);
        EXPECT_EQ(area->texture(i)->pixels()[0], firstPixels[i]);
    }
    EXPECT_EQ(area->texture(5), nullptr);
    EXPECT_EQ(area->texture(255), nullptr);
}

TEST_F(HXAreaTest, MissingTexturePacks)
{
    struct Case {
        const char* what;
        bool txm, acc;
        std::vector<bool> found;  // indices 0 to 3
    };
    const Case cases[] = {
        {"no second pack", true, false, {true, true, false, false}},
        // Without the first pack no index can be placed in the second.
        {"no first pack", false, true, {false, false, false, false}},
        {"neither", false, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pack = PakWriter::of({textureEntry(1, 1, 1), textureEntry(1, 1, 2)});
        // Each case mounts or leaves out both packs afresh. A pack left out must come back null
        // even though an earlier case mounted it.
        mountTexturePacks(dir, c.txm ? std::optional(pack) : std::nullopt, c.acc ? std::optional(pack) : std::nullopt);
        auto area = parse(AreaWriter().build());
        ASSERT_EQ(area->texturePacks.size(), 2u);
        EXPECT_EQ(area->texturePacks[0] != nullptr, c.txm);
        EXPECT_EQ(area->texturePacks[1] != nullptr, c.acc);
        for (size_t i = 0; i < c.found.size(); ++i) EXPECT_EQ(area->texture(i) != nullptr, c.found[i]) << i;
    }
}

TEST_F(HXAreaTest, LoadReadsABareNameFromTheDataFolder)
{
    dir.write("MAURITAN.PAK", AreaWriter().vertices(testVertex).build());
    auto area = std::make_unique<HXArea>();
    OutputCapture capture;
    area->load("MAURITAN.PAK");
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    EXPECT_STREQ(area->name, "MAURITAN.PAK");
    EXPECT_FLOAT_EQ(area->groundHeight(0, 0), testHeight(171, 0, 0) + 5.0f);
}

TEST_F(HXAreaTest, LoadReportsMissingAndNonBareNames)
{
    dir.write("sub/AREA.PAK", AreaWriter().build());
    // Either kind of separator, a parent reference, a drive prefix or an empty name is refused.
    // The message is the same as for a file that does not exist.
    for (const char* name : {"NOWHERE.PAK", "sub/AREA.PAK", "sub\\AREA.PAK", "../AREA.PAK", "..", "C:AREA.PAK", ""}) {
        SCOPED_TRACE(name);
        auto area = std::make_unique<HXArea>();
        OutputCapture capture;
        area->load(name);
        capture.stop();
        EXPECT_EQ(capture.out(), std::string("Error: Cannot find area file ") + name + "\n");
        EXPECT_EQ(area->blocks[0][171].side, 0);
    }
    auto area = std::make_unique<HXArea>();
    OutputCapture capture;
    // Only the first 15 characters are kept as the name.
    area->load("A_NAME_LONGER_THAN_FIFTEEN.PAK");
    EXPECT_STREQ(area->name, "A_NAME_LONGER_T");
}

TEST_F(HXAreaTest, FullAreaCarriesObjectsMeshesBorderAndClouds)
{
    mountTexturePacks(dir, PakWriter::of({textureEntry(4, 4, 1)}), PakWriter::of({textureEntry(2, 2, 2)}));
    PlacementRecord runway;
    runway.name = "RUNWAY";
    runway.x = -500;
    runway.y = 40;
    PlacementRecord tower = runway;
    tower.name = "TOWER";
    MeshWriter strip;
    strip.vertex(-1000, -50, 0).vertex(1000, -50, 0).vertex(1000, 50, 0).vertex(-1000, 50, 0);
    MeshWriter::Triangle textured{0, 1, 2};
    textured.material = 0;
    strip.triangle(textured).triangle(0, 2, 3).indexList({2, 1, 0}).grid(1, {0});
    auto area = parse(AreaWriter()
                          .vertices(testVertex)
                          .meshes({strip.build()})
                          .placements({placementList({runway, tower})})
                          .build());
    EXPECT_EQ(out, "");
    ASSERT_EQ(area->objects.size(), 2u);
    EXPECT_STREQ(area->objects[1].name, "TOWER");
    ASSERT_EQ(area->meshes.size(), 1u);
    EXPECT_EQ(area->meshes[0].drawOrder, std::vector<uint16_t>({1, 0}));
    // The mission loader finds a runway's extent as the mesh whose bounds hold it.
    const AreaMesh& mesh = area->meshes[0];
    // The runway at (-500, 40) lies within the strip's x range of -1000 to 1000 and y range of -50
    // to 50.
    EXPECT_TRUE(mesh.minX <= runway.x && runway.x <= mesh.maxX && mesh.minY <= runway.y && runway.y <= mesh.maxY);
    // An overlay triangle's texture is asked for as its material + 255.
    EXPECT_EQ(area->texture(mesh.triangles[0].material + 255), nullptr);
    // With one texture in each pack, index 1 is the second pack's, whose first pixel is 2.
    // Material 0's index 255 lies past both packs.
    EXPECT_EQ(area->texture(1)->pixels()[0], 2);
    EXPECT_EQ(area->borderTriangles.size(), 2872u);
    EXPECT_FALSE(area->clouds.empty());
    EXPECT_FLOAT_EQ(area->groundHeight(0, 0), testHeight(171, 0, 0) + 5.0f);
}
