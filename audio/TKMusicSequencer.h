#pragma once
#include "audio/MusicEvent.h"
#include "audio/TimbreBank.h"

#include <cstddef>
#include <cstdint>
#include <deque>

struct MusicSet;
class XMidiSequencer;

// Plays the tunes of one music set with musical transitions between them.
// A tune requested while another plays waits for the playing tune's next bar
// line; the transition table then picks a transition track by (tune left,
// tune requested) and by the bar position within the playing tune's cycle,
// plays it (optionally while the old tune sounds on), and starts the tune.
// Stepped 20 times per second of rendered audio; no lock of its own: every
// call comes with the mixer's lock held.
class TKMusicSequencer {
public:
    static constexpr int32_t kNoTune = 0xFFFF;
    static constexpr size_t kMaxEvents = 64;
    static constexpr int kFadeMilliseconds = 1000;

    enum State : int32_t { Idle = 0, Playing = 1, WaitingForBarLine = 2, PlayingTransition = 3 };
    enum Error : int32_t { BadState = 1, BadTransition = 2, NoSequence = 3, MissingTimbre = 4 };

    // A sequence this sequencer started: the XMIDI handle (-1 none), its
    // kind (0 tune, 1 transition) and its tune number or transition index.
    struct Sequence {
        int32_t handle = -1;
        int32_t kind = 0;
        int32_t index = 0;
    };

    void init(XMidiSequencer* sequencer, TimbreBank timbreBank);
    // Selects the set whose tunes are requested next; stops what played.
    void setBank(const MusicSet* set);
    void requestTune(int tune);
    // One step of the state machine.
    void update();
    void stop(bool fade);
    bool isFinished() const;
    bool popEvent(MusicEvent& event);

    int32_t state() const { return state_; }
    int32_t currentTune() const { return currentTune_; }
    int32_t requestedTune() const { return requestedTune_; }
    int32_t lastError() const { return lastError_; }
    bool isFading() const { return fading; }
    const Sequence& currentSequence() const { return current; }
    const Sequence& transitionSequence() const { return transition; }
    const MusicSet* selectedSet() const { return set; }
    size_t queuedEvents() const { return events.size(); }

private:
    void pushEvent(int32_t type, int32_t tune, int32_t from, int32_t transitionIndex, int32_t value);
    void startTune(int32_t previousTune);
    void startTransition();
    void loadSequence(Sequence& sequence, const uint8_t* data, size_t size, int32_t kind, int32_t index);
    void stopAndRelease(Sequence& sequence);
    bool countsAsActive() const;
    int32_t currentBars() const;
    bool currentHasEnded() const;

    Sequence current;
    Sequence transition;
    int32_t requestedTune_ = kNoTune;
    int32_t currentTune_ = 0;
    int32_t state_ = Idle;
    int32_t barMark = 0;
    int32_t tuneRunning = 0;
    int32_t lastError_ = 0;
    bool fading = false;
    // The last lookup: entry list, position, transition byte, transition index.
    int32_t lastLookup[4] = {-1, -1, -1, -1};
    XMidiSequencer* sequencer = nullptr;
    TimbreBank timbreBank;
    const MusicSet* set = nullptr;
    std::deque<MusicEvent> events;
    bool endReported = false;
};
