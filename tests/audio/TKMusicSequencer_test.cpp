/*
 * Checks how TKMusicSequencer plays the tunes of a MusicSet through an XMidiSequencer. It switches
 * tunes on bar lines, through transition tracks picked from per-pair entry lists, and queues
 * MusicEvents that callers drain with popEvent. The fixture drives it the way the mixer does: one
 * update per 20 Hz step, then six XMidiSequencer services. A MidiRecorder stands in as the driver
 * and records the tick of each note on. Going by the tests, an event's first field is 0 for a
 * transition start, 1 for a tune start, 2 for a tune end and 3 for a stop. The other fields are
 * the tune, the previous tune, the transition index and the bar count. The MusicChain tests then
 * render the whole chain through the OPL3 emulator to check pitches, timing on bar lines and the
 * fade.
 */
#include "audio/TKMusicSequencer.h"

#include "audio/AdLibDriver.h"
#include "audio/HXMusic.h"
#include "audio/MusicSet.h"
#include "audio/Opl3Emulator.h"
#include "audio/XMidiSequencer.h"
#include "data/AssetManager.h"
#include "support/AudioMeasure.h"
#include "support/MidiRecorder.h"
#include "support/MusicEventPrint.h"
#include "support/MusicBankWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TimbreWriter.h"
#include "support/TreWriter.h"
#include "support/XmidiWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include <ostream>

using vftest::MidiRecorder;
using vftest::XmidiEvents;
using vftest::XmidiWriter;

namespace {

// Bars of 4 beats at 240 per minute: a bar lasts about 60 ticks, 10 steps.
constexpr uint32_t kQuarter = 125000;

// Tune t sounds key 60 + t on channel 1 for ever (or for `beats` beats).
std::vector<uint8_t> tune(int t, int beats = -1)
{
    // Each beat is a 10-tick note followed by a 15-tick wait, so beat b starts at tick 15·b.
    XmidiEvents e;
    e.tempo(kQuarter);
    const uint8_t key = static_cast<uint8_t>(60 + t);
    if (beats < 0) {
        // With no beat count, the single beat sits inside a loop with count 0, which the tests
        // treat as endless.
        e.loopStart(1, 0).note(1, key, 100, 10).wait(15).loopEnd(1);
    } else {
        // A bounded tune ends after beats × 15 ticks; tune(1, 3) ends at tick 45, about 8 steps.
        for (int b = 0; b < beats; ++b) e.note(1, key, 100, 10).wait(15);
    }
    return XmidiWriter::single(e.endOfTrack().bytes());
}

// Transition n sounds key 90 + n on channel 2 for 20 ticks.
std::vector<uint8_t> transitionTrack(int n)
{
    // In entry lists a byte n selects transitionTracks[n - 1], so byte 0x01 plays transition 1,
    // which sounds key 91.
    return XmidiWriter::single(XmidiEvents().note(2, static_cast<uint8_t>(90 + n), 100, 5).wait(20).endOfTrack().bytes());
}

class TKMusicSequencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp also runs again inside the looped tests, so every round starts from a freshly
        // initialised driver, sequencer and set.
        driver.reset(nullptr);
        xmidi.init(&driver);
        tunes.init(&xmidi, TimbreBank{});
        // Drops whatever init sent to the recorder, so note ticks seen by the tests come only from
        // the tunes.
        driver.clear();
        set.tuneCount = 3;
        set.cycleLengths = {4, 4, 4};
        set.startEntries = {0, 0, 0};
        // The table is 3×3, indexed from * 3 + to. Every pair starts with no transition, and
        // transition() fills in single pairs.
        set.transitionTable.assign(9, MusicSet::kNoTransition);
        set.entryLists.clear();
        set.tuneTracks.clear();
        set.transitionTracks.clear();
        for (int t = 0; t < 3; ++t) set.tuneTracks.push_back(tune(t));
        for (int n = 1; n <= 2; ++n) set.transitionTracks.push_back(transitionTrack(n));
        set.hasTransitions = true;
    }
    // One 20 Hz step: the tune sequencer, then six 120 Hz services.
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // update runs before the services, so a bar line counted during one step's services is
            // acted on by the next step's update.
            tunes.update();
            for (int s = 0; s < 6; ++s) xmidi.service();
        }
    }
    std::vector<MusicEvent> drain()
    {
        std::vector<MusicEvent> out;
        MusicEvent e;
        while (tunes.popEvent(e)) out.push_back(e);
        return out;
    }
    int bars() const { return xmidi.barCount(tunes.currentSequence().handle); }
    // Steps until the playing tune has counted `count` bars.
    void stepToBar(int count)
    {
        // The guard caps the wait at 1000 steps. If the bar never comes, the ASSERT that follows
        // fails instead of the loop hanging.
        for (int guard = 0; guard < 1000 && bars() < count; ++guard) step();
        ASSERT_EQ(bars(), count);
    }
    void transition(int from, int to, std::vector<uint8_t> list)
    {
        // The table entry gets the index that the new list will have once it is appended.
        set.transitionTable[from * 3 + to] = static_cast<uint8_t>(set.entryLists.size());
        set.entryLists.push_back(std::move(list));
    }
    // Starts tune A and lets it reach its first bar line.
    void playFirstBar(int a)
    {
        tunes.setBank(&set);
        tunes.requestTune(a);
        step();
        stepToBar(1);
        // Throwing away the start event and the recorded notes leaves the checks only with what
        // follows the first bar line.
        drain();
        driver.clear();
    }
    // The tick of the first note on of the key, or -1.
    int firstNoteOn(uint8_t key) const
    {
        // Ticks come from the recorder's clock, which advances with the services.
        const std::vector<int> ticks = driver.noteOnTicks(key);
        return ticks.empty() ? -1 : ticks.front();
    }
    int lastNoteOn(uint8_t key) const
    {
        const std::vector<int> ticks = driver.noteOnTicks(key);
        return ticks.empty() ? -1 : ticks.back();
    }

    MidiRecorder driver;
    XMidiSequencer xmidi;
    TKMusicSequencer tunes;
    MusicSet set;
};

}  // namespace

TEST_F(TKMusicSequencerTest, ATuneStartsAtOnceAndReportsItsEndOnce)
{
    // Tune 1 lasts three beats, 45 ticks, so it is still sounding after 5 steps and has ended well
    // before 15.
    set.tuneTracks[1] = tune(1, 3);
    tunes.setBank(&set);
    tunes.requestTune(1);
    step();
    EXPECT_EQ(tunes.state(), TKMusicSequencer::Playing);
    // Start of tune 1, with no previous tune and no transition.
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{1, 1, -1, -1, 0}}));
    EXPECT_EQ(firstNoteOn(61), 0);
    tunes.requestTune(1);  // already playing: nothing changes
    step(4);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(tunes.isFinished());
    // After ten more steps, 90 ticks have passed; the end is reported once and the following steps
    // add nothing.
    step(10);
    EXPECT_TRUE(tunes.isFinished());
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{2, 1, -1, -1, 0}}));
    step(10);
    EXPECT_TRUE(drain().empty());
}

TEST_F(TKMusicSequencerTest, ATransitionWaitsForTheBarLineAndCarriesTheBarCount)
{
    // Five bytes of 0x01: whichever position the bar count picks, the pair 0→1 uses transition 1.
    transition(0, 1, {0x01, 0x01, 0x01, 0x01, 0x01});
    playFirstBar(0);
    tunes.requestTune(1);
    int barsBefore = bars();
    bool started = false;
    // The loop runs update and the services by hand so that the bar count just before each update
    // can be recorded.
    for (int i = 0; i < 40 && !started; ++i) {
        const int barsNow = bars();
        tunes.update();
        const std::vector<MusicEvent> events = drain();
        if (!events.empty()) {
            started = true;
            // The transition starts on the first update that sees bar 2, and its event carries
            // that bar count.
            EXPECT_EQ(barsNow, 2);
            EXPECT_EQ(barsBefore, 1) << "the step before still saw the old bar";
            EXPECT_EQ(events.front(), (MusicEvent{0, 1, 0, 0, 2}));
        }
        barsBefore = barsNow;
        for (int s = 0; s < 6; ++s) xmidi.service();
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(tunes.state(), TKMusicSequencer::PlayingTransition);
    step(5);  // the transition track lasts 20 ticks
    EXPECT_EQ(tunes.state(), TKMusicSequencer::Playing);
    EXPECT_EQ(tunes.currentTune(), 1);
    // Once the transition track ends, tune 1 starts with tune 0 as the previous tune and no
    // transition index.
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{1, 1, 0, -1, 0}}));
    EXPECT_GE(firstNoteOn(91), 0);
    EXPECT_GT(firstNoteOn(61), firstNoteOn(91));
}

TEST_F(TKMusicSequencerTest, TheKeepBitLetsTheOldTuneSoundThroughTheTransition)
{
    // 0x81 is transition 1 with the keep bit 0x80 set; 0x01 is the same transition without it.
    for (const uint8_t byte : {uint8_t(0x81), uint8_t(0x01)}) {
        SCOPED_TRACE(int(byte));
        SetUp();
        // Starts each round's tick count at zero, so the rounds can be compared.
        driver.ticks = 0;
        transition(0, 1, {byte, byte, byte, byte});
        playFirstBar(0);
        tunes.requestTune(1);
        step(20);
        const int transitionStart = firstNoteOn(91);
        const int tuneStart = firstNoteOn(61);
        ASSERT_GE(transitionStart, 0);
        ASSERT_GT(tuneStart, transitionStart);
        if (byte & 0x80) {
            // With the keep bit, tune 0 (key 60) still sounds after the transition begins, but not
            // after tune 1 starts.
            EXPECT_GT(lastNoteOn(60), transitionStart) << "A plays on during the transition";
            EXPECT_LE(lastNoteOn(60), tuneStart);
        } else {
            EXPECT_LE(lastNoteOn(60), transitionStart) << "A stops when the transition starts";
        }
    }
}

TEST_F(TKMusicSequencerTest, NoTransitionSwitchesDirectlyOnTheBarLine)
{
    struct Row {
        const char* name;
        bool inTable;
        std::vector<uint8_t> list;
    };
    // Three ways to have no transition. First, the table entry is left at kNoTransition. Second,
    // the picked position lies past a two-byte list: after bar 1 it is 1 % 4 + 1 = 2. Third, the
    // byte is 0.
    const Row rows[] = {{"table entry 255", false, {}}, {"position past the list", true, {0x01, 0x01}}, {"byte 0", true, {0, 0, 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        if (row.inTable) transition(0, 2, row.list);
        playFirstBar(0);
        tunes.requestTune(2);
        step();
        // A request without a transition still waits for the bar line before switching.
        EXPECT_EQ(tunes.state(), TKMusicSequencer::WaitingForBarLine);
        stepToBar(2);
        step();
        // The switch reports a plain tune start from tune 0, and no transition track is played
        // (key 91 never sounds).
        EXPECT_EQ(drain(), (std::vector<MusicEvent>{{1, 2, 0, -1, 0}}));
        EXPECT_EQ(tunes.currentTune(), 2);
        EXPECT_EQ(firstNoteOn(91), -1);
        EXPECT_GE(firstNoteOn(62), 0);
    }
}

TEST_F(TKMusicSequencerTest, ThePositionComesFromTheBarInTheCycleOrTheStartEntry)
{
    struct Row {
        uint8_t cycle;
        uint8_t startEntry;
        int requestAtBar;
        int transitionIndex;
    };
    // For cycle length c and bar mark b, the position is b % c + 1 unless that remainder is 0 or c
    // is 0; then the tune's start entry is used. Bytes are 1-based, so the reported index is the
    // byte minus 1.
    const Row rows[] = {
        {4, 0, 1, 2},  // bar mark 1: position 1 % 4 + 1 = 2
        {4, 1, 4, 1},  // bar mark 4 % 4 = 0: the start entry 1
        {0, 0, 1, 0},  // no cycle: the start entry 0
        {4, 0, 2, 0},  // bar mark 2: position 3 names transition 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "cycle " << int(row.cycle) << " bar " << row.requestAtBar);
        SetUp();
        // Three transition tracks; list position p names transition p + 1 (positions 0 to 2), then 1.
        set.transitionTracks.push_back(transitionTrack(3));
        // Pair 0→1 gets five positions that name transitions 1, 2, 3, 1 and 2.
        transition(0, 1, {0x01, 0x02, 0x03, 0x01, 0x02});
        set.cycleLengths[0] = row.cycle;
        set.startEntries[0] = row.startEntry;
        tunes.setBank(&set);
        tunes.requestTune(0);
        step();
        stepToBar(row.requestAtBar);
        drain();
        tunes.requestTune(1);
        step();
        stepToBar(row.requestAtBar + 1);
        step();
        const std::vector<MusicEvent> events = drain();
        ASSERT_FALSE(events.empty());
        // The event's bar field is the bar count at the switching bar line, one past the bar at
        // the request.
        EXPECT_EQ(events.front(), (MusicEvent{0, 1, 0, row.transitionIndex, row.requestAtBar + 1}));
    }
}

TEST_F(TKMusicSequencerTest, AnUnknownTransitionNumberDropsTheRequest)
{
    struct Row {
        uint8_t byte;
        bool tuneGoesOn;
    };
    // Transition 3 does not exist (two tracks); 0x80 names no track at all.
    for (const Row& row : {Row{0x03, false}, Row{0x83, true}, Row{0x80, true}}) {
        SCOPED_TRACE(int(row.byte));
        SetUp();
        // Unlike byte 0, which switches directly, 0x80 is reported as a bad transition.
        transition(0, 1, {row.byte, row.byte, row.byte, row.byte});
        playFirstBar(0);
        tunes.requestTune(1);
        stepToBar(2);
        step();
        // After a bad transition byte the request is dropped: the state stays Playing and both the
        // requested and the current tune go back to 0.
        EXPECT_EQ(tunes.lastError(), TKMusicSequencer::BadTransition);
        EXPECT_EQ(tunes.state(), TKMusicSequencer::Playing);
        EXPECT_EQ(tunes.requestedTune(), 0);
        EXPECT_EQ(tunes.currentTune(), 0);
        driver.clear();
        step(10);
        const std::vector<MusicEvent> events = drain();
        // With the keep bit, tune 0 was never stopped, so it plays on without any event.
        if (row.tuneGoesOn) {
            EXPECT_TRUE(events.empty());
            EXPECT_GE(firstNoteOn(60), 0);
        } else {
            // Without the keep bit the tune was stopped: the set falls silent and reports its end.
            EXPECT_EQ(events, (std::vector<MusicEvent>{{2, 0, -1, -1, 0}}));
            EXPECT_EQ(firstNoteOn(60), -1);
        }
        EXPECT_EQ(firstNoteOn(91), -1);
    }
}

TEST_F(TKMusicSequencerTest, AFadeStopReportsWhenTheVolumeReachesZero)
{
    tunes.setBank(&set);
    tunes.requestTune(0);
    step(3);
    drain();
    // stop(true) starts a fade instead of stopping at once; isFading stays true until the volume
    // reaches zero.
    tunes.stop(true);
    EXPECT_TRUE(tunes.isFading());
    int stoppedAfter = -1;
    for (int i = 1; i <= 40 && stoppedAfter < 0; ++i) {
        step();
        const std::vector<MusicEvent> events = drain();
        if (!events.empty()) {
            EXPECT_EQ(events, (std::vector<MusicEvent>{{3, 0, -1, -1, 0}}));
            stoppedAfter = i;
        }
    }
    // One second of fade is 121 ticks, ended within 21 steps; the event comes on the step after.
    EXPECT_EQ(stoppedAfter, 22);
    EXPECT_FALSE(tunes.isFading());
    // Once the fade completes, the sequencer no longer holds a sequence handle.
    EXPECT_EQ(tunes.currentSequence().handle, -1);

    // Without a fade the event is queued at once, and only when something played.
    tunes.requestTune(1);
    step();
    drain();
    // Without a fade, the stop event is queued inside stop itself, before any step.
    tunes.stop(false);
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{3, 1, -1, -1, 0}}));
    // Stopping again, with or without a fade, while nothing plays queues nothing.
    tunes.stop(false);
    tunes.stop(true);
    step(3);
    EXPECT_TRUE(drain().empty());
}

TEST_F(TKMusicSequencerTest, AFadeStopOfAnEndedTuneCompletes)
{
    // A one-beat tune ends after 15 ticks, so within 10 steps (60 ticks) its sequence has the
    // kEnded status.
    set.tuneTracks[0] = tune(0, 1);
    tunes.setBank(&set);
    tunes.requestTune(0);
    step(10);
    ASSERT_EQ(xmidi.status(tunes.currentSequence().handle), XMidiSequencer::kEnded);
    drain();
    // A fade of an already ended sequence does not wait for a volume ramp; the stop event comes on
    // the next step.
    tunes.stop(true);
    step();
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{3, 0, -1, -1, 0}}));
    EXPECT_FALSE(tunes.isFading());
}

TEST_F(TKMusicSequencerTest, InvalidRequestsAreRefusedWithAMessage)
{
    vftest::OutputCapture capture;
    tunes.requestTune(0);  // no set yet
    tunes.setBank(&set);
    // Tune 255 prints nothing, unlike 3 and -1, yet afterwards requestedTune is kNoTune, as
    // checked below.
    tunes.requestTune(255);
    tunes.requestTune(3);
    tunes.requestTune(-1);
    capture.stop();
    EXPECT_EQ(capture.out(), "Invalid tune requested: 0\nInvalid tune requested: 3\nInvalid tune requested: -1\n");
    // None of the refused requests leaves a tune pending, so the steps keep the sequencer Idle.
    EXPECT_EQ(tunes.requestedTune(), TKMusicSequencer::kNoTune);
    step(3);
    EXPECT_EQ(tunes.state(), TKMusicSequencer::Idle);
    EXPECT_TRUE(drain().empty());
}

TEST_F(TKMusicSequencerTest, ChangingSetStopsWhatPlays)
{
    tunes.setBank(&set);
    tunes.requestTune(2);
    step(2);
    drain();
    const int handle = tunes.currentSequence().handle;
    // Passing the bank that is already set leaves the playing sequence alone.
    tunes.setBank(&set);  // the same set: nothing happens
    EXPECT_EQ(tunes.currentSequence().handle, handle);
    MusicSet other;
    other.tuneCount = 1;
    other.tuneTracks = {tune(0)};
    // A different bank stops the current tune at once: a stop event for tune 2 is queued and the
    // old handle's status becomes -1.
    tunes.setBank(&other);
    EXPECT_EQ(drain(), (std::vector<MusicEvent>{{3, 2, -1, -1, 0}}));
    EXPECT_EQ(xmidi.status(handle), -1);
    EXPECT_EQ(tunes.state(), TKMusicSequencer::Idle);
    // Switching back while nothing plays queues no stop event.
    tunes.setBank(&set);  // nothing played: no event
    EXPECT_TRUE(drain().empty());
}

TEST_F(TKMusicSequencerTest, TheEventQueueKeepsTheNewestSixtyFour)
{
    tunes.setBank(&set);
    // Each round queues a start (from update) and a stop, 66 events in all, against a limit of
    // kMaxEvents.
    for (int round = 0; round < 33; ++round) {
        tunes.requestTune(round % 3);
        tunes.update();
        tunes.stop(false);
    }
    EXPECT_EQ(tunes.queuedEvents(), TKMusicSequencer::kMaxEvents);
    const std::vector<MusicEvent> events = drain();
    ASSERT_EQ(events.size(), 64u);
    // Only the 64 newest are kept, so round 0's two events are gone and the first left is round
    // 1's start of tune 1. The last is round 32's stop of tune 32 % 3 = 2.
    EXPECT_EQ(events.front(), (MusicEvent{1, 1, -1, -1, 0})) << "round 0's two events were dropped";
    EXPECT_EQ(events.back(), (MusicEvent{3, 32 % 3, -1, -1, 0}));
}

TEST_F(TKMusicSequencerTest, AMissingTimbreIsReportedAndTheTuneStartsAnyway)
{
    // The library holds one timbre, bank 0, patch 1.
    const std::vector<uint8_t> bank = vftest::TimbreBankWriter().add(0, 1, vftest::StandardTimbre{}.bytes()).build();
    tunes.init(&xmidi, TimbreBank{bank.data(), bank.size()});
    // The track asks for two timbres, as (patch, bank) pairs going by the message below. Only (1,
    // 0) is in the library.
    set.tuneTracks[0] = XmidiWriter::single(XmidiEvents().note(1, 60, 100, 5).wait(50).endOfTrack().bytes(), {{1, 0}, {2, 0}});
    tunes.setBank(&set);
    tunes.requestTune(0);
    vftest::OutputCapture capture;
    step();
    capture.stop();
    // The message names the bank and patch that are absent. The present timbre still reaches the
    // driver and the note starts at tick 0.
    EXPECT_EQ(capture.out(), "TKMusicSequencer : timbre absent de la bibliotheque (banque 0, patch 2)\n");
    EXPECT_EQ(tunes.lastError(), TKMusicSequencer::MissingTimbre);
    EXPECT_TRUE(driver.hasTimbre(0, 1));
    EXPECT_EQ(firstNoteOn(60), 0);

    // An empty track: error 3, and the tune counts as ended at once.
    set.tuneTracks[1].clear();
    tunes.requestTune(1);
    step(20);
    EXPECT_EQ(tunes.lastError(), TKMusicSequencer::NoSequence);
    EXPECT_EQ(tunes.currentTune(), 1);
    EXPECT_TRUE(tunes.isFinished());
}

namespace {

// The pitch the driver gives a key (F-number table, block) as the chip sounds it.
double keyHertz(int fnumber, int block)
{
    // keyHertz(580, 3) = 580 × 49716 × 8 / 1048576 ≈ 220.0 Hz; keyHertz(869, 4) ≈ 659.2 Hz.
    return fnumber * 49716.0 * (1 << block) / 1048576.0;
}

// The whole music chain over a synthetic flight bank, rendered to 44.1 kHz
// stereo the way the mixer steps it: the tune sequencer 20 times a second,
// the XMIDI sequencer 120 times a second, audio in between.
class MusicChain {
public:
    static constexpr int kRate = 44100;

    MusicChain()
    {
        // Three tunes, each one held note of its own pitch in bars of half a
        // second; two transitions, each a short note of a pitch of its own.
        const std::vector<uint8_t> timbre = vftest::StandardTimbre{}.bytes();
        const uint8_t keys[3] = {57, 64, 69};
        std::vector<vftest::Bytes> tuneTracks;
        for (uint8_t key : keys) {
            tuneTracks.push_back(XmidiWriter::single(XmidiEvents()
                                                         .tempo(kQuarter)
                                                         .program(1, 10)
                                                         .controller(1, 7, 127)
                                                         .note(1, key, 127, 5000)
                                                         .loopStart(1, 0)
                                                         .wait(60)
                                                         .loopEnd(1)
                                                         .endOfTrack()
                                                         .bytes(),
                                                     {{10, 0}}));
        }
        std::vector<vftest::Bytes> transitions;
        for (uint8_t key : {76, 72})
            transitions.push_back(XmidiWriter::single(
                XmidiEvents().program(2, 10).controller(2, 7, 127).note(2, key, 127, 30).wait(30).endOfTrack().bytes(), {{10, 0}}));
        vftest::TransitionRecord record;
        record.cycleLengths = {4, 4, 4};
        record.startEntries = {0, 0, 0};
        // The transition table is indexed from * 3 + to, with 255 on the diagonal. Pair 0→1 uses
        // list 0, whose 0x01 bytes select transition 1, key 76.
        record.table = {255, 0, 1, 0, 255, 1, 1, 1, 255};
        // List 0 always names transition 1 and list 1 always names transition 2, whatever the bar
        // position.
        record.lists = {{0x01, 0x01, 0x01, 0x01, 0x01}, {0x02, 0x02, 0x02, 0x02, 0x02}};

        vftest::TreWriter tre;
        // Timbre bank 0, patch 10 matches the program 10 that every track selects and declares.
        tre.file(HXMusic::kTimbreBankPath, vftest::TimbreBankWriter().add(0, 10, timbre).build());
        tre.file(HXMusic::kFlightMusicPath, vftest::MusicBankWriter::pak({vftest::MusicBankWriter::transitionSet(transitions, tuneTracks)}));
        tre.file(HXMusic::kFlightTransitionsPath, vftest::MusicBankWriter::pak({record.bytes()}));
        dir.write("MUSIC.TRE", tre.build());
        assets.setBaseFolder(dir.path().string());
        // This manager is the chain's own instance, not the singleton used by the SoundBank tests.
        assets.loadTreArchives({"MUSIC.TRE"});
        vftest::OutputCapture quiet;  // the other music files are absent
        music.load();
        quiet.stop();
        // selectedTransitions, used below and asserted non-null in the test, depends on this bank
        // number.
        music.selectedBank = 2;

        // The emulator renders at 44.1 kHz, and every register write from the AdLib driver goes
        // straight to it through the lambda.
        chip->reset(kRate);
        driver.reset([this](uint16_t reg, uint8_t value) { chip->writeRegister(reg, value); });
        xmidi.init(&driver);
        tunes.init(&xmidi, music.timbreBank);
        tunes.setBank(music.selectedTransitions());
    }

    void step()
    {
        tunes.update();
        // Events are stamped with the frame count at the start of the step, before that step's
        // audio is generated.
        MusicEvent event;
        while (tunes.popEvent(event)) events.push_back({event, frames});
        for (int s = 0; s < 6; ++s) {
            xmidi.service();
            const int bars = xmidi.barCount(tunes.currentSequence().handle);
            // A bar line is recorded at the frame where the bar count changes to a positive value;
            // a count of 0 or a stopped handle does not count.
            if (bars != lastBars && bars > 0) barLines.push_back(frames);
            lastBars = bars;
            ++services;
            // The target is derived from the service count, so the rounding never builds up. The
            // first service ends at frame 44100 / 120 = 367 and the second at 735.
            const long target = services * kRate / 120;
            audio.resize(2 * static_cast<size_t>(target));
            // Samples are interleaved stereo, two per frame, so the buffer grows to 2 × target and
            // generation starts at 2 × frames.
            chip->generate(audio.data() + 2 * frames, static_cast<size_t>(target - frames));
            frames = target;
        }
    }
    void runUntil(double seconds)
    {
        while (frames < static_cast<long>(seconds * kRate)) step();
    }
    vftest::AudioView window(double from, double to) const
    {
        const long first = static_cast<long>(from * kRate);
        const long last = static_cast<long>(to * kRate);
        // Both ends must lie within audio already rendered, since only the pointer and the frame
        // count are taken from the buffer.
        return {audio.data() + 2 * first, static_cast<size_t>(last - first), 2, 0};
    }
    double pitch(double from, double to) const { return vftest::zeroCrossingFrequency(window(from, to), kRate); }
    double seconds(long frame) const { return static_cast<double>(frame) / kRate; }

    struct Stamped {
        MusicEvent event;
        long frame;
    };

    vftest::TempDir dir;
    AssetManager assets;
    // Members are built in declaration order, so assets exists before music takes its address.
    HXMusic music{&assets};
    std::unique_ptr<Opl3Emulator> chip = std::make_unique<Opl3Emulator>();
    AdLibDriver driver;
    XMidiSequencer xmidi;
    TKMusicSequencer tunes;
    std::vector<int16_t> audio;
    long frames = 0;
    long services = 0;
    int lastBars = 0;
    std::vector<long> barLines;
    std::vector<Stamped> events;
};

}  // namespace

TEST(MusicChainThroughEmulator, TunesChangeAtBarLinesThroughTheirTransitionAndFadeOverASecond)
{
    MusicChain chain;
    ASSERT_NE(chain.music.selectedTransitions(), nullptr);
    chain.tunes.requestTune(0);
    chain.runUntil(1.0);
    // Tune 0 holds key 57, and the chip sounds it at keyHertz(580, 3) ≈ 220 Hz.
    EXPECT_NEAR(chain.pitch(0.1, 0.9), keyHertz(580, 3), 0.5) << "tune 0: A at 220 Hz";

    // Requested a little after a bar line: the change waits for the next one.
    chain.runUntil(1.1);
    // Bar lines come every half second, so a request at 1.1 s must wait for the line at 1.5 s.
    const size_t barsBefore = chain.barLines.size();
    chain.tunes.requestTune(1);
    chain.runUntil(3.0);
    ASSERT_GT(chain.barLines.size(), barsBefore);
    // The first bar line after the request is the one the switch waits for.
    const double barLine = chain.seconds(chain.barLines[barsBefore]);
    ASSERT_GE(chain.events.size(), 3u);
    // events[0] is the start of tune 0, so the transition and the start of the new tune follow it.
    const MusicChain::Stamped transition = chain.events[1];
    const MusicChain::Stamped tuneStart = chain.events[2];
    EXPECT_EQ(transition.event, (MusicEvent{0, 1, 0, 0, 3}));
    EXPECT_EQ(tuneStart.event, (MusicEvent{1, 1, 0, -1, 0}));
    const double transitionAt = chain.seconds(transition.frame);
    EXPECT_GE(transitionAt, barLine);
    EXPECT_LE(transitionAt, barLine + 0.05 + 1e-9) << "on the first step after the bar line";
    // 60 ticks per bar at one tick per 120 Hz service gives half a second per bar.
    EXPECT_NEAR(barLine, 1.5, 0.02) << "bars of half a second";

    const double tuneAt = chain.seconds(tuneStart.frame);
    // 30 ticks at 120 per second is 0.25 s between the transition and the start of tune 1.
    EXPECT_NEAR(tuneAt - transitionAt, 0.25, 0.06) << "the transition track lasts 30 ticks";
    EXPECT_NEAR(chain.pitch(barLine - 0.3, barLine - 0.01), keyHertz(580, 3), 0.5);
    // Key 76 sounds at keyHertz(869, 4) ≈ 659 Hz; tune 1's key 64 sounds an octave lower, ≈ 330
    // Hz.
    EXPECT_NEAR(chain.pitch(transitionAt + 0.03, tuneAt - 0.02), keyHertz(869, 4), 1.5) << "transition 1: E at 659 Hz";
    EXPECT_NEAR(chain.pitch(tuneAt + 0.05, 2.9), keyHertz(869, 3), 0.5) << "tune 1: E at 330 Hz";

    // A stop with fade: the level falls over one second, then the music is silent.
    const double before = vftest::rms(chain.window(2.7, 3.0));
    ASSERT_GT(before, 1000);
    chain.tunes.stop(true);
    const double fadeAt = chain.seconds(chain.frames);
    chain.runUntil(4.6);
    ASSERT_EQ(chain.events.size(), 4u);
    EXPECT_EQ(chain.events[3].event, (MusicEvent{3, 1, -1, -1, 0}));
    // The stop event comes about one second after the fade begins, within one 50 ms step or so.
    EXPECT_NEAR(chain.seconds(chain.events[3].frame) - fadeAt, 1.0, 0.08);
    double previous = before;
    // The level is measured in windows of 0.1 s over the fade. It must never rise by more than 2%
    // from one window to the next and must stay audible until the end.
    for (double t = fadeAt; t < fadeAt + 0.95; t += 0.1) {
        const double level = vftest::rms(chain.window(t, t + 0.1));
        EXPECT_LE(level, previous * 1.02) << "at " << t - fadeAt << " s";
        EXPECT_GT(level, 0.5) << "still sounding at " << t - fadeAt << " s";
        previous = level;
    }
    // The first tenth of a second keeps more than a fifth of the level before the fade, so the
    // fade is gradual, not a cut.
    EXPECT_GT(vftest::rms(chain.window(fadeAt, fadeAt + 0.1)), before * 0.2);
    // From 1.2 s after the fade began, the peak sample stays below 16, which the test counts as
    // silence.
    EXPECT_LT(vftest::peak(chain.window(fadeAt + 1.2, 4.6)), 16);
}
