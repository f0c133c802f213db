/*
 * Tests ShapeStore's copies of chunk bytes, its decoding of plain and LZ-packed shape chunks, and
 * its filling of shape sets and fonts from PAK archives. It then feeds cut-down copies of HUD,
 * cockpit, plaque, navigation map and smoke set files to their readers. Every shape built or read
 * is passed to drawn(), which expands it into a 320 by 200 frame and counts the painted pixels. A
 * shape left pointing at freed or too-short bytes is then caught under the sanitizers instead of
 * passing quietly. Reader output is captured so that expected complaints about damaged input stay
 * out of the test log.
 */
#include <gtest/gtest.h>

#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "formats/HXCockpit.h"
#include "formats/HXHud.h"
#include "formats/HXNavMap.h"
#include "formats/HXPlaque.h"
#include "formats/HXSmokeSet.h"
#include "formats/ShapeStore.h"
#include "support/CockpitWriter.h"
#include "support/DclWriter.h"
#include "support/HudWriter.h"
#include "support/IffCuts.h"
#include "support/MountedData.h"
#include "support/NavMapWriter.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"
#include "support/SmokeSetWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using namespace vftest::shapechunk;

namespace {

// Draws the shape into a frame, so that a shape pointing at bytes that are
// gone, or past its bytes, is caught by the sanitizers.
size_t drawn(RLEShape* shape)
{
    // A null shape paints nothing, so callers can hand in optional members, such as an absent
    // second shape, without checking first.
    if (!shape) return 0;
    // The frame and the target size agree at 320 by 200, and the shape is placed at the top left;
    // bytes left at 0 are not counted, so only non-zero colours add to the result.
    std::vector<uint8_t> frame(320 * 200, 0);
    shape->x = 0;
    shape->y = 0;
    shape->targetWidth = 320;
    shape->targetHeight = 200;
    shape->Expand(frame.data());
    // Counts painted bytes; a 700 by 1 shape gives 700 when every pixel of its row lands somewhere
    // in the frame.
    size_t painted = 0;
    for (uint8_t p : frame) painted += p != 0;
    return painted;
}

void drawAll(const ShapeSet& set)
{
    // The counts are dropped: these shapes are drawn only for the bounds checks.
    for (RLEShape* shape : set.shapes) drawn(shape);
}

} // namespace

// ---- The store ---------------------------------------------------------------

TEST(ShapeStore, KeepsCopies)
{
    // keep returns a pointer to its own copy of the chunk's bytes, not to the source, and returns
    // null for a chunk of zero length or with no data.
    ShapeStore store;
    const Bytes bytes{1, 2, 3};
    const uint8_t* copy = store.keep(IffChunk::whole(bytes.data(), bytes.size()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, bytes.data());
    EXPECT_EQ(Bytes(copy, copy + 3), bytes);
    EXPECT_EQ(store.keep(IffChunk::whole(bytes.data(), 0)), nullptr);
    EXPECT_EQ(store.keep(IffChunk::whole(nullptr, 5)), nullptr);
}

TEST(ShapeStore, PackedShapeChunks)
{
    // A 6 by 5 picture with a third argument of 77; shapeShows checks the same three numbers for
    // each case that should display.
    const RleImage image = picture(6, 5, 77);
    struct Case {
        const char* what;
        Bytes chunk;
        size_t plainOffset;
        bool shows;
    };
    // plainOffset is where the shape starts inside a plain chunk; an LZ chunk ignores it and takes
    // the shape 8 bytes into its decoded block. Each of these must leave the shape empty: a chunk
    // no longer than its offset, an LZ marker with too few or failing bytes, and an LZ block
    // shorter than the shape header.
    const Case cases[] = {
        {"plain at 0", encodeRleShape(image), 0, true},
        {"plain at 8", headed(image, 8), 8, true},
        {"plain at 20", headed(image, 20), 20, true},
        {"LZ: 8 bytes into the decoded block, whatever the plain offset", lzHeaded(image, 8), 20, true},
        {"plain chunk that ends at its offset", Bytes(20, 1), 20, false},
        {"plain chunk shorter than its offset", Bytes(19, 1), 20, false},
        {"LZ alone", {'L', 'Z'}, 0, false},
        {"LZ and four bytes", {'L', 'Z', 1, 2, 3, 4}, 0, false},
        {"LZ and a failing stream", {'L', 'Z', 1, 2, 3, 4, 0x01, 0x01}, 0, false},
        {"LZ decoding to less than the header", lzPacked({1, 2, 3}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store and shape per case, so bytes kept for one case cannot make another case
        // show.
        ShapeStore store;
        RLEShape shape;
        store.initPackedShape(shape, IffChunk::whole(c.chunk.data(), c.chunk.size()), c.plainOffset);
        if (c.shows) {
            EXPECT_TRUE(shapeShows(&shape, 6, 5, 77));
        } else {
            EXPECT_TRUE(shapeIsEmpty(&shape));
        }
    }
}

TEST(ShapeStore, SetsAreAppendedToAndKeepImplodedEntriesAlive)
{
    // Too wide to expand: drawing decodes the entry's bytes every time, from
    // the block its imploded entry was exploded into.
    const Bytes wide = encodeRleShape(picture(700, 1, 9));
    // Entry 0 is the wide shape imploded with DCL, with its unpacked size given as a 16-bit count;
    // entry 1 is a plain 2 by 2 shape.
    const Bytes archive = PakWriter()
                              .imploded(DclWriter::compress(wide), static_cast<uint16_t>(wide.size()))
                              .plain(encodeRleShape(picture(2, 2, 3)))
                              .build();
    ShapeSet set;
    {
        // The store holds the blocks its imploded entries are exploded into, so all drawing stays
        // inside this scope.
        ShapeStore store;
        OutputCapture quiet;
        // The two fills of the same two-entry archive append rather than replace, giving 4 shapes;
        // shapes[3] is the second copy of the 2 by 2 shape, hence 4 painted pixels.
        store.fillSet(set, "TEST", IffChunk::whole(archive.data(), archive.size()));
        store.fillSet(set, "TEST", IffChunk::whole(archive.data(), archive.size()));
        quiet.stop();
        ASSERT_EQ(set.count(), 4u);
        EXPECT_FALSE(set.shapes[0]->isExpanded());
        // Every pixel of the row lands in the frame (unexpanded drawing runs on into the next rows).
        EXPECT_EQ(drawn(set.shapes[0]), 700u);
        EXPECT_EQ(drawn(set.shapes[3]), 4u);
    }
}

TEST(ShapeStore, HeaderedArchivesKeepOnlyShapesThatExpand)
{
    PakWriter pak;
    // Only the first and last entries carry a real shape after an 8-byte header; the 2-byte entry
    // and the 8 zero bytes do not expand.
    pak.plain(headed(picture(3, 3, 1), 8)).plain(Bytes{1, 2}).plain(Bytes(8, 0)).plain(headed(picture(4, 4, 2), 8));
    const Bytes archive = pak.build();
    ShapeStore store;
    ShapeSet set;
    // With the last argument true, fillSet drops entries that fail to expand, so 2 of 4 remain and
    // shapes[1] is the 4 by 4 picture.
    store.fillSet(set, "TEST", IffChunk::whole(archive.data(), archive.size()), true);
    ASSERT_EQ(set.count(), 2u);
    EXPECT_TRUE(shapeShows(set.shapes[1], 4, 4, 2));
    ShapeFont font;
    // fillFont on the same archive keeps a glyph for each of the 4 entries, including the ones
    // that do not expand.
    store.fillFont(font, "FONT", IffChunk::whole(archive.data(), archive.size()));
    EXPECT_EQ(font.glyphs.size(), 4u);
}

// ---- Truncated inputs of every layout reader ----------------------------------

namespace {

// One layout reader under test: a name for the trace, a whole well-formed file, and a function
// that parses any byte string and draws what it produced.
struct Reader {
    const char* name;
    Bytes file;
    // Reads the bytes and touches everything a drawing would.
    std::function<void(const Bytes&)> readAndDraw;
};

// Skips a missing set and each missing element, then draws the first shape, the second shape and
// the shape set of every one of the 13 elements, and finally the ladder's vector shape.
void drawHudSet(const HudLayoutSet* set)
{
    if (!set) return;
    for (const auto* element : {set->aspd.get(), set->alti.get(), set->head.get(), set->coll.get(), set->stal.get(),
                                set->fuel.get(), set->lcos.get(), set->targ.get(), set->misd.get(), set->cros.get(),
                                set->ccip.get(), set->ccrp.get(), set->strf.get()}) {
        if (!element) continue;
        drawn(element->shape.get());
        drawn(element->shape2.get());
        if (element->shapeSet) drawAll(*element->shapeSet);
    }
    if (set->ladd) drawn(set->ladd->vectorElement.shape.get());
}

void drawPanel(const CockpitPanel& panel)
{
    drawAll(panel.shapes);
}

// Builds each reader's intact file; the plaque file holds two fonts, the second over a glyph pack
// with an extra byte, plus three pictures. The two navigation maps differ in their overlay's two
// flags, and the plain-overlay one also has no map entry or font.
std::vector<Reader> readers()
{
    const Bytes plaques = plaquefile::plaqueFile(
        {plaquefile::fontBody({"WIDE", "TINY"}, plaquefile::glyphPak(5)),
         plaquefile::fontBody({"TINY"}, plaquefile::glyphPakWithExtraByte(3))},
        {picture(2, 2, 1), picture(30, 9, 2), picture(5, 5, 3)});
    const Bytes navMap =
        navmapfile::navMapFile(navmapfile::mapEntry("EGYPT", picture(20, 10, 4)), plaquefile::glyphPak(4),
                               navmapfile::overlay(picture(6, 6, 5), true, true));
    Bytes navMapPlainOverlay = navmapfile::navMapFile({}, {}, navmapfile::overlay(picture(6, 6, 5), false, false));

    std::vector<Reader> list;
    list.push_back({"HUD", hudfile::hudFile({{"LARG", hudfile::fullSet(2)}, {"SMAL", hudfile::fullSet(3)}}),
                    [](const Bytes& b) {
                        HXHud hud;
                        hud.parse(b.data(), b.size());
                        drawHudSet(hud.largeSet.get());
                        drawHudSet(hud.smallSet.get());
                    }});
    list.push_back({"cockpit", ckptfile::fullCockpit("F16CKPT"), [](const Bytes& b) {
                        HXCockpit cockpit;
                        cockpit.parse(b.data(), b.size());
                        drawn(&cockpit.vtmpShape);
                        for (const ShapeSet* set : {&cockpit.ejectionArt, &cockpit.gunArt, &cockpit.hudArt, &cockpit.art})
                            drawAll(*set);
                        drawn(&cockpit.monitor.shape);
                        drawn(&cockpit.monitor.damageShape);
                        for (const CockpitPanel& page : cockpit.monitor.pages) drawPanel(page);
                        const CockpitInstruments& inst = cockpit.monitor.instruments;
                        drawAll(inst.radar.symbols);
                        // drawn writes the shape's position and target size, so the const
                        // instrument shapes are cast.
                        drawn(const_cast<RLEShape*>(&inst.radar.zoomShape));
                        drawn(const_cast<RLEShape*>(&inst.radar.normalShape));
                        for (const CockpitPanel* panel : {&inst.altimeter, &inst.airspeed, &inst.warnings})
                            drawPanel(*panel);
                        // Every input, cut or whole, must still leave the cockpit an entity; this
                        // ASSERT ends only the lambda, not the test.
                        ASSERT_NE(cockpit.entity, nullptr);
                    }});
    list.push_back({"plaques", plaques, [](const Bytes& b) {
                        HXPlaque plaque;
                        plaque.parse(b.data(), b.size());
                        for (const PlaqueFont& font : plaque.fonts)
                            if (font.font)
                                for (RLEShape* glyph : font.font->glyphs) drawn(glyph);
                        drawAll(plaque.shapes);
                    }});
    // Shared by both navigation map files.
    auto readNavMap = [](const Bytes& b) {
        HXNavMap map;
        map.parse(b.data(), b.size());
        for (auto& [name, shape] : map.maps) drawn(shape.get());
        drawn(map.overlayShape.get());
        if (map.font)
            for (RLEShape* glyph : map.font->glyphs) drawn(glyph);
    };
    list.push_back({"navigation map", navMap, readNavMap});
    list.push_back({"navigation map, plain overlay", navMapPlainOverlay, readNavMap});
    list.push_back({"smoke set", smokefile::smokeFileOf(3), [](const Bytes& b) {
                        HXSmokeSet smoke;
                        smoke.parse(b.data(), b.size());
                        for (const auto& set : smoke.shapeSets) drawAll(*set);
                    }});
    return list;
}

} // namespace

TEST(LayoutFiles, TruncatedInputsStayInBounds)
{
    // The cockpit reads its object and the plaques from the data.
    const Bytes object = objfile::realFile(objfile::polyAppr(objfile::meshPoly(3, 1)));
    const Bytes plaques =
        plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, plaquefile::glyphPak(3))}, {picture(2, 2, 1)});
    // Mounted so that the cockpit reader finds its object file and plaques; these stay whole, and
    // only the reader's own file is cut.
    MountedData data(TreWriter()
                         .file("..\\..\\DATA\\OBJECTS\\F16CKPT.IFF", object)
                         .file(HXCockpit::kPlaquesPath, plaques));

    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        // chunkCuts and prefixes turn the whole file into damaged copies; more than 20 are
        // required, so that a file too small to cut cannot leave the loop checking almost nothing.
        std::vector<Bytes> inputs = chunkCuts(reader.file);
        ASSERT_GT(inputs.size(), 20u);
        for (Bytes& prefix : prefixes(reader.file)) inputs.push_back(std::move(prefix));
        // Captured because the readers print complaints about each damaged copy.
        OutputCapture quiet;
        for (const Bytes& input : inputs) {
            // A copy of exactly the input's size, so that any read past it is caught.
            const Bytes exact(input);
            reader.readAndDraw(exact);
        }
        quiet.stop();
        // The whole file still reads after its damaged copies.
        reader.readAndDraw(reader.file);
    }
}
