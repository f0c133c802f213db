// Shape drawing runs for every sprite of every 2D frame; shape decoding runs
// once per shape when screens load.
#include <benchmark/benchmark.h>

#include "data/RLEShape.h"
#include "support/RleWriter.h"

#include <random>
#include <vector>

using namespace vftest;

namespace {

// A full-screen picture, half of it transparent in runs of 8 to 24 pixels.
RleImage halfTransparentScreen()
{
    std::mt19937 rng(42);
    RleImage img = RleImage::filled(320, 200, 255);
    for (int r = 0; r < 200; ++r) {
        int c = static_cast<int>(rng() % 16);
        bool opaque = true;
        while (c < 320) {
            const int len = 8 + static_cast<int>(rng() % 17);
            for (int k = c; k < std::min(320, c + len); ++k)
                if (opaque) img.set(k, r, static_cast<uint8_t>(rng() % 4 ? 64 + r % 32 : rng() % 255));
            c += len;
            opaque = !opaque;
        }
    }
    return img;
}

void BM_DrawFullScreenShape(benchmark::State& state)
{
    const std::vector<uint8_t> data = encodeRleShape(halfTransparentScreen());
    RLEShape shape;
    shape.init(data.data(), data.size());
    std::vector<uint8_t> target(320 * 200, 0);
    for (auto _ : state) {
        shape.Expand(target.data());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
// The time column is the time of one draw.
BENCHMARK(BM_DrawFullScreenShape)->Unit(benchmark::kMicrosecond);

// For comparison: the same expanded image copied pixel by pixel, skipping 255.
void BM_DrawFullScreenPixelByPixel(benchmark::State& state)
{
    const std::vector<uint8_t> data = encodeRleShape(halfTransparentScreen());
    RLEShape shape;
    shape.init(data.data(), data.size());
    const uint8_t* src = shape.getPixels();
    std::vector<uint8_t> target(320 * 200, 0);
    for (auto _ : state) {
        for (size_t i = 0; i < target.size(); ++i)
            if (src[i] != 255) target[i] = src[i];
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFullScreenPixelByPixel)->Unit(benchmark::kMicrosecond);

// The same picture drawn with a colour offset, pixel by pixel.
void BM_DrawFullScreenShapeWithColorOffset(benchmark::State& state)
{
    const std::vector<uint8_t> data = encodeRleShape(halfTransparentScreen());
    RLEShape shape;
    shape.init(data.data(), data.size());
    shape.colorOffset = 3;
    std::vector<uint8_t> target(320 * 200, 0);
    for (auto _ : state) {
        shape.Expand(target.data());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFullScreenShapeWithColorOffset)->Unit(benchmark::kMicrosecond);

// 1000 different 64x64 shapes with literal and run records, about a quarter transparent.
void BM_Decode1000Shapes64(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> shapes;
    for (int i = 0; i < 1000; ++i) {
        RleImage img = RleImage::filled(64, 64, 255, 32, 32);
        uint8_t colour = 0;
        for (auto& p : img.pixels) {
            if (rng() % 8 == 0) colour = static_cast<uint8_t>(rng() % 4 == 0 ? 255 : rng() % 255);
            p = rng() % 3 == 0 && colour != 255 ? static_cast<uint8_t>(rng() % 255) : colour;
        }
        shapes.push_back(encodeRleShape(img, RleEncoding::Auto));
    }
    for (auto _ : state) {
        for (const auto& d : shapes) {
            RLEShape s;
            s.init(d.data(), d.size());
            benchmark::DoNotOptimize(s.getPixels());
        }
    }
    state.counters["shapes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode1000Shapes64)->Unit(benchmark::kMillisecond);

} // namespace
