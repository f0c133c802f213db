#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "display/IndexedSurface.h"
#include "support/RleWriter.h"

namespace {

// A font made from encoded glyphs: each glyph a filled box of its own colour.
struct Glyph {
    char code;
    int width, height;
    uint8_t colour;
};

class TestFont {
public:
    explicit TestFont(const std::vector<Glyph>& glyphs)
    {
        font.glyphs.assign(128, nullptr);
        for (const Glyph& g : glyphs) {
            data_.push_back(vftest::encodeRleShape(vftest::RleImage::filled(g.width, g.height, g.colour)));
            shapes_.push_back(std::make_unique<RLEShape>());
            shapes_.back()->init(data_.back().data(), data_.back().size());
            font.glyphs[static_cast<unsigned char>(g.code)] = shapes_.back().get();
        }
    }
    ShapeFont font;

private:
    std::vector<std::vector<uint8_t>> data_;
    std::vector<std::unique_ptr<RLEShape>> shapes_;
};

const std::vector<Glyph> kGlyphs = {
    {'A', 6, 8, 1}, {'0', 5, 8, 1}, {'a', 6, 6, 2}, {'b', 5, 7, 3}, {'g', 6, 8, 4},
};

// The expected surface: background 0 with filled rectangles.
struct Rect {
    int x, y, w, h;
    uint8_t colour;
};
std::vector<uint8_t> picture(int w, int h, const std::vector<Rect>& rects)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    for (const Rect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (x >= 0 && x < w && y >= 0 && y < h) out[y * w + x] = r.colour;
    return out;
}

std::vector<uint8_t> pixelsOf(const IndexedSurface& s)
{
    return std::vector<uint8_t>(s.pixels(), s.pixels() + s.width() * s.height());
}

} // namespace

TEST(IndexedSurfaceText, WidthOfAString)
{
    TestFont f(kGlyphs);
    IndexedSurface s(64, 32);
    // 'A' 6 + 1, 'b' 5 + 1, space 6 - 2, 'a' 6 + 1, 'z' has no glyph.
    EXPECT_EQ(s.textWidth(&f.font, "Ab az"), 7 + 6 + 4 + 7);
    EXPECT_EQ(s.textWidth(&f.font, ""), 0);
    EXPECT_EQ(s.textWidth(nullptr, "A"), 0);
    EXPECT_EQ(s.textWidth(&f.font, "\xC3\xA9"), 0);
}

TEST(IndexedSurfaceText, GlyphsSitOnTheFootAndAdvance)
{
    TestFont f(kGlyphs);
    IndexedSurface s(40, 20);
    TextPosition pos{10, 15};
    s.printText(&f.font, pos, "ab", 0, 0, 2, 2, 4);
    // Advances of width + spacing - 1: 7 for 'a', 6 for 'b'.
    EXPECT_EQ(pos.x, 10 + 7 + 6);
    EXPECT_EQ(pos.y, 15);
    EXPECT_EQ(pixelsOf(s), picture(40, 20, {{10, 9, 6, 6, 2}, {17, 8, 5, 7, 3}}));

    // Two glyphs 6 wide with spacing 2 advance by 14.
    IndexedSurface t(40, 20);
    TextPosition p2{0, 10};
    t.printText(&f.font, p2, "aa", 0, 0, 2, 2, 4);
    EXPECT_EQ(p2.x, 14);
}

TEST(IndexedSurfaceText, ColourIsAddedToTheGlyphsOwn)
{
    TestFont f(kGlyphs);
    IndexedSurface s(20, 10);
    TextPosition pos{0, 8};
    s.printText(&f.font, pos, "A", 10, 0, 1, 2, 4);
    EXPECT_EQ(pixelsOf(s), picture(20, 10, {{0, 0, 6, 8, 11}}));
    IndexedSurface t(20, 10);
    TextPosition p2{0, 8};
    t.printText(&f.font, p2, "A", 255, 0, 1, 2, 4);  // 1 + 255 wraps to 0
    EXPECT_EQ(pixelsOf(t), picture(20, 10, {}));
}

TEST(IndexedSurfaceText, LinesAreCentredOnTheWidest)
{
    TestFont f(kGlyphs);
    IndexedSurface s(60, 40);
    TextPosition pos{5, 12};
    // Line 0 "aab": 7 + 7 + 6 = 20; line 1 "A": 7, centred (20 - 7) / 2 = 6
    // further right, its foot 8 + 2 lower.
    s.drawText(&f.font, pos, "aab\nA", 0, 0, 5, 2, 4, true, false);
    EXPECT_EQ(pixelsOf(s), picture(60, 40, {{5, 6, 6, 6, 2}, {12, 6, 6, 6, 2}, {19, 5, 5, 7, 3}, {11, 14, 6, 8, 1}}));
    EXPECT_EQ(pos.x, 11 + 7);
    EXPECT_EQ(pos.y, 22);
}

TEST(IndexedSurfaceText, DescendersHangBelowTheFoot)
{
    TestFont f(kGlyphs);
    IndexedSurface s(20, 20);
    TextPosition pos{0, 10};
    s.drawText(&f.font, pos, "g", 0, 0, 1, 2, 4, true, false);
    EXPECT_EQ(pixelsOf(s), picture(20, 20, {{0, 4, 6, 8, 4}}));  // top = foot - height of 'a'
    IndexedSurface t(20, 20);
    TextPosition p2{0, 10};
    t.drawText(&f.font, p2, "g", 0, 0, 1, 2, 4, false, false);
    EXPECT_EQ(pixelsOf(t), picture(20, 20, {{0, 2, 6, 8, 4}}));
}

TEST(IndexedSurfaceText, AGlyphAboveTheTopIsSkippedWithoutMoving)
{
    TestFont f(kGlyphs);
    IndexedSurface s(20, 20);
    TextPosition pos{3, 6};
    // 'A' would start at row -2: not drawn, x unchanged; 'a' starts at row 0.
    s.printText(&f.font, pos, "Aa", 0, 0, 2, 2, 4);
    EXPECT_EQ(pixelsOf(s), picture(20, 20, {{3, 0, 6, 6, 2}}));
    EXPECT_EQ(pos.x, 10);
}

TEST(IndexedSurfaceText, WrapsWhenTheSpaceWidthWouldPassTheEdge)
{
    TestFont f(kGlyphs);
    IndexedSurface s(20, 30);
    TextPosition pos{2, 8};
    // Space width 5: 'a' at 2 (2 + 5 <= 20), 'a' at 9, 'a' at 16 would need
    // 16 + 5 > 20: it goes to x 2 one line (8 + 2) lower.
    s.printText(&f.font, pos, "aaa", 0, 0, 3, 2, 5);
    EXPECT_EQ(pixelsOf(s), picture(20, 30, {{2, 2, 6, 6, 2}, {9, 2, 6, 6, 2}, {2, 12, 6, 6, 2}}));
    EXPECT_EQ(pos.x, 9);
    EXPECT_EQ(pos.y, 18);
}

TEST(IndexedSurfaceText, StartsOutsideTheSurfaceDrawNothing)
{
    TestFont f(kGlyphs);
    struct Case {
        int x, y;
        bool draws, moves;
    };
    // Starting on the far edges is allowed: at x 40 the glyph wraps back to
    // x 40 a line lower and falls outside, but the position still moves.
    const Case cases[] = {{-1, 10, false, false}, {0, -1, false, false}, {41, 10, false, false},
                          {0, 21, false, false},  {40, 10, false, true},  {0, 20, true, true}};
    for (const Case& c : cases) {
        IndexedSurface s(40, 20);
        TextPosition pos{c.x, c.y};
        s.printText(&f.font, pos, "a", 0, 0, 1, 2, 4);
        EXPECT_EQ(pixelsOf(s) != picture(40, 20, {}), c.draws) << c.x << "," << c.y;
        EXPECT_EQ(pos.x != c.x, c.moves) << c.x << "," << c.y;
    }
}

TEST(IndexedSurfaceText, RangesStayInsideTheText)
{
    TestFont f(kGlyphs);
    IndexedSurface s(60, 20);
    TextPosition pos{0, 10};
    const std::string text = "ab";
    // A length far past the end draws up to the terminator only.
    s.printText(&f.font, pos, text.c_str(), 0, 0, 100000, 2, 4);
    EXPECT_EQ(pos.x, 13);
    // A start offset at or past the end, or a negative one, draws nothing.
    for (int start : {2, 5, -1}) {
        TextPosition p{0, 10};
        s.printText(&f.font, p, text.c_str(), 0, start, 3, 2, 4);
        EXPECT_EQ(p.x, 0) << start;
    }
    // A window in the middle.
    IndexedSurface t(60, 20);
    TextPosition p2{0, 10};
    t.printText(&f.font, p2, "Aab", 0, 1, 1, 2, 4);
    EXPECT_EQ(pixelsOf(t), picture(60, 20, {{0, 4, 6, 6, 2}}));
}

TEST(IndexedSurfaceText, BytesAbove0x7FHaveNoGlyph)
{
    // A font with glyphs for every code: bytes of 0x80 and above still draw nothing.
    std::vector<Glyph> every;
    for (int c = 1; c < 128; ++c) every.push_back({static_cast<char>(c), 2, 2, 5});
    TestFont f(every);
    IndexedSurface s(40, 20);
    TextPosition pos{0, 10};
    s.printText(&f.font, pos, "\xC3\xA9\xFF", 0, 0, 3, 2, 4);
    EXPECT_EQ(pixelsOf(s), picture(40, 20, {}));
    EXPECT_EQ(pos.x, 0);
}

TEST(IndexedSurfaceText, FontsWithoutAOrLowercaseA)
{
    TestFont noA({{'0', 5, 8, 1}, {'g', 6, 8, 4}});
    IndexedSurface s(40, 30);
    // Line height and space width from '0'; 'g' sits on the line without an 'a'.
    EXPECT_EQ(s.textWidth(&noA.font, " g"), 3 + 7);
    TextPosition pos{0, 10};
    s.drawText(&noA.font, pos, "g\ng", 0, 0, 3, 2, 4, true, false);
    EXPECT_EQ(pixelsOf(s), picture(40, 30, {{0, 2, 6, 8, 4}, {0, 12, 6, 8, 4}}));

    TestFont bare({{'x', 3, 3, 6}});
    IndexedSurface t(20, 20);
    TextPosition p2{0, 5};
    t.drawText(&bare.font, p2, "x\nx", 0, 0, 3, 2, 0, true, false);
    EXPECT_EQ(p2.y, 7);  // a line step of 0 + 2
}

TEST(IndexedSurfaceText, PrintStringKeepsTheCallersPosition)
{
    TestFont f(kGlyphs);
    IndexedSurface s(60, 20);
    const TextPosition pos{1, 10};
    // Spacing 2 and a space of width("A") - 2 = 4.
    s.printString(&f.font, pos, "a a", 0);
    EXPECT_EQ(pixelsOf(s), picture(60, 20, {{1, 4, 6, 6, 2}, {12, 4, 6, 6, 2}}));

    IndexedSurface t(60, 20);
    // Height advance: 'a' 6, 'b' 7; a space of width("A") = 6.
    t.printStringHeightAdvance(&f.font, pos, "ab b", 0);
    EXPECT_EQ(pixelsOf(t), picture(60, 20, {{1, 4, 6, 6, 2}, {7, 3, 5, 7, 3}, {20, 3, 5, 7, 3}}));
}

TEST(IndexedSurfaceText, ShapesClippedAtEveryEdge)
{
    // A 4x3 shape of distinct colours.
    vftest::RleImage image = vftest::RleImage::filled(4, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image.set(x, y, static_cast<uint8_t>(10 + y * 4 + x));
    const std::vector<uint8_t> data = vftest::encodeRleShape(image);
    RLEShape shape;
    shape.init(data.data(), data.size());

    const std::pair<int, int> places[] = {{-2, -1}, {8, 7}, {-4, 0}, {10, 0}, {3, -3}, {3, 9}, {0, 0}};
    for (auto [px, py] : places) {
        IndexedSurface s(10, 9);
        shape.x = px;
        shape.y = py;
        EXPECT_FALSE(s.drawShape(&shape));
        std::vector<uint8_t> expected(90, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (px + x >= 0 && px + x < 10 && py + y >= 0 && py + y < 9)
                    expected[(py + y) * 10 + px + x] = static_cast<uint8_t>(10 + y * 4 + x);
        EXPECT_EQ(pixelsOf(s), expected) << px << "," << py;
        EXPECT_EQ(shape.targetWidth, 10);
        EXPECT_EQ(shape.targetHeight, 9);
    }

    IndexedSurface c(10, 9);
    shape.x = 2;
    shape.y = 2;
    c.drawShapeClipped(&shape, 3, 4, 2, 3);  // columns 3..4, rows 2..3 of the frame
    EXPECT_EQ(pixelsOf(c), picture(10, 9, {{3, 2, 1, 1, 11}, {4, 2, 1, 1, 12}, {3, 3, 1, 1, 15}, {4, 3, 1, 1, 16}}));

    EXPECT_FALSE(c.drawShape(nullptr));
    EXPECT_FALSE(c.drawShapeClipped(nullptr, 0, 9, 0, 8));
}
