// The music chain's cost per second of rendered music: the tune sequencer,
// the XMIDI sequencer and the AdLib driver alone (register writes dropped),
// then with the OPL3 emulator rendering 44.1 kHz stereo. A busy tune keeps
// all 9 voices sounding, with bends and extended timbres ramping their levels.
#include <benchmark/benchmark.h>

#include "audio/AdLibDriver.h"
#include "audio/MusicSet.h"
#include "audio/Opl3Emulator.h"
#include "audio/TKMusicSequencer.h"
#include "audio/XMidiSequencer.h"
#include "support/TimbreWriter.h"
#include "support/XmidiWriter.h"

#include <memory>
#include <vector>

using namespace vftest;

namespace {

// Sample rate of the rendered audio; Chain::second also uses it to turn sequencer services into
// frame counts.
constexpr int kRate = 44100;

std::vector<uint8_t> busyTune()
{
    XmidiEvents e;
    e.tempo(400000);
    // Channels 1 to 4 play patch 1 (a standard timbre) and channels 5 to 9 play patch 2, the
    // extended swell timbre that timbreBank adds under bank 0.
    for (uint8_t c = 1; c <= 9; ++c) e.program(c, c < 5 ? 1 : 2).controller(c, 7, 120);
    e.loopStart(1, 0);
    for (int beat = 0; beat < 8; ++beat) {
        // Notes last 8 ticks and the beat waits 8, so each chord ends as the next is struck;
        // channel 9's keys run 81 to 88, exactly the keys added under bank 127.
        for (uint8_t c = 1; c <= 9; ++c) e.note(c, static_cast<uint8_t>(36 + 5 * c + beat), 100, 8);
        // The bend on channel 1 climbs by 2 each beat, from 56 to 70.
        e.bend(1, 0, static_cast<uint8_t>(56 + 2 * beat)).wait(8);
    }
    e.loopEnd(1);
    std::vector<std::pair<uint8_t, uint8_t>> timbres = {{1, 0}, {2, 0}};
    for (uint8_t key = 81; key <= 88; ++key) timbres.push_back({key, 127});
    return XmidiWriter::single(e.endOfTrack().bytes(), timbres);
}

std::vector<uint8_t> timbreBank()
{
    ExtendedTimbre swell;
    swell.kind = 3;
    swell.duration = 20;
    swell.effects[1].attack = {TimbreCommand::ramp(30, 0x0200), TimbreCommand::jump(0)};
    swell.effects[2].start = 0xFC00;
    swell.effects[2].release = {TimbreCommand::ramp(30, 0xF800), TimbreCommand::jump(0)};
    swell.effects[3].start = 0x4000;
    swell.effects[5].start = 0x1000;
    swell.effects[6].start = 0x1000;
    TimbreBankWriter bank;
    bank.add(0, 1, StandardTimbre{}.bytes()).add(0, 2, swell.bytes());
    for (uint8_t key = 81; key <= 88; ++key) bank.add(127, key, StandardTimbre{}.bytes());
    return bank.build();
}

// Everything the mixer holds for music, stepped as its music hook steps it.
struct Chain {
    explicit Chain(bool render) : render(render)
    {
        set.tuneCount = 1;
        set.cycleLengths = {1};
        set.startEntries = {0};
        set.transitionTable = {MusicSet::kNoTransition};
        set.tuneTracks = {busyTune()};
        set.hasTransitions = true;
        chip->reset(kRate);
        // With render false, register writes are dropped, so only the sequencers and the driver
        // are timed; the chip is still reset but stays silent.
        driver.reset([this](uint16_t reg, uint8_t value) {
            if (this->render) chip->writeRegister(reg, value);
        });
        xmidi.init(&driver);
        tunes.init(&xmidi, TimbreBank{bank.data(), bank.size()});
        tunes.setBank(&set);
        tunes.requestTune(0);
        // Each service advances kRate / 120 = 367.5 frames, so 368 stereo frames is the largest
        // slice generate is asked for.
        audio.resize(2 * 368);
    }
    void second()
    {
        // 20 tune steps of 6 services make 120 services, which at kRate / 120 frames each is
        // exactly one second (44100 frames).
        for (int step = 0; step < 20; ++step) {
            tunes.update();
            for (int s = 0; s < 6; ++s) {
                xmidi.service();
                ++services;
                // Counts carry over between calls, and integer division makes slices alternate:
                // service 1 targets 367, service 2 targets 735, a slice of 368.
                const long target = services * kRate / 120;
                if (render) chip->generate(audio.data(), static_cast<size_t>(target - frames));
                frames = target;
            }
        }
        benchmark::DoNotOptimize(audio.data());
    }

    bool render;
    // Members are built in declaration order before the constructor body runs, so bank, set and
    // chip exist when the body wires them in.
    std::vector<uint8_t> bank = timbreBank();
    MusicSet set;
    std::unique_ptr<Opl3Emulator> chip = std::make_unique<Opl3Emulator>();
    AdLibDriver driver;
    XMidiSequencer xmidi;
    TKMusicSequencer tunes;
    std::vector<int16_t> audio;
    long services = 0;
    long frames = 0;
};

void BM_MusicSecond(benchmark::State& state, bool render)
{
    Chain chain(render);
    chain.second();
    // The warm-up second must leave at least five notes sounding, or the timings would not measure
    // a busy tune.
    if (chain.driver.activeNoteCount() < 5) {
        state.SkipWithError("the tune does not keep the voices busy");
        return;
    }
    for (auto _ : state) chain.second();
    // Iterations per wall-clock second: each iteration is one second of music, so this is seconds
    // rendered per second.
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_MusicSecond, sequencers_and_driver, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MusicSecond, whole_chain_with_opl3, true)->Unit(benchmark::kMillisecond);
