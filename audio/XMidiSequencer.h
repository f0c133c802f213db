#pragma once
#include "audio/TimbreBank.h"

#include <array>
#include <cstddef>
#include <cstdint>

class AdLibDriver;

// Plays IFF XMIDI sequences, up to 8 at once, each in a slot, all feeding one
// AdLib driver. Events are timed by a fixed 120 Hz tick: the intervals of the
// event stream count ticks, and tempo and time-signature events only drive
// the beat and bar counters on which the tune sequencer places transitions.
// Implements the XMIDI extensions: notes with durations, FOR/NEXT loops,
// channel locking and protection, per-sequence volume with fades.
//
// Slots borrow the caller's bytes, which must outlive them. No lock of its
// own: every call comes with the mixer's lock held.
class XMidiSequencer {
public:
    static constexpr int kSlots = 8;
    static constexpr int kHeldNotes = 32;
    static constexpr int kLoops = 4;
    static constexpr int kChannels = 16;
    static constexpr int kCachedControllers = 9;
    static constexpr uint8_t kUnset = 0xFF;
    static constexpr uint16_t kNoMissingTimbre = 0xFFFF;

    // Slot status.
    static constexpr int kStopped = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kEnded = 2;

    // Channel flags.
    static constexpr uint8_t kLocked = 0x80;
    static constexpr uint8_t kProtected = 0x40;

    // One 120 Hz tick in microseconds x 16, compared with quarter-note lengths
    // kept x 16; the default quarter note of 500000 microseconds; the tick in
    // tenths of a millisecond, for fades.
    static constexpr int32_t kTickLength = 133333;
    static constexpr int32_t kDefaultQuarterNote = 8000000;
    static constexpr int32_t kTickTenthsOfMs = 83;

    // At most this many events are handled in one tick, so that a stream
    // without intervals (an endless loop without one, for instance) cannot
    // hold the audio thread.
    static constexpr int kMaxEventsPerTick = 1024;

    XMidiSequencer();

    // Binds the driver, clears every slot and sends the channels' default
    // controllers, bends and programs.
    void init(AdLibDriver* driver);
    AdLibDriver* driver() const { return driver_; }

    // Offset of the n-th sequence's "FORM" header, or -1.
    static int64_t findSequence(const uint8_t* data, size_t length, int n);

    // Registers sequence n of the bytes in the first free slot; returns the
    // slot (the handle), or -1 when every slot is busy, the sequence is
    // missing or has no "EVNT" chunk.
    int registerSequence(const uint8_t* data, size_t length, int n);
    void resetPlayState(int slot);
    void start(int handle);
    void stop(int handle);
    void release(int handle);

    int status(int handle) const;
    int barCount(int handle) const;
    int volume(int handle) const;
    int beat(int handle) const;

    // Moves the sequence's volume (percent) to `target` over `milliseconds`.
    void fade(int handle, int target, int milliseconds);

    // (bank << 8) | patch of the first timbre the sequence lists that the
    // driver lacks; kNoMissingTimbre when none is missing.
    uint16_t nextMissingTimbre(int handle) const;

    // Registers the bytes, installs the timbres they need from the bank and
    // starts them. Returns the handle, or -1 with error code 3 when there are
    // no bytes or registration fails; a missing timbre gives error code 4,
    // a message, and the sequence starts all the same.
    int loadWithTimbres(const TimbreBank& bank, const uint8_t* data, size_t length, int* errorCode);

    // One 120 Hz step of every playing slot, then the driver's tick.
    void service();

private:
    struct HeldNote {
        uint8_t channel = kUnset;  // logical; kUnset = free entry
        uint8_t key = 0;
        int32_t remaining = 0;
    };

    struct Slot {
        int32_t inUse = 0;
        const uint8_t* data = nullptr;
        size_t length = 0;
        size_t timbOffset = 0;
        size_t evntOffset = 0;
        size_t eventEnd = 0;  // the end of the EVNT chunk, inside the data
        size_t position = 0;
        int32_t status = kStopped;
        int32_t releasePending = 0;
        int32_t intervalCountdown = 0;
        int32_t heldCount = 0;
        int32_t volume = 100;
        int32_t targetVolume = 100;
        int32_t fadeAccumulator = 0;
        int32_t fadePeriod = 1;
        int32_t tickAccumulator = 0;
        int32_t tempo = 100;
        int32_t beat = 0;
        int32_t bar = 0;
        int32_t beatsPerBar = 4;
        int32_t beatIncrement = kTickLength;
        int32_t beatAccumulator = kTickLength;
        int32_t quarterLength = kDefaultQuarterNote;
        std::array<size_t, kLoops> loopPosition{};
        std::array<int32_t, kLoops> loopCount{};
        std::array<uint8_t, kChannels> channelMap{};
        std::array<uint8_t, kChannels> program{};
        std::array<uint8_t, kChannels> bendLsb{};
        std::array<uint8_t, kChannels> bendMsb{};
        std::array<std::array<uint8_t, kChannels>, kCachedControllers> controllers{};
        std::array<HeldNote, kHeldNotes> held{};
    };

    bool valid(int handle) const { return handle >= 0 && handle < kSlots && slots[handle].inUse; }
    void send(uint8_t status, uint8_t data1, uint8_t data2);
    void runTick(Slot& slot);
    void runEvents(Slot& slot);
    void noteEvent(Slot& slot, uint8_t status);
    void metaEvent(Slot& slot);
    void controller(Slot& slot, uint8_t channel, uint8_t number, uint8_t value);
    void noteOff(Slot& slot, HeldNote& note);
    void switchOffHeldNotes(Slot& slot);
    void releaseChannelNotes(uint8_t channel);
    uint8_t lockChannel();
    void unlockChannel(int channelPlusOne);
    void releaseSequenceChannels(Slot& slot);
    void applyVolume(Slot& slot);
    void stepFade(Slot& slot);

    uint8_t byteAt(const Slot& slot, size_t at) const { return at < slot.eventEnd ? slot.data[at] : 0; }
    uint32_t readVariable(Slot& slot);

    AdLibDriver* driver_ = nullptr;
    std::array<Slot, kSlots> slots{};
    std::array<uint8_t, 256> controllerRow{};
    std::array<std::array<uint8_t, kChannels>, kCachedControllers> globalControllers{};
    std::array<uint8_t, kChannels> globalProgram{};
    std::array<uint8_t, kChannels> globalBendLsb{};
    std::array<uint8_t, kChannels> globalBendMsb{};
    std::array<int32_t, kChannels> heldByChannel{};
    std::array<uint8_t, kChannels> channelFlags{};
};
