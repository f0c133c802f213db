/*
 * Drives tune changes for one MusicSet through an XMidiSequencer. requestTune only records the
 * wanted tune; update, called repeatedly, starts it from Idle, and when a different tune is
 * requested, waits for the bar count to move, looks up a transition by from-tune, to-tune and bar
 * position, plays that transition track, then starts the new tune. Two Sequence slots, current and
 * transition, hold sequencer handles, with -1 meaning none. Started, ended, transition and stop
 * notices go to a bounded queue read with popEvent.
 */
#include "audio/TKMusicSequencer.h"

#include "audio/MusicSet.h"
#include "audio/XMidiSequencer.h"

#include <cstdio>

// Leaves the set untouched and does not stop sequences already loaded in the sequencer.
void TKMusicSequencer::init(XMidiSequencer* xmidi, TimbreBank bank)
{
    sequencer = xmidi;
    timbreBank = bank;
    current = Sequence{};
    transition = Sequence{};
    requestedTune_ = kNoTune;
    currentTune_ = 0;
    state_ = Idle;
    barMark = 0;
    tuneRunning = 0;
    lastError_ = 0;
    fading = false;
    // -1 in every field means no transition lookup has been made yet.
    for (int32_t& field : lastLookup) field = -1;
    std::deque<MusicEvent>().swap(events);
    endReported = false;
}

// Decides whether a stop should report MusicStopped; a tune already fading does not count.
bool TKMusicSequencer::countsAsActive() const
{
    return (requestedTune_ != kNoTune || current.handle != -1 || transition.handle != -1) && !fading;
}

// Switching sets stops everything at once without a fade.
void TKMusicSequencer::setBank(const MusicSet* newSet)
{
    if (newSet == set) return;
    const bool active = countsAsActive();
    requestedTune_ = kNoTune;
    state_ = Idle;
    stopAndRelease(transition);
    stopAndRelease(current);
    fading = false;
    if (active) pushEvent(MusicEvent::MusicStopped, currentTune_, -1, -1, 0);
    set = newSet;
}

void TKMusicSequencer::requestTune(int tune)
{
    // Negative tunes are refused like any other tune the set lacks.
    if (set && tune >= 0 && tune < set->tuneCount) {
        requestedTune_ = tune;
        return;
    }
    // A request of 255 is dropped silently, other refused ones are logged; in both cases the
    // earlier request stays in force.
    if (tune != 255) printf("Invalid tune requested: %d\n", tune);
}

// With fade, the current tune keeps playing while the sequencer lowers it to 0 over
// kFadeMilliseconds, and update reports MusicStopped once it is silent or ended.
void TKMusicSequencer::stop(bool fade)
{
    const bool active = countsAsActive();
    requestedTune_ = kNoTune;
    state_ = Idle;
    stopAndRelease(transition);
    if (fade && current.handle != -1 && sequencer) {
        sequencer->fade(current.handle, 0, kFadeMilliseconds);
        fading = true;
        return;
    }
    stopAndRelease(current);
    fading = false;
    if (active) pushEvent(MusicEvent::MusicStopped, currentTune_, -1, -1, 0);
}

bool TKMusicSequencer::isFinished() const
{
    // False while waiting for a bar line or playing a transition.
    return requestedTune_ != kNoTune && state_ == Playing && (current.handle == -1 || currentHasEnded());
}

bool TKMusicSequencer::popEvent(MusicEvent& event)
{
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

void TKMusicSequencer::pushEvent(int32_t type, int32_t tune, int32_t from, int32_t transitionIndex, int32_t value)
{
    // The queue never exceeds kMaxEvents; the oldest event is dropped to make room.
    if (events.size() >= kMaxEvents) events.pop_front();
    events.push_back(MusicEvent{type, tune, from, transitionIndex, value});
}

int32_t TKMusicSequencer::currentBars() const
{
    if (current.handle == -1 || !sequencer) return 0;
    const int bars = sequencer->barCount(current.handle);
    return bars < 0 ? 0 : bars;
}

bool TKMusicSequencer::currentHasEnded() const
{
    return sequencer && sequencer->status(current.handle) == XMidiSequencer::kEnded;
}

void TKMusicSequencer::stopAndRelease(Sequence& sequence)
{
    // The slot is marked empty even with no sequencer, so it is always free afterwards.
    if (sequence.handle != -1 && sequencer) {
        sequencer->stop(sequence.handle);
        sequencer->release(sequence.handle);
    }
    sequence.handle = -1;
}

void TKMusicSequencer::update()
{
    if (fading) {
        // The fade goes on while the tune plays above volume 0; a tune that
        // has ended (or was stopped) cannot fade any further and counts as faded.
        if (current.handle != -1 && sequencer && sequencer->status(current.handle) == XMidiSequencer::kPlaying &&
            sequencer->volume(current.handle) != 0)
            return;
        stopAndRelease(current);
        fading = false;
        pushEvent(MusicEvent::MusicStopped, currentTune_, -1, -1, 0);
        return;
    }
    // Nothing starts until a tune is requested and a set is present.
    if (requestedTune_ == kNoTune || !set) return;

    switch (state_) {
    case Idle:
        currentTune_ = requestedTune_ & 0xFF;
        startTune(-1);
        state_ = Playing;
        break;
    case Playing:
        if (requestedTune_ == currentTune_) {
            // TuneEnded is reported once per start; startTune clears endReported.
            if (endReported) return;
            if (current.handle != -1 && !currentHasEnded()) return;
            endReported = true;
            pushEvent(MusicEvent::TuneEnded, currentTune_, -1, -1, currentBars());
        } else {
            // Bar count at the moment of the change request; the switch waits until it differs.
            barMark = currentBars();
            state_ = WaitingForBarLine;
        }
        break;
    case WaitingForBarLine:
        // Requesting the playing tune again while waiting cancels the change.
        if (requestedTune_ == currentTune_) {
            state_ = Playing;
            return;
        }
        // A tune with no handle or that has ended switches at once instead of waiting for a bar
        // line.
        if (currentBars() == barMark && current.handle != -1 && !currentHasEnded()) return;
        startTransition();
        break;
    case PlayingTransition: {
        if (transition.handle != -1 && sequencer && sequencer->status(transition.handle) != XMidiSequencer::kEnded) return;
        stopAndRelease(transition);
        // tuneRunning is 1 only when the transition kept the tune playing under it; otherwise it
        // was already stopped.
        if (tuneRunning == 1) stopAndRelease(current);
        const int32_t previous = currentTune_;
        currentTune_ = requestedTune_ & 0xFF;
        startTune(previous);
        state_ = Playing;
        break;
    }
    default:
        // Records BadState and changes nothing else.
        lastError_ = BadState;
        break;
    }
}

void TKMusicSequencer::startTune(int32_t previousTune)
{
    const std::vector<uint8_t>* track = nullptr;
    if (set && currentTune_ >= 0 && static_cast<size_t>(currentTune_) < set->tuneTracks.size()) track = &set->tuneTracks[currentTune_];
    // With no track for the tune, loadSequence records NoSequence; TuneStarted is still pushed.
    loadSequence(current, track ? track->data() : nullptr, track ? track->size() : 0, 0, currentTune_);
    tuneRunning = 1;
    endReported = false;
    pushEvent(MusicEvent::TuneStarted, currentTune_, previousTune, -1, 0);
}

void TKMusicSequencer::startTransition()
{
    // Read before the current tune may be stopped below.
    const int32_t bars = currentBars();
    const size_t tunes = static_cast<size_t>(set->tuneCount);
    const size_t from = static_cast<size_t>(currentTune_);
    const size_t to = static_cast<size_t>(requestedTune_);

    // Every index is checked against what the set really holds: a record that
    // failed part way leaves shorter tables than its tune count.
    const int32_t cycle = from < set->cycleLengths.size() ? set->cycleLengths[from] : 0;
    int32_t position = 0;
    // Example: cycle 4 and barMark 6 give 6 % 4 = 2, so position 3; barMark 8 divides evenly and
    // takes the tune's start entry, as does a cycle of 0.
    if (cycle != 0 && barMark % cycle != 0)
        position = barMark % cycle + 1;
    else
        position = from < set->startEntries.size() ? set->startEntries[from] : 0;
    barMark = position;

    // The table is row-major, tunes by tunes: from 2 to 5 with 8 tunes gives cell 21.
    const size_t cell = from * tunes + to;
    const int32_t entry = cell < set->transitionTable.size() ? set->transitionTable[cell] : MusicSet::kNoTransition;
    int32_t byte = 0;
    if (entry != MusicSet::kNoTransition && static_cast<size_t>(entry) < set->entryLists.size() &&
        position >= 0 && static_cast<size_t>(position) < set->entryLists[entry].size())
        byte = set->entryLists[entry][position];
    // Kept for inspection: entry, position, entry byte, and the transition track (-1 until one is
    // chosen).
    lastLookup[0] = entry;
    lastLookup[1] = position;
    lastLookup[2] = byte;
    lastLookup[3] = -1;

    // A zero byte, including a failed lookup, switches straight to the new tune with no
    // transition.
    if (byte == 0) {
        stopAndRelease(current);
        const int32_t previous = currentTune_;
        currentTune_ = requestedTune_;
        startTune(previous);
        state_ = Playing;
        return;
    }
    // The low 7 bits name the transition; without kKeepTune the current tune stops now, otherwise
    // it plays on under the transition.
    const int32_t number = byte & 0x7F;
    if (!(byte & MusicSet::kKeepTune)) {
        stopAndRelease(current);
        tuneRunning = 0;
    }
    // Transition n plays track n - 1: a number of 0 names no track.
    if (number == 0 || static_cast<size_t>(number) > set->transitionTracks.size()) {
        // The change is abandoned by making the request equal the current tune, so Playing does
        // not ask again.
        lastError_ = BadTransition;
        state_ = Playing;
        requestedTune_ = currentTune_;
        return;
    }
    lastLookup[3] = number - 1;
    // Carries the destination tune, the tune left, the transition track, and the bar count read at
    // entry.
    pushEvent(MusicEvent::TransitionStarted, requestedTune_, currentTune_, number - 1, bars);
    const std::vector<uint8_t>& track = set->transitionTracks[number - 1];
    loadSequence(transition, track.data(), track.size(), 1, number - 1);
    state_ = PlayingTransition;
}

void TKMusicSequencer::loadSequence(Sequence& sequence, const uint8_t* data, size_t size, int32_t kind, int32_t index)
{
    sequence.kind = kind;
    sequence.index = index;
    // kind is 0 for a tune and 1 for a transition; with nothing to load, the handle is left as it
    // was.
    if (!data || size == 0 || !sequencer) {
        lastError_ = NoSequence;
        return;
    }
    int error = 0;
    sequence.handle = sequencer->loadWithTimbres(timbreBank, data, size, &error);
    // A sequencer error is recorded, but the returned handle is stored either way.
    if (error != 0) lastError_ = error;
}
