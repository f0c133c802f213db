// Our OPL3 emulator against libadplug's per-sample emulator on the same
// register stream: all 18 voices of both banks sounding, one voice retriggered
// every 20 ms, rendered at 44100 Hz in the mixer's 1024-frame buffers; and the
// game's own load, the 9 voices of the first bank in OPL2 mode. At exit,
// prints our speed over the reference's and how many times real time each runs.
#include <benchmark/benchmark.h>

#include "audio/Opl3Emulator.h"
#include "support/Opl3Streams.h"
#include "support/ReferenceOpl3.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr uint32_t kSeconds = 2;
constexpr size_t kBuffer = 1024;

enum class Load { Opl3AllVoices, Opl2NineVoices };

const std::vector<vftest::Opl3Write>& stream(Load load)
{
    static const auto all = vftest::allVoicesOpl3Stream(7, kSeconds * Opl3Emulator::kChipRate, true);
    static const auto nine = vftest::allVoicesOpl3Stream(7, kSeconds * Opl3Emulator::kChipRate, false);
    return load == Load::Opl3AllVoices ? all : nine;
}

const char* loadName(Load load)
{
    return load == Load::Opl3AllVoices ? "18 voices, OPL3" : "9 voices, OPL2";
}

// Renders the whole stream: each write lands at the output frame its chip
// time falls in, and frames are produced in buffers of at most kBuffer.
template <class Chip>
void render(Chip& chip, std::vector<int16_t>& out, Load load)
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
    for (const vftest::Opl3Write& w : stream(load)) {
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

void BM_Opl3Ours(benchmark::State& state, Load load)
{
    Runner r;
    for (auto _ : state) {
        render(*r.ours, r.out, load);
        benchmark::DoNotOptimize(r.out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Opl3Reference(benchmark::State& state, Load load)
{
    Runner r;
    for (auto _ : state) {
        render(r.reference, r.out, load);
        benchmark::DoNotOptimize(r.out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

struct Ratio {
    double ratio = 0, oursRealTime = 0, referenceRealTime = 0;
};

struct RatioReport {
    std::map<Load, Ratio> ratios;
    ~RatioReport()
    {
        for (const auto& [load, r] : ratios)
            std::printf("OPL3 emulator, %s at %d Hz: ours is %.2fx the reference's speed (>= 1.0 is in our "
                        "favour); ours runs %.0fx real time, the reference %.0fx\n",
                        loadName(load), kRate, r.ratio, r.oursRealTime, r.referenceRealTime);
    }
} report;

// The two interleaved on the same stream, so that both see the same load.
void BM_Opl3OursOverReferenceRatio(benchmark::State& state, Load load)
{
    Runner runner;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        render(*runner.ours, runner.out, load);
        const auto t1 = Clock::now();
        render(runner.reference, runner.out, load);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double oursSeconds = std::chrono::duration<double>(ours).count();
    const double theirSeconds = std::chrono::duration<double>(theirs).count();
    const double audioSeconds = double(kSeconds) * double(state.iterations());
    const Ratio r{theirSeconds / oursSeconds, audioSeconds / oursSeconds, audioSeconds / theirSeconds};
    report.ratios[load] = r;
    state.counters["ratio"] = r.ratio;
    state.counters["ours_x_realtime"] = r.oursRealTime;
    state.counters["reference_x_realtime"] = r.referenceRealTime;
}

} // namespace

BENCHMARK_CAPTURE(BM_Opl3Ours, AllVoices, Load::Opl3AllVoices)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Opl3Reference, AllVoices, Load::Opl3AllVoices)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Opl3OursOverReferenceRatio, AllVoices, Load::Opl3AllVoices)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Opl3Ours, GameNineVoices, Load::Opl2NineVoices)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Opl3Reference, GameNineVoices, Load::Opl2NineVoices)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Opl3OursOverReferenceRatio, GameNineVoices, Load::Opl2NineVoices)
    ->Unit(benchmark::kMillisecond);
