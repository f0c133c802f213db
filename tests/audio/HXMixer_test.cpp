/*
 * Tests the mixer in three settings: calling its static music callback by hand with no audio
 * device, playing voice clips through SDL's dummy driver, and reading back the raw file that SDL's
 * disk driver writes. Each music test writes a TRE archive into a temporary folder, holding a
 * timbre bank, a menu bank and a flight bank with a transition record, and loads a music store
 * from it. The tests then drive the mixer with bank selection, tune and track requests, volume and
 * stop calls. They check the rendered frames, the event log, the counts of kept records and
 * chunks, and the messages printed to standard output. Device tests set SDL_AUDIODRIVER through a
 * scoped variable before init, and the leak-check test reruns some of them in child processes.
 */
#include "audio/HXMixer.h"

#include "audio/HXMusic.h"
#include "audio/MusicSet.h"
#include "audio/VocDecoder.h"
#include "data/AssetManager.h"
#include "support/AudioMeasure.h"
#include "support/HostileFileWriter.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/MusicEventPrint.h"
#include "support/OutputCapture.h"
#include "support/ProcessRunner.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"
#include "support/VocWriter.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using vftest::keyHertz;
using vftest::noteTune;

// All seconds-to-frames conversions here use this rate. The render fixture prepares music at it,
// and playFor turns seconds into disk bytes at 4 bytes per stereo 16-bit frame.
constexpr int kRate = 44100;

// Menu bank (0): tune 0 a 220 Hz note of half a second; tune 1 a 440 Hz note
// struck every half second for ever; tune 2 a 330 Hz note of a quarter second.
// Flight bank (2), with transitions: tunes 0 (220 Hz) and 1 (330 Hz) for ever.
void writeMusic(vftest::TreWriter& tre)
{
    using vftest::MusicBankWriter;
    // The timbre bank goes first, under the path the music loader reads. The pitch checks below
    // measure zero crossings, so they rely on its single clean tone.
    tre.file(HXMusic::kTimbreBankPath, vftest::sineTimbreBank());
    // Keys 57, 69 and 64 for 60, 60 and 30 units. By the header comment, 60 units is half a
    // second, so 120 units make a second. The true flag marks the tune that repeats for ever.
    tre.file(HXMusic::kMenuMusicPath, MusicBankWriter::pak({noteTune(57, 60), noteTune(69, 60, true), noteTune(64, 30)}));
    vftest::TransitionRecord record;
    record.cycleLengths = {4, 4};
    record.startEntries = {0, 0};
    record.table = {255, 255, 255, 255};
    // A transition set. Tunes 0 and 1 of the flight bank are the second list, keys 57 and 64 held
    // for ever. The tests request tune 1 from bank 2 and measure the pitch of key 64, not the key
    // 76 of the first list.
    tre.file(HXMusic::kFlightMusicPath,
             MusicBankWriter::pak({MusicBankWriter::transitionSet({noteTune(76, 30)}, {noteTune(57, 60, true), noteTune(64, 60, true)})}));
    // The flight bank's transition record goes under its own path: two cycles of length 4, both
    // starting at entry 0.
    tre.file(HXMusic::kFlightTransitionsPath, MusicBankWriter::pak({record.bytes()}));
}

// Builds and mounts a new archive on every call, so a test can give prepareMusic a freshly loaded
// store.
std::unique_ptr<HXMusic> loadMusic(const vftest::TempDir& dir)
{
    vftest::TreWriter tre;
    writeMusic(tre);
    dir.write("MUSIC.TRE", tre.build());
    AssetManager assets;
    assets.setBaseFolder(dir.path().string());
    assets.loadTreArchives({"MUSIC.TRE"});
    auto music = std::make_unique<HXMusic>(&assets);
    // The loader prints about the absent sound-effect music. The capture swallows that and ends
    // when the function returns.
    vftest::OutputCapture quiet;  // the sound-effect music is absent
    music->load();
    return music;
}

// The music hook called directly, the way the library calls it, with no device.
class MixerRenderCore : public ::testing::Test {
protected:
    // Prepares for 44100 Hz, signed 16-bit stereo without opening any SDL device. The tests then
    // pull audio only through musicCallback, one buffer at a time.
    void SetUp() override { mixer.prepareMusic(loadMusic(dir), kRate, HXMixer::kFormatS16, 2); }

    // Renders in buffers of `frames` frames; returns the frame count so far.
    long render(double seconds, int frames = 1024)
    {
        // Seconds count from the first frame ever rendered, so render(seconds() + x) goes on for x
        // more seconds from where the last call stopped.
        const long target = static_cast<long>(seconds * kRate);
        std::vector<int16_t> buffer(2 * static_cast<size_t>(frames));
        // Only whole buffers are rendered, so the total can pass the target by up to frames - 1.
        // With the default 1024 frames that is about 23 ms.
        while (rendered < target) {
            // The length is in bytes: frames × 2 channels × 2 bytes per int16 sample.
            HXMixer::musicCallback(&mixer, reinterpret_cast<uint8_t*>(buffer.data()), frames * 4);
            audio.insert(audio.end(), buffer.begin(), buffer.end());
            rendered += frames;
            // Lets a test look at the event log after each buffer. Timing checks are then exact to
            // one buffer, about 5.8 ms at 256 frames.
            if (onBuffer) onBuffer();
        }
        return rendered;
    }
    vftest::AudioView window(double from, double to) const
    {
        // Samples are interleaved left and right, so frame n starts at index 2n. The view reads
        // channel 0, the left one.
        const size_t first = static_cast<size_t>(from * kRate);
        const size_t last = static_cast<size_t>(to * kRate);
        return {audio.data() + 2 * first, last - first, 2, 0};
    }
    double pitch(double from, double to) const { return vftest::zeroCrossingFrequency(window(from, to), kRate); }
    double seconds() const { return static_cast<double>(rendered) / kRate; }
    bool logged(int32_t type) { return countOf(type) > 0; }
    // Counts only what is still in the log. The log keeps a bounded number of events, so in a long
    // test older entries no longer count.
    int countOf(int32_t type)
    {
        int n = 0;
        for (const MusicEvent& e : mixer.eventLog()) n += e.type == type;
        return n;
    }

    // Declared before the mixer, so the mixer is destroyed first and the archive's folder outlives
    // it.
    vftest::TempDir dir;
    HXMixer mixer;
    std::vector<int16_t> audio;
    long rendered = 0;
    std::function<void()> onBuffer;
};

TEST_F(MixerRenderCore, ADirectTuneSoundsItsNoteOnceAndLogsItsStartAndEnd)
{
    mixer.selectBank(0);
    // A loop count of 0 plays once, like a count of 1; the next test checks both.
    mixer.playTune(0, 0);
    EXPECT_TRUE(mixer.isMusicActive());
    EXPECT_FALSE(mixer.isSequenced());
    EXPECT_EQ(mixer.currentTune(), 0);
    render(1.0);
    EXPECT_NEAR(pitch(0.05, 0.45), keyHertz(57), keyHertz(57) * 0.005);
    EXPECT_GT(vftest::rms(window(0.05, 0.45)), 2000);
    EXPECT_EQ(vftest::peak(window(0.0, 0.0)), 0);
    const std::vector<MusicEvent> log = mixer.eventLog();
    ASSERT_EQ(log.size(), 2u);
    // Type 1 is the start record for tune 0. Type 2 follows when the half-second note ends by
    // itself, so no stop record of type 3 appears.
    EXPECT_EQ(log[0], (MusicEvent{1, 0, -1, -1, 0}));
    EXPECT_EQ(log[1].type, 2);
    EXPECT_EQ(log[1].tune, 0);
    // Once the tune has ended, the mixer is inactive and reports tune -1.
    EXPECT_FALSE(mixer.isMusicActive());
    EXPECT_EQ(mixer.currentTune(), -1);
}

TEST_F(MixerRenderCore, ALoopCountPlaysTheTrackThatManyTimesAndOnlyItsLastEndIsLogged)
{
    // Tune 2 lasts a quarter of a second.
    const struct {
        int32_t loops;
        int plays;
    } rows[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loops);
        // Clears the previous row's tune, so each row starts from silence.
        mixer.stopMusic(false);
        mixer.selectBank(0);
        const long start = rendered;
        mixer.playTune(2, row.loops);
        // Counted after the start and before any rendering, so only this row's end raises the
        // count.
        const int endsBefore = countOf(2);
        long endedAt = -1;
        onBuffer = [&] {
            if (endedAt < 0 && countOf(2) > endsBefore) endedAt = rendered;
        };
        // Enough time for every play plus half a second of margin. 256-frame buffers keep the
        // moment of the end exact to about 6 ms, well inside the 0.03 s tolerance.
        render(seconds() + 0.25 * row.plays + 0.5, 256);
        onBuffer = nullptr;
        ASSERT_GE(endedAt, 0);
        EXPECT_NEAR(static_cast<double>(endedAt - start) / kRate, 0.25 * row.plays, 0.03);
        // Exactly one end record, however many plays: a play that loops back logs nothing.
        EXPECT_EQ(countOf(2), endsBefore + 1);
        EXPECT_FALSE(mixer.isMusicActive());
    }

    // For ever: still playing after many plays, until stopped.
    mixer.playTune(2, -1);
    render(seconds() + 2.0, 512);
    EXPECT_TRUE(mixer.isMusicActive());
    EXPECT_EQ(mixer.currentTune(), 2);
    const int stopsBefore = countOf(3);
    mixer.stopMusic(true);  // a direct track stops at once, fade or not
    // The stop record (type 3) is logged at once, without any rendering.
    EXPECT_EQ(countOf(3), stopsBefore + 1);
    EXPECT_FALSE(mixer.isMusicActive());
    EXPECT_EQ(mixer.currentTune(), -1);
}

TEST_F(MixerRenderCore, TheTunePlayingDirectlyGoesOnWhenRequestedAgain)
{
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    render(0.3);
    mixer.playTune(1, -1);
    // The same tune with a different loop count still counts as already playing.
    mixer.playTune(1, 1);
    EXPECT_EQ(mixer.eventLog().size(), 1u) << "no restart";
    render(1.2);
    EXPECT_NEAR(pitch(0.05, 1.15), keyHertz(69), keyHertz(69) * 0.005) << "one note through both requests";

    // Replacing a tune logs its stop before the new start, giving three events in all: start 1,
    // stop 1, start 0.
    mixer.playTune(0, 0);  // another tune replaces it
    const std::vector<MusicEvent> log = mixer.eventLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].type, 3);
    EXPECT_EQ(log[1].tune, 1);
    EXPECT_EQ(log[2], (MusicEvent{1, 0, -1, -1, 0}));
}

TEST_F(MixerRenderCore, TheEventLogKeepsTheNewestSixtyFour)
{
    mixer.selectBank(0);
    // 40 requests log 1 + 39 × 2 = 79 events, so the 15 oldest fall off a log of 64.
    for (int i = 0; i < 40; ++i) mixer.playTune(i % 2, -1);  // a start and, from the second on, a stop each
    const std::vector<MusicEvent> log = mixer.eventLog();
    ASSERT_EQ(log.size(), HXMixer::kEventLogSize);
    EXPECT_EQ(log.back(), (MusicEvent{1, 1, -1, -1, 0}));
    // 79 events were logged; the 16th, the stop of the eighth tune (1), is the oldest kept.
    EXPECT_EQ(log.front().type, MusicEvent::MusicStopped);
    EXPECT_EQ(log.front().tune, 1);
    // Starts and stops alternate through the whole log, so nothing was lost from the middle: only
    // the oldest events went.
    for (size_t i = 1; i < log.size(); ++i) EXPECT_NE(log[i].type, log[i - 1].type) << i;
}

TEST_F(MixerRenderCore, AMissingOrNegativeTunePlaysNothingAndTheMusicGoesOn)
{
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    render(0.2);
    // 7 is beyond the bank's three tunes; -1 and -300 are negative. Each is refused with the
    // message below, and tune 1 keeps playing.
    for (int32_t tune : {7, -1, -300}) {
        vftest::OutputCapture capture;
        mixer.playTune(tune, 0);
        capture.stop();
        EXPECT_EQ(capture.out(), "No music found for index " + std::to_string(tune) + " in bank 0\n");
        EXPECT_EQ(mixer.currentTune(), 1);
        EXPECT_TRUE(mixer.isMusicActive());
    }
    // A bank with transitions would otherwise take a negative tune as one of
    // its own (it is below the tune count).
    mixer.selectBank(2);
    vftest::OutputCapture capture;
    mixer.playTune(-1, 0);
    capture.stop();
    EXPECT_FALSE(mixer.isSequenced());
    EXPECT_EQ(mixer.currentTune(), 1);
    // The one event is still the start of tune 1 from bank 0. The refused request logged nothing,
    // and the menu tune stays current across the bank switch.
    EXPECT_EQ(mixer.eventLog().size(), 1u);
}

TEST_F(MixerRenderCore, AMissingTuneAskedForEveryFrameIsReportedOncePerBankAndIndex)
{
    // Captures standard output for the duration of the given requests and returns what was
    // printed.
    const auto said = [&](const std::function<void()>& requests) {
        vftest::OutputCapture capture;
        requests();
        capture.stop();
        return capture.out();
    };
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    // The flight asks for its tune each frame; the flight bank has two.
    const std::string missing4 = "No music found for index 4 in bank 2\n";
    mixer.selectBank(2);
    EXPECT_EQ(said([&] {
                  // 500 requests for the same missing index print a single line.
                  for (int frame = 0; frame < 500; ++frame) mixer.playTune(4, 1);
              }),
              missing4);
    // Another index, and the same index in another bank, are other faults; a
    // negative tune too. The one said before stays said in between.
    EXPECT_EQ(said([&] {
                  // Index 4 was already reported in bank 2 and stays silent. Indices 9 and -2 are
                  // reported once each, though each is asked for three times.
                  for (int frame = 0; frame < 3; ++frame) {
                      mixer.playTune(9, 1);
                      mixer.playTune(4, 1);
                      mixer.playTune(-2, 1);
                  }
              }),
              "No music found for index 9 in bank 2\nNo music found for index -2 in bank 2\n");
    mixer.selectBank(0);
    EXPECT_EQ(said([&] {
                  // The same index in bank 0 counts as a separate fault and is reported once.
                  mixer.playTune(4, 1);
                  mixer.playTune(4, 1);
              }),
              "No music found for index 4 in bank 0\n");

    // Bad data asking for ever new tunes gets each of them said, and what is
    // remembered stays bounded: the oldest are forgotten, so said again.
    mixer.selectBank(2);
    // Ten more indices than the mixer remembers, so the earliest ones, index 4 of bank 2 included,
    // are forgotten during the flood.
    const int32_t many = static_cast<int32_t>(HXMixer::kMissingTunesRemembered) + 10;
    const std::string flood = said([&] {
        for (int32_t i = 0; i < many; ++i) mixer.playTune(1000 + i, 1);
    });
    // One line per index: every new index is reported even while older ones are being forgotten.
    EXPECT_EQ(std::count(flood.begin(), flood.end(), '\n'), many);
    EXPECT_NE(flood.find("index 1000 in bank 2\n"), std::string::npos);
    EXPECT_NE(flood.find("index " + std::to_string(999 + many) + " in bank 2\n"), std::string::npos);
    EXPECT_EQ(said([&] { mixer.playTune(4, 1); }), missing4) << "forgotten after the flood";
    // The newest index of the flood is still remembered. Forgetting removes the oldest first.
    EXPECT_EQ(said([&] { mixer.playTune(999 + many, 1); }), "") << "the newest is kept";

    // A music store loaded anew is asked afresh.
    mixer.prepareMusic(loadMusic(dir), kRate, HXMixer::kFormatS16, 2);
    mixer.selectBank(2);
    EXPECT_EQ(said([&] { mixer.playTune(999 + many, 1); }),
              "No music found for index " + std::to_string(999 + many) + " in bank 2\n");
}

TEST_F(MixerRenderCore, ATrackOutsideTheSelectedBankPlaysDirectlyWithoutATuneNumber)
{
    mixer.selectBank(2);
    // Taken while bank 2 is selected: tune 1 of the flight bank, the key-64 note.
    MusicTrack* flightTune = mixer.music()->trackAt(1);
    ASSERT_NE(flightTune, nullptr);
    mixer.selectBank(0);
    mixer.playTrack(flightTune, -1);
    EXPECT_TRUE(mixer.isMusicActive());
    EXPECT_FALSE(mixer.isSequenced());
    EXPECT_EQ(mixer.currentTune(), -1) << "even while it plays";
    mixer.playTrack(flightTune, -1);  // the same track goes on
    ASSERT_EQ(mixer.eventLog().size(), 1u);
    // The start record carries -1 as its tune because the track lies outside the selected bank.
    EXPECT_EQ(mixer.eventLog()[0], (MusicEvent{1, -1, -1, -1, 0}));
    render(0.5);
    EXPECT_NEAR(pitch(0.05, 0.45), keyHertz(64), keyHertz(64) * 0.005);

    // A track of the selected bank plays as its tune number.
    mixer.playTrack(mixer.music()->trackAt(0), 0);
    EXPECT_EQ(mixer.currentTune(), 0);
    // A null track is ignored and the current tune stays 0.
    mixer.playTrack(nullptr, 0);
    EXPECT_EQ(mixer.currentTune(), 0);
}

TEST_F(MixerRenderCore, ASequencedTuneStartsAtTheNextStepAndFadesOverASecondWhenStopped)
{
    mixer.selectBank(2);
    // Bank 2 has transitions, so the request is sequenced: isSequenced is true at once, but the
    // tune number appears only after a sequencer step has rendered.
    mixer.playTune(1, 0);
    EXPECT_TRUE(mixer.isSequenced());
    EXPECT_TRUE(mixer.isMusicActive());
    render(0.1);  // the tune sequencer's step starts it
    EXPECT_EQ(mixer.currentTune(), 1);
    render(1.0);
    EXPECT_NEAR(pitch(0.1, 0.9), keyHertz(64), keyHertz(64) * 0.005);
    // Re-requesting the tune playing under the sequencer starts nothing new; the count of start
    // events below confirms it.
    mixer.playTune(1, 0);  // re-requested: no restart
    render(1.5);
    int starts = 0;
    for (const MusicEvent& e : mixer.eventLog()) starts += e.type == MusicEvent::TuneStarted;
    EXPECT_EQ(starts, 1);
    const double before = vftest::rms(window(1.2, 1.5));
    ASSERT_GT(before, 1000);

    // With fade, a sequenced tune keeps its number and keeps sounding while it fades, unlike a
    // direct track.
    mixer.stopMusic(true);
    EXPECT_EQ(mixer.currentTune(), 1) << "the fading tune";
    render(2.3);
    EXPECT_EQ(mixer.currentTune(), 1);
    EXPECT_TRUE(mixer.isSequenced());
    // At 0.8 s into the one-second fade, the level must be lower than before the stop.
    EXPECT_LT(vftest::rms(window(2.2, 2.3)), before * 0.9);
    render(2.8);
    // By 1.3 s after the stop, the fade has ended and a 20 Hz step (every 50 ms) has noticed it,
    // so the tune and the sequencing are cleared.
    EXPECT_EQ(mixer.currentTune(), -1);
    EXPECT_FALSE(mixer.isSequenced()) << "the 20 Hz step saw the fade end";
    EXPECT_FALSE(mixer.isMusicActive());
    EXPECT_LT(vftest::peak(window(2.7, 2.8)), 16);
}

TEST_F(MixerRenderCore, TheMusicVolumeIsClampedAndScalesTheOutput)
{
    const struct {
        int32_t asked;
        int32_t kept;
    } rows[] = {{200, 128}, {-5, 0}, {64, 64}, {128, 128}, {0, 0}};
    for (const auto& row : rows) {
        // Channel -1 addresses the music volume. Values are clamped to 0..128, as the rows show:
        // 200 becomes 128 and -5 becomes 0.
        mixer.setVolume(-1, row.asked);
        EXPECT_EQ(mixer.musicVolume(), row.kept) << row.asked;
    }
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    mixer.setVolume(-1, 128);
    render(0.4);
    mixer.setVolume(-1, 32);
    render(0.8);
    mixer.setVolume(-1, 0);
    render(1.0);
    // The note is struck every half second: compare like parts of it.
    const double full = vftest::rms(window(0.1, 0.28));
    const double quarter = vftest::rms(window(0.6, 0.78));
    // The volume changes at about 0.42 s and 0.82 s (1024-frame buffers). Both windows lie 0.1 to
    // 0.28 s after a strike, so the ratio is 32 / 128 = 0.25.
    EXPECT_NEAR(quarter / full, 0.25, 0.02);
    EXPECT_EQ(vftest::peak(window(0.85, 1.0)), 0);
}

TEST_F(MixerRenderCore, AnUnsupportedFormatGivesSilenceAndAShutDownMixerWritesZeros)
{
    // Format 0x0008 is not supported for music, so the callback outputs silence.
    mixer.prepareMusic(loadMusic(dir), kRate, 0x0008, 2);  // unsigned 8-bit
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    // Filled with 0x55 so that zeros prove the callback wrote every byte.
    std::vector<uint8_t> out(4096, 0x55);
    HXMixer::musicCallback(&mixer, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 4096);

    mixer.prepareMusic(loadMusic(dir), kRate, HXMixer::kFormatS16, 2);
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    render(0.2);
    ASSERT_GT(vftest::peak(window(0.05, 0.2)), 1000);
    mixer.shutdown();
    std::fill(out.begin(), out.end(), 0x55);
    HXMixer::musicCallback(&mixer, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 4096);
    std::fill(out.begin(), out.end(), 0x55);
    // A null mixer pointer, as the library could pass it, still gets the buffer zeroed.
    HXMixer::musicCallback(nullptr, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 4096);
    vftest::OutputCapture capture;
    mixer.playTune(0, 0);
    mixer.stopMusic(false);
    mixer.setVolume(-1, 3);
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    // After shutdown, setVolume is ignored: the volume stays at 128 and no store is left.
    EXPECT_EQ(mixer.musicVolume(), 128);
    EXPECT_EQ(mixer.music(), nullptr);
}

// --- Output conversion ---------------------------------------------------

template <typename T>
std::vector<T> converted(const std::vector<int16_t>& rendered, int32_t volume, uint16_t format, int32_t channels)
{
    // The rendered input is interleaved stereo, so frames are half its samples. The output is
    // prefilled with 99 so that unwritten slots would show.
    const size_t frames = rendered.size() / 2;
    std::vector<T> out(frames * static_cast<size_t>(channels), T(99));
    HXMixer::writeFrames(rendered.data(), frames, volume, format, channels, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Worked mono row: (1000 + 3001) / 2 = 2000.5 gives 2000. At volume 64, 4001 × 64 / 128 / 2 gives
// 1000. Negative values go toward zero: -3 at half volume gives -1. Channels past the second get
// zeros.
TEST(MixerOutput, FramesAreScaledByTheVolumeAndWrittenInTheDeviceFormat)
{
    const struct {
        std::vector<int16_t> rendered;
        int32_t volume;
        int32_t channels;
        std::vector<int16_t> expected;
    } s16[] = {
        {{1000, 3001}, 128, 1, {2000}},
        {{1000, 3001}, 64, 1, {1000}},
        {{-3, -3}, 64, 1, {-1}},  // toward zero
        {{-3, 7}, 64, 2, {-1, 3}},
        {{32767, -32768}, 128, 2, {32767, -32768}},
        {{32767, -32768}, 500, 2, {32767, -32768}},  // the volume never exceeds 128
        {{100, 200}, 128, 4, {100, 200, 0, 0}},
    };
    for (const auto& row : s16) {
        SCOPED_TRACE(::testing::Message() << "volume " << row.volume << ", " << row.channels << " channels");
        EXPECT_EQ(converted<int16_t>(row.rendered, row.volume, HXMixer::kFormatS16, row.channels), row.expected);
    }

    // Floats are samples / 32768: 16384 gives 0.5, and -8192 gives -0.25.
    const std::vector<float> six = converted<float>({16384, -8192}, 128, HXMixer::kFormatF32, 6);
    EXPECT_EQ(six, (std::vector<float>{0.5f, -0.25f, 0.0f, 0.0f, 0.0f, 0.0f}));
    const std::vector<float> mono = converted<float>({16384, 16384, -100, 99}, 128, HXMixer::kFormatF32, 1);
    // The mono float keeps the half: (-100 + 99) / 2 = -0.5, over 32768, is -1/65536.
    EXPECT_EQ(mono, (std::vector<float>{0.5f, -1.0f / 65536.0f}));
    const std::vector<float> halved = converted<float>({-3, 3}, 64, HXMixer::kFormatF32, 2);
    // Here -3 at volume 64 gives -1 / 32768, not -1.5 / 32768: the scaled value is truncated
    // toward zero before conversion.
    EXPECT_EQ(halved, (std::vector<float>{-1.0f / 32768.0f, 1.0f / 32768.0f}));

    // An unknown format writes zeros instead of leaving the buffer untouched.
    const std::vector<int16_t> unsupported = converted<int16_t>({1000, 1000, 2000, 2000}, 128, 0x9010, 2);
    EXPECT_EQ(unsupported, (std::vector<int16_t>{0, 0, 0, 0}));
}

// --- With SDL's dummy driver ---------------------------------------------

class MixerOnDummyDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        vftest::OutputCapture quiet;  // no music data is mounted
        // Only the device opens here; the capture hides what init prints when no music data is
        // mounted.
        mixer.init();
        quiet.stop();
        ASSERT_TRUE(mixer.isOpen());
    }
    // Polls until the channel is idle; false when it still plays after `limit`.
    bool waitUntilIdle(int32_t channel, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        // Polls every 5 ms, because the channel is finished on the library's audio thread.
        while (mixer.isChannelPlaying(channel)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The library marks a channel idle before its audio thread calls the
    // finished callback that takes the channel's record: polls until every
    // record is taken; false when one is still there after `limit`.
    bool waitUntilRecordsTaken(std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (mixer.recordedChannels() != 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Declared before the mixer, so the variable is set when SetUp calls init and is restored only
    // after the mixer is destroyed.
    vftest::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    HXMixer mixer;
    // A tenth of a second of a 500 Hz square wave.
    const std::vector<uint8_t> clip = vftest::vocFile(vftest::squareWave(1000, 20));
};

TEST_F(MixerOnDummyDevice, AVocClipPlaysToItsEndAndItsChunkIsFreed)
{
    const int32_t channel = mixer.playSound(clip.data(), clip.size());
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(mixer.isChannelPlaying(channel));
    ASSERT_TRUE(waitUntilIdle(channel));
    // The record goes only when the library's finished callback runs on its own thread, after the
    // channel already looks idle.
    EXPECT_TRUE(waitUntilRecordsTaken()) << "the finished callback took the record";
    EXPECT_FALSE(mixer.isChannelPlaying(channel));
    EXPECT_EQ(mixer.finishedChunks(), 0u) << "and the next call freed the chunk";

    // Many short clips, each ending by itself: nothing stays behind.
    const std::vector<uint8_t> blip = vftest::vocFile(vftest::squareWave(20, 10));
    // By the fixture's comment, 1000 samples last a tenth of a second, so each 20-sample blip
    // lasts about 2 ms. Pausing every fourth clip lets channels come free before the next ones.
    for (int i = 0; i < 50; ++i) {
        const int32_t c = mixer.playSound(blip.data(), blip.size());
        ASSERT_GE(c, 0);
        // The device mixes a buffer at a time: let the channels come free.
        if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // Eight channels, as the loops here assume.
    for (int c = 0; c < 8; ++c) ASSERT_TRUE(waitUntilIdle(c));
    EXPECT_TRUE(waitUntilRecordsTaken());
    // Frees chunks the callbacks set aside and no call has freed yet; none may stay afterwards.
    mixer.freeFinishedChunks();
    EXPECT_EQ(mixer.finishedChunks(), 0u);
}

TEST_F(MixerOnDummyDevice, HaltsStopLoopingClipsAndABusyChannelIsReplaced)
{
    // The arguments are clip bytes, size, channel and loops; -1 loops for ever. The return value
    // is the channel used.
    EXPECT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), 2, -1), 2);
    EXPECT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), 5, -1), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(mixer.isChannelPlaying(2)) << "looping for ever";
    mixer.stopChannel(2);
    EXPECT_FALSE(mixer.isChannelPlaying(2));
    EXPECT_TRUE(mixer.isChannelPlaying(5));
    // The halted channel's record and chunk go at once, with no callback to wait for; only channel
    // 5's record remains.
    EXPECT_EQ(mixer.recordedChannels(), 1u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);
    mixer.stopChannel(2);  // idle, already freed: nothing more happens
    mixer.stopChannel(7);

    // A clip given to a busy channel replaces the one playing there.
    EXPECT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), 5, -1), 5);
    EXPECT_TRUE(mixer.isChannelPlaying(5));
    // Replacement keeps a single record for the channel, and the replaced chunk is not left
    // pending.
    EXPECT_EQ(mixer.recordedChannels(), 1u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);

    // Channel 0 is the first idle one because only 2 (halted) and 5 are in use.
    EXPECT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), -1, 2), 0) << "-1 picks the first free channel";
    mixer.stopAllSounds();
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(mixer.isChannelPlaying(c)) << c;
    EXPECT_EQ(mixer.recordedChannels(), 0u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);
}

TEST_F(MixerOnDummyDevice, ClipsThatCannotPlayAreReportedAndNothingIsKept)
{
    // All eight channels loop, so a clip with no channel of its own finds none free.
    for (int c = 0; c < 8; ++c) ASSERT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), c, -1), c);
    const struct {
        std::function<int32_t()> call;
        std::string message;
    } rows[] = {
        {[&] { return mixer.playSound(clip.data(), clip.size()); }, "Erreur lecture son: "},
        {[&] { return mixer.playSoundOnChannel(clip.data(), clip.size(), -1, 0); }, "Error playing VOC sound on channel -1: "},
        {[&] {
             const std::vector<uint8_t> noise = {'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'i', 'p'};
             return mixer.playSound(noise.data(), noise.size());
         },
         "Erreur chargement VOC: "},
        {[&] {
             // A voice clip whose sound block claims 9 MB and holds 12 bytes.
             std::vector<uint8_t> cut(clip.begin(), clip.begin() + 26);
             // Appended after the 26-byte header: a block type byte, a three-byte length and two
             // more bytes, then 12 sample bytes. That gives 26 + 6 + 12 = 44 bytes, the size the
             // message names.
             for (const uint8_t b : {1, 0x03, 0x04, 0x8C, 1, 0}) cut.push_back(b);
             cut.insert(cut.end(), 12, 0x80);
             return mixer.playSound(cut.data(), cut.size());
         },
         "Erreur chargement VOC: clip of 44 bytes is cut short"},
        {[&] { return mixer.playSoundOnChannel(nullptr, 100, 3, 0); }, "Erreur création RWops: "},
    };
    for (const auto& row : rows) {
        vftest::OutputCapture capture;
        EXPECT_EQ(row.call(), -1);
        capture.stop();
        const std::string& out = capture.out();
        EXPECT_EQ(out.rfind(row.message, 0), 0u) << out;
        EXPECT_EQ(out.back(), '\n');
        // A failed call leaves nothing recorded: only the eight looping clips stay.
        EXPECT_EQ(mixer.recordedChannels(), 8u);
    }
    // playSound's own null check: nothing at all.
    vftest::OutputCapture capture;
    EXPECT_EQ(mixer.playSound(nullptr, 10), -1);
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    // Channel 3 still plays its looping clip after all the failed calls.
    EXPECT_TRUE(mixer.isChannelPlaying(3));
}

TEST_F(MixerOnDummyDevice, ClipsAreDecodedOnceKeptWithinTheirBoundAndNoneExpandsBeyondAMinute)
{
    // The same bytes, at another place too, are the same clip.
    const std::vector<uint8_t> again = clip;
    ASSERT_GE(mixer.playSound(clip.data(), clip.size()), 0);
    const size_t oneClip = mixer.keptClipBytes();
    EXPECT_GT(oneClip, 0u);
    // Equal bytes at another address are found by content, so no second clip is decoded or kept.
    ASSERT_GE(mixer.playSoundOnChannel(again.data(), again.size(), 4, 0), 0);
    EXPECT_EQ(mixer.keptClips(), 1u);
    EXPECT_EQ(mixer.keptClipBytes(), oneClip);

    // Less than a kilobyte claiming 36 minutes of silence: refused with the
    // loader's message before anything is decoded.
    const std::vector<uint8_t> endless = vftest::hostile::silentVoc(128);
    vftest::OutputCapture capture;
    EXPECT_EQ(mixer.playSound(endless.data(), endless.size()), -1);
    capture.stop();
    EXPECT_EQ(capture.out().rfind("Erreur chargement VOC: ", 0), 0u) << capture.out();
    EXPECT_EQ(mixer.keptClips(), 1u);

    // Clips of 17 seconds each (3 MB of samples), each other bytes: the
    // kept ones stay within the bound, the least recently played go.
    const size_t sampleAt = 26 + 4 + 2;
    for (uint8_t i = 0; i < 20; ++i) {
        std::vector<uint8_t> pause = vftest::hostile::silentVoc(1);
        pause[sampleAt] = i;
        ASSERT_GE(mixer.playSound(pause.data(), pause.size()), 0) << int(i);
        // Stopping frees the channels, so only the kept-clip bound decides what stays.
        mixer.stopAllSounds();
        EXPECT_LE(mixer.keptClipBytes(), HXMixer::kKeptClipBytes) << int(i);
    }
    // Fewer than 20 kept: the least recently played clips were dropped to stay under the bound.
    EXPECT_LT(mixer.keptClips(), 20u);
    mixer.stopAllSounds();
    EXPECT_EQ(mixer.recordedChannels(), 0u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);
}

TEST_F(MixerOnDummyDevice, ClipsWhoseDigestsCollideAreKeptApartByTheirBytes)
{
    // Every clip gets the same digest: only the bytes can tell them apart.
    mixer.clipDigest = [](const uint8_t*, size_t) -> uint64_t { return 42; };
    const std::vector<uint8_t> other = vftest::vocFile(vftest::squareWave(1000, 50));
    ASSERT_EQ(other.size(), clip.size());
    ASSERT_NE(other, clip);
    const auto decoded = [&](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out;
        std::string error;
        // Decodes the bytes as the mixer would for its current device rate, format and channels,
        // to compare with the chunk actually playing.
        EXPECT_TRUE(HXMixer::clipSamples(bytes.data(), bytes.size(), mixer.sampleRate, mixer.sampleFormat,
                                         mixer.channelCount, out, error))
            << error;
        return out;
    };
    const auto playing = [&](int32_t channel) {
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        return chunk ? std::vector<uint8_t>(chunk->abuf, chunk->abuf + chunk->alen) : std::vector<uint8_t>{};
    };
    ASSERT_NE(decoded(clip), decoded(other));

    const int32_t first = mixer.playSoundOnChannel(clip.data(), clip.size(), 0, -1);
    const int32_t second = mixer.playSoundOnChannel(other.data(), other.size(), 1, -1);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(playing(first), decoded(clip));
    EXPECT_EQ(playing(second), decoded(other));
    EXPECT_EQ(mixer.keptClips(), 2u);

    // Played again, each finds its own kept clip.
    const std::vector<uint8_t> again = other;
    ASSERT_EQ(mixer.playSoundOnChannel(again.data(), again.size(), 2, -1), 2);
    // Equal chunk pointers: the copy found the clip kept for the first play of the same bytes.
    EXPECT_EQ(Mix_GetChunk(2), Mix_GetChunk(second));
    EXPECT_EQ(mixer.keptClips(), 2u);
    mixer.stopAllSounds();
}

TEST_F(MixerOnDummyDevice, ClipsForADeviceNotOfSixteenBitsAreConvertedFromOurDecodersSamples)
{
    // The device's format as SDL may give it; each clip is other bytes, so
    // none is found among the clips decoded for an earlier format.
    struct Case {
        uint16_t format;
        size_t width;
        std::function<std::vector<uint8_t>(int16_t)> expect;
    };
    // Splits a value into n bytes, least significant first.
    const auto le = [](uint32_t v, size_t n) {
        std::vector<uint8_t> b;
        for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return b;
    };
    const std::vector<Case> cases = {
        {AUDIO_U8, 1, [](int16_t s) { return std::vector<uint8_t>{static_cast<uint8_t>((s + 32768) >> 8)}; }},
        {AUDIO_S8, 1, [](int16_t s) { return std::vector<uint8_t>{static_cast<uint8_t>(s >> 8)}; }},
        {AUDIO_S16MSB, 2, [](int16_t s) { return std::vector<uint8_t>{static_cast<uint8_t>(uint16_t(s) >> 8), static_cast<uint8_t>(s)}; }},
        {AUDIO_U16LSB, 2, [&](int16_t s) { return le(uint32_t(s + 32768), 2); }},
        {AUDIO_S32LSB, 4, [&](int16_t s) { return le(uint32_t(int32_t(s) * 65536), 4); }},
        {AUDIO_F32LSB, 4, [&](int16_t s) {
             const float f = s / 32768.0f;
             uint32_t w;
             std::memcpy(&w, &f, 4);
             return le(w, 4);
         }},
    };
    // Grows by 2 for each format, so each clip's bytes differ and no clip decoded for an earlier
    // format is reused.
    size_t period = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> voc = vftest::vocFile(vftest::squareWave(1000, period += 2));
        std::vector<int16_t> samples;
        std::string error;
        ASSERT_TRUE(VocDecoder::decode(voc.data(), voc.size(), mixer.sampleRate, mixer.channelCount, 1u << 20, samples, error));
        std::vector<uint8_t> expected;
        for (const int16_t s : samples) {
            const std::vector<uint8_t> one = c.expect(s);
            ASSERT_EQ(one.size(), c.width);
            expected.insert(expected.end(), one.begin(), one.end());
        }
        // Guards against a silent clip, for which every format's conversion would coincide.
        ASSERT_TRUE(std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }));

        // Set by hand so the next clip is converted for this format. It is restored to 16 bits
        // after the loop.
        mixer.sampleFormat = c.format;
        vftest::OutputCapture capture;
        const int32_t channel = mixer.playSoundOnChannel(voc.data(), voc.size(), 0, -1);
        capture.stop();
        ASSERT_EQ(channel, 0) << capture.out();
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(chunk->abuf, chunk->abuf + chunk->alen), expected);
        mixer.stopAllSounds();
    }
    mixer.sampleFormat = HXMixer::kFormatS16;

    // A format SDL does not define is refused, not guessed.
    std::vector<uint8_t> out;
    std::string error;
    // 0x8018 is refused with an error message, not guessed.
    EXPECT_FALSE(HXMixer::clipSamples(clip.data(), clip.size(), kRate, 0x8018, 2, out, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(MixerOnDummyDevice, ClipsStillPlayingAtShutdownAreFreedAndLaterCallsDoNothing)
{
    // Left playing: the shutdown frees them (the leak check of the sanitizer
    // run would report any chunk left behind).
    mixer.playSoundOnChannel(clip.data(), clip.size(), 1, -1);
    mixer.playSound(clip.data(), clip.size());
    const std::vector<uint8_t> blip = vftest::vocFile(vftest::squareWave(10, 10));
    for (int i = 0; i < 5; ++i) mixer.playSound(blip.data(), blip.size());
    // The arguments are (channel, volume): channel 1 takes 10, which the library reports back.
    mixer.setVolume(1, 10);
    EXPECT_EQ(Mix_Volume(1, -1), 10) << "(channel, volume)";
    mixer.shutdown();
    EXPECT_TRUE(mixer.isShutDown());
    EXPECT_FALSE(mixer.isOpen());
    EXPECT_EQ(mixer.recordedChannels(), 0u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);
    // After shutdown, no mixer is the current one.
    EXPECT_EQ(HXMixer::current(), nullptr);

    vftest::OutputCapture capture;
    EXPECT_EQ(mixer.playSound(clip.data(), clip.size()), -1);
    EXPECT_EQ(mixer.playSoundOnChannel(clip.data(), clip.size(), 0, 0), -1);
    EXPECT_EQ(mixer.playSoundOnChannel(nullptr, 0, 0, 0), -1);
    EXPECT_FALSE(mixer.isChannelPlaying(1));
    mixer.stopChannel(1);
    mixer.stopAllSounds();
    mixer.setVolume(2, 50);
    mixer.selectBank(1);
    mixer.playTune(0, 0);
    mixer.stopMusic(true);
    HXMixer::channelFinished(1);
    // Neither init nor a second shutdown does anything after shutdown, and nothing is printed.
    mixer.init();
    mixer.shutdown();
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(mixer.recordedChannels(), 0u);
    EXPECT_EQ(mixer.currentTune(), -1);
}

TEST(MixerThreads, MainThreadCallsWhileTheDeviceRendersNeitherDeadlockNorLoseChunks)
{
    const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    vftest::TempDir dir;
    vftest::TreWriter tre;
    writeMusic(tre);
    dir.write("MUSIC.TRE", tre.build());
    // Mounts the archive in the process-wide asset manager, as MixerOnDiskDevice also does,
    // instead of a local one.
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    assets->loadTreArchives({"MUSIC.TRE"});
    HXMixer mixer;
    {
        vftest::OutputCapture quiet;
        mixer.init();
    }
    ASSERT_TRUE(mixer.isOpen());
    const std::vector<uint8_t> blip = vftest::vocFile(vftest::squareWave(200, 20));
    vftest::OutputCapture quiet;  // no free channel now and then
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        // Switches between banks 0 and 2, tunes 0 to 2 and loop counts -1 to 2, at 1 ms intervals,
        // while the device thread renders.
        mixer.selectBank(static_cast<uint8_t>(i % 3 == 2 ? 2 : 0));
        mixer.playTune(i % 3, i % 4 - 1);
        mixer.playSound(blip.data(), blip.size());
        if (i % 5 == 0) mixer.playSoundOnChannel(blip.data(), blip.size(), i % 8, 1);
        if (i % 7 == 0) mixer.stopChannel(i % 8);
        if (i % 11 == 0) mixer.stopAllSounds();
        if (i % 13 == 0) mixer.stopMusic(i % 2 == 0);
        mixer.setVolume(-1, i % 129);
        mixer.isChannelPlaying(i % 8);
        mixer.currentTune();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    quiet.stop();
    mixer.stopAllSounds();
    // Once stopped, no record or pending chunk remains after all the halts, replacements and ends
    // that crossed threads.
    EXPECT_EQ(mixer.recordedChannels(), 0u);
    EXPECT_EQ(mixer.finishedChunks(), 0u);
    mixer.shutdown();
    EXPECT_FALSE(mixer.isOpen());
}

TEST(HXMixer, TheProcessWideMixerOpensOnceWithTheRequestedFormat)
{
    const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HXMixer* mixer = HXMixer::instance();
    EXPECT_EQ(mixer, HXMixer::instance());
    EXPECT_EQ(HXMixer::current(), mixer);
    EXPECT_FALSE(mixer->isInitialised());
    EXPECT_FALSE(mixer->isOpen());
    vftest::OutputCapture quiet;
    mixer->init();
    quiet.stop();
    EXPECT_TRUE(mixer->isInitialised());
    ASSERT_TRUE(mixer->isOpen());
    EXPECT_EQ(mixer->sampleRate, 44100);
    EXPECT_EQ(mixer->channelCount, 2);
    EXPECT_EQ(mixer->sampleFormat, HXMixer::kFormatS16);
    EXPECT_NE(mixer->music(), nullptr);
    // The mixer was already initialised, so the device is neither reopened nor reported again.
    mixer->init();  // a second call does nothing
    EXPECT_TRUE(mixer->isOpen());
    // The process-wide mixer lives until the process ends: shut, so that the
    // device it holds does not serve the next test's mixer.
    mixer->shutdown();
    EXPECT_FALSE(mixer->isOpen());
}

TEST(HXMixer, ADeviceThatDoesNotOpenIsReportedAndNotRetried)
{
    const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    HXMixer mixer;
    vftest::OutputCapture capture;
    mixer.init();
    mixer.init();
    capture.stop();
    EXPECT_TRUE(mixer.isInitialised());
    EXPECT_FALSE(mixer.isOpen());
    const std::string& out = capture.out();
    const std::string prefix = "Erreur d'initialisation audio: ";
    ASSERT_EQ(out.rfind(prefix, 0), 0u) << out;
    // Searching from position 1 finds any second report after the first.
    EXPECT_EQ(out.find(prefix, 1), std::string::npos) << "reported twice: " << out;
    EXPECT_EQ(out.back(), '\n');

    // Without a device there is no music; sounds fail with the library's words.
    EXPECT_EQ(mixer.music(), nullptr);
    vftest::OutputCapture calls;
    mixer.selectBank(0);
    mixer.playTune(0, 0);
    mixer.stopMusic(false);
    EXPECT_EQ(mixer.currentTune(), -1);
    EXPECT_FALSE(mixer.isChannelPlaying(0));
    const std::vector<uint8_t> clip = vftest::vocFile(vftest::squareWave(100, 20));
    EXPECT_EQ(mixer.playSound(clip.data(), clip.size()), -1);
    calls.stop();
    // Without a device the clip cannot be played, and the failure is printed as a load error.
    EXPECT_EQ(calls.out().rfind("Erreur chargement VOC: ", 0), 0u) << calls.out();
}

// The audio a mixer starts ends with it: a mixer made afterwards picks its
// driver again rather than reusing the first one's.
TEST(HXMixer, AMixerMadeAfterAnotherWasShutPicksItsDriverAfresh)
{
    {
        const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        HXMixer first;
        vftest::OutputCapture quiet;
        first.init();
        quiet.stop();
        ASSERT_TRUE(first.isOpen());
        first.shutdown();
    }
    // The second mixer's init must fail with this driver, which shows the first shutdown really
    // closed the audio.
    const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    HXMixer second;
    vftest::OutputCapture capture;
    second.init();
    capture.stop();
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(capture.out().rfind("Erreur d'initialisation audio: ", 0), 0u) << capture.out();
}

// The sanitizer pass runs the unit tests with the leak check off (the
// libraries under some of them keep memory for good). The mixer's own tests
// leave nothing behind, so under AddressSanitizer each runs again here in a
// process of its own with the leak check on.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VF_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VF_ADDRESS_SANITIZER 1
#endif

TEST(MixerLeakCheck, ClipsPlayedToTheirEndHaltedRefusedOrLeftPlayingLeakNothing)
{
#ifndef VF_ADDRESS_SANITIZER
    GTEST_SKIP() << "needs a build with AddressSanitizer";
#else
    // Reads its own executable's path through /proc, so each test runs in a process of its own.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const char* test : {"MixerOnDummyDevice.AVocClipPlaysToItsEndAndItsChunkIsFreed",
                             "MixerOnDummyDevice.HaltsStopLoopingClipsAndABusyChannelIsReplaced",
                             "MixerOnDummyDevice.ClipsThatCannotPlayAreReportedAndNothingIsKept",
                             "MixerOnDummyDevice.ClipsStillPlayingAtShutdownAreFreedAndLaterCallsDoNothing",
                             "MixerThreads.MainThreadCallsWhileTheDeviceRendersNeitherDeadlockNorLoseChunks",
                             "HXMixer.ADeviceThatDoesNotOpenIsReportedAndNotRetried"}) {
        vftest::ProcessOptions options;
        // Exit code 23 marks a leak, so a clean run must end with 0.
        options.env = {{"ASAN_OPTIONS", "detect_leaks=1:exitcode=23"}};
        const vftest::ProcessResult result = vftest::runProcess(self, {std::string("--gtest_filter=") + test}, options);
        EXPECT_EQ(result.exitCode, 0) << test << "\n" << result.err;
        // Also requires exactly one passing test, so a filter matching nothing cannot pass
        // unnoticed.
        EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << test << "\n" << result.out;
    }
#endif
}

// --- With SDL's disk driver: what the game plays, read back ----------------

class MixerOnDiskDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        vftest::TreWriter tre;
        writeMusic(tre);
        dir.write("MUSIC.TRE", tre.build());
        AssetManager* assets = AssetManager::instance();
        assets->setBaseFolder(dir.path().string());
        assets->loadTreArchives({"MUSIC.TRE"});
        vftest::OutputCapture quiet;  // the sound-effect music is absent
        // Runs after the fixture's members are built, so the disk driver, output file and delay
        // variables are already set.
        mixer.init();
        quiet.stop();
        ASSERT_TRUE(mixer.isOpen());
    }
    // Waits until the device has written `seconds` more of audio.
    void playFor(double seconds)
    {
        // 4 bytes per stereo 16-bit frame. The 30-second cap keeps a stalled device from hanging
        // the test.
        const auto target = fileSize() + static_cast<uintmax_t>(seconds * kRate) * 4;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fileSize() < target && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    uintmax_t fileSize() const
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(output, error);
        // Before the device has created the file, its size counts as 0.
        return error ? 0 : size;
    }
    // Closes the device and reads what it wrote.
    std::vector<int16_t> played()
    {
        // Closes the device so all it has written is in the file before reading.
        mixer.shutdown();
        return vftest::readRawSamples(output);
    }
    // The first frame whose left sample exceeds `level`.
    static size_t onset(const std::vector<int16_t>& samples, int level)
    {
        // Even indices are left samples, so i / 2 is the frame.
        for (size_t i = 0; i + 1 < samples.size(); i += 2)
            if (std::abs(samples[i]) > level) return i / 2;
        return samples.size() / 2;
    }
    static vftest::AudioView span(const std::vector<int16_t>& samples, size_t frame, double from, double to)
    {
        const size_t first = frame + static_cast<size_t>(from * kRate);
        // Clamped to the data read, so a short recording gives a shorter or empty view.
        const size_t last = std::min(frame + static_cast<size_t>(to * kRate), samples.size() / 2);
        return {samples.data() + 2 * first, last > first ? last - first : 0, 2, 0};
    }

    vftest::TempDir dir;
    const std::filesystem::path output = dir / "played.raw";
    vftest::ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    vftest::ScopedEnv file{"SDL_DISKAUDIOFILE", output.c_str()};
    // Buffers written a little faster than real time.
    vftest::ScopedEnv delay{"SDL_DISKAUDIODELAY", "8"};
    HXMixer mixer;
};

TEST_F(MixerOnDiskDevice, AMenuTuneIsHeardAtItsPitchAndLevel)
{
    // Lets 0.2 s of silence reach the file before the tune, which the onset and first-window
    // checks below require.
    playFor(0.2);
    mixer.selectBank(0);
    mixer.playTune(1, -1);
    playFor(1.5);
    const std::vector<int16_t> samples = played();
    const size_t start = onset(samples, 500);
    ASSERT_LT(start, samples.size() / 2) << "nothing was heard";
    EXPECT_GT(start, static_cast<size_t>(0.15 * kRate)) << "silence before the tune";
    EXPECT_LT(vftest::peak(span(samples, 0, 0.0, 0.1)), 1);
    const vftest::AudioView tune = span(samples, start, 0.05, 1.2);
    // More than a second of tune is needed after its onset for the pitch and level checks.
    ASSERT_GT(tune.frames, static_cast<size_t>(kRate));
    EXPECT_NEAR(vftest::zeroCrossingFrequency(tune, kRate), keyHertz(69), keyHertz(69) * 0.005) << "A at 440 Hz";
    const double level = vftest::rms(tune);
    EXPECT_GT(level, 3000);
    EXPECT_LT(vftest::peak(tune), 32767) << "not clipped";
    // Both sides sound alike.
    EXPECT_NEAR(vftest::rms({tune.samples, tune.frames, 2, 1}), level, level * 0.01);
}

TEST_F(MixerOnDiskDevice, AVoiceClipIsHeardOnTopOfTheMusicStream)
{
    playFor(0.2);
    // 5000 samples with a period of 20, half a second at 500 Hz by the comment above.
    const std::vector<uint8_t> clip = vftest::vocFile(vftest::squareWave(5000, 20));  // half a second at 500 Hz
    ASSERT_GE(mixer.playSound(clip.data(), clip.size()), 0);
    playFor(0.8);
    const std::vector<int16_t> samples = played();
    const size_t start = onset(samples, 500);
    ASSERT_LT(start, samples.size() / 2) << "nothing was heard";
    const vftest::AudioView voice = span(samples, start, 0.05, 0.45);
    // The expected pitch is the clip rate as the VOC header stores it, over the 20-sample period.
    EXPECT_NEAR(vftest::zeroCrossingFrequency(voice, kRate), vftest::vocRate(10000) / 20, 5.0);
    EXPECT_GT(vftest::rms(voice), 2000);
    // Nothing but the clip sounded, so the file is near silent once its half second has passed.
    EXPECT_LT(vftest::peak(span(samples, start, 0.55, 0.75)), 200) << "silent once the clip has ended";
}

} // namespace
