/*
 * Exercises ShapeSet's loaders and lookups on data built in memory by the test writers.
 * initFromPak keeps every PAK entry. initFromPakAt and initFromPakAfterHeader skip bytes at the
 * start of each entry and keep only shapes that expand. These loaders record each kept shape's
 * entry index as a byte in sourceIndex, parallel to the shapes. initFromShapeList reads an offset
 * table with an optional trailing palette FORM and puts a blank 1x1 shape first. The damaged-input
 * tests bound the shape count by the data's size, so every loader run must end.
 */
#include <gtest/gtest.h>

#include "data/HXPalette.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace ShapeSet_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes pixelsOf(const RLEShape& s)
{
    const uint8_t* p = s.getPixels();
    return p ? Bytes(p, p + static_cast<size_t>(s.bufferWidth()) * s.bufferHeight()) : Bytes{};
}

RleImage picture(int w, int h, uint8_t base)
{
    // Starts from a 255-filled image, then sets every pixel whose index is not 1 mod 4 to base + i
    // mod 7. For base 10 the first pixels are 10, 255, 12, 13, 14, 255; the mix lets pixel
    // comparisons catch a byte in the wrong place.
    RleImage img = RleImage::filled(w, h, 255, w / 2, h / 2);
    for (int i = 0; i < w * h; ++i)
        if (i % 4 != 1) img.pixels[i] = static_cast<uint8_t>(base + i % 7);
    return img;
}

// A shape whose header is refused: kept unexpanded by initFromPak only.
Bytes refusedShape()
{
    return RleWriter().header(640, 0, 0, 0).literal(0, 0, {1, 2}).end().take();
}

// The archive borrows its bytes: the caller keeps them alive.
std::unique_ptr<PakArchive> parsePak(const Bytes& bytes, const char* name = "TEST")
{
    auto pak = std::make_unique<PakArchive>();
    pak->parse(name, bytes.data(), bytes.size());
    return pak;
}

bool isBlank(const RLEShape* s)
{
    // The placeholder the set hands out or puts first: expanded, 1x1, with its one pixel 255.
    return s->isExpanded() && s->width() == 1 && s->height() == 1 && pixelsOf(*s) == Bytes{255};
}

} // namespace

TEST(ShapeSet, FromPakKeepsEveryShapeAndFromPakAtOnlyExpandedOnes)
{
    const RleImage a = picture(5, 4, 10), c = picture(3, 7, 40);
    const Bytes bytes = PakWriter().plain(encodeRleShape(a)).plain(refusedShape()).plain(encodeRleShape(c)).build();
    PakArchive pak;
    pak.parse("TEST", bytes.data(), bytes.size());

    ShapeSet all;
    {
        // Scoped so the capture ends before the checks, keeping the loader's messages out of the
        // log.
        OutputCapture cap;
        all.initFromPak(pak);
    }
    ASSERT_EQ(all.count(), 3u);
    // initFromPak keeps the refused entry 1 as well, so the indices run 0, 1, 2.
    EXPECT_EQ(all.sourceIndex, (Bytes{0, 1, 2}));
    EXPECT_EQ(pixelsOf(*all.shapes[0]), a.pixels);
    EXPECT_FALSE(all.shapes[1]->isExpanded());
    EXPECT_TRUE(all.shapes[1]->hasData());
    EXPECT_EQ(pixelsOf(*all.shapes[2]), c.pixels);
    // Loaded shapes start with their position at zero.
    for (const RLEShape* s : all.shapes) {
        EXPECT_EQ(s->x, 0);
        EXPECT_EQ(s->y, 0);
    }

    ShapeSet expanded;
    {
        OutputCapture cap;
        // With zero bytes skipped per entry, entry 1 does not expand and is left out. Shape 1
        // therefore comes from entry 2, and sourceIndex reads 0, 2.
        expanded.initFromPakAt(pak, 0);
    }
    ASSERT_EQ(expanded.count(), 2u);
    EXPECT_EQ(expanded.sourceIndex, (Bytes{0, 2}));
    EXPECT_EQ(pixelsOf(*expanded.shapes[1]), c.pixels);
    // No palette comes from a PAK.
    EXPECT_TRUE(expanded.palettes.empty());
}

TEST(ShapeSet, FromPakAfterHeaderSkipsEightBytesPerEntry)
{
    const RleImage a = picture(4, 4, 1), b = picture(6, 2, 100);
    Bytes withHeaderA(8, 0xEE), withHeaderB(8, 0x11);
    const Bytes sa = encodeRleShape(a), sb = encodeRleShape(b);
    withHeaderA.insert(withHeaderA.end(), sa.begin(), sa.end());
    withHeaderB.insert(withHeaderB.end(), sb.begin(), sb.end());
    // Entries 1 and 2 give no shape, so only entries 0 and 3 remain.
    const Bytes bytes = PakWriter()
                            .plain(withHeaderA)
                            .plain({1, 2, 3})        // shorter than the bytes to skip: no shape
                            .plain(Bytes(8, 0))      // nothing after them: does not expand
                            .plain(withHeaderB)
                            .build();
    const auto pak = parsePak(bytes);
    ShapeSet set;
    set.initFromPakAfterHeader(*pak);
    ASSERT_EQ(set.count(), 2u);
    EXPECT_EQ(set.sourceIndex, (Bytes{0, 3}));
    EXPECT_EQ(pixelsOf(*set.shapes[0]), a.pixels);
    EXPECT_EQ(pixelsOf(*set.shapes[1]), b.pixels);

    // Three bytes skipped through initFromPakAt, appended to what the set holds.
    Bytes three = {7, 7, 7};
    three.insert(three.end(), sa.begin(), sa.end());
    const Bytes otherBytes = PakWriter().plain(three).build();
    const auto other = parsePak(otherBytes);
    // initFromPakAt adds to the shapes already held rather than starting over. Its indices count
    // entries of the new archive, so the third index is 0 again.
    set.initFromPakAt(*other, 3);
    ASSERT_EQ(set.count(), 3u);
    EXPECT_EQ(set.sourceIndex, (Bytes{0, 3, 0}));
    EXPECT_EQ(pixelsOf(*set.shapes[2]), a.pixels);
}

TEST(ShapeSet, CompressedEntriesAndPackedShapes)
{
    const RleImage a = picture(9, 5, 20), b = picture(4, 8, 60);
    // One entry is compressed in the PAK and one shape is packed inside a plain entry; both expand
    // to the written pixels.
    const Bytes bytes = PakWriter().lzw(encodeRleShape(a)).plain(lzPackShape(encodeRleShape(b))).build();
    const auto pak = parsePak(bytes);
    ShapeSet set;
    set.initFromPakAt(*pak, 0);
    ASSERT_EQ(set.count(), 2u);
    EXPECT_EQ(pixelsOf(*set.shapes[0]), a.pixels);
    EXPECT_EQ(pixelsOf(*set.shapes[1]), b.pixels);
}

TEST(ShapeSet, SourceIndexIsCutToEightBits)
{
    PakWriter w;
    // Widths cycle from 1 to 3 and the fill value wraps before 250, giving 300 small shapes that
    // all expand.
    for (int i = 0; i < 300; ++i) w.plain(encodeRleShape(RleImage::filled(1 + i % 3, 2, static_cast<uint8_t>(i % 250))));
    const Bytes bytes = w.build();
    const auto pak = parsePak(bytes);
    ShapeSet set;
    set.initFromPak(*pak);
    ASSERT_EQ(set.sourceIndex.size(), 300u);
    // Indices are stored as bytes: entry 256 gives 0, and entry 299 gives 299 - 256 = 43.
    EXPECT_EQ(set.sourceIndex[255], 255);
    EXPECT_EQ(set.sourceIndex[256], 0);
    EXPECT_EQ(set.sourceIndex[299], 43);
}

TEST(ShapeSet, GetShapeFallsBackToShapeZeroAndAnEmptySetToOneBlank)
{
    ShapeSet empty;
    // An empty set still returns a shape, the blank.
    RLEShape* blank = empty.getShape(0);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(isBlank(blank));
    // Asked again, every frame: no new shape each time.
    EXPECT_EQ(empty.getShape(7), blank);
    // A separate, temporary set returns the very same blank, so one blank is shared among sets and
    // never added to the count.
    EXPECT_EQ(ShapeSet().getShape(0), blank);
    EXPECT_EQ(empty.count(), 0u);

    const Bytes d0 = encodeRleShape(picture(2, 2, 1)), d1 = encodeRleShape(picture(3, 3, 2)),
                d2 = encodeRleShape(picture(4, 4, 3));
    RLEShape s0, s1, s2;
    s0.init(d0.data(), d0.size());
    s1.init(d1.data(), d1.size());
    s2.init(d2.data(), d2.size());
    ShapeSet set;
    // addShape stores the caller's pointers and records no source index.
    set.addShape(&s0);
    set.addShape(&s1);
    set.addShape(&s2);
    EXPECT_EQ(set.count(), 3u);
    EXPECT_TRUE(set.sourceIndex.empty());
    EXPECT_EQ(set.getShape(1), &s1);
    EXPECT_EQ(set.getShape(2), &s2);
    // Indices past the end fall back to shape 0: 3 and 5 both give s0.
    EXPECT_EQ(set.getShape(3), &s0);
    EXPECT_EQ(set.getShape(5), &s0);
}

// ---------------------------------------------------------------- shape lists

TEST(ShapeSetList, WithoutPaletteABlankThenTheShapes)
{
    const RleImage a = picture(5, 3, 10), b = picture(2, 6, 80), c = picture(7, 7, 150);
    const Bytes list =
        ShapeListWriter().shape(encodeRleShape(a)).shape(encodeRleShape(b)).shape(encodeRleShape(c)).build();
    // The first 32-bit little-endian word equals the list's full size, which is the layout of a
    // list with no palette.
    ASSERT_EQ(list[0] | list[1] << 8 | list[2] << 16 | list[3] << 24, static_cast<int>(list.size()));  // no palette
    ShapeSet set;
    OutputCapture cap;
    // The blank goes first and the three shapes follow, so the count is 4 while sourceIndex holds
    // the list positions 0 to 2. Nothing is printed.
    set.initFromShapeList(list.data(), list.size());
    EXPECT_EQ(cap.out(), "");
    ASSERT_EQ(set.count(), 4u);
    EXPECT_TRUE(isBlank(set.shapes[0]));
    EXPECT_EQ(pixelsOf(*set.shapes[1]), a.pixels);
    EXPECT_EQ(pixelsOf(*set.shapes[2]), b.pixels);
    EXPECT_EQ(pixelsOf(*set.shapes[3]), c.pixels);
    EXPECT_EQ(set.sourceIndex, (Bytes{0, 1, 2}));
    EXPECT_TRUE(set.palettes.empty());
}

TEST(ShapeSetList, WithPaletteThePaletteAndATrailingBlank)
{
    const RleImage a = picture(5, 3, 10), b = picture(2, 6, 80);
    for (const bool cmap : {false, true}) {
        // Both palette FORM layouts are tried: one with a CMAP chunk and one with a PALT chunk.
        const Bytes palette = cmap ? PaletteWriter().cmap(PaletteWriter::ramp8()).palForm()
                                   : PaletteWriter().palt(PaletteWriter::ramp6()).paltForm();
        const Bytes list =
            ShapeListWriter().shape(encodeRleShape(a)).shape(encodeRleShape(b)).palette(palette).build();
        ShapeSet set;
        OutputCapture cap;
        set.initFromShapeList(list.data(), list.size());
        EXPECT_EQ(cap.out(), "");
        // The blank, two shapes and a second blank after the palette make four.
        ASSERT_EQ(set.count(), 4u);
        EXPECT_TRUE(isBlank(set.shapes[0]));
        EXPECT_EQ(pixelsOf(*set.shapes[1]), a.pixels);
        // The last shape runs to the end of the data, palette included; its records end before it.
        EXPECT_EQ(pixelsOf(*set.shapes[2]), b.pixels);
        EXPECT_TRUE(isBlank(set.shapes[3]));
        EXPECT_EQ(set.sourceIndex, (Bytes{0, 1}));
        ASSERT_EQ(set.palettes.size(), 1u);
        HXPalette expected;
        // The set's palette must match one parsed directly from the FORM with the same arguments,
        // across all 1024 bytes of 256 four-byte colours.
        expected.parse(palette.data(), palette.size(), -4);
        EXPECT_EQ(Bytes(set.palettes[0]->colors(), set.palettes[0]->colors() + 1024),
                  Bytes(expected.colors(), expected.colors() + 1024));
        // The fourth byte of colour 255 depends on the form: 255 after a CMAP, 0 after a PALT.
        EXPECT_EQ(set.palettes[0]->colors()[4 * 255 + 3], cmap ? 255 : 0);
    }
}

TEST(ShapeSetList, FormWhoseTypeDoesNotStartWithPIsNoPalette)
{
    IffWriter other;
    other.form("XPAL", PaletteWriter().palt(PaletteWriter::ramp6()).paltForm());
    // The trailing FORM is typed XPAL, and only types beginning with P count as a palette, so the
    // set holds just the blank and the shape.
    const Bytes list = ShapeListWriter().shape(encodeRleShape(picture(3, 3, 5))).palette(other.take()).build();
    ShapeSet set;
    set.initFromShapeList(list.data(), list.size());
    EXPECT_EQ(set.count(), 2u);
    EXPECT_TRUE(set.palettes.empty());
}

TEST(ShapeSetList, ShapesThatDoNotExpandAreDroppedButCounted)
{
    const RleImage c = picture(4, 4, 30);
    const Bytes list = ShapeListWriter()
                           .shape(refusedShape())
                           .shape(RleWriter().header(-1, 0, -1, 0).end().take())  // 0 x 0
                           .shape(encodeRleShape(c))
                           .build();
    ShapeSet set;
    OutputCapture cap;
    set.initFromShapeList(list.data(), list.size());
    // Both bad shapes are dropped, leaving the blank and c. List positions still count them, so
    // c's index is 2.
    ASSERT_EQ(set.count(), 2u);
    EXPECT_EQ(pixelsOf(*set.shapes[1]), c.pixels);
    EXPECT_EQ(set.sourceIndex, (Bytes{2}));
}

TEST(ShapeSetList, PaletteFormCutShortIsReadAsFarAsItGoes)
{
    Bytes palette = PaletteWriter().palt(PaletteWriter::uniform(63, 0, 0)).paltForm();
    palette.resize(palette.size() - 300);  // the FORM's size now runs past the data
    const Bytes list = ShapeListWriter().shape(encodeRleShape(picture(3, 3, 5))).palette(palette).build();
    ShapeSet set;
    OutputCapture cap;
    set.initFromShapeList(list.data(), list.size());
    // The cut FORM still yields a palette, and the set holds the blank, the shape and the trailing
    // blank.
    ASSERT_EQ(set.palettes.size(), 1u);
    EXPECT_EQ(set.count(), 3u);
    EXPECT_EQ(set.palettes[0]->colors()[0], 255);
}

// Damaged tables must end and stay inside the data: a first offset past the
// end (what a PAK looks like as a shape list), offsets past the end or going
// backwards, a palette offset whose probe would pass the end.
TEST(ShapeSetList, DamagedTablesEndInsideTheData)
{
    const RleImage img = picture(3, 2, 9);
    const Bytes good = encodeRleShape(img);
    ByteWriter hugeFirst;
    hugeFirst.u32le(12).u32le(0x2000000C).bytes(good);
    // Offsets 16 (the shape), 4000 (past the end: an empty span) and 12 (before 16: read as a shape).
    ByteWriter pastEnd;
    pastEnd.u32le(0xFFFFFFF0u).u32le(16).u32le(4000).u32le(12).bytes(good);
    ByteWriter backwards;
    backwards.u32le(1000).u32le(12).u32le(8).bytes(good);
    ByteWriter probe;
    probe.u32le(0).u32le(8).bytes(good).u32le(0).u32le(0);
    Bytes probeData = probe.take();
    probeData[0] = static_cast<uint8_t>(probeData.size() - 8);  // no byte at P + 8
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"HugeFirstOffset", hugeFirst.take()}, {"OffsetsPastTheEnd", pastEnd.take()},
        {"BackwardsOffsets", backwards.take()}, {"PaletteProbePastTheEnd", probeData},
        {"Empty", {}},                          {"FourBytes", {1, 2, 3, 4}},
    };
    for (const auto& [name, bytes] : cases) {
        // An exact-size copy, so that the sanitizer sees any read past the end.
        const Bytes data = bytes;
        ShapeSet set;
        OutputCapture cap;
        set.initFromShapeList(data.data(), data.size());
        cap.stop();
        ASSERT_GE(set.count(), 1u) << name;
        // The bound is 2 plus one per four bytes: the four-byte case may give at most 3 shapes,
        // and the empty case at most 2.
        EXPECT_LE(set.count(), 2 + data.size() / 4) << name;
        EXPECT_TRUE(set.palettes.empty()) << name;
        EXPECT_TRUE(isBlank(set.shapes[0])) << name;
        // In these two cases the table's good offset still reaches the encoded shape, which must
        // load as set entry 1 with list position 0.
        if (std::string(name) == "OffsetsPastTheEnd" || std::string(name) == "PaletteProbePastTheEnd") {
            ASSERT_GE(set.count(), 2u) << name;
            EXPECT_EQ(pixelsOf(*set.shapes[1]), img.pixels) << name;
            EXPECT_EQ(set.sourceIndex[0], 0) << name;
        }
    }
}

TEST(ShapeSetList, PakOrGarbageFedAsAShapeListTerminates)
{
    std::vector<Bytes> inputs;
    inputs.push_back(PakWriter().plain(encodeRleShape(picture(4, 4, 1))).plain(encodeRleShape(picture(2, 2, 2))).build());
    inputs.push_back(PakWriter().lzw(encodeRleShape(picture(8, 8, 3))).build());
    // A fixed seed keeps the junk, up to 199 bytes per input, the same on every run.
    std::mt19937 rng(1234);
    for (int i = 0; i < 40; ++i) {
        Bytes junk(rng() % 200);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        inputs.push_back(junk);
    }
    for (const Bytes& in : inputs) {
        ShapeSet set;
        OutputCapture cap;
        set.initFromShapeList(in.data(), in.size());
        cap.stop();
        EXPECT_GE(set.count(), 1u);
        EXPECT_LE(set.count(), 2 + in.size() / 4);
    }
}

// Callers that do not know a resource's kind try a PAK first, then a shape
// list: a list with a palette is no PAK (its first word is not its size).
TEST(ShapeSetList, ShapeListWithPaletteIsNotAPak)
{
    const Bytes list = ShapeListWriter()
                           .shape(encodeRleShape(picture(3, 3, 5)))
                           .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
                           .build();
    OutputCapture cap;
    // Parsing a list with a palette as a PAK fails and prints the one message checked at the end.
    const auto pak = parsePak(list, "LIST");
    ShapeSet first;
    // The failed archive gives the PAK loader no entries.
    first.initFromPakAt(*pak, 0);
    EXPECT_EQ(first.count(), 0u);
    ShapeSet second;
    second.initFromShapeList(list.data(), list.size());
    // The shape-list reader gives the blank, the shape and the trailing blank.
    EXPECT_EQ(second.count(), 3u);
    EXPECT_EQ(cap.out(), "'LIST' is not a PAK archive !.\n");
}

// ---------------------------------------------------------------- leading placeholder

TEST(ShapeSet, DropLeadingPlaceholder)
{
    const Bytes list =
        ShapeListWriter().shape(encodeRleShape(picture(3, 3, 5))).shape(encodeRleShape(picture(4, 2, 9))).build();
    ShapeSet set;
    set.initFromShapeList(list.data(), list.size());
    ASSERT_EQ(set.count(), 3u);
    RLEShape* second = set.shapes[1];
    // The first shape is the 1x1 blank, so it is removed; sourceIndex is left as it was, still 0,
    // 1.
    set.dropLeadingPlaceholder();
    ASSERT_EQ(set.count(), 2u);
    EXPECT_EQ(set.shapes[0], second);
    EXPECT_EQ(set.sourceIndex, (Bytes{0, 1}));
    // A 3x3 shape first stays.
    set.dropLeadingPlaceholder();
    EXPECT_EQ(set.count(), 2u);

    // Only the blank: nothing happens.
    ShapeSet lone;
    const Bytes empty = ShapeListWriter().build();
    // An empty list still gives the blank.
    lone.initFromShapeList(empty.data(), empty.size());
    ASSERT_EQ(lone.count(), 1u);
    // Nothing is dropped when the blank is the only shape.
    lone.dropLeadingPlaceholder();
    EXPECT_EQ(lone.count(), 1u);

    // One column wide or one row high counts as a placeholder too.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 9}, {9, 1}}) {
        const Bytes thin = encodeRleShape(RleImage::filled(w, h, 3));
        const Bytes wide = encodeRleShape(RleImage::filled(5, 5, 4));
        ShapeSet s;
        auto* a = new RLEShape();
        a->init(thin.data(), thin.size());
        auto* b = new RLEShape();
        b->init(wide.data(), wide.size());
        s.addShape(a);
        s.addShape(b);
        // The thin first shape goes, and the 5x5 one moves to the front.
        s.dropLeadingPlaceholder();
        ASSERT_EQ(s.count(), 1u) << w << "x" << h;
        EXPECT_EQ(s.shapes[0], b);
        delete b;
    }
}

}  // namespace ShapeSet_test
