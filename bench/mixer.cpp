// The mixer's music hook as the audio thread calls it: one second of 44.1 kHz
// stereo in 1024-frame buffers while a chord holds all 9 voices, against the
// OPL3 emulator rendering the same frames alone. Their ratio is what the hook
// adds to the synthesis (sequencer steps, slicing, volume and conversion).
#include <benchmark/benchmark.h>

#include "audio/AdLibDriver.h"
#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "audio/Opl3Emulator.h"
#include "data/AssetManager.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"
#include "support/XmidiWriter.h"

#include <memory>
#include <vector>

using namespace vftest;

namespace {

constexpr int kRate = 44100;
constexpr int kBuffer = 1024;

// Nine notes on channels 1 to 8 (channel 1 holds two), struck again every
// half second for ever: every voice of the driver sounds.
std::vector<uint8_t> chordTune()
{
    XmidiEvents e;
    for (uint8_t c = 1; c <= 8; ++c) e.program(c, kSineTimbrePatch).controller(c, 7, 120);
    e.loopStart(1, 0);
    for (uint8_t c = 1; c <= 8; ++c) e.note(c, static_cast<uint8_t>(45 + 4 * c), 100, 60);
    e.note(1, 84, 100, 60).wait(60).loopEnd(1);
    return XmidiWriter::single(e.endOfTrack().bytes(), {{kSineTimbrePatch, kSineTimbreBank}});
}

std::unique_ptr<HXMusic> music(const TempDir& dir)
{
    TreWriter tre;
    tre.file(HXMusic::kTimbreBankPath, sineTimbreBank());
    tre.file(HXMusic::kMenuMusicPath, MusicBankWriter::pak({chordTune()}));
    dir.write("MUSIC.TRE", tre.build());
    AssetManager assets;
    assets.setBaseFolder(dir.path().string());
    assets.loadTreArchives({"MUSIC.TRE"});
    auto store = std::make_unique<HXMusic>(&assets);
    OutputCapture quiet;
    store->load();
    return store;
}

void BM_MusicHookSecond(benchmark::State& state)
{
    TempDir dir;
    HXMixer mixer;
    mixer.prepareMusic(music(dir), kRate, HXMixer::kFormatS16, 2);
    mixer.selectBank(0);
    mixer.playTune(0, -1);
    std::vector<uint8_t> out(kBuffer * 4);
    for (auto _ : state) {
        for (int frames = 0; frames < kRate; frames += kBuffer)
            HXMixer::musicCallback(&mixer, out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Opl3SecondAlone(benchmark::State& state)
{
    auto chip = std::make_unique<Opl3Emulator>();
    chip->reset(kRate);
    // The same nine voices keyed directly: sine operators, blocks 3 to 5.
    for (int v = 0; v < 9; ++v) {
        const uint8_t m = AdLibDriver::modulatorOffset(v), c = AdLibDriver::carrierOffset(v);
        chip->writeRegister(0x20 + m, 0x21);
        chip->writeRegister(0x20 + c, 0x21);
        chip->writeRegister(0x40 + m, 0x3F);
        chip->writeRegister(0x60 + m, 0xF0);
        chip->writeRegister(0x60 + c, 0xF0);
        chip->writeRegister(0x80 + m, 0x07);
        chip->writeRegister(0x80 + c, 0x07);
        chip->writeRegister(0xA0 + v, 0x80);
        chip->writeRegister(0xB0 + v, static_cast<uint8_t>(0x20 | ((3 + v / 3) << 2) | 0x02));
    }
    std::vector<int16_t> out(kBuffer * 2);
    for (auto _ : state) {
        for (int frames = 0; frames < kRate; frames += kBuffer) chip->generate(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_MusicHookSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opl3SecondAlone)->Unit(benchmark::kMillisecond);
