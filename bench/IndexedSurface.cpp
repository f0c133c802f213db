// The drawing surface's primitives on the 320x200 frame.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "display/IndexedSurface.h"
#include "support/RleWriter.h"

namespace {

void BM_RandomLines(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    std::mt19937 rng(1);
    std::vector<int> c(4000);
    // 4000 values make 1000 lines of four coordinates each. Every value lies in -40 to 359, so
    // many lines cross the 320x200 edges on either side.
    for (auto& v : c) v = static_cast<int>(rng() % 400) - 40;
    for (auto _ : state) {
        for (size_t i = 0; i < c.size(); i += 4) s.drawLine(c[i], c[i + 1], c[i + 2], c[i + 3], 7);
        // Passing the pixels keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("1000 lines");
}
BENCHMARK(BM_RandomLines)->Unit(benchmark::kMicrosecond);

// A line from a point projected from behind the camera: the walk starts at
// the clip instead of two billion pixels away.
void BM_FarOffLine(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    for (auto _ : state) {
        // INT_MIN / 3 is about minus 715 million; only the end point (160, 100) lies inside the
        // frame.
        s.drawLine(INT_MIN, INT_MIN / 3, 160, 100, 7);
        benchmark::DoNotOptimize(s.pixels());
    }
}
BENCHMARK(BM_FarOffLine)->Unit(benchmark::kNanosecond);

void BM_ThickLines(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    std::mt19937 rng(2);
    std::vector<int> c(400);
    for (auto& v : c) v = static_cast<int>(rng() % 320);
    for (auto _ : state) {
        // x lies in 0 to 319, and each y is taken modulo 200, so every end point is inside the
        // frame.
        for (size_t i = 0; i < c.size(); i += 4) s.drawThickLine(c[i], c[i + 1] % 200, c[i + 2], c[i + 3] % 200, 7, 3);
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("100 lines, thickness 3");
}
BENCHMARK(BM_ThickLines)->Unit(benchmark::kMicrosecond);

void BM_Circles(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    for (auto _ : state) {
        // The colour is the radius, so each ring is drawn in its own index. The largest ring,
        // radius 100 around (160, 100), spans y 0 to 200, one row past the bottom edge.
        for (int r = 1; r <= 100; ++r) s.drawCircle(160, 100, r, static_cast<uint8_t>(r));
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("radii 1 to 100");
}
BENCHMARK(BM_Circles)->Unit(benchmark::kMicrosecond);

void BM_Rects(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    for (auto _ : state) {
        // Each outline is inset by i columns and i / 2 rows; i = 99 gives (99, 49) to (220, 150).
        for (int i = 0; i < 100; ++i) s.drawRect(i, i / 2, 319 - i, 199 - i / 2, static_cast<uint8_t>(i));
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("100 nested outlines");
}
BENCHMARK(BM_Rects)->Unit(benchmark::kMicrosecond);

void BM_FullScreenBlit(benchmark::State& state)
{
    IndexedSurface s(320, 200);
    std::vector<uint8_t> image(320 * 200);
    // Pixels come in runs of 7: runs where i / 7 is a multiple of 3 get 255, and the rest get the
    // low byte of i. For example, indices 0 to 6 get 255 and indices 7 to 13 get 7 to 13, so one
    // third of the image is transparent.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i / 7) % 3 == 0 ? 255 : i);
    // Argument 0 times the opaque blit; argument 1 times the blit with 255 as the transparent key.
    const bool transparent = state.range(0) != 0;
    for (auto _ : state) {
        if (transparent)
            s.blitTransparent(image.data(), 0, 0, 320, 200, 255);
        else
            s.blit(image.data(), 0, 0, 320, 200);
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel(transparent ? "colour-keyed, a third transparent" : "opaque");
}
BENCHMARK(BM_FullScreenBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Shapes and text, with shapes made by the test writers.
std::vector<uint8_t> shapeData(int w, int h, bool holes)
{
    // The image starts filled with colour 7. With holes, a pixel becomes 255 where x / 8 + y is
    // odd, so each row alternates 8-pixel runs and the pattern shifts every row. For example, row
    // 0 is opaque at x 0 to 7 and transparent at x 8 to 15.
    vftest::RleImage image = vftest::RleImage::filled(w, h, 7);
    if (holes)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x / 8 + y) % 2) image.set(x, y, 255);
    return vftest::encodeRleShape(image);
}

void BM_FullScreenShape(benchmark::State& state)
{
    const std::vector<uint8_t> data = shapeData(320, 200, true);
    RLEShape shape;
    shape.init(data.data(), data.size());
    IndexedSurface s(320, 200);
    for (auto _ : state) {
        s.drawShape(&shape);
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("320x200, half transparent in runs");
}
BENCHMARK(BM_FullScreenShape)->Unit(benchmark::kMicrosecond);

void BM_Text(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> data;
    std::vector<std::unique_ptr<RLEShape>> shapes;
    ShapeFont font;
    // Only codes 33 to 126 receive glyphs, so space, newline and every other code keep a null
    // entry.
    font.glyphs.assign(128, nullptr);
    for (int c = 33; c < 127; ++c) {
        data.push_back(shapeData(6, 8, false));
        // shapes owns each RLEShape and the font keeps only raw pointers to them, so both vectors
        // must outlive the timing loop.
        shapes.push_back(std::make_unique<RLEShape>());
        shapes.back()->init(data.back().data(), data.back().size());
        font.glyphs[c] = shapes.back().get();
    }
    std::string text;
    // Positions where i % 7 == 6 are spaces; the others cycle through A to Z, which gives 200
    // characters.
    for (int i = 0; i < 200; ++i) text += static_cast<char>(i % 7 == 6 ? ' ' : 'A' + i % 26);
    // Newlines at positions 40, 80, 120 and 160 split the text into 5 lines.
    for (int i = 40; i < 200; i += 40) text[i] = '\n';
    IndexedSurface s(320, 200);
    for (auto _ : state) {
        // Reset on every iteration so that each pass starts from (4, 20).
        TextPosition pos{4, 20};
        s.drawText(&font, pos, text.c_str(), 3, 0, static_cast<int>(text.size()), 2, 4, true, false);
        benchmark::DoNotOptimize(s.pixels());
    }
    state.SetLabel("200 characters in 5 lines");
}
BENCHMARK(BM_Text)->Unit(benchmark::kMicrosecond);

} // namespace
