// PKWare DCL explode against StormLib's explode on the same streams (StormLib's
// implode wrote them), both fed from memory in 2048-byte pieces and writing
// into a reused buffer. At exit, prints our speed over StormLib's.
#include <benchmark/benchmark.h>

#include "data/PkwareExplode.h"
#include "support/SampleData.h"
#include "support/StormDcl.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace vftest;

namespace {

// 4 MiB, which is 4194304 bytes of decompressed data per stream; every benchmark reports this size
// per iteration.
constexpr size_t kSize = size_t{4} << 20;

struct Input {
    std::vector<uint8_t> original;
    std::vector<uint8_t> imploded;
};

// Builds each (kind, mode) pair once and caches it. std::map nodes never move, so references
// returned earlier stay valid after later inserts.
const Input& input(SampleKind kind, DclMode mode)
{
    static std::map<std::pair<SampleKind, DclMode>, Input> inputs;
    auto found = inputs.find({kind, mode});
    if (found == inputs.end()) {
        Input in;
        in.original = sampleData(kind, kSize, 3);
        in.imploded = stormImplode(in.original, mode, 4096);
        found = inputs.emplace(std::make_pair(kind, mode), std::move(in)).first;
    }
    return found->second;
}

// The void* context passed to both callbacks: the compressed input, a read cursor into it, and the
// buffer that receives the output.
struct Job {
    const std::vector<uint8_t>* in;
    size_t position;
    std::vector<uint8_t>* out;
};

// Copies at most what remains after position and advances the cursor; for example 5000 bytes at
// position 4096 with 2048 requested gives 904, and 0 once the input is used up. position only ever
// grows by n, so it never passes the input's size.
size_t readPiece(uint8_t* buffer, size_t requested, void* context)
{
    auto* job = static_cast<Job*>(context);
    const size_t n = std::min(requested, job->in->size() - job->position);
    std::memcpy(buffer, job->in->data() + job->position, n);
    job->position += n;
    return n;
}

// out_ has kSize reserved, so appending a stream that decodes to kSize bytes does not reallocate
// inside the timed loop.
void writePiece(const uint8_t* buffer, size_t count, void* context)
{
    auto* job = static_cast<Job*>(context);
    job->out->insert(job->out->end(), buffer, buffer + count);
}

class Runner {
public:
    Runner() : work_(std::make_unique<PkwareWorkArea>()), stormWork_(kStormWorkSize, 0) { out_.reserve(kSize); }

    int ours(const std::vector<uint8_t>& in)
    {
        // clear() keeps the reserved capacity, so every run writes into the same storage.
        out_.clear();
        Job job{&in, 0, &out_};
        // job lives on this frame and is valid only for the duration of the call, which pulls
        // input through readPiece and pushes output through writePiece.
        const int result = pkwareExplode(readPiece, writePiece, work_.get(), &job);
        benchmark::DoNotOptimize(out_.data());
        return result;
    }

    unsigned storm(const std::vector<uint8_t>& in)
    {
        out_.clear();
        const unsigned result = stormExplode(in, out_, stormWork_.data());
        benchmark::DoNotOptimize(out_.data());
        return result;
    }

    // Refers to the shared buffer, so its contents change with the next ours or storm call.
    const std::vector<uint8_t>& output() const { return out_; }

private:
    std::unique_ptr<PkwareWorkArea> work_;
    std::vector<char> stormWork_;
    std::vector<uint8_t> out_;
};

void BM_Explode(benchmark::State& state, SampleKind kind, DclMode mode)
{
    const Input& in = input(kind, mode);
    Runner runner;
    // Checks once, before timing, that the result code is kPkwareOk and the output matches the
    // original exactly; otherwise the benchmark is reported as an error and not timed.
    if (runner.ours(in.imploded) != kPkwareOk || runner.output() != in.original) {
        state.SkipWithError("stream does not explode");
        return;
    }
    for (auto _ : state) runner.ours(in.imploded);
    // Counts decompressed bytes, not compressed ones, so throughput is comparable across sample
    // kinds.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_StormExplode(benchmark::State& state, SampleKind kind, DclMode mode)
{
    const Input& in = input(kind, mode);
    Runner runner;
    for (auto _ : state) runner.storm(in.imploded);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// The whole entry point: explode into a fresh block of the exact size.
void BM_PkwareDecompress(benchmark::State& state)
{
    const Input& in = input(SampleKind::Mixed, DclMode::Binary);
    for (auto _ : state) {
        size_t size = 0;
        // The exploded block comes back owned through unique_ptr<uint8_t[]> and is released with
        // delete[] at the end of each iteration.
        std::unique_ptr<uint8_t[]> block(pkwareDecompress(in.imploded.data(), in.imploded.size(), size));
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// A global object whose destructor prints at program exit. It holds one entry per name, so a later
// run under the same name replaces the earlier ratio.
struct RatioReport {
    std::map<std::string, double> ratios;
    ~RatioReport()
    {
        for (const auto& [name, ratio] : ratios)
            std::printf("PKWare explode, %s: ours is %.2fx StormLib's speed (ratio >= 1.0 is in our favour)\n",
                        name.c_str(), ratio);
    }
} report;

// Ratios measured by interleaving the two decoders on the same stream, so that
// both see the same machine load.
void BM_ExplodeOverStormRatio(benchmark::State& state, SampleKind kind, DclMode mode)
{
    const Input& in = input(kind, mode);
    Runner runner;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Our decoder runs first and StormLib's second in every iteration, each on the same stream
        // and output buffer, and each decoder's time is summed separately.
        runner.ours(in.imploded);
        const auto t1 = Clock::now();
        runner.storm(in.imploded);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double oursSeconds = std::chrono::duration<double>(ours).count();
    const double theirSeconds = std::chrono::duration<double>(theirs).count();
    // Decimal megabytes; for example 10 iterations give 10 × 4194304 / 1e6 ≈ 41.94.
    const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(kSize) / 1e6;
    state.counters["ours_MBps"] = megabytes / oursSeconds;
    state.counters["storm_MBps"] = megabytes / theirSeconds;
    // StormLib's time over ours: 2.0 means ours took half as long.
    state.counters["ratio"] = theirSeconds / oursSeconds;
    // The key is the sample kind's name followed by " ASCII" or " binary".
    report.ratios[std::string(sampleKindName(kind)) + (mode == DclMode::Ascii ? " ASCII" : " binary")] =
        theirSeconds / oursSeconds;
}

} // namespace

// Each decoder is registered on the same three (kind, mode) pairs so their rows can be compared.
BENCHMARK_CAPTURE(BM_Explode, MixedBinary, SampleKind::Mixed, DclMode::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StormExplode, MixedBinary, SampleKind::Mixed, DclMode::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Explode, TextAscii, SampleKind::Text, DclMode::Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StormExplode, TextAscii, SampleKind::Text, DclMode::Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Explode, RunsBinary, SampleKind::Runs, DclMode::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StormExplode, RunsBinary, SampleKind::Runs, DclMode::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PkwareDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExplodeOverStormRatio, MixedBinary, SampleKind::Mixed, DclMode::Binary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExplodeOverStormRatio, TextAscii, SampleKind::Text, DclMode::Ascii)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExplodeOverStormRatio, RunsBinary, SampleKind::Runs, DclMode::Binary)
    ->Unit(benchmark::kMillisecond);
