// LZW decoding against giflib's decoder on the same streams (giflib's own
// encoder wrote them), without the result cache; and the cost of a cache hit,
// which is one MD5 of the input. At exit, prints our speed over giflib's.
// Both decoders write into an output kept across iterations (ours an
// LzwBuffer, giflib's a vector), so neither pays for first touches of fresh
// pages, which on some machines cost more than the decode; BM_LzwDecodeToBlock
// is the cache's path: the kept per-thread buffer plus a copy into a block.
#include <benchmark/benchmark.h>

#include "data/LZBuffer.h"
#include "support/GifLzw.h"
#include "support/SampleData.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace vftest;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 1024;

const GifImage& image(SampleKind kind)
{
    static std::map<SampleKind, GifImage> images;
    auto found = images.find(kind);
    if (found == images.end())
        found = images.emplace(kind, gifEncode(sampleData(kind, size_t{kWidth} * kHeight, 7), kWidth, kHeight)).first;
    return found->second;
}

double decodeOurs(const GifImage& gif, LzwBuffer& out)
{
    LZBuffer::decodeInto(gif.stream.data(), gif.stream.size(), out);
    benchmark::DoNotOptimize(out.data());
    return static_cast<double>(out.size());
}

double decodeGiflib(const GifImage& gif, std::vector<uint8_t>& pixels)
{
    gifDecode(gif.file, pixels);
    benchmark::DoNotOptimize(pixels.data());
    return static_cast<double>(pixels.size());
}

void BM_LzwDecode(benchmark::State& state, SampleKind kind)
{
    const GifImage& gif = image(kind);
    LzwBlock check;
    if (!LZBuffer::decodeUncached(gif.stream.data(), gif.stream.size(), check) ||
        check.size != size_t{kWidth} * kHeight) {
        state.SkipWithError("stream does not decode");
        return;
    }
    LzwBuffer out;
    for (auto _ : state) decodeOurs(gif, out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_LzwDecodeToBlock(benchmark::State& state, SampleKind kind)
{
    const GifImage& gif = image(kind);
    for (auto _ : state) {
        LzwBlock block;
        LZBuffer::decodeUncached(gif.stream.data(), gif.stream.size(), block);
        benchmark::DoNotOptimize(block.data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_GiflibDecode(benchmark::State& state, SampleKind kind)
{
    const GifImage& gif = image(kind);
    std::vector<uint8_t> pixels;
    for (auto _ : state) decodeGiflib(gif, pixels);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

// Ratios measured by interleaving the two decoders on the same stream, so that
// both see the same machine load; printed when the program ends.
struct RatioReport {
    std::map<std::string, double> ratios;
    ~RatioReport()
    {
        for (const auto& [name, ratio] : ratios)
            std::printf("LZW decode, %s: ours is %.2fx giflib's speed (ratio >= 1.0 is in our favour)\n", name.c_str(),
                        ratio);
    }
} report;

void BM_LzwOverGiflibRatio(benchmark::State& state, SampleKind kind)
{
    const GifImage& gif = image(kind);
    std::vector<uint8_t> pixels;
    LzwBuffer out;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        decodeOurs(gif, out);
        const auto t1 = Clock::now();
        decodeGiflib(gif, pixels);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double ratio = std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
    state.counters["ours_MBps"] =
        static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6 / std::chrono::duration<double>(ours).count();
    state.counters["giflib_MBps"] = static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6 /
                                    std::chrono::duration<double>(theirs).count();
    state.counters["ratio"] = ratio;
    report.ratios[sampleKindName(kind)] = ratio;
}

// A repeated decode of the same bytes: one digest and a lookup.
void BM_LzwCacheHit(benchmark::State& state)
{
    const GifImage& gif = image(SampleKind::Mixed);
    size_t size = 0;
    LZBuffer::DecodeLZW(gif.stream.data(), gif.stream.size(), size);
    for (auto _ : state) benchmark::DoNotOptimize(LZBuffer::DecodeLZW(gif.stream.data(), gif.stream.size(), size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gif.stream.size()));
}

} // namespace

BENCHMARK_CAPTURE(BM_LzwDecode, Mixed, SampleKind::Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwDecodeToBlock, Mixed, SampleKind::Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiflibDecode, Mixed, SampleKind::Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwDecode, Runs, SampleKind::Runs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiflibDecode, Runs, SampleKind::Runs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwDecode, Text, SampleKind::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiflibDecode, Text, SampleKind::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwOverGiflibRatio, Mixed, SampleKind::Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwOverGiflibRatio, Runs, SampleKind::Runs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LzwOverGiflibRatio, Text, SampleKind::Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCacheHit)->Unit(benchmark::kMicrosecond);
