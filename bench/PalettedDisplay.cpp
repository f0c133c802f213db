// The CPU half of a 2D frame: palette lookup and conversion of the 320x200
// surface, with and without the Super Eagle scaler. The goal is under 2 ms per
// frame for both together on one core.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "display/PalettedDisplay.h"

namespace {

// A menu-like frame: large flat panels, some lines and scattered dots.
void fillTypicalFrame(PalettedDisplay& display)
{
    std::vector<uint8_t> palette(1024);
    std::mt19937 rng(1);
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
    display.setPalette(palette.data());
    IndexedSurface& s = display.surface();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) s.pixels()[y * 320 + x] = static_cast<uint8_t>((x / 40 + y / 25) * 9);
    for (int i = 0; i < 20; ++i) s.drawLine(rng() % 320, rng() % 200, rng() % 320, rng() % 200, rng() % 256);
    for (int i = 0; i < 300; ++i) s.setPixel(rng() % 320, rng() % 200, rng() % 256);
}

void BM_PrepareFrame(benchmark::State& state)
{
    PalettedDisplay display;
    fillTypicalFrame(display);
    display.superEagle = state.range(0) != 0;
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(display.prepareFrame(w, h));
    }
    state.SetLabel(display.superEagle ? "lookup + conversion + Super Eagle" : "lookup + conversion");
}
BENCHMARK(BM_PrepareFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A worst case: every pixel one of four greys at random, so almost no
// neighbourhood is flat and every rule is evaluated.
void BM_SuperEagle2xBusy(benchmark::State& state)
{
    std::vector<uint32_t> src(320 * 200), dst(640 * 400);
    std::mt19937 rng(2);
    // Neighbours that are often equal or similar, so every rule is exercised.
    for (auto& p : src) p = (rng() % 4) * 0x01010101u * 20 + 0xFF000000u;
    for (auto _ : state) {
        superEagle2x(src.data(), dst.data(), 320, 200);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_SuperEagle2xBusy)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
void BM_SuperEagle2xFlat(benchmark::State& state)
{
    std::vector<uint32_t> src(320 * 200, 0xFF102030u), dst(640 * 400);
    for (auto _ : state) {
        superEagle2x(src.data(), dst.data(), 320, 200);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_SuperEagle2xFlat)->Unit(benchmark::kMicrosecond);
}
