/*
 * Tests the XMIDI sequencer by having it drive a MidiRecorder that logs each message with the tick
 * it came on. The fixture initialises the sequencer on the recorder, registers and starts
 * sequences built by the writer helpers, and advances playback by one service call per tick. From
 * the checks here, messages from the first service call after the recorder's ticks are zeroed are
 * stamped tick 0. Each test then compares the logged messages, or the sequencer's status, beat,
 * bar and volume queries, with values traced from the events it wrote.
 */
#include "audio/XMidiSequencer.h"

#include "support/MidiRecorder.h"
#include "support/OutputCapture.h"
#include "support/TimbreWriter.h"
#include "support/XmidiWriter.h"

#include <gtest/gtest.h>

#include <list>

using vftest::MidiRecorder;
using vftest::XmidiEvents;
using vftest::XmidiSequence;
using vftest::XmidiWriter;

namespace {

class XMidiSequencerTest : public ::testing::Test {
protected:
    // Tests that loop over rows call SetUp again to start each row on a freshly initialised
    // sequencer; `files` is not cleared, so buffers from earlier rows stay alive.
    void SetUp() override
    {
        driver.reset(nullptr);
        sequencer.init(&driver);
        // Clearing after init leaves out the channel defaults that init sends, so each test sees
        // only the messages its own sequence caused.
        driver.clear();
    }

    // Registers and starts sequence n of the bytes, which the test keeps alive.
    int play(std::vector<uint8_t> bytes, int n = 0)
    {
        // The sequencer is given a pointer into these bytes, so they must outlive playback. A
        // std::list never moves its elements when it grows, and emplace_back returns a reference
        // to the stored copy.
        const std::vector<uint8_t>& kept = files.emplace_back(std::move(bytes));
        const int handle = sequencer.registerSequence(kept.data(), kept.size(), n);
        sequencer.start(handle);
        return handle;
    }
    // Wraps a bare event stream in a file holding one sequence.
    int play(const XmidiEvents& events) { return play(XmidiWriter::single(events.bytes())); }
    // Runs n ticks of playback, one service call each.
    void services(int n)
    {
        for (int i = 0; i < n; ++i) sequencer.service();
    }

    MidiRecorder driver;
    XMidiSequencer sequencer;
    std::list<std::vector<uint8_t>> files;
};

}  // namespace

// Init sends nine controller defaults to channels 1 to 9, then a centred pitch bend to each
// channel and a program change to the first eight.
TEST_F(XMidiSequencerTest, InitSendsTheChannelDefaults)
{
    XMidiSequencer fresh;
    driver.clear();
    fresh.init(&driver);
    const auto& m = driver.messages;
    // 9 controllers × 9 channels = 81, plus 9 pitch bends, plus 8 program changes = 98 messages.
    ASSERT_EQ(m.size(), 9u * 9u + 9u + 8u);
    const uint8_t controllers[9] = {7, 1, 10, 11, 64, 114, 110, 111, 112};
    const uint8_t defaults[9] = {127, 0, 64, 127, 0, 0, 0, 0, 0};
    size_t i = 0;
    // Controller-major order: all nine channels get controller 7 before any channel gets
    // controller 1.
    for (int row = 0; row < 9; ++row)
        for (uint8_t c = 1; c <= 9; ++c, ++i) EXPECT_EQ(m[i], (MidiRecorder::Message{uint8_t(0xB0 | c), controllers[row], defaults[row], 0})) << i;
    // -1 marks channel 9, which gets a pitch bend but no program change.
    const int programs[9] = {68, 48, 95, 78, 41, 3, 110, 122, -1};
    for (uint8_t c = 1; c <= 9; ++c) {
        EXPECT_EQ(m[i++], (MidiRecorder::Message{uint8_t(0xE0 | c), 0, 64, 0}));
        if (programs[c - 1] >= 0) {
            EXPECT_EQ(m[i++], (MidiRecorder::Message{uint8_t(0xC0 | c), uint8_t(programs[c - 1]), 0, 0}));
        }
    }
}

// findSequence returns the byte offset of the nth XMID FORM, or -1 when there is none.
TEST_F(XMidiSequencerTest, FindsSequencesInFormsAndCatalogues)
{
    XmidiSequence first;
    first.events = XmidiEvents().note(1, 60, 100, 1).endOfTrack().bytes();
    XmidiSequence second;
    second.events = XmidiEvents().note(1, 72, 100, 1).endOfTrack().bytes();
    const std::vector<uint8_t> file = XmidiWriter::file({first, second});
    const std::vector<uint8_t> lone = XmidiWriter::form(first);
    const int64_t cat = XMidiSequencer::findSequence(file.data(), file.size(), 0);
    ASSERT_GT(cat, 0);  // after the leading directory FORM
    EXPECT_EQ(std::string(file.begin() + cat + 8, file.begin() + cat + 12), "XMID");
    // Both sequences' events have the same size, so each FORM in the catalogue is as long as the
    // lone FORM, and the second one starts lone.size() bytes after the first.
    EXPECT_EQ(XMidiSequencer::findSequence(file.data(), file.size(), 1), cat + static_cast<int64_t>(lone.size()));
    EXPECT_EQ(XMidiSequencer::findSequence(file.data(), file.size(), 2), -1);
    EXPECT_EQ(XMidiSequencer::findSequence(lone.data(), lone.size(), 0), 0);
    EXPECT_EQ(XMidiSequencer::findSequence(lone.data(), lone.size(), 1), -1);
    // 11 bytes is less than the 12 a FORM header needs for its tag, length and type, so nothing is
    // found.
    EXPECT_EQ(XMidiSequencer::findSequence(lone.data(), 11, 0), -1);
    std::vector<uint8_t> badTag = lone;
    badTag[0] = 'X';
    EXPECT_EQ(XMidiSequencer::findSequence(badTag.data(), badTag.size(), 0), -1);

    // Sequence 1 of the catalogue is the second FORM: its note plays.
    play(file, 1);
    services(2);
    EXPECT_EQ(driver.noteOnTicks(72), std::vector<int>{0});
    EXPECT_TRUE(driver.noteOnTicks(60).empty());
}

// A FORM with timbres but no event chunk cannot be registered. Handles are slot indices handed out
// in order until all kSlots are used.
TEST_F(XMidiSequencerTest, RegistrationNeedsAFreeSlotAndAnEventChunk)
{
    XmidiSequence noEvents;
    noEvents.timbres = std::vector<std::pair<uint8_t, uint8_t>>{{1, 0}};
    noEvents.withEvents = false;
    const std::vector<uint8_t> empty = XmidiWriter::form(noEvents);
    EXPECT_EQ(sequencer.registerSequence(empty.data(), empty.size(), 0), -1);

    const std::vector<uint8_t> song = XmidiWriter::single(XmidiEvents().endOfTrack().bytes());
    for (int i = 0; i < XMidiSequencer::kSlots; ++i) EXPECT_EQ(sequencer.registerSequence(song.data(), song.size(), 0), i);
    EXPECT_EQ(sequencer.registerSequence(song.data(), song.size(), 0), -1);
    EXPECT_EQ(sequencer.status(3), XMidiSequencer::kStopped);
    sequencer.release(3);  // not playing: freed at once
    EXPECT_EQ(sequencer.status(3), -1);
    // Slot 3 is the only free one after the release, so the next registration gets it back.
    EXPECT_EQ(sequencer.registerSequence(song.data(), song.size(), 0), 3);
    // Handles out of range make the queries return -1 instead of failing.
    EXPECT_EQ(sequencer.status(-1), -1);
    EXPECT_EQ(sequencer.barCount(8), -1);
    EXPECT_EQ(sequencer.volume(-5), -1);
}

// A duration of 0 acts as 1. For example, a duration of 5 with a wait of 3 gives a note on at tick
// 3 and a note off at tick 8.
TEST_F(XMidiSequencerTest, NoteOffComesDurationTicksAfterTheNoteOn)
{
    for (uint32_t duration : {0u, 1u, 5u, 200u}) {
        SCOPED_TRACE(duration);
        SetUp();
        driver.ticks = 0;
        play(XmidiEvents().wait(3).note(2, 64, 90, duration).wait(250).endOfTrack());
        services(260);
        ASSERT_EQ(driver.noteOnTicks(64), std::vector<int>{3});
        EXPECT_EQ(driver.noteOffTicks(64), std::vector<int>{3 + static_cast<int>(duration == 0 ? 1 : duration)});
        // 0x92 is a note on for channel 2, sent with the event's velocity of 90.
        EXPECT_EQ(driver.withStatus(0x92).front(), (MidiRecorder::Message{0x92, 64, 90, 3}));
    }
}

TEST_F(XMidiSequencerTest, IntervalsCountTicksAndZeroActsAsOne)
{
    // interval(0) advances one tick, as interval(1) does. Notes 60, 61 and 62 therefore start at
    // ticks 0, 1 and 2, and the wait of 300 puts note 63 at 302.
    play(XmidiEvents().note(1, 60, 100, 1).interval(0).note(1, 61, 100, 1).interval(1).note(1, 62, 100, 1).wait(300).note(1, 63, 100, 1).endOfTrack());
    // The first registration after SetUp takes slot 0.
    const int handle = 0;
    services(310);
    EXPECT_EQ(driver.noteOnTicks(60), std::vector<int>{0});
    EXPECT_EQ(driver.noteOnTicks(61), std::vector<int>{1});
    EXPECT_EQ(driver.noteOnTicks(62), std::vector<int>{2});
    EXPECT_EQ(driver.noteOnTicks(63), std::vector<int>{302});
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kEnded);
}

// These rows imply 120 ticks a second: 60 ticks per beat at 120 beats a minute. A denominator
// exponent of 3 means eighth-note beats (30 ticks), tempo 250000 µs doubles the speed, and 2/2 has
// half-note beats (120 ticks).
TEST_F(XMidiSequencerTest, BeatsAndBarsFollowTempoAndTimeSignatureButEventsDoNot)
{
    struct Row {
        const char* name;
        XmidiEvents head;
        int firstBeat;          // the tick (1-based) on which the first beat counts
        // The extra tick in the allowed gap absorbs rounding when ticks per beat is not a whole
        // number.
        int beatTicks;          // ticks between later beats (or one more)
        int beatsPerBar;
    };
    const Row rows[] = {
        {"4/4 at 120 per minute", XmidiEvents(), 60, 60, 4},
        {"6/8", XmidiEvents().timeSignature(6, 3), 31, 30, 6},
        {"tempo doubled", XmidiEvents().tempo(250000), 30, 30, 4},
        {"2/2", XmidiEvents().timeSignature(2, 1), 121, 120, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        driver.ticks = 0;
        XmidiEvents events = row.head;
        const int handle = play(events.wait(100).note(1, 60, 100, 1).wait(2000).endOfTrack());
        std::vector<int> beatTicks;
        int lastBeat = 0;
        int lastBar = 0;
        for (int tick = 1; tick <= 1500; ++tick) {
            sequencer.service();
            const int beat = sequencer.beat(handle);
            const int bar = sequencer.barCount(handle);
            // The tick is recorded whenever the beat or the bar changes, so a beat that wraps to a
            // new bar is counted too.
            if (beat != lastBeat || bar != lastBar) beatTicks.push_back(tick);
            if (bar != lastBar) {
                EXPECT_EQ(lastBeat, row.beatsPerBar - 1) << "a bar ends after its last beat";
            }
            lastBeat = beat;
            lastBar = bar;
        }
        ASSERT_GE(beatTicks.size(), 8u);
        EXPECT_EQ(beatTicks[0], row.firstBeat);
        for (size_t i = 1; i < beatTicks.size(); ++i) {
            const int gap = beatTicks[i] - beatTicks[i - 1];
            EXPECT_TRUE(gap == row.beatTicks || gap == row.beatTicks + 1) << i << ": " << gap;
        }
        // Every recorded change is one beat, so whole bars are the beat count divided by beats per
        // bar, rounded down.
        EXPECT_EQ(sequencer.barCount(handle), static_cast<int>(beatTicks.size()) / row.beatsPerBar);
        // The note is waited for in ticks, so it starts at tick 100 whatever the tempo or time
        // signature.
        EXPECT_EQ(driver.noteOnTicks(60), std::vector<int>{100}) << "the event timing never changes";
    }
}

// With 60-tick beats, beats come at ticks 60 and 120, so beat reads 2 after 130 ticks. Controller
// 118 on tick 131 sets it back to 0, and 60 ticks later it reads 1.
TEST_F(XMidiSequencerTest, ClearBeatControllerRestartsTheCount)
{
    const int handle = play(XmidiEvents().wait(130).controller(1, 118, 0).wait(300).endOfTrack());
    services(130);
    EXPECT_EQ(sequencer.beat(handle), 2);
    services(1);
    EXPECT_EQ(sequencer.beat(handle), 0);
    services(60);
    EXPECT_EQ(sequencer.beat(handle), 1);
}

TEST_F(XMidiSequencerTest, DamagedTimingValuesStayBounded)
{
    // A huge note value and a tempo of 0: a beat on every tick at most, no overflow.
    const int handle = play(XmidiEvents().timeSignature(4, 40).tempo(0).wait(2000).endOfTrack());
    // With at most one beat per tick, 1000 ticks give 999 beat changes, which is 249 whole bars of
    // 4.
    services(1000);
    EXPECT_EQ(sequencer.barCount(handle), 999 / 4);
    // This second sequence plays alongside the first in its own slot.
    const int second = play(XmidiEvents().timeSignature(3, 9).wait(100).endOfTrack());
    services(20);
    // 20 ticks at one beat every 2 ticks give about 10 beats, which is 3 whole bars of 3.
    EXPECT_EQ(sequencer.barCount(second), 3);  // a beat every 2 ticks at the largest note value
}

TEST_F(XMidiSequencerTest, ForNextLoopsPlayTheirBodyCountTimes)
{
    struct Row {
        uint8_t count;
        uint8_t nextValue;
        std::vector<int> bodyTicks;
        int afterTick;
    };
    // Tracing count 3: the body note starts at ticks 0, 10 and 20, and the note after the loop
    // starts at 30.
    const Row rows[] = {
        {2, 127, {0, 10}, 20},
        {1, 127, {0}, 10},
        {3, 64, {0, 10, 20}, 30},
        {2, 0, {0}, 10},  // a NEXT below 64 is ignored
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "count " << int(row.count) << " next " << int(row.nextValue));
        SetUp();
        driver.ticks = 0;
        // The loop controllers frame the body, so the note after loopEnd plays only once the count
        // runs out.
        play(XmidiEvents().loopStart(1, row.count).note(1, 60, 100, 1).wait(10).loopEnd(1, row.nextValue).note(1, 70, 100, 1).wait(5).endOfTrack());
        services(100);
        EXPECT_EQ(driver.noteOnTicks(60), row.bodyTicks);
        EXPECT_EQ(driver.noteOnTicks(70), std::vector<int>{row.afterTick});
        EXPECT_TRUE(driver.withStatus(0xB0, true).empty()) << "loop controllers are not sent";
    }
}

TEST_F(XMidiSequencerTest, NestedLoopsAndEndlessLoops)
{
    // The inner loop of 3 runs inside the outer loop of 2, so note 60 plays 6 times and note 61
    // plays 2 times.
    play(XmidiEvents().loopStart(1, 2).loopStart(1, 3).note(1, 60, 100, 1).wait(2).loopEnd(1).note(1, 61, 100, 1).wait(2).loopEnd(1).endOfTrack());
    services(40);
    EXPECT_EQ(driver.noteOnTicks(60).size(), 6u);
    EXPECT_EQ(driver.noteOnTicks(61).size(), 2u);

    SetUp();
    driver.ticks = 0;
    // A count of 0 loops without end. With one pass every 10 ticks, 1000 ticks give 100 notes and
    // the sequence never ends.
    const int handle = play(XmidiEvents().loopStart(1, 0).note(1, 62, 100, 1).wait(10).loopEnd(1).endOfTrack());
    services(1000);
    EXPECT_EQ(driver.noteOnTicks(62).size(), 100u);
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kPlaying);
}

TEST_F(XMidiSequencerTest, AnEndlessLoopWithoutIntervalsCannotHoldATick)
{
    // Without a wait the loop never gives up a tick. The per-tick event cap is what makes each
    // service call return.
    const int handle = play(XmidiEvents().loopStart(1, 0).note(1, 62, 100, 0).loopEnd(1).endOfTrack());
    services(3);  // each call returns
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kPlaying);
    const size_t notes = driver.noteOnTicks(62).size();
    EXPECT_GT(notes, 0u);
    // At most kMaxEventsPerTick events are read per call, which bounds the notes over 3 calls.
    EXPECT_LE(notes, 3u * XMidiSequencer::kMaxEventsPerTick);
}

// Thirty-three notes are started on one tick, each held for 500 ticks. The last one, key 72, must
// first end the oldest, key 40.
TEST_F(XMidiSequencerTest, AThirtyThirdHeldNoteEndsTheFirst)
{
    XmidiEvents events;
    for (uint8_t k = 0; k < 33; ++k) events.note(1, static_cast<uint8_t>(40 + k), 100, 500);
    play(events.wait(600).endOfTrack());
    services(1);
    const auto& m = driver.messages;
    auto index = [&m](uint8_t status, uint8_t key) {
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].status == status && m[i].data1 == key) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(index(0x81, 40), 0);
    // The note off for key 40 is sent before the note on for key 72 that displaced it.
    EXPECT_LT(index(0x81, 40), index(0x91, 72));
    services(600);
    // Once key 40 has been ended early, no second note off is sent for it when its 500 ticks run
    // out.
    EXPECT_EQ(driver.noteOffTicks(40).size(), 1u) << "one note off, not a second one at its end";
    EXPECT_EQ(driver.noteOffTicks(72), std::vector<int>{500});
}

TEST_F(XMidiSequencerTest, VolumeScalesControllerSevenAndFadesOverTheirTime)
{
    const int handle = play(XmidiEvents().controller(3, 7, 100).wait(5).controller(3, 7, 100).wait(1000).endOfTrack());
    services(1);
    EXPECT_EQ(driver.withStatus(0xB3).back(), (MidiRecorder::Message{0xB3, 7, 100, 0}));
    // A fade with a time of 0 sets the volume at once and resends controller 7 scaled: 100 × 50 /
    // 100 = 50.
    sequencer.fade(handle, 50, 0);
    EXPECT_EQ(sequencer.volume(handle), 50);
    EXPECT_EQ(driver.withStatus(0xB3).back(), (MidiRecorder::Message{0xB3, 7, 50, 0}));
    services(5);
    EXPECT_EQ(driver.withStatus(0xB3).back(), (MidiRecorder::Message{0xB3, 7, 50, 0})) << "the event's 100 is scaled";
    sequencer.fade(handle, 100, 0);
    EXPECT_EQ(driver.withStatus(0xB3).back(), (MidiRecorder::Message{0xB3, 7, 100, 0}));

    // A fade down of one second takes about 120 ticks, like a fade up.
    sequencer.fade(handle, 0, 1000);
    int silentAfter = -1;
    for (int tick = 1; tick <= 300 && silentAfter < 0; ++tick) {
        sequencer.service();
        if (tick == 60) {
            EXPECT_NEAR(sequencer.volume(handle), 50, 2);
        }
        if (sequencer.volume(handle) == 0) silentAfter = tick;
    }
    EXPECT_NEAR(silentAfter, 121, 2);
    EXPECT_EQ(driver.withStatus(0xB3).back().data2, 0);
    // 500 ms is about 60 ticks, so the volume is back at full within 70 ticks.
    sequencer.fade(handle, 100, 500);
    services(70);
    EXPECT_EQ(sequencer.volume(handle), 100);
}

TEST_F(XMidiSequencerTest, StopStartAndReleaseOfAPlayingSequence)
{
    const std::vector<uint8_t> song =
        XmidiWriter::single(XmidiEvents().controller(1, 64, 127).note(1, 60, 100, 50).wait(20).endOfTrack().bytes());
    const int handle = play(song);
    services(5);
    // Stopping ends the held note at once instead of at its duration of 50.
    sequencer.stop(handle);
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kStopped);
    EXPECT_EQ(driver.noteOffTicks(60), std::vector<int>{5});
    EXPECT_EQ(driver.withStatus(0xB1).back(), (MidiRecorder::Message{0xB1, 64, 0, 5})) << "the sequence's sustain is let go";

    // Restarting plays from the first event, so the note starts again on the next tick, which is
    // stamped 5.
    sequencer.start(handle);  // from the top
    services(1);
    EXPECT_EQ(driver.noteOnTicks(60), (std::vector<int>{0, 5}));
    // Releasing a playing sequence defers the freeing to its end of track, about 20 ticks later.
    sequencer.release(handle);  // playing: freed at its end of track
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kPlaying);
    services(25);
    EXPECT_EQ(sequencer.status(handle), -1);

    const int again = play(song);
    services(25);
    EXPECT_EQ(sequencer.status(again), XMidiSequencer::kEnded);
    // A sequence that has ended can be started again.
    sequencer.start(again);
    EXPECT_EQ(sequencer.status(again), XMidiSequencer::kPlaying);
}

TEST_F(XMidiSequencerTest, ChannelLockMutesOtherSequencesAndUnlockRestoresTheChannel)
{
    // A takes a channel for its logical channel 2; B plays on channel 8.
    const int a = play(XmidiEvents().controller(2, 110, 127).note(2, 60, 100, 50).wait(20).controller(2, 110, 0).wait(30).endOfTrack());
    // B's events are cached while its channel is locked, and the sequencer resends them at unlock.
    const int b = play(XmidiEvents().wait(5).note(8, 70, 100, 5).controller(8, 7, 90).program(8, 33).wait(30).note(8, 72, 100, 5).wait(5).endOfTrack());
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    services(40);
    // Channel 8 was chosen (all empty: the highest wins); A's notes go there.
    EXPECT_EQ(driver.withStatus(0x98).front(), (MidiRecorder::Message{0x98, 60, 100, 0}));
    EXPECT_EQ(driver.withStatus(0xB8).front(), (MidiRecorder::Message{0xB8, 64, 0, 0}));
    EXPECT_TRUE(driver.noteOnTicks(70).empty()) << "B's channel 8 is muted while locked";

    // The unlock at tick 20: A's note ends, then the channel is reset and restored.
    std::vector<MidiRecorder::Message> at20;
    for (const auto& m : driver.messages)
        if (m.tick == 20) at20.push_back(m);
    ASSERT_GE(at20.size(), 3u);
    // A's note, held for 50 ticks, is cut at the unlock. Then sustain off and all notes off
    // (controller 123) reset the channel before B's state comes back.
    EXPECT_EQ(at20[0], (MidiRecorder::Message{0x88, 60, 0, 20}));
    EXPECT_EQ(at20[1], (MidiRecorder::Message{0xB8, 64, 0, 20}));
    EXPECT_EQ(at20[2], (MidiRecorder::Message{0xB8, 123, 0, 20}));
    auto restored = [&at20](uint8_t status, uint8_t d1, uint8_t d2) {
        for (const auto& m : at20)
            if (m == MidiRecorder::Message{status, d1, d2, 0}) return true;
        return false;
    };
    EXPECT_TRUE(restored(0xB8, 7, 90)) << "B's volume, cached while muted";
    EXPECT_TRUE(restored(0xC8, 33, 0)) << "B's program";
    EXPECT_TRUE(restored(0xE8, 0, 64));
    // B's second note comes after 5 + 30 ticks and sounds again on the restored channel 8.
    EXPECT_EQ(driver.noteOnTicks(72), std::vector<int>{35});
}

TEST_F(XMidiSequencerTest, ProtectedChannelsAreLockedLast)
{
    // Controller 111 protects channel 8 for the lock that controller 110 then asks for on channel
    // 1.
    play(XmidiEvents().controller(8, 111, 127).note(7, 50, 100, 100).controller(1, 110, 127).note(1, 60, 100, 5).wait(10).endOfTrack());
    services(2);
    // 8 is protected and 7 holds a note: 6 is the emptiest free channel.
    EXPECT_EQ(driver.withStatus(0x96).front(), (MidiRecorder::Message{0x96, 60, 100, 0}));
}

// Each (patch, bank) pair is reported as bank × 256 + patch, so {5, 0} gives 0x0005 and {6, 1}
// gives 0x0106.
TEST_F(XMidiSequencerTest, MissingTimbresAreListedWithinTheirChunk)
{
    // The count claims 200 pairs; only two lie in the chunk.
    std::vector<uint8_t> song = XmidiWriter::single(XmidiEvents().endOfTrack().bytes(), {{5, 0}, {6, 1}});
    ASSERT_EQ(std::string(song.begin() + 12, song.begin() + 16), "TIMB");
    // Byte 20 follows the TIMB tag and its 4-byte length: it is the pair count, set here far past
    // the two pairs the chunk holds.
    song[20] = 200;
    const int handle = play(song);
    EXPECT_EQ(sequencer.nextMissingTimbre(handle), 0x0005);
    const std::vector<uint8_t> timbre = vftest::StandardTimbre{}.bytes();
    driver.installTimbre(0, 5, timbre.data(), timbre.size());
    EXPECT_EQ(sequencer.nextMissingTimbre(handle), 0x0106);
    driver.installTimbre(1, 6, timbre.data(), timbre.size());
    EXPECT_EQ(sequencer.nextMissingTimbre(handle), XMidiSequencer::kNoMissingTimbre);
    // A handle with no registered sequence reports nothing missing.
    EXPECT_EQ(sequencer.nextMissingTimbre(7), XMidiSequencer::kNoMissingTimbre);
}

// The bank holds patches 5 and 7 of bank 0, and the song needs 5, 6 and 7.
TEST_F(XMidiSequencerTest, LoadWithTimbresInstallsWhatTheBankHas)
{
    const std::vector<uint8_t> timbre = vftest::StandardTimbre{}.bytes();
    const std::vector<uint8_t> bankBytes = vftest::TimbreBankWriter().add(0, 5, timbre).add(0, 7, timbre).build();
    const TimbreBank bank{bankBytes.data(), bankBytes.size()};
    const std::vector<uint8_t>& song = files.emplace_back(XmidiWriter::single(XmidiEvents().note(1, 60, 100, 5).wait(10).endOfTrack().bytes(), {{5, 0}, {6, 0}, {7, 0}}));

    vftest::OutputCapture capture;
    int error = 0;
    // Patch 5 is installed and patch 6 is missing, so error is set to 4 and a line is printed. The
    // sequence is still registered and started.
    const int handle = sequencer.loadWithTimbres(bank, song.data(), song.size(), &error);
    capture.stop();
    EXPECT_GE(handle, 0);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(capture.out(), "TKMusicSequencer : timbre absent de la bibliotheque (banque 0, patch 6)\n");
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kPlaying) << "the tune starts all the same";
    EXPECT_TRUE(driver.hasTimbre(0, 5));
    EXPECT_FALSE(driver.hasTimbre(0, 7)) << "the search ends at the first missing timbre";

    error = 0;
    // With no data the load fails with error 3, and bytes that are not an XMID FORM also give -1.
    EXPECT_EQ(sequencer.loadWithTimbres(bank, nullptr, 0, &error), -1);
    EXPECT_EQ(error, 3);
    const std::vector<uint8_t> junk(40, 'x');
    EXPECT_EQ(sequencer.loadWithTimbres(bank, junk.data(), junk.size(), &error), -1);
}

TEST_F(XMidiSequencerTest, EventsStopAtTheEndOfTheirChunk)
{
    // The first sequence has no end of track: it must not run into the second.
    XmidiSequence first;
    // Without an end of track the first sequence runs out at its chunk's end and is marked ended,
    // so note 72 from the next FORM never plays.
    first.events = XmidiEvents().note(1, 60, 100, 1).wait(3).bytes();
    XmidiSequence second;
    second.events = XmidiEvents().note(1, 72, 100, 1).endOfTrack().bytes();
    const int handle = play(XmidiWriter::catalogue({first, second}));
    services(10);
    EXPECT_EQ(driver.noteOnTicks(60), std::vector<int>{0});
    EXPECT_TRUE(driver.noteOnTicks(72).empty());
    EXPECT_EQ(sequencer.status(handle), XMidiSequencer::kEnded);

    // Cut in the middle of a note: the sequence ends, nothing is read past the data.
    std::vector<uint8_t> cut = XmidiWriter::single(XmidiEvents().wait(2).note(1, 61, 100, 1).bytes());
    // Dropping the last two bytes cuts the note event short, and playback ends there.
    cut.resize(cut.size() - 2);
    const int truncated = play(cut);
    services(5);
    EXPECT_EQ(sequencer.status(truncated), XMidiSequencer::kEnded);
}

TEST_F(XMidiSequencerTest, OtherEventsAreForwardedOrSkipped)
{
    play(XmidiEvents()
             .sysex({1, 2, 3, 4})
             .meta(0x01, {'t', 'e', 'x', 't'})
             .keyPressure(4, 60, 30)
             .channelPressure(4, 20)
             .bend(4, 1, 70)
             .program(4, 12)
             .controller(4, 10, 30)
             .controller(4, 115, 1)
             .note(4, 65, 80, 2)
             .wait(5)
             .endOfTrack());
    services(6);
    // Key pressure, channel pressure, pitch bend, program and controller 10 are forwarded as they
    // stand. Controller 115 is missing from the list, so it is not forwarded, and the note's
    // duration of 2 becomes a note off at tick 2.
    const std::vector<MidiRecorder::Message> expected = {
        {0xA4, 60, 30, 0}, {0xD4, 20, 0, 0}, {0xE4, 1, 70, 0}, {0xC4, 12, 0, 0}, {0xB4, 10, 30, 0}, {0x94, 65, 80, 0}, {0x84, 65, 0, 2}};
    std::vector<MidiRecorder::Message> channel4;
    // Only channel 4 messages are kept, because the low nibble of the status byte is the channel.
    for (const auto& m : driver.messages)
        if ((m.status & 0x0F) == 4) channel4.push_back(m);
    EXPECT_EQ(channel4, expected);
}
