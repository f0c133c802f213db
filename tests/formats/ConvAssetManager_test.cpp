/*
 * Tests how ConvAssetManager turns the conversation data chunk into locations, faces and figures,
 * whose pictures and palettes come from two pairs of PAK archives: the conversation pair and the
 * option pair. Store parses the four archives straight into the manager's members, then feeds it a
 * chunk built by ConvDataWriter and keeps what it printed. firstPixel draws a shape into a 320 by
 * 200 buffer to see its colour and placement. The cases cover normal lookups, the shared dummies
 * and messages for missing names, record order and duplicates, damaged archive entries, and
 * opening through the manager's own init.
 */
#include "formats/ConvAssetManager.h"

#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "support/AnimWriter.h"
#include "support/ConvAssets.h"
#include "support/ConvWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vftest;

namespace {

std::vector<uint8_t> box(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// A store over archives held by the test, without the asset manager.
struct Store {
    // The archive bytes are declared before manager, so they are destroyed only after it; a test
    // may replace them before open is called.
    std::vector<uint8_t> shapes = ConvAssets::convShapesPak();
    std::vector<uint8_t> palettes = ConvAssets::convPalettesPak();
    std::vector<uint8_t> optShapes = ConvAssets::optShapesPak();
    std::vector<uint8_t> optPalettes = ConvAssets::optPalettesPak();
    ConvAssetManager manager;
    std::string output;

    // open must run before read, since the chunk's records refer to entries in these archives;
    // what parsing them prints is captured and not kept.
    void open()
    {
        OutputCapture quiet;
        manager.convShapes.parse("CONVSHPS.PAK", shapes.data(), shapes.size());
        manager.convPalettes.parse("CONVPALS.PAK", palettes.data(), palettes.size());
        manager.optShapes.parse("OPTSHPS.PAK", optShapes.data(), optShapes.size());
        manager.optPalettes.parse("OPTPALS.PAK", optPalettes.data(), optPalettes.size());
    }
    void read(const std::vector<uint8_t>& convData)
    {
        OutputCapture capture;
        manager.parseConvData(IffChunk::whole(convData.data(), convData.size()));
        output = capture.out();
    }
};

// The colour of the first opaque pixel of a shape drawn alone, and where.
struct Drawn {
    int x = -1;
    int y = -1;
    uint8_t colour = 255;
};
// 255 fills the buffer and marks background, so a blank shape gives the default {-1, -1, 255}.
// Otherwise index i maps to x = i % 320 and y = i / 320; e.g. 7685 is (5, 24).
Drawn firstPixel(RLEShape* shape)
{
    std::vector<uint8_t> target(320 * 200, 255);
    shape->Expand(target.data());
    for (int i = 0; i < 320 * 200; ++i)
        if (target[i] != 255) return {i % 320, i / 320, target[i]};
    return {};
}

// A palette range starts with its first colour index as a little-endian 16-bit word.
uint16_t firstIndexOf(const uint8_t* range)
{
    return static_cast<uint16_t>(range[0] | range[1] << 8);
}

TEST(ConvAssetManager, ReadsLocationsFacesFiguresAndPalettesFromBothArchivePairs)
{
    Store store;
    store.open();
    store.read(ConvAssets::defaultConvData());
    ConvAssetManager& m = store.manager;

    ConvLocation* room = m.getLocation("room");
    EXPECT_EQ(room->name, "room");
    ASSERT_EQ(room->layers.size(), 2u);
    ASSERT_EQ(room->layerPalettes.size(), 2u);
    // The conversation archive's picture is shorter than the frame and is placed 24 rows down,
    // while the s_wing picture fills the height and stays at row 0.
    const Drawn back = firstPixel(room->layers[0]);
    EXPECT_EQ(back.colour, 30);
    EXPECT_EQ(back.y, 24) << "a picture shorter than the frame sits below the band";
    EXPECT_EQ(firstPixel(room->layers[1]).colour, 33) << "the option archive's picture";
    EXPECT_EQ(firstIndexOf(room->layerPalettes[0]), 30) << "conversation palette range";
    EXPECT_EQ(firstIndexOf(room->layerPalettes[1]), 33) << "option palette range";
    EXPECT_GE(room->layerPaletteSizes[1], 7u);

    ConvLocation* wing = m.getLocation("s_wing");
    ASSERT_EQ(wing->layers.size(), 1u);
    EXPECT_EQ(firstPixel(wing->layers[0]).y, 0) << "a full-height picture keeps its place";

    ConvFace* face = m.getFace("pilot");
    ASSERT_NE(face->shapes, nullptr);
    EXPECT_EQ(face->shapes->count(), 55u) << "a blank, then the 54 shapes of the list";
    EXPECT_EQ(face->shapes->getShape(1)->y, 24);
    EXPECT_EQ(firstPixel(face->shapes->getShape(1)).colour, 41);

    ConvFigure* guard = m.getFigure("guard");
    EXPECT_EQ(guard->shapes->count(), 2u) << "a PAK of two shapes";
    EXPECT_EQ(guard->paletteId, 3u);
    EXPECT_EQ(m.getFigure("red1")->paletteId, 2u);
    ConvFigure* wingman = m.getFigure("wblade");
    EXPECT_EQ(wingman->shapes->count(), 3u) << "a shape list: the blank, its shape and the palette's blank";
    EXPECT_EQ(firstPixel(wingman->shapes->getShape(1)).colour, 62);
    EXPECT_EQ(wingman->paletteId, 0u);
    EXPECT_EQ(m.getFacePalette("normal"), 1);
    EXPECT_EQ(store.output.find("Cannot find"), std::string::npos) << store.output;
}

TEST(ConvAssetManager, MissingNamesArePrintedOnceAndAnsweredWithTheSharedDummies)
{
    Store store;
    store.open();
    store.read(ConvAssets::defaultConvData());
    ConvAssetManager& m = store.manager;

    OutputCapture capture;
    // 'nowhere' is asked for twice but reported once, and 'nobody' likewise as a face. Faces and
    // figures share the npc message, and the expected output holds no line from getFacePalette.
    ConvLocation* a = m.getLocation("nowhere");
    ConvLocation* again = m.getLocation("nowhere");
    ConvLocation* b = m.getLocation("elsewhere");
    ConvFace* face = m.getFace("nobody");
    ConvFace* faceAgain = m.getFace("nobody");
    ConvFigure* figure = m.getFigure("ghost");
    ConvFigure* figureAgain = m.getFigure("ghost");
    const uint8_t palette = m.getFacePalette("nobody");
    capture.stop();

    EXPECT_EQ(a, again);
    EXPECT_EQ(a, b) << "one dummy location for every missing name";
    EXPECT_EQ(a->layers.size(), 2u) << "one blank layer per missing name";
    EXPECT_EQ(firstIndexOf(a->layerPalettes[0]), 0);
    EXPECT_EQ(a->layerPaletteSizes[0], 4u) << "an empty range";
    EXPECT_EQ(face, faceAgain);
    EXPECT_EQ(face->shapes->count(), 1u);
    EXPECT_EQ(figure, figureAgain);
    EXPECT_EQ(figure->paletteId, 0u);
    EXPECT_EQ(palette, 0);
    EXPECT_EQ(capture.out(),
              "ConvAssetManager: Cannot find loc 'nowhere', returning dummy loc instead.\n"
              "ConvAssetManager: Cannot find loc 'elsewhere', returning dummy loc instead.\n"
              "ConvAssetManager: Cannot find npc 'nobody', returning dummy npc instead.\n"
              "ConvAssetManager: Cannot find npc 'ghost', returning dummy npc instead.\n");
}

TEST(ConvAssetManager, OrderAndDuplicatesFollowTheFile)
{
    Store store;
    store.open();
    ConvDataWriter data;
    data.figurePalette("early", 3)   // before its figure: no effect
        .figure("early", 3)
        .face("twice", 4)
        .face("twice", 2)            // the later record wins
        .facePalette("normal", 2)
        .rawRecords("FGPL", {std::vector<uint8_t>(12, 1)})
        .rawRecords("FACE", {{'s', 'h', 'o', 'r', 't', 0, 0, 0}});  // 8 bytes: ignored
    store.read(data.build());
    ConvAssetManager& m = store.manager;
    EXPECT_EQ(m.getFigure("early")->paletteId, 0u);
    EXPECT_EQ(m.getFace("twice")->shapes->count(), 55u);
    EXPECT_EQ(m.getFacePalette("normal"), 2);
    // The 8-byte FACE record is too short to be read as one, so no face named short exists.
    EXPECT_EQ(m.faces.count("short"), 0u);
}

TEST(ConvAssetManager, LayerPicturesSurviveDamagedAndOddEntries)
{
    Store store;
    // Entries 0..: a nested PAK with trailing bytes its size word does not
    // count (opens on the second attempt), a size word larger than the entry
    // (never trusted), garbage, an empty entry, pictures 198 and 199 rows
    // high, and a face list of shapes 197 and 198 rows high.
    std::vector<uint8_t> shortWord = PakWriter().plain(box(8, 8, 70)).build();
    shortWord.insert(shortWord.end(), {9, 9, 9, 9});
    std::vector<uint8_t> longWord = PakWriter().plain(box(8, 8, 71)).build();
    longWord[0] = 0xF0;
    longWord[1] = 0x00;
    store.shapes = PakWriter()
                       .plain(shortWord)
                       .plain(longWord)
                       .plain({1, 2, 3, 4, 5, 6, 7})
                       .plain({})
                       .plain(PakWriter().plain(box(4, 198, 72)).build())
                       .plain(PakWriter().plain(box(4, 199, 73)).build())
                       .plain(ShapeListWriter().shape(box(4, 197, 74)).shape(box(4, 198, 75)).build())
                       .build();
    store.open();
    ConvDataWriter data;
    // Each layer is a source, an entry index and a palette index. Source 0 picks the conversation
    // archive, entry 200 lies past its seven entries, and source 7 names no palette archive.
    data.background({"damaged", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 200, 0}, {7, 0, 0}}})
        .background({"tall", {{0, 4, 0}, {0, 5, 0}}})
        .background({"single", {{0, 4, 9}}})
        .background({"bare", {}})
        .face("tall", 6);
    store.read(data.build());
    ConvAssetManager& m = store.manager;

    ConvLocation* damaged = m.getLocation("damaged");
    ASSERT_EQ(damaged->layers.size(), 6u);
    EXPECT_EQ(firstPixel(damaged->layers[0]).colour, 70) << "second attempt over the size word";
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(firstPixel(damaged->layers[i]).colour, 255) << "blank layer " << i;
    EXPECT_EQ(damaged->layerPaletteSizes[5], 4u) << "source 7 names no palette archive";
    EXPECT_NE(store.output.find("ConvAssetManager: Cannot find shape ID 1 for background 'damaged', returning dummy "
                                "shape instead.\n"),
              std::string::npos)
        << store.output;
    EXPECT_NE(store.output.find("Cannot find shape ID 2 for background 'damaged'"), std::string::npos);
    EXPECT_EQ(store.output.find("Cannot find shape ID 3 "), std::string::npos) << "an empty entry is quietly blank";

    ConvLocation* tall = m.getLocation("tall");
    // Placement switches between 198 and 199 rows for pictures but between 197 and 198 for face
    // shapes, so each threshold is tested on both sides.
    EXPECT_EQ(tall->layers[0]->y, 24) << "198 rows";
    EXPECT_EQ(tall->layers[1]->y, 0) << "199 rows";
    ConvFace* face = m.getFace("tall");
    EXPECT_EQ(face->shapes->getShape(1)->y, 24) << "197 rows";
    EXPECT_EQ(face->shapes->getShape(2)->y, 0) << "198 rows";

    EXPECT_NE(store.output.find("Warning: Background   single has only 1 layer.\n"), std::string::npos);
    // Palette 9 lies past the palette archive, so the layer gets the empty four-byte range the
    // dummies use.
    EXPECT_EQ(m.getLocation("single")->layerPaletteSizes[0], 4u) << "palette index past the archive";
    EXPECT_TRUE(m.getLocation("bare")->layers.empty());
}

TEST(ConvAssetManager, InitOpensTheArchivesThroughTheAssetManagerOnce)
{
    ConvAssets assets;
    ConvAssetManager* m = ConvAssetManager::instance();
    m->init();
    EXPECT_TRUE(m->isInitialised());
    EXPECT_EQ(m->getLocation("room")->layers.size(), 2u);
    const size_t faces = m->faces.size();
    // A second init must not add faces or layers: the counts after it match those after the first.
    m->init();
    EXPECT_EQ(m->faces.size(), faces);
    EXPECT_EQ(m->getLocation("room")->layers.size(), 2u);
}

} // namespace
