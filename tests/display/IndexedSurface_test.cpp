#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "display/IndexedSurface.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Every pixel (x, y) of the surface whose value is `colour`.
Points painted(const IndexedSurface& s, uint8_t colour = 7)
{
    Points out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixels()[y * s.width() + x] == colour) out.insert({x, y});
    return out;
}

// The line walk exactly as written down, step by step from the start point;
// only usable for endpoints a few million pixels away at most.
void referenceLine(std::vector<uint8_t>& px, int w, int h, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                   uint8_t colour, int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax, int step)
{
    if (x0 > w || x1 > w || y0 > h || y1 > h) return;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t x = x0, y = y0;
    auto plot = [&](int64_t i) {
        if (i % step != 0) return;
        if (x < xMin || x > xMax || y < yMin || y > yMax) return;
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        px[y * w + x] = colour;
    };
    if (adx >= ady) {
        if (adx == 0) return;
        int64_t e = adx >> 1;
        for (int64_t i = 0; i < adx; ++i) {
            e += ady;
            if (e >= adx) { y += sy; e -= adx; }
            x += sx;
            plot(i);
        }
    } else {
        int64_t e = ady >> 1;
        for (int64_t i = 0; i < ady; ++i) {
            e += adx;
            if (e >= ady) { x += sx; e -= ady; }
            y += sy;
            plot(i);
        }
    }
}

// The all-octant integer line with a square brush, literally.
void referenceThickLine(std::vector<uint8_t>& px, int w, int h, int x0, int y0, int x1, int y1, uint8_t colour,
                        unsigned thickness)
{
    const int half = static_cast<int>(thickness / 2);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int e = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        for (int yy = y - half; yy <= y + half; ++yy)
            for (int xx = x - half; xx <= x + half; ++xx)
                if (xx >= 0 && xx < w && yy >= 0 && yy < h) px[yy * w + xx] = colour;
        if (x == x1 && y == y1) break;
        const int e2 = 2 * e;
        if (e2 >= dy) { e += dy; x += sx; }
        if (e2 <= dx) { e += dx; y += sy; }
    }
}

std::vector<uint8_t> copyOf(const IndexedSurface& s)
{
    return std::vector<uint8_t>(s.pixels(), s.pixels() + s.width() * s.height());
}

} // namespace

TEST(IndexedSurface, ConstructsZeroedAndFills)
{
    IndexedSurface s(8, 4);
    EXPECT_EQ(s.width(), 8);
    EXPECT_EQ(s.height(), 4);
    EXPECT_EQ(painted(s, 0).size(), 32u);
    s.clear();
    EXPECT_EQ(painted(s, 255).size(), 32u);
    s.fill(9);
    EXPECT_EQ(painted(s, 9).size(), 32u);
    s.fillRow(2, 7);
    EXPECT_EQ(painted(s), (Points{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}));
    // Rows outside the surface are ignored.
    s.fillRow(-1, 7);
    s.fillRow(4, 7);
    EXPECT_EQ(painted(s).size(), 8u);
}

TEST(IndexedSurface, SetPixelStoresOnlyInside)
{
    IndexedSurface s(5, 3);
    const std::pair<int, int> cases[] = {{0, 0}, {4, 2}, {5, 0}, {-1, 0}, {0, 3}, {0, -1}, {INT_MIN, INT_MAX}};
    for (auto [x, y] : cases) s.setPixel(x, y, 7);
    EXPECT_EQ(painted(s), (Points{{0, 0}, {4, 2}}));
}

TEST(IndexedSurface, LinesFollowTheWalk)
{
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    const Case cases[] = {
        // The start point is never plotted, the end point always is.
        {10, 10, 13, 10, {{11, 10}, {12, 10}, {13, 10}}},
        {5, 5, 5, 5, {}},
        {13, 10, 10, 10, {{12, 10}, {11, 10}, {10, 10}}},
        {0, 0, 4, 2, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 2, 4, {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {3, 3, 0, 0, {{2, 2}, {1, 1}, {0, 0}}},
        // One past the last column is drawn up to the last column.
        {16, 1, 20, 1, {{17, 1}, {18, 1}, {19, 1}}},
        // Beyond one past the last column nothing at all.
        {21, 1, 15, 1, {}},
        {15, 1, 21, 1, {}},
        {1, 0, 1, 12, {}},
    };
    for (const Case& c : cases) {
        IndexedSurface s(20, 11);
        s.drawLine(c.x0, c.y0, c.x1, c.y1, 7);
        EXPECT_EQ(painted(s), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(IndexedSurface, DottedAndClippedLines)
{
    IndexedSurface s(20, 10);
    s.drawLineStepped(0, 0, 6, 0, 7, 0, 20, 0, 10, 2);
    EXPECT_EQ(painted(s), (Points{{1, 0}, {3, 0}, {5, 0}}));

    IndexedSurface c(20, 10);
    c.drawLineClipped(0, 5, 19, 5, 7, 4, 6, 0, 9);  // both clip ends included
    EXPECT_EQ(painted(c), (Points{{4, 5}, {5, 5}, {6, 5}}));
}

TEST(IndexedSurface, LinesMatchTheLiteralWalkEverywhere)
{
    // Random lines around and across a small surface, with random clips and
    // steps, against the step-by-step walk: every pixel must agree.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 60);
    std::uniform_int_distribution<int> clipd(-5, 35);
    std::uniform_int_distribution<int> stepd(1, 4);
    for (int n = 0; n < 4000; ++n) {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        int xMin = 0, xMax = 32, yMin = 0, yMax = 24, step = 1;
        if (n % 2) {
            xMin = clipd(rng); xMax = clipd(rng); yMin = clipd(rng); yMax = clipd(rng); step = stepd(rng);
        }
        IndexedSurface s(32, 24);
        s.drawLineStepped(x0, y0, x1, y1, 7, xMin, xMax, yMin, yMax, step);
        std::vector<uint8_t> ref(32 * 24, 0);
        referenceLine(ref, 32, 24, x0, y0, x1, y1, 7, xMin, xMax, yMin, yMax, step);
        ASSERT_EQ(copyOf(s), ref) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " clip " << xMin << ".."
                                  << xMax << " x " << yMin << ".." << yMax << " step " << step;
    }
}

TEST(IndexedSurface, FarOffEndpointsDrawTheSamePixels)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    // Far enough for the literal walk to stay affordable as a reference.
    const Case cases[] = {
        {-3000000, 50, 100, 120}, {-3000000, -2000000, 319, 199}, {150, -2500000, 10, 150},
        {-2999999, 199, 319, 0}, {100, 100, -3000000, 101}, {-1000, -2999999, 300, 199},
    };
    for (const Case& c : cases) {
        IndexedSurface s(320, 200);
        s.drawLine(c.x0, c.y0, c.x1, c.y1, 7);
        std::vector<uint8_t> ref(320 * 200, 0);
        referenceLine(ref, 320, 200, c.x0, c.y0, c.x1, c.y1, 7, 0, 320, 0, 200, 1);
        EXPECT_EQ(copyOf(s), ref) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_FALSE(painted(s).empty());
    }

    // The extremes of int: what each line draws lies on the line (checked
    // with the closed form of the walk). How quickly such a line comes back
    // is measured by bench_IndexedSurface (BM_FarOffLine).
    IndexedSurface s(320, 200);
    s.drawLine(INT_MIN, INT_MIN, 319, 199, 7);
    s.drawLine(INT_MIN, 100, 200, 100, 8);
    s.drawLine(5, INT_MIN, 5, 150, 9);
    s.drawThickLine(INT_MIN, INT_MIN, 300, 150, 10, 5);
    s.drawThickLine(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 11, 3);
    // Columns 0..200 of row 100, but for (5, 100) which the vertical line took.
    EXPECT_EQ(painted(s, 8).size(), 200u);
    EXPECT_EQ(s.pixels()[100 * 320 + 200], 8);
    for (int y = 0; y <= 150; ++y) EXPECT_EQ(s.pixels()[y * 320 + 5], 9) << y;
    // INT_MIN,INT_MIN -> 319,199: equal spans, a diagonal; it reaches the
    // surface only at its end, pixels (x, x - 120).
    Points diagonal;
    for (int x = 120; x <= 319; ++x) diagonal.insert({x, x - 120});
    EXPECT_EQ(painted(s, 7), diagonal);
}

TEST(IndexedSurface, ThickLinesMatchTheBrushWalk)
{
    struct Case {
        int x0, y0, x1, y1;
        unsigned thickness;
    };
    const Case fixedCases[] = {
        {2, 2, 10, 2, 2}, {2, 2, 10, 5, 3}, {5, 1, 5, 10, 4}, {0, 0, 0, 0, 5}, {-3, -3, 40, 30, 2},
    };
    for (const Case& c : fixedCases) {
        IndexedSurface s(32, 24);
        s.drawThickLine(c.x0, c.y0, c.x1, c.y1, 7, c.thickness);
        std::vector<uint8_t> ref(32 * 24, 0);
        referenceThickLine(ref, 32, 24, c.x0, c.y0, c.x1, c.y1, 7, c.thickness);
        EXPECT_EQ(copyOf(s), ref) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }

    // Thickness 2 or 3 paints 3x3 squares: a single point shows the brush.
    IndexedSurface p(10, 10);
    p.drawThickLine(4, 4, 4, 4, 7, 3);
    EXPECT_EQ(painted(p).size(), 9u);
    p.drawThickLine(4, 4, 4, 4, 8, 4);
    EXPECT_EQ(painted(p, 8).size(), 25u);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-60, 90);
    std::uniform_int_distribution<unsigned> thick(0, 9);
    for (int n = 0; n < 3000; ++n) {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        const unsigned t = thick(rng);
        IndexedSurface s(32, 24);
        s.drawThickLine(x0, y0, x1, y1, 7, t);
        std::vector<uint8_t> ref(32 * 24, 0);
        if (t <= 1)
            referenceLine(ref, 32, 24, x0, y0, x1, y1, 7, 0, 32, 0, 24, 1);
        else
            referenceThickLine(ref, 32, 24, x0, y0, x1, y1, 7, t);
        ASSERT_EQ(copyOf(s), ref) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " thickness " << t;
    }
}

TEST(IndexedSurface, RectangleLeavesItsFirstCorner)
{
    IndexedSurface s(10, 10);
    s.drawRect(0, 0, 3, 3, 7);
    EXPECT_EQ(painted(s), (Points{{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 1}, {3, 2}, {3, 3},
                                  {1, 3}, {2, 3}}));
}

TEST(IndexedSurface, RectangleClippedAtEveryEdge)
{
    // A rectangle bigger than the surface: only the sides that fall inside (or
    // one past the end, which the line test lets through) show.
    IndexedSurface s(6, 5);
    s.drawRect(-2, -2, 6, 5, 7);
    // Top and left sides are off the surface; the right side runs down x = 6
    // (outside) and the bottom along y = 5 (outside): nothing is drawn.
    EXPECT_TRUE(painted(s).empty());
    s.drawRect(-2, -2, 5, 4, 7);
    Points expected;
    for (int y = 0; y <= 4; ++y) expected.insert({5, y});
    for (int x = 0; x <= 5; ++x) expected.insert({x, 4});
    EXPECT_EQ(painted(s), expected);
}

TEST(IndexedSurface, CircleTable)
{
    IndexedSurface s(20, 20);
    s.drawCircle(10, 10, 4, 7);
    // Steps: x=0,y=3; x=1,y=3 (4*sin(acos(.25)) = 3.87); x=2,y=3 (3.46); x=3 stops.
    const Points expected = {{13, 10}, {7, 10}, {10, 13}, {10, 7},
                             {13, 11}, {13, 9}, {7, 11}, {7, 9}, {11, 13}, {11, 7}, {9, 13}, {9, 7},
                             {12, 13}, {12, 7}, {8, 13}, {8, 7}, {13, 12}, {13, 8}, {7, 12}, {7, 8}};
    EXPECT_EQ(painted(s), expected);

    IndexedSurface r(20, 20);
    r.drawCircle(10, 10, 1, 7);
    EXPECT_EQ(painted(r), (Points{{10, 10}}));
    for (int radius : {0, -3, INT_MIN}) {
        IndexedSurface z(20, 20);
        z.drawCircle(10, 10, radius, 7);
        EXPECT_TRUE(painted(z).empty()) << radius;
    }
}

TEST(IndexedSurface, CircleStepsWithAPointOutsideAreDroppedWhole)
{
    // Centre near the top: the steps whose upward points leave the array draw
    // nothing, the others are drawn in full.
    IndexedSurface s(20, 20);
    s.drawCircle(10, 2, 4, 7);
    // Steps x=0 (y=3) and x=1,2 (y=3) all have a point at row 2-3 = -1: all dropped.
    EXPECT_TRUE(painted(s).empty());
    // Centre at row 3: the x=0 step (points at rows 0..6) fits, as do the others.
    IndexedSurface t(20, 20);
    t.drawCircle(10, 3, 4, 7);
    EXPECT_EQ(painted(t).size(), 20u);
    // Beyond the right edge a point wraps onto the next row instead of being clipped.
    IndexedSurface u(20, 20);
    u.drawCircle(18, 10, 4, 7);
    EXPECT_EQ(u.pixels()[11 * 20 + 1], 7);  // (21, 10) lands on (1, 11)
}

TEST(IndexedSurface, BlitsClipAtEveryEdge)
{
    std::vector<uint8_t> block(100);
    for (int i = 0; i < 100; ++i) block[i] = static_cast<uint8_t>(i);

    IndexedSurface s(320, 200);
    s.fill(200);
    s.blit(block.data(), -3, 195, 10, 10);
    for (int y = 190; y < 200; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inBlock = x <= 6 && y >= 195;
            const int expected = inBlock ? (y - 195) * 10 + (x + 3) : 200;
            ASSERT_EQ(s.pixels()[y * 320 + x], expected) << x << "," << y;
        }

    struct Case {
        int x, y;
        int copied;
    };
    const Case cases[] = {{-10, 0, 0}, {320, 0, 0}, {0, 200, 0}, {0, -10, 0}, {315, -5, 25}, {-9, -9, 1},
                          {311, 191, 81}, {100, 100, 100}};
    for (const Case& c : cases) {
        IndexedSurface t(320, 200);
        t.fill(200);
        t.blit(block.data(), c.x, c.y, 10, 10);
        EXPECT_EQ(64000 - static_cast<int>(painted(t, 200).size()), c.copied)
            << c.x << "," << c.y;
    }
}

TEST(IndexedSurface, TransparentBlitsSkipTheKey)
{
    const uint8_t block[6] = {1, 9, 2, 9, 9, 3};
    IndexedSurface s(4, 3);
    s.fill(200);
    s.blitTransparent(block, 1, 1, 3, 2, 9);
    const uint8_t expected[12] = {200, 200, 200, 200, 200, 1, 200, 2, 200, 200, 200, 3};
    EXPECT_EQ(std::vector<uint8_t>(s.pixels(), s.pixels() + 12), std::vector<uint8_t>(expected, expected + 12));
}

TEST(IndexedSurface, RegionBlitClipsToImageAndSurface)
{
    // A 6x4 image; copy the 4x3 window at (3, 2), which runs past the image's
    // right and bottom edges, to (-1, 1).
    std::vector<uint8_t> image(24);
    for (int i = 0; i < 24; ++i) image[i] = static_cast<uint8_t>(10 + i);
    image[2 * 6 + 4] = 255;  // transparent: leaves the destination alone
    IndexedSurface s(5, 5);
    s.fill(0);
    s.blitRegionTransparent(image.data(), 6, 4, 3, 2, -1, 1, 4, 3);
    // Columns 1..2 of the window (source x 4, 5) and rows 0..1 (source y 2, 3).
    std::vector<uint8_t> expected(25, 0);
    expected[1 * 5 + 0] = 0;  // source (4, 2) is 255
    expected[1 * 5 + 1] = image[2 * 6 + 5];
    expected[2 * 5 + 0] = image[3 * 6 + 4];
    expected[2 * 5 + 1] = image[3 * 6 + 5];
    EXPECT_EQ(copyOf(s), expected);

    // Negative source origins are clipped, not read before the image.
    IndexedSurface t(5, 5);
    t.blitRegionTransparent(image.data(), 6, 4, -2, -1, 0, 0, 4, 3);
    EXPECT_EQ(t.pixels()[1 * 5 + 2], image[0]);
    EXPECT_EQ(t.pixels()[0], 0);
}
