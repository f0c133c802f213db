// Our OPL3 emulator against libadplug's per-sample emulator on the same
// register stream: all 18 voices of both banks sounding, one voice retriggered
// every 20 ms, rendered at 44100 Hz in the mixer's 1024-frame buffers. At exit,
// prints our speed over the reference's and how many times real time each runs.
#include <benchmark/benchmark.h>

#include "audio/Opl3Emulator.h"
#include "support/Opl3Streams.h"
#include "support/ReferenceOpl3.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr uint32_t kSeconds = 2;
constexpr size_t kBuffer = 1024;

const std::vector<vftest::Opl3Write>& stream()
{
    static const auto writes = vftest::allVoicesOpl3Stream(7, kSeconds * Opl3Emulator::kChipRate);
    return writes;
}

// Renders the whole stream: each write lands at the output frame its chip
// time falls in, and frames are produced in buffers of at most kBuffer.
template <class Chip>
void render(Chip& chip, std::vector<int16_t>& out)
{
    chip.reset(kRate);
    size_t frame = 0;
    uint64_t chipTime = 0;
    const size_t total = size_t(kSeconds) * kRate;
    auto renderUntil = [&](size_t end) {
        while (frame < end) {
            const size_t n = std::min(kBuffer, end - frame);
            chip.generate(out.data() + 2 * frame, n);
            frame += n;
        }
    };
    for (const vftest::Opl3Write& w : stream()) {
        chipTime += w.wait;
        renderUntil(std::min(total, size_t(chipTime * kRate / Opl3Emulator::kChipRate)));
        chip.writeRegister(w.reg, w.value);
    }
    renderUntil(total);
}

struct Runner {
    std::unique_ptr<Opl3Emulator> ours = std::make_unique<Opl3Emulator>();
    vftest::ReferenceOpl3 reference;
    std::vector<int16_t> out = std::vector<int16_t>(2 * size_t(kSeconds) * kRate);
};

void BM_Opl3Ours(benchmark::State& state)
{
    Runner r;
    for (auto _ : state) {
        render(*r.ours, r.out);
        benchmark::DoNotOptimize(r.out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Opl3Reference(benchmark::State& state)
{
    Runner r;
    for (auto _ : state) {
        render(r.reference, r.out);
        benchmark::DoNotOptimize(r.out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

struct RatioReport {
    double ratio = 0, oursRealTime = 0, referenceRealTime = 0;
    ~RatioReport()
    {
        if (ratio <= 0) return;
        std::printf("OPL3, 18 voices at %d Hz: ours is %.2fx the reference's speed (>= 1.0 is in our favour); "
                    "ours runs %.0fx real time, the reference %.0fx\n",
                    kRate, ratio, oursRealTime, referenceRealTime);
    }
} report;

// The two interleaved on the same stream, so that both see the same load.
void BM_Opl3OursOverReferenceRatio(benchmark::State& state)
{
    Runner r;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        render(*r.ours, r.out);
        const auto t1 = Clock::now();
        render(r.reference, r.out);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double oursSeconds = std::chrono::duration<double>(ours).count();
    const double theirSeconds = std::chrono::duration<double>(theirs).count();
    const double audioSeconds = double(kSeconds) * double(state.iterations());
    report.ratio = theirSeconds / oursSeconds;
    report.oursRealTime = audioSeconds / oursSeconds;
    report.referenceRealTime = audioSeconds / theirSeconds;
    state.counters["ratio"] = report.ratio;
    state.counters["ours_x_realtime"] = report.oursRealTime;
    state.counters["reference_x_realtime"] = report.referenceRealTime;
}

} // namespace

BENCHMARK(BM_Opl3Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opl3Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opl3OursOverReferenceRatio)->Unit(benchmark::kMillisecond);
