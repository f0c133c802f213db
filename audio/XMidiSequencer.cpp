/*
 * Plays XMIDI event streams through an AdLib driver from a fixed table of slots. registerSequence
 * finds the requested XMID form inside a FORM or CAT container and records its TIMB and EVNT
 * chunks. start resets the slot, and each service() call turns the slot's tempo into ticks that
 * count beats and bars, time out held notes and, once the current delay runs out, run events.
 * Controller, program and bend values are cached per slot and across slots, so channels taken
 * through controller 110 can be restored when they are freed. init sets the driver; until then
 * every send goes nowhere.
 */
#include "audio/XMidiSequencer.h"

#include "audio/AdLibDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The controllers whose values are cached per channel, in row order, with
// the defaults sent to channels 1 to 9 at start.
constexpr uint8_t kCachedController[XMidiSequencer::kCachedControllers] = {7, 1, 10, 11, 64, 114, 110, 111, 112};
// Controller 7 starts at 127, 10 at 64, 11 at 127, and the rest at 0.
constexpr uint8_t kControllerDefault[XMidiSequencer::kCachedControllers] = {127, 0, 64, 127, 0, 0, 0, 0, 0};
constexpr int kRowVolume = 0;
constexpr int kRowSustain = 4;
constexpr int kRowLock = 6;
constexpr int kRowProtect = 7;
constexpr int kRowVoiceProtect = 8;

// Programs of channels 1 to 9 at start (channel 9, percussion, has none).
constexpr int kDefaultProgram[10] = {-1, 68, 48, 95, 78, 41, 3, 110, 122, -1};

constexpr int kMaxTimbreInstalls = 256;
constexpr int kMaxTimeSignatureShift = 7;

bool tagIs(const uint8_t* at, const char* tag)
{
    return std::memcmp(at, tag, 4) == 0;
}

// Returned as 64 bits so that an offset plus a chunk size read from the file cannot wrap.
uint64_t bigEndian32(const uint8_t* at)
{
    return static_cast<uint64_t>(at[0]) << 24 | static_cast<uint64_t>(at[1]) << 16 | static_cast<uint64_t>(at[2]) << 8 | at[3];
}

}  // namespace

// controllerRow maps a controller number to its cache row, or to kUnset when it is not cached; for
// example controller 64 maps to row 4.
XMidiSequencer::XMidiSequencer()
{
    controllerRow.fill(kUnset);
    for (int row = 0; row < kCachedControllers; ++row) controllerRow[kCachedController[row]] = static_cast<uint8_t>(row);
}

void XMidiSequencer::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (driver_) driver_->midiEvent(status, data1, data2);
}

// Forgets every slot and all shared channel state, then sends the defaults to channels 1 to 9;
// channel 0 and channels 10 to 15 stay unset until a sequence sets them.
void XMidiSequencer::init(AdLibDriver* driver)
{
    driver_ = driver;
    slots.fill(Slot{});
    heldByChannel.fill(0);
    channelFlags.fill(0);
    for (auto& row : globalControllers) row.fill(kUnset);
    globalProgram.fill(kUnset);
    globalBendLsb.fill(kUnset);
    globalBendMsb.fill(kUnset);
    for (int row = 0; row < kCachedControllers; ++row) {
        for (uint8_t c = 1; c <= 9; ++c) {
            globalControllers[row][c] = kControllerDefault[row];
            send(0xB0 | c, kCachedController[row], kControllerDefault[row]);
        }
    }
    for (uint8_t c = 1; c <= 9; ++c) {
        globalBendLsb[c] = 0;
        globalBendMsb[c] = 64;
        // Bend LSB 0 with MSB 64 is the centre, meaning no bend.
        send(0xE0 | c, 0, 64);
        if (kDefaultProgram[c] >= 0) {
            globalProgram[c] = static_cast<uint8_t>(kDefaultProgram[c]);
            send(0xC0 | c, globalProgram[c], 0);
        }
    }
}

// Walks the top-level chunks and skips those whose form type is not XMID. A FORM XMID holds only
// sequence 0, while a CAT XMID is searched for its nth child of form type XMID. Any top-level tag
// other than FORM or CAT ends the search with -1.
int64_t XMidiSequencer::findSequence(const uint8_t* data, size_t length, int n)
{
    if (!data || length < 12 || n < 0) return -1;
    uint64_t at = 0;
    while (at + 12 <= length) {
        const uint8_t* chunk = data + at;
        const bool form = tagIs(chunk, "FORM");
        if (!form && !tagIs(chunk, "CAT ")) return -1;
        const uint64_t size = bigEndian32(chunk + 4);
        if (!tagIs(chunk + 8, "XMID")) {
            at += 8 + size;
            continue;
        }
        if (form) return n == 0 ? static_cast<int64_t>(at) : -1;
        const uint64_t end = std::min<uint64_t>(at + 8 + size, length);
        int index = 0;
        // Each child's size comes from the file; the loop stops once fewer than 12 bytes remain
        // before the clamped end.
        for (uint64_t child = at + 12; child + 12 <= end; child += 8 + bigEndian32(data + child + 4)) {
            if (!tagIs(data + child + 8, "XMID")) continue;
            if (index == n) return static_cast<int64_t>(child);
            ++index;
        }
        return -1;
    }
    return -1;
}

// Takes the first free slot but claims it only once the sequence and an EVNT chunk are found. The
// slot keeps the caller's pointer, so the bytes must outlive the handle.
int XMidiSequencer::registerSequence(const uint8_t* data, size_t length, int n)
{
    int handle = -1;
    for (int s = 0; s < kSlots && handle < 0; ++s)
        if (!slots[s].inUse) handle = s;
    if (handle < 0) return -1;
    const int64_t found = findSequence(data, length, n);
    if (found < 0) return -1;

    const uint64_t start = static_cast<uint64_t>(found);
    const uint64_t sequenceEnd = std::min<uint64_t>(start + 8 + bigEndian32(data + start + 4), length);
    uint64_t timb = 0;
    uint64_t evnt = 0;
    uint64_t evntEnd = 0;
    // TIMB is optional and counts only if it comes before EVNT, where the scan stops.
    for (uint64_t at = start + 12; at + 8 <= sequenceEnd; at += 8 + bigEndian32(data + at + 4)) {
        if (tagIs(data + at, "TIMB")) timb = at;
        if (tagIs(data + at, "EVNT")) {
            evnt = at;
            evntEnd = std::min<uint64_t>(at + 8 + bigEndian32(data + at + 4), sequenceEnd);
            break;
        }
    }
    // Offset 0 holds the container header, so 0 here can only mean that no EVNT chunk was found.
    if (evnt == 0) return -1;

    Slot& slot = slots[handle];
    slot = Slot{};
    slot.data = data;
    slot.length = length;
    slot.timbOffset = static_cast<size_t>(timb);
    slot.evntOffset = static_cast<size_t>(evnt);
    slot.eventEnd = static_cast<size_t>(evntEnd);
    slot.position = slot.evntOffset + 8;
    slot.inUse = 1;
    slot.status = kStopped;
    resetPlayState(handle);
    return handle;
}

// loopCount -1 marks a free loop entry, tempo 100 is one tick per service call, and volume 100 is
// full scale in percent.
void XMidiSequencer::resetPlayState(int handle)
{
    if (handle < 0 || handle >= kSlots) return;
    Slot& slot = slots[handle];
    slot.loopCount.fill(-1);
    for (uint8_t c = 0; c < kChannels; ++c) slot.channelMap[c] = c;
    for (auto& row : slot.controllers) row.fill(kUnset);
    slot.program.fill(kUnset);
    slot.bendLsb.fill(kUnset);
    slot.bendMsb.fill(kUnset);
    slot.held.fill(HeldNote{});
    slot.intervalCountdown = 0;
    slot.heldCount = 0;
    slot.volume = 100;
    slot.targetVolume = 100;
    slot.tickAccumulator = 0;
    slot.tempo = 100;
    slot.beat = 0;
    slot.bar = 0;
    slot.beatsPerBar = 4;
    slot.beatIncrement = kTickLength;
    slot.beatAccumulator = kTickLength;
    slot.quarterLength = kDefaultQuarterNote;
}

// Restarting a playing slot first ends its notes and frees the channels it locked, because the
// reset forgets them.
void XMidiSequencer::start(int handle)
{
    if (!valid(handle)) return;
    Slot& slot = slots[handle];
    if (slot.status == kPlaying) {
        switchOffHeldNotes(slot);
        releaseSequenceChannels(slot);
    }
    resetPlayState(handle);
    slot.status = kPlaying;
    slot.position = slot.evntOffset + 8;
}

void XMidiSequencer::stop(int handle)
{
    if (!valid(handle) || slots[handle].status != kPlaying) return;
    Slot& slot = slots[handle];
    switchOffHeldNotes(slot);
    releaseSequenceChannels(slot);
    slot.status = kStopped;
}

// A playing slot is freed only when it reaches its end-of-track event; any other slot is freed at
// once.
void XMidiSequencer::release(int handle)
{
    if (!valid(handle)) return;
    if (slots[handle].status == kPlaying)
        slots[handle].releasePending = 1;
    else
        slots[handle].inUse = 0;
}

int XMidiSequencer::status(int handle) const
{
    return valid(handle) ? slots[handle].status : -1;
}

int XMidiSequencer::barCount(int handle) const
{
    return valid(handle) ? slots[handle].bar : -1;
}

int XMidiSequencer::volume(int handle) const
{
    return valid(handle) ? slots[handle].volume : -1;
}

int XMidiSequencer::beat(int handle) const
{
    return valid(handle) ? slots[handle].beat : -1;
}

// Volume moves one step per fadePeriod, counted in tenths of a millisecond: 100 to 0 over 1000 ms
// gives 10000 / 100 = 100 per step. The clamp keeps a very short fade from getting a zero period,
// and 0 ms applies the target at once.
void XMidiSequencer::fade(int handle, int target, int milliseconds)
{
    if (!valid(handle)) return;
    Slot& slot = slots[handle];
    slot.targetVolume = target;
    if (milliseconds == 0) {
        slot.volume = target;
        applyVolume(slot);
        return;
    }
    const int64_t difference = static_cast<int64_t>(target) - slot.volume;
    if (difference == 0) return;
    // The period of one volume step; a fade down lasts as long as a fade up.
    const int64_t magnitude = difference < 0 ? -difference : difference;
    slot.fadeAccumulator = 0;
    slot.fadePeriod = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(milliseconds) * 10 / magnitude, 1,
                                                               std::numeric_limits<int32_t>::max()));
}

// The TIMB chunk is a 16-bit little-endian count followed by (patch, bank) byte pairs. The first
// pair the driver lacks comes back as bank << 8 | patch, so bank 1 patch 5 gives 0x0105. The count
// is cut to the pairs the chunk actually holds.
uint16_t XMidiSequencer::nextMissingTimbre(int handle) const
{
    if (!valid(handle) || !driver_) return kNoMissingTimbre;
    const Slot& slot = slots[handle];
    if (slot.timbOffset == 0) return kNoMissingTimbre;
    // The count is bounded by the chunk that holds the pairs.
    const size_t chunkEnd = std::min<uint64_t>(slot.timbOffset + 8 + bigEndian32(slot.data + slot.timbOffset + 4), slot.length);
    const size_t first = slot.timbOffset + 10;
    if (first > chunkEnd) return kNoMissingTimbre;
    const size_t count = std::min<size_t>(slot.data[slot.timbOffset + 8] | slot.data[slot.timbOffset + 9] << 8, (chunkEnd - first) / 2);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t patch = slot.data[first + 2 * i];
        const uint8_t bank = slot.data[first + 2 * i + 1];
        if (!driver_->hasTimbre(bank, patch)) return static_cast<uint16_t>(bank << 8 | patch);
    }
    return kNoMissingTimbre;
}

// Codes 3 and 4 match the music sequencer's NoSequence and MissingTimbre. The sequence starts even
// when a timbre is missing; only a failed registration returns -1.
int XMidiSequencer::loadWithTimbres(const TimbreBank& bank, const uint8_t* data, size_t length, int* errorCode)
{
    const int handle = data && length > 0 ? registerSequence(data, length, 0) : -1;
    if (handle < 0) {
        if (errorCode) *errorCode = 3;
        return -1;
    }
    // Each round asks again from the first pair, so an install the driver does not keep would
    // repeat forever without this bound.
    for (int i = 0; i < kMaxTimbreInstalls && driver_; ++i) {
        const uint16_t missing = nextMissingTimbre(handle);
        if (missing == kNoMissingTimbre) break;
        const uint8_t timbreBank = static_cast<uint8_t>(missing >> 8);
        const uint8_t patch = static_cast<uint8_t>(missing);
        const uint8_t* timbre = bank.findTimbre(timbreBank, patch);
        if (!timbre) {
            if (errorCode) *errorCode = 4;
            printf("TKMusicSequencer : timbre absent de la bibliotheque (banque %d, patch %d)\n", timbreBank, patch);
            break;
        }
        driver_->installTimbre(timbreBank, patch, timbre, bank.bytesFrom(timbre));
    }
    start(handle);
    return handle;
}

// tickAccumulator carries what is left of the tempo over 100, so at tempo 150 successive calls run
// 1, 2, 1, 2 ticks. A slot that ends or is released partway through a call stops ticking and skips
// its fade step. The driver is ticked once, after all slots.
void XMidiSequencer::service()
{
    for (Slot& slot : slots) {
        if (!slot.inUse || slot.status != kPlaying) continue;
        slot.tickAccumulator += slot.tempo;
        bool playing = true;
        while (playing && slot.tickAccumulator >= 100) {
            slot.tickAccumulator -= 100;
            runTick(slot);
            playing = slot.inUse && slot.status == kPlaying;
        }
        if (playing) stepFade(slot);
    }
    if (driver_) driver_->tick();
}

void XMidiSequencer::stepFade(Slot& slot)
{
    if (slot.volume == slot.targetVolume) return;
    // The accumulator keeps the remainder, so steps due across several calls are not lost; volume
    // is reapplied on every call while it still differs from the target.
    slot.fadeAccumulator += kTickTenthsOfMs;
    if (slot.fadeAccumulator >= slot.fadePeriod) {
        const int32_t steps = slot.fadeAccumulator / slot.fadePeriod;
        slot.fadeAccumulator %= slot.fadePeriod;
        if (slot.volume < slot.targetVolume)
            slot.volume = std::min(slot.volume + steps, slot.targetVolume);
        else
            slot.volume = std::max(slot.volume - steps, slot.targetVolume);
    }
    applyVolume(slot);
}

void XMidiSequencer::runTick(Slot& slot)
{
    // A beat falls each time the accumulator passes the quarter-note length, and a bar falls every
    // beatsPerBar beats.
    slot.beatAccumulator += slot.beatIncrement;
    if (slot.beatAccumulator >= slot.quarterLength) {
        slot.beatAccumulator -= slot.quarterLength;
        // One beat a tick at most; an increment longer than the quarter note
        // (a tiny tempo value) must not let the accumulator grow for ever.
        slot.beatAccumulator = std::min(slot.beatAccumulator, slot.quarterLength);
        if (++slot.beat >= slot.beatsPerBar) {
            ++slot.bar;
            slot.beat = 0;
        }
    }

    // Countdowns run before events, so a note of length 3 is stored with 2 left and is switched
    // off on the third tick after it began.
    if (slot.heldCount > 0) {
        for (HeldNote& note : slot.held) {
            if (note.channel == kUnset) continue;
            if (--note.remaining < 0) noteOff(slot, note);
        }
    }

    // A delay of n set by runEvents lets events run again on the nth tick after it.
    if (slot.intervalCountdown > 0) --slot.intervalCountdown;
    if (slot.intervalCountdown > 0) return;
    runEvents(slot);
}

// Seven bits per byte, with the high bit set while more bytes follow: 0x81 0x00 reads as 128. The
// position never moves past the event end.
uint32_t XMidiSequencer::readVariable(Slot& slot)
{
    uint32_t value = 0;
    uint8_t byte = 0;
    do {
        byte = byteAt(slot, slot.position);
        if (slot.position < slot.eventEnd) ++slot.position;
        value = value << 7 | (byte & 0x7F);
    } while (byte & 0x80);
    return value;
}

void XMidiSequencer::runEvents(Slot& slot)
{
    // Runs at most kMaxEventsPerTick events per tick. A byte below 0x80 is a delay: it sets the
    // countdown and ends this tick's events.
    for (int handled = 0; handled < kMaxEventsPerTick; ++handled) {
        if (slot.position >= slot.eventEnd) {
            slot.status = kEnded;
            return;
        }
        const uint8_t status = slot.data[slot.position];
        if (status < 0x80) {
            slot.intervalCountdown = status;
            ++slot.position;
            return;
        }
        const uint8_t channel = status & 0x0F;
        // Events on a locked source channel are not sent, but their programs and bends are still
        // cached.
        const bool locked = channelFlags[channel] & kLocked;
        const uint8_t mapped = slot.channelMap[channel];
        const uint8_t data1 = byteAt(slot, slot.position + 1);
        const uint8_t data2 = byteAt(slot, slot.position + 2);
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            noteEvent(slot, status);
            break;
        case 0xA0:
            slot.position += 3;
            if (!locked) send(0xA0 | mapped, data1, data2);
            break;
        case 0xB0:
            slot.position += 3;
            controller(slot, channel, data1, data2);
            break;
        case 0xC0:
            slot.position += 2;
            globalProgram[channel] = data1;
            slot.program[channel] = data1;
            if (!locked) send(0xC0 | mapped, data1, 0);
            break;
        case 0xD0:
            slot.position += 2;
            if (!locked) send(0xD0 | mapped, data1, 0);
            break;
        case 0xE0:
            slot.position += 3;
            globalBendLsb[channel] = data1;
            globalBendMsb[channel] = data2;
            slot.bendLsb[channel] = data1;
            slot.bendMsb[channel] = data2;
            if (!locked) send(0xE0 | mapped, data1, data2);
            break;
        default:
            // Other system bytes carry a variable length, and the skip over them is clamped to the
            // event end.
            if (status == 0xFF) {
                metaEvent(slot);
            } else {
                ++slot.position;
                const uint32_t count = readVariable(slot);
                slot.position += std::min<size_t>(count, slot.eventEnd - slot.position);
            }
            break;
        }
        // Stops as soon as an event has ended or freed the slot.
        if (!slot.inUse || slot.status != kPlaying) return;
    }
}

// Notes carry their own length after the velocity, and the note-off comes from the tick countdown,
// so 0x80 and 0x90 are handled the same way.
void XMidiSequencer::noteEvent(Slot& slot, uint8_t status)
{
    const uint8_t channel = status & 0x0F;
    const uint8_t key = byteAt(slot, slot.position + 1);
    const uint8_t velocity = byteAt(slot, slot.position + 2);
    slot.position = std::min(slot.position + 3, slot.eventEnd);
    const int64_t duration = readVariable(slot);
    if (channelFlags[channel] & kLocked) return;

    HeldNote* note = nullptr;
    for (HeldNote& entry : slot.held) {
        if (entry.channel == kUnset) {
            note = &entry;
            break;
        }
    }
    if (!note) {
        // Every entry is taken: the first one's note ends here rather than
        // being left sounding with nothing to switch it off.
        note = &slot.held[0];
        noteOff(slot, *note);
    }
    ++slot.heldCount;
    note->channel = channel;
    note->key = key;
    // Clamped so that a huge length cannot wrap the signed countdown.
    note->remaining = static_cast<int32_t>(std::min<int64_t>(duration - 1, std::numeric_limits<int32_t>::max()));
    const uint8_t mapped = slot.channelMap[channel];
    // Counted per output channel, so lockChannel can pick the channel with the fewest sounding
    // notes.
    ++heldByChannel[mapped];
    send(0x90 | mapped, key, velocity);
}

void XMidiSequencer::metaEvent(Slot& slot)
{
    const uint8_t type = byteAt(slot, slot.position + 1);
    slot.position = std::min(slot.position + 2, slot.eventEnd);
    const uint32_t count = readVariable(slot);
    const size_t at = slot.position;
    slot.position += std::min<size_t>(count, slot.eventEnd - slot.position);
    switch (type) {
    case 0x2F:
        releaseSequenceChannels(slot);
        slot.status = kEnded;
        if (slot.releasePending) slot.inUse = 0;
        break;
    case 0x51:
        // The 24-bit tempo, in microseconds per quarter note, times 16: 500000 gives a quarter
        // length of 8000000.
        slot.quarterLength = (byteAt(slot, at) << 16 | byteAt(slot, at + 1) << 8 | byteAt(slot, at + 2)) * 16;
        break;
    case 0x58: {
        slot.beatsPerBar = byteAt(slot, at);
        // The note value is a power of two; beyond 2^7 the increment would overflow.
        const int shift = std::min<int>(byteAt(slot, at + 1), kMaxTimeSignatureShift);
        // Quarter notes (shift 2) advance by kTickLength, and eighth notes (shift 3) by twice
        // that, so beats come twice as often; whole notes (shift 0) advance by a quarter of it.
        slot.beatIncrement = shift >= 2 ? kTickLength << (shift - 2) : kTickLength >> (2 - shift);
        slot.beatAccumulator = slot.beatIncrement;
        break;
    }
    default:
        break;
    }
}

void XMidiSequencer::controller(Slot& slot, uint8_t channel, uint8_t number, uint8_t value)
{
    // The raw value is cached per slot and globally before any special case runs.
    const uint8_t row = controllerRow[number];
    if (row != kUnset) {
        globalControllers[row][channel] = value;
        slot.controllers[row][channel] = value;
    }
    switch (number) {
    case 7:
        if (slot.volume != 100) {
            // Only the global copy is scaled: value 100 at slot volume 50 sends 50, while the slot
            // keeps 100 so applyVolume can rescale it later.
            value = static_cast<uint8_t>(std::min(value * slot.volume / 100, 127));
            globalControllers[kRowVolume][channel] = value;
        }
        break;
    case 110:
        // At 64 or more, an output channel is taken and this channel is mapped onto it.
        // lockChannel returns channel + 1, so 0, meaning none was free, maps the channel to
        // itself.
        if (value >= 64) {
            const uint8_t locked = lockChannel();
            slot.channelMap[channel] = locked ? static_cast<uint8_t>(locked - 1) : channel;
        } else {
            releaseChannelNotes(channel);
            unlockChannel(slot.channelMap[channel] + 1);
            slot.channelMap[channel] = channel;
        }
        return;
    case 111:
        // Protected channels are passed over by lockChannel's first search.
        if (value >= 64)
            channelFlags[channel] |= kProtected;
        else
            channelFlags[channel] &= static_cast<uint8_t>(~kProtected);
        return;
    // These controllers are swallowed and never sent to the driver.
    case 115:
    case 119:
        return;
    case 116:
        // The value is the repeat count, and the entry remembers the position just past this
        // event.
        for (int i = 0; i < kLoops; ++i) {
            if (slot.loopCount[i] != -1) continue;
            slot.loopCount[i] = value;
            slot.loopPosition[i] = slot.position;  // just past this FOR: a jump back replays the body
            break;
        }
        return;
    case 117: {
        if (value < 64) return;
        // Acts on the innermost open loop. A count of 3 plays the body three times: the jumps fall
        // on counts 2 and 1, and reaching 0 frees the entry. A count of 0 is never decremented and
        // repeats forever.
        int loop = kLoops - 1;
        while (loop >= 0 && slot.loopCount[loop] == -1) --loop;
        if (loop < 0) return;
        if (slot.loopCount[loop] != 0 && --slot.loopCount[loop] == 0) {
            slot.loopCount[loop] = -1;
            return;
        }
        slot.position = slot.loopPosition[loop];
        return;
    }
    case 118:
        // Beat and bar counting restart from this point.
        slot.beat = 0;
        slot.bar = 0;
        slot.beatAccumulator = slot.beatIncrement;
        return;
    default:
        break;
    }
    // Sent to the mapped channel unless the source channel is locked.
    if (!(channelFlags[channel] & kLocked)) send(0xB0 | slot.channelMap[channel], number, value);
}

void XMidiSequencer::noteOff(Slot& slot, HeldNote& note)
{
    const uint8_t mapped = slot.channelMap[note.channel];
    send(0x80 | mapped, note.key, 0);
    // Never goes below zero, because locking and unlocking reset the count to 0.
    if (heldByChannel[mapped] > 0) --heldByChannel[mapped];
    note.channel = kUnset;
    --slot.heldCount;
}

void XMidiSequencer::switchOffHeldNotes(Slot& slot)
{
    for (HeldNote& note : slot.held)
        if (note.channel != kUnset) noteOff(slot, note);
    slot.heldCount = 0;
}

// Ends, in every slot in use, the notes whose stored channel equals the given number.
void XMidiSequencer::releaseChannelNotes(uint8_t channel)
{
    for (Slot& slot : slots) {
        if (!slot.inUse || slot.heldCount <= 0) continue;
        for (HeldNote& note : slot.held)
            if (note.channel == channel) noteOff(slot, note);
    }
}

uint8_t XMidiSequencer::lockChannel()
{
    // Scans channels 8 down to 1 and keeps the one with the fewest held notes, ties going to the
    // higher channel. The first pass skips protected channels and the second does not. Channels 0
    // and 9 are never taken.
    auto fewestHeld = [this](bool honourProtect) {
        int best = -1;
        for (int c = 8; c >= 1; --c) {
            if (channelFlags[c] & kLocked) continue;
            if (honourProtect && (channelFlags[c] & kProtected)) continue;
            if (best < 0 || heldByChannel[c] < heldByChannel[best]) best = c;
        }
        return best;
    };
    int chosen = fewestHeld(true);
    if (chosen < 0) chosen = fewestHeld(false);
    if (chosen < 0) return 0;
    const uint8_t c = static_cast<uint8_t>(chosen);
    // Sustain goes off and the channel's notes end before the lock, so nothing is left sounding
    // under the new owner.
    send(0xB0 | c, 64, 0);
    releaseChannelNotes(c);
    channelFlags[c] |= kLocked;
    heldByChannel[c] = 0;
    // Plus one, so that 0 can mean no channel was free.
    return static_cast<uint8_t>(c + 1);
}

// Returns the channel to shared use: sustain off and all notes off (controller 123), then the
// cached controllers, program and bend are sent again.
void XMidiSequencer::unlockChannel(int channelPlusOne)
{
    const int c = channelPlusOne - 1;
    if (c < 0 || c >= kChannels || !(channelFlags[c] & kLocked)) return;
    const uint8_t channel = static_cast<uint8_t>(c);
    channelFlags[c] &= static_cast<uint8_t>(~kLocked);
    heldByChannel[c] = 0;
    send(0xB0 | channel, 64, 0);
    send(0xB0 | channel, 123, 0);
    for (int row = 0; row < kCachedControllers; ++row)
        if (globalControllers[row][c] != kUnset) send(0xB0 | channel, kCachedController[row], globalControllers[row][c]);
    if (globalProgram[c] != kUnset) send(0xC0 | channel, globalProgram[c], 0);
    if (globalBendLsb[c] != kUnset && globalBendMsb[c] != kUnset) send(0xE0 | channel, globalBendLsb[c], globalBendMsb[c]);
}

void XMidiSequencer::releaseSequenceChannels(Slot& slot)
{
    // Undoes whatever this slot switched on at 64 or more: sustain, lock, protect and voice
    // protect (controller 112).
    auto atLeast64 = [&slot](int row, int c) { return slot.controllers[row][c] != kUnset && slot.controllers[row][c] >= 64; };
    for (uint8_t c = 0; c < kChannels; ++c) {
        if (atLeast64(kRowSustain, c)) {
            globalControllers[kRowSustain][c] = 0;
            send(0xB0 | c, 64, 0);
        }
        if (atLeast64(kRowLock, c)) {
            releaseChannelNotes(c);
            unlockChannel(slot.channelMap[c] + 1);
            slot.channelMap[c] = c;
        }
        if (atLeast64(kRowProtect, c)) channelFlags[c] &= static_cast<uint8_t>(~kProtected);
        if (atLeast64(kRowVoiceProtect, c)) send(0xB0 | c, 112, 0);
    }
}

void XMidiSequencer::applyVolume(Slot& slot)
{
    for (uint8_t c = 0; c < kChannels; ++c) {
        const uint8_t cached = slot.controllers[kRowVolume][c];
        if (cached == kUnset) continue;
        // Scales the slot's raw volume by its percentage: raw 127 at volume 50 gives 63.
        const uint8_t value = static_cast<uint8_t>(std::min(cached * slot.volume / 100, 127));
        globalControllers[kRowVolume][c] = value;
        if (!(channelFlags[c] & kLocked)) send(0xB0 | slot.channelMap[c], 7, value);
    }
}
