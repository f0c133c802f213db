/*
 * Checks how HXPlaque reads a plaque file into a list of fonts, each with a kind and a glyph font,
 * and a shape set. Fonts are kept in file order, and current points at one of them. A font's kind
 * comes from its WIDE or TINY chunks, and its glyphs come from a PAK archive. An archive one byte
 * too long is read on a second attempt, and one too short gives an empty font and a printed
 * message. Plaque shapes are appended in file order.
 */
#include <gtest/gtest.h>

#include "data/RLEShape.h"
#include "formats/HXPlaque.h"
#include "support/OutputCapture.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"

#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using namespace vftest::plaquefile;

namespace {

// Builds a fresh HXPlaque on the heap and parses the whole buffer in one call.
std::unique_ptr<HXPlaque> parsePlaque(const Bytes& file)
{
    auto plaque = std::make_unique<HXPlaque>();
    plaque->parse(file.data(), file.size());
    return plaque;
}

} // namespace

TEST(HXPlaque, TheLaterKindChunkWins)
{
    struct Case {
        std::vector<std::string> kinds;
        int32_t kind;
    };
    // WIDE gives kind 1 and TINY kind 0, with the last kind chunk deciding; with no kind chunk the
    // kind is 0.
    const Case cases[] = {{{"WIDE", "TINY"}, 0}, {{"TINY", "WIDE"}, 1}, {{}, 0}, {{"WIDE"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds));
        auto plaque = parsePlaque(plaqueFile({fontBody(c.kinds, glyphPak(3))}, {}));
        ASSERT_EQ(plaque->fonts.size(), 1u);
        EXPECT_EQ(plaque->fonts[0].kind, c.kind);
        ASSERT_NE(plaque->current, nullptr);
        EXPECT_EQ(plaque->current->kind, c.kind);
    }
}

TEST(HXPlaque, FontsAreKeptInFileOrderWithTheirGlyphs)
{
    auto plaque = parsePlaque(plaqueFile({fontBody({"WIDE"}, glyphPak(6)), fontBody({"TINY"}, glyphPak(3))}, {}));
    ASSERT_EQ(plaque->fonts.size(), 2u);
    EXPECT_EQ(plaque->fonts[0].kind, 1);
    EXPECT_EQ(plaque->fonts[1].kind, 0);
    ASSERT_NE(plaque->fonts[0].font, nullptr);
    ASSERT_NE(plaque->fonts[1].font, nullptr);
    EXPECT_EQ(plaque->fonts[0].font->glyphs.size(), 6u);
    EXPECT_EQ(plaque->fonts[1].font->glyphs.size(), 3u);
    // Glyph c of the writer is c % 5 + 1 wide, 5 high, in colour c.
    EXPECT_TRUE(shapeShows(plaque->fonts[0].font->getGlyph(5), 1, 5, 5));
    // With two fonts, current holds the font pointer of the second one, the last read.
    EXPECT_EQ(plaque->current->font, plaque->fonts[1].font);
}

TEST(HXPlaque, AFontWithoutGlyphsHasANullFont)
{
    auto plaque = parsePlaque(plaqueFile({fontBody({"TINY"}, {})}, {}));
    ASSERT_EQ(plaque->fonts.size(), 1u);
    // An empty glyph body gives a null font, unlike the short non-empty bodies below, which give a
    // font with no glyphs.
    EXPECT_EQ(plaque->fonts[0].font, nullptr);
}

TEST(HXPlaque, AGlyphArchiveOneByteLongerIsReadOnTheSecondAttempt)
{
    OutputCapture capture;
    // The first read of the archive fails and prints the message once, and the second attempt then
    // reads all 4 glyphs.
    auto plaque = parsePlaque(plaqueFile({fontBody({"WIDE"}, glyphPakWithExtraByte(4))}, {}));
    capture.stop();
    ASSERT_NE(plaque->fonts[0].font, nullptr);
    EXPECT_EQ(plaque->fonts[0].font->glyphs.size(), 4u);
    EXPECT_EQ(capture.out(), "'PLAQUE_FONT' is not a PAK archive !.\n");
}

TEST(HXPlaque, GlyphChunksTooShortForAnArchiveGiveAnEmptyFont)
{
    // Each body is too short to read as an archive: the error message is printed, but a font
    // object still exists, with no glyphs.
    for (const Bytes& glyphs : {Bytes{1}, Bytes{1, 2, 3, 4}, Bytes{5, 0, 0, 0, 9}, Bytes{1, 2, 3, 4, 5, 6, 7, 8}}) {
        SCOPED_TRACE(testing::PrintToString(glyphs));
        OutputCapture capture;
        auto plaque = parsePlaque(plaqueFile({fontBody({"WIDE"}, glyphs)}, {}));
        capture.stop();
        ASSERT_NE(plaque->fonts[0].font, nullptr);
        EXPECT_TRUE(plaque->fonts[0].font->glyphs.empty());
        EXPECT_NE(capture.out().find("'PLAQUE_FONT' is not a PAK archive !."), std::string::npos);
    }
}

TEST(HXPlaque, PlaqueShapesAreAddedInOrder)
{
    auto plaque = parsePlaque(
        plaqueFile({}, {shapechunk::picture(2, 2, 1), shapechunk::picture(3, 3, 2), shapechunk::picture(40, 9, 3)}));
    ASSERT_EQ(plaque->shapes.count(), 3u);
    // Index 2 is the third shape added; without fonts, current stays null and no source index is
    // recorded.
    EXPECT_TRUE(shapeShows(plaque->shapes.getShape(2), 40, 9, 3));
    EXPECT_TRUE(plaque->shapes.sourceIndex.empty());
    EXPECT_EQ(plaque->current, nullptr);
}
