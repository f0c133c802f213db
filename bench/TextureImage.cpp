// Converting a dirty texture image to RGBA, with and without the bleed of
// transparent texels.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "display/TextureImage.h"

namespace {

void BM_ConvertTexture(benchmark::State& state)
{
    std::vector<uint8_t> palette(1024);
    std::mt19937 rng(1);
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
    // Only palette index 255 has zero alpha; indices 0 to 254 are forced to 255, whatever random
    // bytes they held.
    palette[255 * 4 + 3] = 0;
    for (int i = 0; i < 255; ++i) palette[i * 4 + 3] = 255;
    std::vector<uint8_t> pixels(256 * 256);
    // About one pixel in five is the transparent index 255; the rest fall in 0 to 254.
    for (auto& p : pixels) p = (rng() % 5 == 0) ? 255 : static_cast<uint8_t>(rng() % 255);
    TextureImage image;
    // The label treats argument 1 as bleed on and 0 as bleed off.
    image.create("BENCH", 256, 256, static_cast<int32_t>(state.range(0)));
    image.palette = palette.data();
    image.setPixels(pixels.data(), pixels.size());
    for (auto _ : state) {
        // Each iteration marks the image dirty, so texture() is timed converting the pixels again.
        image.markDirty();
        benchmark::DoNotOptimize(image.texture().pixels.data());
    }
    state.SetLabel(state.range(0) == 1 ? "256x256, a fifth transparent, bleed" : "256x256, no bleed");
}
BENCHMARK(BM_ConvertTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
