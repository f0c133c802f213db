/*
 * Unit tests for the paletted display's CPU-side work, run without a GL window. The Super Eagle 2x
 * scaler is checked against a pixel-by-pixel reference on random and hand-built images. The other
 * tests cover the colour-adjustment lookup, conversion of the indexed 320x200 surface through the
 * palette, the default settings, the 4:3 layout, the ambilight sample fraction, and a
 * heap-allocation count taken while frames are prepared. Pixels are packed with red in the low
 * byte and alpha in the high byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <cstring>
#include <random>
#include <vector>

#include "display/PalettedDisplay.h"

// The replacement pairs malloc with free on purpose; GCC cannot see that
// through inlined standard containers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts heap allocations while `g_counting` is set, to show that a frame
// allocates nothing.
static bool g_counting = false;
// Counts only while g_counting is true; a test zeroes it just before it starts counting.
static int g_allocations = 0;
// A request for zero bytes asks malloc for one, so that a distinct non-null pointer comes back; a
// failed malloc throws bad_alloc, as a global operator new must.
void* operator new(std::size_t size)
{
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete release through free, to match the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Red goes in the low byte, so rgba(3, 252, 21) is 0xFF15FC03.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | g << 8 | b << 16 | a << 24;
}

// The output is 2w by 2h. It is pre-filled with 0xDEADBEEF so that any pixel the scaler leaves
// unwritten differs from the reference.
std::vector<uint32_t> scale(const std::vector<uint32_t>& src, int w, int h)
{
    std::vector<uint32_t> out(static_cast<size_t>(w) * h * 4, 0xDEADBEEF);
    superEagle2x(src.data(), out.data(), w, h);
    return out;
}

// The scaler as written down, pixel by pixel, every relation computed afresh.
std::vector<uint32_t> referenceEagle(const std::vector<uint32_t>& src, int w, int h)
{
    // Red must match exactly; green, blue and alpha may each differ by up to 30.
    auto similar = [](uint32_t p, uint32_t q) {
        if (p == q) return true;
        if ((p & 0xFF) != (q & 0xFF)) return false;
        for (int i = 1; i < 4; ++i)
            if (std::abs(int((p >> (8 * i)) & 0xFF) - int((q >> (8 * i)) & 0xFF)) > 30) return false;
        return true;
    };
    // Each channel is summed and halved on its own, so no carry crosses a byte; the halving
    // truncates, so green 100 and 131 give 115.
    auto avg = [](uint32_t p, uint32_t q) {
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) out |= ((((p >> (8 * i)) & 0xFF) + ((q >> (8 * i)) & 0xFF)) >> 1) << (8 * i);
        return out;
    };
    std::vector<uint32_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t C = src[y * w + x];
            // A neighbour outside the image reads as the centre pixel C itself, not the nearest
            // edge pixel, so in a 1x1 image every neighbour equals C.
            auto at = [&](int dx, int dy) {
                const int nx = x + dx, ny = y + dy;
                return (nx < 0 || ny < 0 || nx >= w || ny >= h) ? C : src[ny * w + nx];
            };
            const uint32_t U = at(0, -1), D = at(0, 1), L = at(-1, 0), R = at(1, 0);
            const uint32_t UL = at(-1, -1), UR = at(1, -1), DL = at(-1, 1), DR = at(1, 1);
            // e0 to e3 are the top-left, top-right, bottom-left and bottom-right outputs, and each
            // starts as a copy of C.
            uint32_t e0 = C, e1 = C, e2 = C, e3 = C;
            // The edge rules work from the four orthogonal neighbours alone.
            if (similar(L, U) && !similar(L, D) && !similar(U, R)) e0 = avg(L, U);
            if (similar(U, R) && !similar(L, U) && !similar(R, D)) e1 = avg(U, R);
            if (similar(L, D) && !similar(L, U) && !similar(R, D)) e2 = avg(L, D);
            if (similar(R, D) && !similar(U, R) && !similar(L, D)) e3 = avg(R, D);
            // The corner rules run second, so where both fire for one output, the diagonal average
            // wins.
            if (similar(C, UL) && similar(C, L) && similar(C, U) && !similar(C, UR) && !similar(C, DL)) e0 = avg(C, UL);
            if (similar(C, UR) && similar(C, U) && similar(C, R) && !similar(C, UL) && !similar(C, DR)) e1 = avg(C, UR);
            if (similar(C, DL) && similar(C, L) && similar(C, D) && !similar(C, UL) && !similar(C, DR)) e2 = avg(C, DL);
            if (similar(C, DR) && similar(C, R) && similar(C, D) && !similar(C, UR) && !similar(C, DL)) e3 = avg(C, DR);
            // The 2x2 block goes at column 2x of rows 2y and 2y+1, in output rows of width 2w.
            out[(2 * y) * 2 * w + 2 * x] = e0;
            out[(2 * y) * 2 * w + 2 * x + 1] = e1;
            out[(2 * y + 1) * 2 * w + 2 * x] = e2;
            out[(2 * y + 1) * 2 * w + 2 * x + 1] = e3;
        }
    return out;
}

} // namespace

TEST(PalettedDisplay, SuperEagleMatchesTheRulesOnRandomImages)
{
    // Few distinct values, some of them similar but unequal, so that every
    // rule fires somewhere; sizes include the thin and tiny ones.
    const uint32_t values[] = {rgba(10, 10, 10), rgba(10, 35, 20), rgba(10, 60, 40), rgba(200, 0, 0),
                               rgba(200, 20, 25, 240), rgba(90, 90, 90, 0)};
    // A fixed seed makes every run draw the same images.
    std::mt19937 rng(9);
    // The 1-wide and 1-tall sizes make every neighbour on one axis fall outside the image.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {6, 1}, {2, 2}, {2, 5}, {3, 3}, {17, 9}, {64, 40}};
    for (auto [w, h] : sizes)
        for (int n = 0; n < 20; ++n) {
            std::vector<uint32_t> src(size_t(w) * h);
            for (auto& p : src) p = values[rng() % std::size(values)];
            ASSERT_EQ(scale(src, w, h), referenceEagle(src, w, h)) << w << "x" << h;
        }
}

TEST(PalettedDisplay, SuperEagleKeepsAUniformImageUniform)
{
    // Every pair of pixels is similar here, so each rule's "not similar" condition fails and every
    // output stays C.
    const std::vector<uint32_t> src(320 * 200, rgba(12, 34, 56));
    const auto out = scale(src, 320, 200);
    EXPECT_EQ(out, std::vector<uint32_t>(640 * 400, rgba(12, 34, 56)));
}

TEST(PalettedDisplay, SuperEagleDoublesALonePixel)
{
    // B's red differs from A's, so no rule that pairs B with A fires, and every output pixel
    // equals the source pixel at half its coordinates.
    const uint32_t A = rgba(10, 10, 10), B = rgba(200, 0, 0);
    std::vector<uint32_t> src(5 * 4, A);
    src[2 * 5 + 1] = B;
    const auto out = scale(src, 5, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(out[y * 10 + x], src[(y / 2) * 5 + x / 2]) << x << "," << y;
}

TEST(PalettedDisplay, SuperEagleSmoothsADiagonal)
{
    // For the top-left A, the upper and left neighbours fall outside the image and read as A,
    // while the right and lower ones are B. The bottom-right edge rule fires and gives avg(B, B) =
    // B, the B at row 1, column 1 of the expected image.
    const uint32_t A = rgba(10, 10, 10), B = rgba(200, 0, 0);
    const std::vector<uint32_t> src = {A, B, B, A};
    const std::vector<uint32_t> expected = {
        A, A, B, B,
        A, B, A, B,
        B, A, B, A,
        B, B, A, A,
    };
    EXPECT_EQ(scale(src, 2, 2), expected);
}

TEST(PalettedDisplay, SuperEagleSimilarityRule)
{
    // In [[A, B], [B2, A]] the bottom-right pixel's top-left output averages
    // its left (B2) and upper (B) neighbours only when they are similar: the
    // same red, and green, blue and alpha each within 30.
    const uint32_t A = rgba(240, 240, 240), B = rgba(10, 100, 40, 200);
    struct Case {
        uint32_t b2;
        uint32_t expected;
    };
    const Case cases[] = {
        {B, B},
        {rgba(10, 130, 41, 200), rgba(10, 115, 40, 200)},
        {rgba(10, 70, 10, 230), rgba(10, 85, 25, 215)},
        {rgba(10, 131, 40, 200), A},  // green 31 away
        {rgba(10, 100, 40, 169), A},  // alpha 31 away
        {rgba(11, 100, 40, 200), A},  // red differs
    };
    for (const Case& c : cases) {
        // Index 2*4+2 is e0 of pixel (1,1), where left is b2, up is B, and right and down are A.
        // When b2 is similar to B, e0 is avg(b2, B); otherwise it stays A.
        const std::vector<uint32_t> src = {A, B, c.b2, A};
        EXPECT_EQ(scale(src, 2, 2)[2 * 4 + 2], c.expected) << std::hex << c.b2;
    }
}

TEST(PalettedDisplay, DefaultColourAdjustmentIsTheIdentity)
{
    std::vector<uint8_t> palette(1024);
    std::mt19937 rng(5);
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
    // With contrast and brightness 1 and a tint of strength 0, each entry, alpha included, passes
    // through unchanged.
    const uint8_t noTint[3] = {0, 0, 0};
    uint32_t lookup[256];
    buildColorLookup(palette.data(), 1.0f, 1.0f, noTint, 0.0f, lookup);
    for (int i = 0; i < 256; ++i) {
        uint32_t expected;
        std::memcpy(&expected, palette.data() + i * 4, 4);
        ASSERT_EQ(lookup[i], expected) << i;
    }
}

TEST(PalettedDisplay, ContrastBrightnessAndTint)
{
    std::vector<uint8_t> palette(1024, 0);
    const uint8_t entry[4] = {100, 200, 0, 77};
    std::memcpy(palette.data() + 5 * 4, entry, 4);
    const uint8_t red[3] = {255, 0, 0};
    uint32_t lookup[256];
    // contrast 2: (72, 255, 0); brightness 0.5: (36, 127, 0); tint half red
    // over a luminance of 163/3: (45, 63, 0); alpha kept.
    buildColorLookup(palette.data(), 2.0f, 0.5f, red, 0.5f, lookup);
    EXPECT_EQ(lookup[5], rgba(45, 63, 0, 77));
    const uint8_t noTint[3] = {0, 0, 0};
    // Brightness 3 saturates: 100 and 200 both clamp to 255, and alpha stays 77.
    buildColorLookup(palette.data(), 1.0f, 3.0f, noTint, 0.0f, lookup);
    EXPECT_EQ(lookup[5], rgba(255, 255, 0, 77));
}

TEST(PalettedDisplay, FrameConvertsThroughThePaletteExactly)
{
    PalettedDisplay display;
    std::vector<uint8_t> palette(1024);
    for (int i = 0; i < 256; ++i) {
        palette[i * 4] = static_cast<uint8_t>(i);
        palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
        palette[i * 4 + 2] = static_cast<uint8_t>(i * 7);
        // Entry 255 is transparent; the expected words are copied raw from the palette, so
        // conversion must keep alpha as it is.
        palette[i * 4 + 3] = i == 255 ? 0 : 255;
    }
    display.setPalette(palette.data());
    IndexedSurface& surface = display.surface();
    ASSERT_EQ(surface.width(), 320);
    ASSERT_EQ(surface.height(), 200);
    // i*31 truncated to a byte spreads the pixels over all 256 indices.
    for (int i = 0; i < 320 * 200; ++i) surface.pixels()[i] = static_cast<uint8_t>(i * 31);
    for (int round = 0; round < 2; ++round) {  // frame after frame
        int w = 0, h = 0;
        // The frame pointer is the return value; the width and height come back through the
        // references.
        const uint32_t* frame = display.prepareFrame(w, h);
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 200);
        for (int i = 0; i < 320 * 200; ++i) {
            uint32_t expected;
            std::memcpy(&expected, palette.data() + surface.pixels()[i] * 4, 4);
            ASSERT_EQ(frame[i], expected) << i;
        }
    }

    // With the scaler on, index 3 maps to (3, 252, 21), since 3*7 is 21. A uniform surface must
    // stay uniform at 640x400.
    display.superEagle = true;
    surface.fill(3);
    int w = 0, h = 0;
    const uint32_t* scaled = display.prepareFrame(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(std::vector<uint32_t>(scaled, scaled + 640 * 400), std::vector<uint32_t>(640 * 400, rgba(3, 252, 21)));
}

TEST(PalettedDisplay, StartsWithTheDocumentedSettings)
{
    PalettedDisplay display;
    EXPECT_FALSE(display.superEagle);
    EXPECT_FALSE(display.ambilightActive);
    EXPECT_TRUE(display.ambilightEnabled);
    EXPECT_EQ(display.ambilightSampleWidth, 12);
    EXPECT_FLOAT_EQ(display.ambilightOpacity, 0.55f);
    // The palette starts all zero, alpha included, so every entry is transparent black.
    EXPECT_EQ(std::vector<uint8_t>(display.palette(), display.palette() + 1024), std::vector<uint8_t>(1024, 0));
    EXPECT_EQ(display.surface().pixels()[0], 0);
    // instance() returns the same object on each call.
    EXPECT_EQ(PalettedDisplay::instance(), PalettedDisplay::instance());
}

TEST(PalettedDisplay, LayoutOfTheFourThirdsImage)
{
    struct Case {
        int w, h, image, margin;
    };
    // The image width is the height times 4/3, truncated, capped at the window width, and centred.
    // For 1200x800 that gives 1066 and a margin of (1200-1066)/2 = 67; for 800x800 it gives the
    // full 800 and no margin.
    const Case cases[] = {{1200, 800, 1066, 67}, {800, 800, 800, 0}, {1920, 1080, 1440, 240},
                          {640, 480, 640, 0},    {1066, 800, 1066, 0}, {1, 1, 1, 0}};
    for (const Case& c : cases) {
        const DisplayLayout layout = displayLayoutFor(c.w, c.h);
        EXPECT_EQ(layout.imageWidth, c.image) << c.w << "x" << c.h;
        EXPECT_EQ(layout.margin, c.margin) << c.w << "x" << c.h;
    }
}

TEST(PalettedDisplay, AmbilightSampleFractions)
{
    struct Case {
        int imageWidth, sampleWidth;
        float fraction;
    };
    // The sample width is held between 1 and a quarter of the image width, then divided by it: 200
    // on 320 gives 80/320, and 1000 on 640 gives 160/640. An image width of 0 gives 0.
    const Case cases[] = {{320, 12, 12.0f / 320}, {320, 0, 1.0f / 320}, {320, -7, 1.0f / 320},
                          {320, 200, 80.0f / 320}, {640, 12, 12.0f / 640}, {640, 1000, 160.0f / 640},
                          {0, 12, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ambilightSampleFraction(c.imageWidth, c.sampleWidth), c.fraction)
            << c.imageWidth << " " << c.sampleWidth;
}

TEST(PalettedDisplay, AFrameAllocatesNothing)
{
    PalettedDisplay display;
    display.surface().fill(4);
    display.surface().drawLine(0, 0, 319, 199, 9);
    // Both the plain palette path and the scaling path are measured.
    for (bool eagle : {false, true}) {
        display.superEagle = eagle;
        int w = 0, h = 0;
        display.prepareFrame(w, h);  // the scaler's scratch rows come once
        // The counter is zeroed after the warm-up frame, so only the ten later frames count.
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < 10; ++i) display.prepareFrame(w, h);
        g_counting = false;
        EXPECT_EQ(g_allocations, 0) << "Super Eagle " << eagle;
    }
}
