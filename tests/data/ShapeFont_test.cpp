/*
 * Builds FONT archives in memory with the test writers, parses them into a PakArchive and loads a
 * ShapeFont from it with initFromPak. It then checks the glyphs against the images the writer
 * encoded. Every test parses before calling initFromPak, because the font reads its entries from
 * the parsed archive. getGlyph is checked to pick a glyph by the code's low byte, only below 128
 * and only within the glyph count. Entries that cannot be expanded still take a slot.
 */
#include <gtest/gtest.h>

#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "support/FontWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"

#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace ShapeFont_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes pixelsOf(const RLEShape& s)
{
    const uint8_t* p = s.getPixels();
    // Copies bufferWidth times bufferHeight bytes, the whole expanded buffer. A shape with no
    // pixels gives an empty vector, so a comparison fails instead of reading through null.
    return p ? Bytes(p, p + static_cast<size_t>(s.bufferWidth()) * s.bufferHeight()) : Bytes{};
}

} // namespace

TEST(ShapeFont, OneGlyphPerEntryForEveryPacking)
{
    // The same 128 glyphs, written with each packing, must load to identical shapes.
    for (const FontPacking packing :
         {FontPacking::Plain, FontPacking::LzShapes, FontPacking::LzwEntries, FontPacking::LzPak}) {
        const Bytes file = writeFontPak(128, packing);
        PakArchive pak;
        pak.parse("FONT", file.data(), file.size());
        ShapeFont font;
        font.initFromPak(pak);
        ASSERT_EQ(font.glyphs.size(), 128u) << int(packing);
        // First, second, a middle and the last of the 128 codes.
        for (int c : {0, 1, 65, 127}) {
            const RleImage img = glyphImage(c);
            const RLEShape* g = font.getGlyph(c);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->width(), img.width);
            EXPECT_EQ(g->top, img.originY);
            EXPECT_EQ(pixelsOf(*g), img.pixels) << c << " packing " << int(packing);
        }
    }
}

struct GlyphCase {
    int code;
    int glyphCount;
    int expected;  // glyph index, or -1 for none
};

TEST(ShapeFont, GetGlyphUsesTheLowByteBelow128)
{
    // Worked codes: 321 is 256 + 65 and -191 is -256 + 65, so both land on glyph 65. -1 has low
    // byte 255 and 200 is at least 128, so neither has a glyph. 65 with only 60 glyphs is past the
    // end.
    const std::vector<GlyphCase> cases = {
        {65, 128, 65}, {200, 128, -1}, {321, 128, 65}, {65, 60, -1}, {0, 128, 0},  {127, 128, 127},
        {128, 200, -1}, {-191, 128, 65}, {-1, 128, -1}, {59, 60, 59}, {60, 60, -1}, {0, 0, -1},
    };
    for (const int count : {0, 60, 128, 200}) {
        const Bytes file = writeFontPak(count);
        PakArchive pak;
        pak.parse("FONT", file.data(), file.size());
        ShapeFont font;
        OutputCapture cap;  // an empty PAK is reported as not a PAK
        font.initFromPak(pak);
        cap.stop();
        ASSERT_EQ(font.glyphs.size(), static_cast<size_t>(count));
        for (const GlyphCase& c : cases) {
            // Only rows written for this glyph count apply.
            if (c.glyphCount != count) continue;
            const RLEShape* g = font.getGlyph(c.code);
            if (c.expected < 0) {
                EXPECT_EQ(g, nullptr) << c.code << " of " << count;
            } else {
                EXPECT_EQ(g, font.glyphs[c.expected]) << c.code << " of " << count;
            }
        }
    }
}

TEST(ShapeFont, GlyphsThatDoNotExpandAreKept)
{
    // Its header is refused, so the glyph stays in the font unexpanded but keeps its bytes. The
    // empty third entry keeps a slot with no data.
    const Bytes refused = RleWriter().header(640, 0, 0, 0).literal(0, 0, {5}).end().take();
    const Bytes file = PakWriter().plain(encodeRleShape(glyphImage(0))).plain(refused).plain({}).build();
    PakArchive pak;
    pak.parse("FONT", file.data(), file.size());
    ShapeFont font;
    OutputCapture cap;
    font.initFromPak(pak);
    cap.stop();
    ASSERT_EQ(font.glyphs.size(), 3u);
    EXPECT_TRUE(font.getGlyph(0)->isExpanded());
    EXPECT_FALSE(font.getGlyph(1)->isExpanded());
    EXPECT_TRUE(font.getGlyph(1)->hasData());
    EXPECT_FALSE(font.getGlyph(2)->hasData());
}

}  // namespace ShapeFont_test
