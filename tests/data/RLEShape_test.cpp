/*
 * Tests RLEShape, which reads run-length-encoded shape data into a box of pixels or, when the
 * header is refused, draws the records straight into a target buffer. Each test builds input bytes
 * with RleWriter, encodeRleShape, lzPackShape or PakWriter, loads them through load(), and checks
 * the header box, decoded pixels, bytes consumed and printed messages. Drawing tests compare
 * Expand and expandClipped with reference loops that walk getPixels() pixel by pixel.
 * Parameterised suites cover header limits, record formats, draw positions, clip rectangles and
 * encoder round trips. Later groups cover unexpanded shapes, copies, and packed or nested-PAK
 * input.
 */
#include <gtest/gtest.h>

#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace RLEShape_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// The buffer a test shape reads from must outlive the shape.
struct Loaded {
    // Owns the data the shape was initialised from; load() moves the bytes in before calling init,
    // so the shape reads from this vector's storage.
    Bytes bytes;
    // Initialised from bytes; for a refused or unexpanded header it keeps reading the records from
    // there each time it is drawn.
    RLEShape shape;
    // Everything init printed, so tests can expect an exact warning text, or an empty string when
    // nothing was printed.
    std::string output;
};

// Builds a Loaded on the heap and initialises its shape from the bytes it now owns, recording
// init's output. Returning a unique_ptr keeps the Loaded, and so the buffer the shape points into,
// at one address for as long as the test holds it.
std::unique_ptr<Loaded> load(Bytes bytes)
{
    auto l = std::make_unique<Loaded>();
    l->bytes = std::move(bytes);
    // Collects what init prints from here until cap.out() is read.
    OutputCapture cap;
    l->shape.init(l->bytes.data(), l->bytes.size());
    l->output = cap.out();
    return l;
}

// Copies bufferWidth x bufferHeight bytes of the expanded image. It gives an empty vector for an
// unexpanded shape, whose getPixels() is null, so tests can compare either case with ==.
Bytes pixelsOf(const RLEShape& s)
{
    const uint8_t* p = s.getPixels();
    return p ? Bytes(p, p + static_cast<size_t>(s.bufferWidth()) * s.bufferHeight()) : Bytes{};
}

// What drawing the expanded image at (x, y) into a tw x th target must give,
// pixel by pixel, for comparison with the block-copying drawer.
void referenceDraw(const RLEShape& s, Bytes& target, int tw, int th, int x, int y, uint8_t offset, uint8_t fill)
{
    // Walks the expanded buffer rather than width() x height(), because an oversize shape keeps
    // only its clipped 322 x 204 buffer.
    for (int r = 0; r < s.bufferHeight(); ++r)
        for (int c = 0; c < s.bufferWidth(); ++c) {
            const uint8_t v = s.getPixels()[r * s.bufferWidth() + c];
            const int tx = x + c, ty = y + r;
            // 255 is transparent and is never drawn. Pixels that land outside the tw x th target
            // are skipped one by one, not stopped at, so for an 8 x 5 target at x = 3 only columns
            // 0..4 of the shape appear.
            if (v == 255 || tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
            // A non-zero fill colour replaces every opaque pixel. Otherwise the offset is added in
            // 8 bits, so 250 + 10 wraps to 4.
            target[ty * tw + tx] = fill ? fill : static_cast<uint8_t>(v + offset);
        }
}

// The seed fixes the picture, so every run of a test sees the same pixels.
RleImage noisyImage(int w, int h, unsigned seed, int transparentPercent, int originX = 0, int originY = 0)
{
    std::mt19937 rng(seed);
    // Starts fully transparent; each pixel stays 255 with a chance of transparentPercent in 100.
    RleImage img = RleImage::filled(w, h, 255, originX, originY);
    for (auto& p : img.pixels) {
        if (static_cast<int>(rng() % 100) < transparentPercent) continue;
        // One opaque pixel in four gets rng() % 255, a value 0..254 that is never the transparent
        // 255. The rest take 40, 41 or 42, so neighbours often match and the runs encoder has
        // repeats to find.
        p = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 255 : 40 + rng() % 3);  // runs of equal colours now and then
    }
    return img;
}

// A 10x6 shape with its origin at (2, 1): a frame of colour 1..., holes inside.
RleImage testPicture()
{
    // The origin at (2, 1) makes left 2 and top 1, which the clip test uses to map target columns
    // into the origin frame.
    RleImage img = RleImage::filled(10, 6, 255, 2, 1);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            if ((c + r) % 3 != 0) img.set(c, r, static_cast<uint8_t>(10 * r + c));
    return img;
}

} // namespace

// ---------------------------------------------------------------- header

struct HeaderCase {
    const char* name;
    // Arguments to RleWriter::header, in the order it takes them: right, left, top, bottom.
    int r, l, t, b;
    // Expected fields after init. The cases show right = r + 1, bottom = b + 1 and width = left +
    // right: for r = 319 and l = 0, right is 320 and the width 320.
    int left, right, top, bottom;
    // Whether init built a pixel buffer. A refused header leaves hasData() true but getPixels()
    // null.
    bool expanded;
    // Exact text init must print, built with REFUSED or CLIPPED, or "" for silence.
    const char* output;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class RLEShapeHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RLEShapeHeader, BoxOriginLimitsAndMessages)
{
    const HeaderCase& c = GetParam();
    // A header followed straight by the end marker, so the box holds no records and stays all
    // transparent.
    auto l = load(RleWriter().header(c.r, c.l, c.t, c.b).end().take());
    const RLEShape& s = l->shape;
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.isExpanded(), c.expanded);
    EXPECT_TRUE(s.hasData());
    EXPECT_EQ(l->output, c.output);
    EXPECT_EQ(s.targetWidth, 320);
    EXPECT_EQ(s.targetHeight, 200);
    if (c.expanded) {
        // An oversize shape gets the whole 322 x 204 buffer.
        const bool clipped = s.width() > 322 || s.height() > 204;
        // The 322 x 204 cap is what the OneColumnTooWide and OneRowTooHigh cases probe: a width of
        // 323 or a height of 205 is clipped.
        EXPECT_EQ(s.bufferWidth(), clipped ? 322 : s.width());
        EXPECT_EQ(s.bufferHeight(), clipped ? 204 : s.height());
        EXPECT_EQ(pixelsOf(s), Bytes(static_cast<size_t>(s.bufferWidth()) * s.bufferHeight(), 255));
    } else {
        EXPECT_EQ(s.getPixels(), nullptr);
    }
}

// The macro arguments are stringized, so the expected text holds them exactly as written, e.g.
// "left=641".
#define REFUSED(l, r, t, b) \
    "Warning: RLE shape has invalid dimensions, skipping expansion\n" \
    "Dimensions: left=" #l ", right=" #r ", top=" #t ", bot=" #b "\n"
// Printed when the box is accepted but exceeds 322 x 204; the width and height reported are the
// unclipped ones.
#define CLIPPED(w, h) \
    "Warning: RLE shape has dimensions larger than screen, clipping will occur\n" \
    "Buffer dimensions: width=" #w ", height=" #h "\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, RLEShapeHeader,
    ::testing::Values(
        HeaderCase{"BoxAroundOrigin", 2, 1, 1, 0, 1, 3, 1, 1, true, ""},
        HeaderCase{"ZeroWidthGetsOneColumn", -1, 0, 0, 0, 1, 0, 0, 1, true, ""},
        HeaderCase{"ZeroByZeroStaysEmpty", -1, 0, -1, 0, 0, 0, -1, 1, false, ""},
        HeaderCase{"NegativeWidthSilent", -2, 0, 0, 0, 0, -1, 0, 1, false, ""},
        HeaderCase{"FullScreen", 319, 0, 0, 199, 0, 320, 0, 200, true, ""},
        HeaderCase{"LargestUnclipped", 321, 0, 0, 203, 0, 322, 0, 204, true, ""},
        HeaderCase{"OneColumnTooWide", 322, 0, 0, 203, 0, 323, 0, 204, true, CLIPPED(323, 204)},
        HeaderCase{"OneRowTooHigh", 0, 0, 204, 0, 0, 1, 204, 1, true, CLIPPED(1, 205)},
        HeaderCase{"RightAtLimit", 639, 0, 0, 0, 0, 640, 0, 1, true, CLIPPED(640, 1)},
        HeaderCase{"RightPastLimit", 640, 0, 0, 0, 0, 641, 0, 1, false, REFUSED(0, 641, 0, 1)},
        HeaderCase{"LeftPastLimit", 0, 641, 0, 0, 641, 1, 0, 1, false, REFUSED(641, 1, 0, 1)},
        HeaderCase{"TopPastLimit", 0, 0, 401, 0, 0, 1, 401, 1, false, REFUSED(0, 1, 401, 1)},
        HeaderCase{"BottomPastLimit", 0, 0, 0, 400, 0, 1, 0, 401, false, REFUSED(0, 1, 0, 401)},
        HeaderCase{"BottomAtLimit", 0, 0, 0, 399, 0, 1, 0, 400, true, CLIPPED(1, 400)},
        HeaderCase{"RightBelowLimit", -322, 0, 0, 0, 0, -321, 0, 1, false, REFUSED(0, -321, 0, 1)},
        HeaderCase{"LeftBelowLimit", 0, -321, 0, 0, -321, 1, 0, 1, false, REFUSED(-321, 1, 0, 1)},
        HeaderCase{"TopBelowLimit", 0, 0, -201, 0, 0, 1, -201, 1, false, REFUSED(0, 1, -201, 1)},
        HeaderCase{"BottomBelowLimit", 0, 0, 0, -202, 0, 1, 0, -201, false, REFUSED(0, 1, 0, -201)},
        HeaderCase{"NegativeButAllowed", -321, 0, 0, 0, 0, -320, 0, 1, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RLEShape, NewShapeIsEmpty)
{
    RLEShape s;
    EXPECT_FALSE(s.hasData());
    EXPECT_FALSE(s.isExpanded());
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.targetWidth, 320);
    EXPECT_EQ(s.targetHeight, 200);
    EXPECT_EQ(s.colorOffset, 0);
    EXPECT_EQ(s.fillColor, 0);
    Bytes target(320 * 200, 7);
    size_t consumed = 99;
    // Expand on a shape with no data returns false, sets the count it reports to 0 and writes
    // nothing.
    EXPECT_FALSE(s.Expand(target.data(), &consumed));
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(target, Bytes(320 * 200, 7));
}

TEST(RLEShape, EmptyShapeIsOneTransparentPixel)
{
    // emptyShape hands out a new allocation on each call, which the caller owns; the final check
    // shows two calls give different objects.
    std::unique_ptr<RLEShape> s(RLEShape::emptyShape());
    EXPECT_TRUE(s->isExpanded());
    EXPECT_EQ(s->width(), 1);
    EXPECT_EQ(s->height(), 1);
    EXPECT_EQ(pixelsOf(*s), Bytes{255});
    // Two bytes consumed, the size of the end marker alone.
    EXPECT_EQ(s->getBytesConsumed(), 2u);
    Bytes target(320 * 200, 7);
    s->Expand(target.data());
    EXPECT_EQ(target, Bytes(320 * 200, 7));
    std::unique_ptr<RLEShape> other(RLEShape::emptyShape());
    EXPECT_NE(s.get(), other.get());
}

// Data too short to hold its header, including a lone 'L', is an empty shape.
TEST(RLEShape, ShortDataIsAnEmptyShape)
{
    // Sizes 0, 1, 2 and 7 all fall short of the 8-byte header. The "LZ" pair is too short to be
    // packed data as well.
    for (const Bytes& data : {Bytes{}, Bytes{'L'}, Bytes{'L', 'Z'}, Bytes{3, 0, 0, 0, 0, 0, 0}}) {
        auto l = load(data);
        EXPECT_FALSE(l->shape.hasData()) << data.size();
        EXPECT_FALSE(l->shape.isExpanded());
        EXPECT_EQ(l->output, "");
        Bytes target(320 * 200, 7);
        size_t consumed = 99;
        EXPECT_FALSE(l->shape.Expand(target.data(), &consumed));
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(target, Bytes(320 * 200, 7));
    }
}

TEST(RLEShape, InitReleasesEarlierContentAndKeepsPosition)
{
    // Two shapes of different sizes, so the second init must replace the first's box and pixels,
    // not add to them.
    const Bytes first = encodeRleShape(RleImage::filled(4, 4, 9));
    const Bytes second = encodeRleShape(RleImage::filled(2, 3, 5));
    RLEShape s;
    s.initAt(first.data(), first.size(), 12, -3);
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, -3);
    // init resets targetWidth to 320 but leaves x and y alone, as the checks after it show.
    s.targetWidth = 16;
    s.init(second.data(), second.size());
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, -3);
    EXPECT_EQ(s.targetWidth, 320);
    EXPECT_EQ(s.width(), 2);
    EXPECT_EQ(pixelsOf(s), Bytes(6, 5));
    // A null buffer clears the shape back to the state of a new one.
    s.init(nullptr, 0);
    EXPECT_FALSE(s.hasData());
    EXPECT_FALSE(s.isExpanded());
    EXPECT_EQ(s.getPixels(), nullptr);
}

// ---------------------------------------------------------------- records

struct RecordCase {
    const char* name;
    // Full input: an 8-byte header of four 16-bit values, records, and usually an end marker.
    Bytes data;
    Bytes pixels;
    // Bytes read after the header, including the end marker. It is 0 when decoding stopped at a
    // pixel outside the box.
    size_t consumed;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RLEShapeRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RLEShapeRecords, DecodeIntoTheBox)
{
    const RecordCase& c = GetParam();
    auto l = load(c.data);
    ASSERT_TRUE(l->shape.isExpanded());
    EXPECT_EQ(pixelsOf(l->shape), c.pixels);
    EXPECT_EQ(l->shape.getBytesConsumed(), c.consumed);
    EXPECT_EQ(l->output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RLEShapeRecords,
    ::testing::Values(
        // Head 6 (3 literal pixels) at x = -2 on L = 2: box columns 0, 1, 2.
        RecordCase{"LiteralLeftOfOrigin",
                   {0, 0, 2, 0, 0, 0, 0, 0, 6, 0, 0xFE, 0xFF, 0, 0, 10, 11, 12, 0, 0}, {10, 11, 12}, 11},
        // Head 5 (n = 2) and a repeat run of 3: one pixel more than n.
        RecordCase{"RunOvershoot", {3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 7, 9, 0, 0}, {9, 9, 9, 255}, 10},
        // Copy run of 0, repeat run of 0 (its colour byte still read), then a copy run of 2.
        RecordCase{"ZeroCountRunsConsumeTheirBytes",
                   RleWriter().box(2, 1).runs(0, 0, 2, {0x00, 0x01, 0x05, 0x04, 1, 2}).end().take(), {1, 2}, 14},
        // A runs record of n = 0 is its head, x and y only.
        RecordCase{"EmptyRunsRecord", RleWriter().box(2, 1).runs(0, 0, 0, {}).literal(1, 0, {4}).end().take(),
                   {255, 4}, 15},
        RecordCase{"RowsBelowAndAboveOrigin",
                   RleWriter().box(2, 3, 1, 1).literal(-1, -1, {1}).literal(0, 1, {2}).end().take(),
                   {1, 255, 255, 255, 255, 2}, 16},
        // A colour of 255 is transparent like any untouched pixel.
        RecordCase{"DecodedTransparent", RleWriter().box(3, 1).literal(0, 0, {1, 255, 3}).end().take(),
                   {1, 255, 3}, 11},
        // Columns past the box run on into the next row.
        RecordCase{"ColumnsWrapIntoNextRow", RleWriter().box(2, 2).literal(0, 0, {1, 2, 3}).end().take(),
                   {1, 2, 3, 255}, 11},
        // A pixel outside the box ends decoding; what was written stays.
        RecordCase{"OutsideTheBoxEndsDecoding",
                   RleWriter().box(2, 2).literal(0, 0, {1}).literal(0, 2, {2}).literal(1, 1, {3}).end().take(),
                   {1, 255, 255, 255}, 0},
        RecordCase{"LaterRecordsOverwrite",
                   RleWriter().box(3, 1).runs(0, 0, 3, RleWriter::repeatRun(3, 6)).literal(1, 0, {7}).end().take(),
                   {6, 7, 6}, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns are counted in 16 bits: past 32767 the next pixel's column is
// -32768, which lies outside the box and ends decoding.
TEST(RLEShape, RecordColumnsWrapIn16Bits)
{
    // Column 32766 of a 322-wide buffer is flat index 32766, which is row 101, column 244. The
    // three pixels would need columns 32766, 32767 and 32768.
    auto l = load(RleWriter().box(322, 204).literal(32766, 0, {1, 2, 3}).literal(0, 0, {4}).end().take());
    const Bytes px = pixelsOf(l->shape);
    ASSERT_EQ(px.size(), 322u * 204);
    EXPECT_EQ(px[32766], 1);  // row 101, column 244
    EXPECT_EQ(px[32767], 2);
    EXPECT_EQ(px[32768], 255);
    EXPECT_EQ(px[0], 255);    // the next record never ran
    // Zero because decoding ended early at the out-of-box column, as in OutsideTheBoxEndsDecoding.
    EXPECT_EQ(l->shape.getBytesConsumed(), 0u);
}

TEST(RLEShape, ColorOffsetIsAddedWhileDecoding)
{
    // The offset has to be set before init, because init applies it while decoding.
    const Bytes data = RleWriter().box(3, 1).literal(0, 0, {1, 250, 254}).end().take();
    RLEShape s;
    s.colorOffset = 5;
    s.init(data.data(), data.size());
    // 250 + 5 is 255, transparent; 254 + 5 wraps to 3.
    EXPECT_EQ(pixelsOf(s), (Bytes{6, 255, 3}));
}

TEST(RLEShape, OversizeShapeIsClippedWhileDecoding)
{
    RleWriter w;
    // Right 400 and bottom 300 exceed 322 x 204, so the buffer is clipped and the CLIPPED warning
    // is printed.
    w.header(399, 0, 0, 299);                     // 400 x 300
    w.literal(0, 0, Bytes(400, 3));               // columns 322 and beyond dropped
    // Unlike a pixel outside the box, a pixel cut off by clipping is dropped without ending the
    // decode.
    w.literal(0, 250, {4});                       // row 250 dropped
    w.literal(0, 203, {5});                       // still decoded after the drops
    w.literal(321, 1, {6, 7});                    // 6 kept, 7 dropped
    w.end();
    auto l = load(w.take());
    const RLEShape& s = l->shape;
    ASSERT_TRUE(s.isExpanded());
    EXPECT_EQ(l->output, CLIPPED(400, 300));
    ASSERT_EQ(s.bufferWidth(), 322);
    ASSERT_EQ(s.bufferHeight(), 204);
    const Bytes px = pixelsOf(s);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 322), Bytes(322, 3));
    EXPECT_EQ(px[322 + 321], 6);
    EXPECT_EQ(px[2 * 322], 255);  // 7 did not wrap into row 2
    EXPECT_EQ(px[203 * 322], 5);
    // The 400-pixel literal costs 6 + 400 bytes, the two one-pixel literals 7 each, the two-pixel
    // one 8, and the end 2.
    EXPECT_EQ(s.getBytesConsumed(), 406u + 7 + 7 + 8 + 2);
    // A 400-wide shape still draws only inside the 320-wide target.
    Bytes target(320 * 200, 0);
    RLEShape copy = s;
    // At x = -1, box column 1 lands at target 0 and box column 320 at target 319.
    copy.x = -1;
    copy.Expand(target.data());
    EXPECT_EQ(target[0], 3);
    EXPECT_EQ(target[319], 3);
    // Row 1's box column 321 holds 6 and would land at target column 320, past the edge, so it is
    // not drawn. Its column 320 is transparent.
    EXPECT_EQ(target[320 + 319], 0);  // row 1, box column 320 is transparent
}

// A truncated runs record must not read count-0 runs from an exhausted stream
// for ever; every cut of a valid shape ends, with at most a few messages.
TEST(RLEShape, EveryTruncationTerminates)
{
    // Both encodings are cut, so truncation is tried inside runs records and inside literal
    // records.
    const Bytes full = encodeRleShape(noisyImage(12, 5, 7, 30), RleEncoding::Runs);
    const Bytes lit = encodeRleShape(noisyImage(12, 5, 8, 30), RleEncoding::Literal);
    for (const Bytes* src : {&full, &lit}) {
        // Every length from 0 to the full size, so every byte boundary is tried as the end of the
        // data.
        for (size_t n = 0; n <= src->size(); ++n) {
            const Bytes cut(src->begin(), src->begin() + static_cast<long>(n));
            auto l = load(cut);
            size_t lines = 0;
            for (char ch : l->output) lines += ch == '\n';
            EXPECT_LE(lines, 3u) << n;
            Bytes target(320 * 200, 0);
            // The draw after the load must return too.
            l->shape.Expand(target.data());
        }
    }
}

TEST(RLEShape, TruncatedRunsRecordEndsTheShape)
{
    // A runs record of 10 pixels cut after one copy run of count 0.
    auto l = load(RleWriter().box(10, 1).runs(0, 0, 10, {0x00}).take());
    ASSERT_TRUE(l->shape.isExpanded());
    EXPECT_EQ(pixelsOf(l->shape), Bytes(10, 255));
    EXPECT_EQ(l->output, "ByteStream: Attempt to read past end of stream (7 >= 7)\n");
    // All 7 bytes past the header were read before the failing read, and the box stays expanded
    // and transparent.
    EXPECT_EQ(l->shape.getBytesConsumed(), 7u);
}

TEST(RLEShape, MissingHeadEndsTheShapeWithTheStreamMessage)
{
    // No end() call: the data stops after the literal, so reading the next head fails.
    auto l = load(RleWriter().box(2, 1).literal(0, 0, {1, 2}).take());
    EXPECT_EQ(pixelsOf(l->shape), (Bytes{1, 2}));
    EXPECT_EQ(l->output, "ByteStream: Attempt to read ushort past end of stream (9 >= 8)\n");
    // The 8 bytes of the literal record are counted; the failed head read adds nothing.
    EXPECT_EQ(l->shape.getBytesConsumed(), 8u);
}

// ---------------------------------------------------------------- drawing

struct DrawCase {
    const char* name;
    // Target position given to the shape's x and y.
    int x, y;
    // Target size; tw is also its row stride.
    int tw, th;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class RLEShapeDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RLEShapeDraw, ExpandedDrawingClipsToTheTarget)
{
    const DrawCase& c = GetParam();
    // A small picture and one wide enough for the word-at-a-time copies.
    for (const RleImage& picture : {testPicture(), noisyImage(75, 7, 9, 40, 30, 3)}) {
        auto l = load(encodeRleShape(picture));
        RLEShape& s = l->shape;
        ASSERT_TRUE(s.isExpanded());
        const size_t area = static_cast<size_t>(c.tw) * c.th;
        // Pairs of colour offset and fill colour: plain colours, an offset that wraps past 255,
        // and a fill that overrides the offset.
        for (const auto& [offset, fill] : std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {250, 0}, {3, 12}}) {
            // Guard bytes on both sides catch writes outside the target.
            Bytes buffer(area + 64, 77);
            Bytes expected = buffer;
            s.x = c.x;
            s.y = c.y;
            s.targetWidth = c.tw;
            s.targetHeight = c.th;
            s.colorOffset = offset;
            s.fillColor = fill;
            size_t consumed = 0;
            // An expanded shape is drawn clipped to the target, so Expand never returns true here,
            // even off the target.
            EXPECT_FALSE(s.Expand(buffer.data() + 32, &consumed));
            EXPECT_EQ(consumed, s.getBytesConsumed());
            // The reference draws into a copy of the target's inner part, and the guard bytes stay
            // 77 in the expected buffer.
            Bytes inner(expected.begin() + 32, expected.begin() + 32 + static_cast<long>(area));
            referenceDraw(s, inner, c.tw, c.th, c.x, c.y, offset, fill);
            std::copy(inner.begin(), inner.end(), expected.begin() + 32);
            EXPECT_EQ(buffer, expected) << picture.width << " offset " << int(offset) << " fill " << int(fill);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RLEShapeDraw,
                         ::testing::Values(DrawCase{"Inside", 20, 30, 320, 200},
                                           DrawCase{"LeftEdge", -5, 10, 320, 200},
                                           DrawCase{"RightEdge", 318, 10, 320, 200},
                                           DrawCase{"TopEdge", 40, -4, 320, 200},
                                           DrawCase{"BottomEdge", 40, 197, 320, 200},
                                           DrawCase{"TopLeftCorner", -3, -2, 320, 200},
                                           DrawCase{"BottomRightCorner", 315, 196, 320, 200},
                                           DrawCase{"OffTheRight", 320, 0, 320, 200},
                                           DrawCase{"OffTheLeft", -10, 0, 320, 200},
                                           DrawCase{"OffTheBottom", 0, 200, 320, 200},
                                           DrawCase{"FarAway", -2000000000, 2000000000, 320, 200},
                                           DrawCase{"SmallTarget", 3, 2, 8, 5},
                                           DrawCase{"TargetNarrowerThanShape", -1, -1, 6, 3},
                                           DrawCase{"EmptyTarget", 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RLEShape, DrawingAtMinusFiveSkipsFiveColumnsAndAt318DrawsTwo)
{
    auto l = load(encodeRleShape(RleImage::filled(10, 1, 8)));
    Bytes target(320 * 200, 0);
    // Columns 0..4 fall left of the target; columns 5..9 land at 0..4.
    l->shape.x = -5;
    l->shape.Expand(target.data());
    EXPECT_EQ(std::count(target.begin(), target.end(), 8), 5);
    EXPECT_EQ(target[4], 8);
    EXPECT_EQ(target[5], 0);
    std::fill(target.begin(), target.end(), 0);
    l->shape.x = 318;
    l->shape.Expand(target.data());
    EXPECT_EQ(std::count(target.begin(), target.end(), 8), 2);
    EXPECT_EQ(target[318], 8);
    EXPECT_EQ(target[319], 8);
}

TEST(RLEShape, FillColorWinsOverColorOffset)
{
    auto l = load(RleWriter().box(3, 1).literal(0, 0, {1, 255, 3}).end().take());
    l->shape.fillColor = 12;
    l->shape.colorOffset = 100;
    Bytes target(320 * 200, 0);
    l->shape.Expand(target.data());
    // The transparent middle pixel keeps the target's 0. Both opaque pixels become 12, not 1 + 100
    // or 3 + 100.
    EXPECT_EQ(Bytes(target.begin(), target.begin() + 4), (Bytes{12, 0, 12, 0}));
}

struct ClipCase {
    const char* name;
    // Inclusive bounds x0..x1 and y0..y1 in the origin frame, where target column tx maps to tx -
    // left.
    int x0, x1, y0, y1;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class RLEShapeClip : public ::testing::TestWithParam<ClipCase> {};

// The rectangle is inclusive and measured in the shape's origin frame; the
// shape's own colours are drawn, without offset or fill colour.
TEST_P(RLEShapeClip, ExpandClippedKeepsToTheRectangle)
{
    const ClipCase& c = GetParam();
    auto l = load(encodeRleShape(testPicture()));
    RLEShape& s = l->shape;
    for (const auto& [px, py] : std::vector<std::pair<int, int>>{{50, 20}, {-3, -1}, {314, 197}}) {
        s.x = px;
        s.y = py;
        // Set to values that must not show in the output, since expandClipped draws the shape's
        // own colours.
        s.colorOffset = 9;
        s.fillColor = 33;
        Bytes target(320 * 200, 0);
        size_t consumed = 0;
        EXPECT_FALSE(s.expandClipped(target.data(), &consumed, c.x0, c.x1, c.y0, c.y1));
        EXPECT_EQ(consumed, s.getBytesConsumed());
        Bytes expected(320 * 200, 0);
        for (int r = 0; r < s.bufferHeight(); ++r)
            for (int col = 0; col < s.bufferWidth(); ++col) {
                const uint8_t v = s.getPixels()[r * s.bufferWidth() + col];
                // The reference uses 64-bit sums so that the INT32_MIN and INT32_MAX bounds of
                // ExtremeBounds compare without overflow.
                const int64_t tx = int64_t{px} + col, ty = int64_t{py} + r;
                if (v == 255 || tx < 0 || ty < 0 || tx >= 320 || ty >= 200) continue;
                if (tx - s.left < c.x0 || tx - s.left > c.x1 || ty - s.top < c.y0 || ty - s.top > c.y1) continue;
                expected[ty * 320 + tx] = v;
            }
        EXPECT_EQ(target, expected) << px << "," << py;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RLEShapeClip,
                         ::testing::Values(ClipCase{"Everything", -1000, 1000, -1000, 1000},
                                           ClipCase{"Nothing", 1000, -1000, 0, 0},
                                           ClipCase{"MiddleColumns", 52, 55, -1000, 1000},
                                           ClipCase{"OneRow", -1000, 1000, 21, 21},
                                           ClipCase{"Corner", 0, 3, 0, 2},
                                           ClipCase{"ExtremeBounds", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- drawing without expansion

namespace {

// A shape whose header is refused (R = 640) holds the given records.
Bytes refusedShape(const std::vector<std::tuple<int, int, Bytes>>& literals, int l = 0, int t = 0)
{
    RleWriter w;
    w.header(640, l, t, 0);
    // One literal record per tuple, as (x, y, colours).
    for (const auto& [x, y, colours] : literals) w.literal(x, y, colours);
    return w.end().take();
}

} // namespace

TEST(RLEShapeUnexpanded, DecodesStraightIntoTheTarget)
{
    // l = 2 and t = 1 move the origin one row down and two columns right of the position.
    auto l = load(refusedShape({{0, 0, {1, 2, 255}}, {-1, 1, {4}}}, 2, 1));
    RLEShape& s = l->shape;
    ASSERT_FALSE(s.isExpanded());
    s.x = 10;
    s.y = 5;
    s.colorOffset = 1;
    s.fillColor = 50;  // not applied when decoding straight
    Bytes target(320 * 200, 0);
    size_t consumed = 0;
    EXPECT_FALSE(s.Expand(target.data(), &consumed));
    // Literal of three colours 6 + 3, literal of one 6 + 1, end 2.
    EXPECT_EQ(consumed, 9u + 7 + 2);
    // The origin lands at (x + left, y + top) = (12, 6); 255 + 1 is written as 0.
    Bytes expected(320 * 200, 0);
    expected[6 * 320 + 12] = 2;
    expected[6 * 320 + 13] = 3;
    expected[6 * 320 + 14] = 0;
    // Record (-1, 1) lands at (12 - 1, 6 + 1) = (11, 7), and 4 + 1 gives 5.
    expected[7 * 320 + 11] = 5;
    EXPECT_EQ(target, expected);
}

TEST(RLEShapeUnexpanded, WritesTransparentValuesToo)
{
    auto l = load(refusedShape({{0, 0, {255, 7}}}));
    Bytes target(320 * 200, 0);
    l->shape.Expand(target.data());
    // Unlike an expanded shape, the straight path writes 255 as a plain colour.
    EXPECT_EQ(target[0], 255);
    EXPECT_EQ(target[1], 7);
}

TEST(RLEShapeUnexpanded, PixelOutsideTheTargetStopsDrawing)
{
    // Both records start at the same place, so the 9 of the second can only appear if decoding
    // continued.
    auto l = load(refusedShape({{0, 0, {1, 2, 3}}, {0, 0, {9}}}));
    RLEShape& s = l->shape;
    s.x = 318;
    s.y = 199;
    Bytes target(320 * 200, 0);
    size_t consumed = 42;
    // The third pixel lands at column 320 of row 199, index 64000, past the 320 x 200 buffer, so
    // the draw stops and returns true.
    EXPECT_TRUE(s.Expand(target.data(), &consumed));
    EXPECT_EQ(consumed, 42u);  // nothing reported
    EXPECT_EQ(target[199 * 320 + 318], 1);
    EXPECT_EQ(target[199 * 320 + 319], 2);
    // The next record never ran.
    EXPECT_EQ(std::count(target.begin(), target.end(), 9), 0);

    // Past the right edge but inside the buffer the column runs on into the next row.
    Bytes again(320 * 200, 0);
    s.y = 0;
    // At y = 0 the third pixel lands at index 320, row 1 column 0, which is inside the buffer, so
    // it is written and the second record runs.
    EXPECT_FALSE(s.Expand(again.data(), &consumed));
    EXPECT_EQ(again[320], 3);
    EXPECT_EQ(again[318], 9);

    s.x = -1;
    s.y = 0;
    // The first pixel at column -1 is outside the target at once.
    EXPECT_TRUE(s.Expand(again.data(), &consumed));
}

TEST(RLEShapeUnexpanded, ClippedDrawingSkipsPixelsOutsideTheRectangle)
{
    auto l = load(refusedShape({{0, 0, {1, 2, 3, 4}}, {0, 1, {5, 6}}}, 1, 0));
    RLEShape& s = l->shape;
    s.x = 10;
    // With left 1, origin column X = 10 + 1 + k, and X - left = 10 + k, so the rectangle 11..12
    // keeps record columns 1 and 2.
    s.y = 0;
    // Origin frame: the pixel at record column k lands at X with X - left = x + k.
    Bytes target(320 * 200, 0);
    EXPECT_FALSE(s.expandClipped(target.data(), nullptr, 11, 12, 0, 0));
    Bytes expected(320 * 200, 0);
    expected[12] = 2;
    expected[13] = 3;
    EXPECT_EQ(target, expected);
    // A pixel inside the rectangle but outside the target stops drawing.
    s.y = 199;
    // At y = 199 the second record's row 1 lands at target row 200: inside the rectangle but off
    // the target.
    EXPECT_TRUE(s.expandClipped(target.data(), nullptr, 0, 1000, 0, 1000));
    // Outside the rectangle it is skipped instead.
    size_t consumed = 0;
    // With the rectangle on row 199 only, the record on row 200 is skipped and drawing reaches the
    // end. Consumed is 10 + 8 for the literals and 2 for the end.
    EXPECT_FALSE(s.expandClipped(target.data(), &consumed, 0, 1000, 199, 199));
    EXPECT_EQ(consumed, 10u + 8 + 2);
}

TEST(RLEShapeUnexpanded, TruncatedRecordsEndEveryDraw)
{
    // A refused header followed by a runs record of 50 that stops after one count-0 run.
    auto l = load(RleWriter().header(640, 0, 0, 0).runs(0, 0, 50, {0x00}).take());
    Bytes target(320 * 200, 0);
    // An unexpanded shape decodes its records again on each draw, so the failed read and its
    // message come back each time.
    for (int i = 0; i < 3; ++i) {
        OutputCapture cap;
        size_t consumed = 0;
        EXPECT_FALSE(l->shape.Expand(target.data(), &consumed));
        EXPECT_EQ(consumed, 7u);
        EXPECT_EQ(cap.out(), "ByteStream: Attempt to read past end of stream (7 >= 7)\n");
    }
}

// ---------------------------------------------------------------- copies

TEST(RLEShapeCopy, CopyConstructionDeepCopiesAndClearsFillColor)
{
    auto l = load(encodeRleShape(testPicture()));
    RLEShape& src = l->shape;
    src.x = 7;
    src.y = 8;
    src.colorOffset = 3;
    src.fillColor = 7;
    src.targetWidth = 100;
    // The copy resets fillColor to 0 and keeps position, target size, offset and box.
    RLEShape copy(src);
    EXPECT_EQ(copy.fillColor, 0);
    EXPECT_EQ(copy.colorOffset, 3);
    EXPECT_EQ(copy.x, 7);
    EXPECT_EQ(copy.y, 8);
    EXPECT_EQ(copy.targetWidth, 100);
    EXPECT_EQ(copy.left, src.left);
    EXPECT_EQ(copy.bottom, src.bottom);
    EXPECT_TRUE(copy.isExpanded());
    // Both point at the same record data, while the pixel buffers below are separate.
    EXPECT_EQ(copy.getLineData(), src.getLineData());
    EXPECT_EQ(copy.getBytesConsumed(), src.getBytesConsumed());
    ASSERT_NE(copy.getPixels(), src.getPixels());
    EXPECT_EQ(pixelsOf(copy), pixelsOf(src));
    // The copy draws like the source (without the fill colour).
    src.fillColor = 0;
    Bytes a(320 * 200, 0), b(320 * 200, 0);
    src.Expand(a.data());
    copy.Expand(b.data());
    EXPECT_EQ(a, b);
}

TEST(RLEShapeCopy, AssignmentKeepsTheDestinationsFillColor)
{
    auto l = load(encodeRleShape(testPicture()));
    auto other = load(encodeRleShape(RleImage::filled(3, 3, 1)));
    l->shape.fillColor = 7;
    l->shape.x = 4;
    RLEShape& dst = other->shape;
    dst.fillColor = 2;
    // Assignment copies the source's position and pixels but keeps the destination's fill colour.
    dst = l->shape;
    EXPECT_EQ(dst.fillColor, 2);
    EXPECT_EQ(dst.x, 4);
    EXPECT_EQ(dst.width(), 10);
    EXPECT_NE(dst.getPixels(), l->shape.getPixels());
    EXPECT_EQ(pixelsOf(dst), pixelsOf(l->shape));

    const Bytes before = pixelsOf(dst);
    RLEShape& self = dst;
    // Assigning a shape to itself must leave its pixels as they were.
    dst = self;
    EXPECT_EQ(pixelsOf(dst), before);

    // Assigning an unexpanded shape leaves no pixel buffer behind.
    auto refused = load(refusedShape({{0, 0, {1}}}));
    // The destination had a pixel buffer; after the assignment it has none and reads the refused
    // shape's records.
    dst = refused->shape;
    EXPECT_FALSE(dst.isExpanded());
    EXPECT_EQ(dst.getPixels(), nullptr);
    EXPECT_EQ(dst.getLineData(), refused->shape.getLineData());
}

// ---------------------------------------------------------------- encoder round trips

struct RoundTripCase {
    const char* name;
    RleImage image;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RLEShapeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RLEShapeRoundTrip, EncodedPictureDecodesBack)
{
    const RleImage& img = GetParam().image;
    // Auto lets the encoder choose between literal and runs records.
    for (RleEncoding enc : {RleEncoding::Literal, RleEncoding::Runs, RleEncoding::Auto}) {
        const Bytes data = encodeRleShape(img, enc);
        auto l = load(data);
        const RLEShape& s = l->shape;
        ASSERT_TRUE(s.isExpanded()) << int(enc);
        EXPECT_EQ(l->output, "");
        EXPECT_EQ(s.left, img.originX);
        EXPECT_EQ(s.top, img.originY);
        EXPECT_EQ(s.width(), img.width);
        EXPECT_EQ(s.height(), img.height);
        // Everything past the 8-byte header is counted, so the encoder's end marker must be read
        // as well.
        EXPECT_EQ(s.getBytesConsumed(), data.size() - 8);
        EXPECT_EQ(pixelsOf(s), img.pixels) << int(enc);
        // Drawn at (0, 0) into a target of its own size over a transparent background.
        RLEShape copy = s;
        copy.targetWidth = img.width;
        copy.targetHeight = img.height;
        // A 255 background lets the transparent pixels, which are not drawn, still match the
        // image.
        Bytes target(img.pixels.size(), 255);
        copy.Expand(target.data());
        EXPECT_EQ(target, img.pixels) << int(enc);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, RLEShapeRoundTrip,
    ::testing::Values(RoundTripCase{"Opaque", RleImage::filled(8, 4, 17)},
                      RoundTripCase{"Noisy", noisyImage(31, 9, 1, 0, 4, 2)},
                      RoundTripCase{"TransparentRuns", noisyImage(40, 12, 2, 50, 20, 6)},
                      RoundTripCase{"MostlyTransparent", noisyImage(25, 25, 3, 95, 24, 24)},
                      RoundTripCase{"SinglePixel", RleImage::filled(1, 1, 0)},
                      RoundTripCase{"AllTransparent", RleImage::filled(6, 3, 255, 1, 1)},
                      RoundTripCase{"LongRuns", RleImage::filled(300, 2, 200)},
                      RoundTripCase{"FullScreen", noisyImage(320, 200, 4, 50)},
                      RoundTripCase{"LargestUnclipped", noisyImage(322, 204, 5, 20, 161, 102)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RLEShapeEncoder, LonePixelAwayFromTheOrigin)
{
    RleImage img = RleImage::filled(5, 5, 255, 2, 2);
    img.set(4, 0, 33);
    const Bytes data = encodeRleShape(img, RleEncoding::Literal);
    // One literal record at x = 2, y = -2.
    EXPECT_EQ(data, RleWriter().box(5, 5, 2, 2).literal(2, -2, {33}).end().take());
    auto l = load(data);
    EXPECT_EQ(pixelsOf(l->shape), img.pixels);
}

// ---------------------------------------------------------------- packed shapes

TEST(RLEShapePacked, LzPrefixedDataDecodesLikeThePlainData)
{
    const RleImage img = noisyImage(30, 20, 11, 40, 15, 10);
    const Bytes plain = encodeRleShape(img);
    const Bytes packed = lzPackShape(plain);
    // Requires the packed form to be shorter than the plain data plus two bytes, so the test reads
    // a real compressed stream.
    ASSERT_LT(packed.size(), plain.size() + 2);
    auto l = load(packed);
    EXPECT_EQ(l->output, "");
    ASSERT_TRUE(l->shape.isExpanded());
    // getDataSize reports the decoded size, not the packed one.
    EXPECT_EQ(l->shape.getDataSize(), plain.size());
    EXPECT_EQ(l->shape.left, 15);
    EXPECT_EQ(pixelsOf(l->shape), img.pixels);
    // The shape reads the decoded block, not the packed bytes.
    EXPECT_TRUE(l->shape.getLineData() < l->bytes.data() || l->shape.getLineData() >= l->bytes.data() + l->bytes.size());
}

TEST(RLEShapePacked, RefusedPackedShapeDrawsFromTheDecodedBytes)
{
    const Bytes packed = lzPackShape(refusedShape({{0, 0, {1, 2, 3}}}));
    auto l = load(packed);
    ASSERT_FALSE(l->shape.isExpanded());
    ASSERT_TRUE(l->shape.hasData());
    Bytes target(320 * 200, 0);
    size_t consumed = 0;
    EXPECT_FALSE(l->shape.Expand(target.data(), &consumed));
    EXPECT_EQ(Bytes(target.begin(), target.begin() + 4), (Bytes{1, 2, 3, 0}));
    // The literal of three colours 6 + 3 and the end 2 of the decoded bytes.
    EXPECT_EQ(consumed, 11u);
}

// A stream that does not decode, or decodes to less than a header, is an empty shape.
TEST(RLEShapePacked, UndecodablePackedDataIsAnEmptyShape)
{
    const std::vector<Bytes> cases = {
        {'L', 'Z', 0x41},                              // under 9 bits: the decoder fails
        {'L', 'Z', 0x01, 0x01},                        // first code 257: the decoder fails
        lzPackShape({1, 0, 2, 0, 3}),                  // decodes to 5 bytes
    };
    for (const Bytes& data : cases) {
        auto l = load(data);
        EXPECT_FALSE(l->shape.hasData());
        EXPECT_FALSE(l->shape.isExpanded());
        EXPECT_EQ(l->output, "");
    }
}

TEST(RLEShapePacked, NestedPakGivesItsFirstEntry)
{
    const RleImage first = noisyImage(6, 4, 12, 20);
    const Bytes pak = PakWriter().plain(encodeRleShape(first)).plain(encodeRleShape(RleImage::filled(2, 2, 1))).build();
    // The whole PAK image as one entry's data; the shape opens it and uses its first entry, not
    // the second 2 x 2 one.
    const PakEntry entry{pak.data(), pak.size(), 0, 0};
    RLEShape s;
    s.initFromNestedPak(&entry);
    ASSERT_TRUE(s.isExpanded());
    EXPECT_EQ(pixelsOf(s), first.pixels);

    // An LZW entry of the nested PAK is decoded like any other.
    const Bytes packed = PakWriter().lzw(encodeRleShape(first)).build();
    const PakEntry packedEntry{packed.data(), packed.size(), 0, 0};
    RLEShape t;
    t.initFromNestedPak(&packedEntry);
    EXPECT_EQ(pixelsOf(t), first.pixels);
}

TEST(RLEShapePacked, NestedPakWithoutEntriesLeavesTheShapeEmpty)
{
    const Bytes notPak = {9, 9, 9, 9, 9, 9};
    const PakEntry entry{notPak.data(), notPak.size(), 0, 0};
    auto l = load(encodeRleShape(RleImage::filled(3, 3, 3)));
    {
        OutputCapture cap;
        // Data that is not a PAK prints this message and also clears the shape's earlier content.
        l->shape.initFromNestedPak(&entry);
        EXPECT_EQ(cap.out(), "'id' is not a PAK archive !.\n");
    }
    EXPECT_FALSE(l->shape.hasData());
    EXPECT_FALSE(l->shape.isExpanded());
    OutputCapture cap;
    // A null entry leaves the shape empty and prints nothing.
    l->shape.initFromNestedPak(nullptr);
    EXPECT_EQ(cap.out(), "");
    EXPECT_FALSE(l->shape.hasData());
}

#undef REFUSED
#undef CLIPPED

}  // namespace RLEShape_test
