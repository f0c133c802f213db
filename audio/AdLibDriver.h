#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Turns MIDI channel messages into register writes for an OPL2-compatible FM
// chip of 9 two-operator voices. Up to 16 notes share the 9 voices, with
// priority-based stealing; timbres come from a cache of 192 installed ones;
// extended timbres run their envelope effects 60 times a second.
//
// Channels 1 to 9 sound, channel 9 being percussion (its timbre is chosen by
// the key, bank 127). Every call comes with the mixer's lock held.
class AdLibDriver {
public:
    using RegisterWriter = std::function<void(uint16_t reg, uint8_t value)>;

    static constexpr int kCacheSlots = 192;
    static constexpr int kNoteRecords = 16;
    static constexpr int kVoices = 9;
    static constexpr int kChannels = 16;
    static constexpr int kEffects = 8;
    static constexpr uint8_t kNone = 0xFF;
    static constexpr uint8_t kPercussionChannel = 9;
    static constexpr uint8_t kPercussionBank = 127;

    // Cache slot flags.
    static constexpr uint8_t kSlotValid = 0x80;
    static constexpr uint8_t kSlotProtected = 0x40;

    // Dirty flags of a note record: which registers writeVoice rewrites.
    static constexpr uint8_t kDirtyMultiplier = 0x80;  // 0x20
    static constexpr uint8_t kDirtyLevel = 0x40;       // 0x40
    static constexpr uint8_t kDirtyEnvelope = 0x20;    // 0x60 and 0x80
    static constexpr uint8_t kDirtyWaveform = 0x10;    // 0xE0
    static constexpr uint8_t kDirtyConnection = 0x08;  // 0xC0
    static constexpr uint8_t kDirtyFrequency = 0x01;   // 0xA0 and 0xB0
    static constexpr uint8_t kDirtyAll = 0xF9;

    // The F-number of each twelfth of an octave in 16 steps, from middle C.
    // A non-negative entry is meant for one block below the note's octave; a
    // negative one holds the F-number in its low 10 bits, for the octave's own block.
    static const int16_t kFrequencyTable[12][16];

    // Velocity v gives this level (82 to 127) that scales the operators.
    static uint8_t velocityLevel(uint8_t velocity) { return static_cast<uint8_t>(82 + 3 * ((velocity >> 3) & 15)); }

    // Operator register offsets of voice v.
    static uint8_t modulatorOffset(int voice);
    static uint8_t carrierOffset(int voice);

    AdLibDriver();
    virtual ~AdLibDriver() = default;
    AdLibDriver(const AdLibDriver&) = delete;
    AdLibDriver& operator=(const AdLibDriver&) = delete;

    // Takes the register writer, forgets every timbre, note and controller,
    // and writes registers 0x01 to 0xF5 with the chip's start values.
    void reset(RegisterWriter writer);

    // Copies a timbre into the cache (its length is its first word). `available`
    // bounds the copy to the bytes the caller really has. A pair already
    // cached stays as it is; with all 192 slots taken, the least recently used
    // unprotected one is evicted and its notes silenced.
    void installTimbre(uint8_t bank, uint8_t patch, const uint8_t* bytes, size_t available);
    bool hasTimbre(uint8_t bank, uint8_t patch) const { return findTimbreSlot(bank, patch) >= 0; }
    int findTimbreSlot(uint8_t bank, uint8_t patch) const;

    // Virtual so that a test can listen to what the sequencer sends.
    virtual void midiEvent(uint8_t status, uint8_t data1, uint8_t data2);

    // Called after every sequencer service (120 times a second): effects on
    // every second call, voice reassignment on every 24th.
    virtual void tick();

    // Read-only views for the music side and its tests.
    uint8_t voiceOwner(int voice) const { return voiceOwner_[voice]; }
    uint8_t slotFlags(int slot) const { return cacheFlags[slot]; }
    int activeNoteCount() const;
    uint8_t channelTimbreSlot(uint8_t channel) const { return channels[channel & 15].timbreSlot; }

private:
    struct Effect {
        uint16_t listPosition = 0;  // from byte 2 of the timbre
        uint16_t countdown = 0;
        uint16_t value = 0;
        uint16_t increment = 0;
    };

    enum RecordState : uint8_t { kFree = 0, kSounding = 1, kReleasing = 2 };

    struct NoteRecord {
        uint8_t state = kFree;
        uint8_t kind = 0;
        uint8_t voice = kNone;
        uint8_t channel = 0;
        uint8_t pitchKey = 0;
        uint8_t key = 0;
        int8_t transpose = 0;
        uint8_t velocityLevel = 0;
        bool held = false;
        uint8_t dirty = 0;
        uint8_t lastB0 = 0;
        uint8_t keyOnBits = 0;
        uint8_t connection = 0;
        uint8_t modulatorKeyScale = 0;
        uint8_t carrierKeyScale = 0;
        uint8_t modulatorCharacter = 0;  // tremolo, vibrato, sustain, key scaling
        uint8_t carrierCharacter = 0;
        uint8_t modulatorAttackDecay = 0;
        uint8_t carrierAttackDecay = 0;
        uint8_t modulatorSustainRelease = 0;
        uint8_t carrierSustainRelease = 0;
        uint8_t scaledOperators = 0;  // bit 0 modulator, bit 1 carrier
        uint8_t timbreSlot = kNone;
        uint16_t releaseCountdown = 0;
        uint16_t priority = 0;
        std::array<Effect, kEffects> effects{};
    };

    struct Channel {
        uint8_t volume = 0;
        uint8_t pan = 0;
        uint8_t bendLsb = 0;
        uint8_t bendMsb = 0;
        uint8_t expression = 0;
        uint8_t modulation = 0;
        uint8_t sustain = 0;
        uint8_t voiceProtect = 0;
        uint8_t timbreSlot = kNone;
        uint8_t patchBank = 0;
        uint8_t program = 0;
        uint8_t voicesInUse = 0;
    };

    void write(uint16_t reg, uint8_t value) const;
    void noteOn(uint8_t channel, uint8_t key, uint8_t velocity);
    void noteOff(uint8_t channel, uint8_t key);
    void noteOffRecord(NoteRecord& record);
    void controlChange(uint8_t channel, uint8_t controller, uint8_t value);
    void markChannel(uint8_t channel, uint8_t flags);
    uint8_t percussionSlot(uint8_t key);

    void setupStandard(NoteRecord& record, const uint8_t* timbre);
    void setupExtended(NoteRecord& record);
    void giveVoice(NoteRecord& record, uint8_t voice);
    void releaseVoice(NoteRecord& record);
    void assignWaiting();
    void reassignVoices();
    void writeVoice(NoteRecord& record);
    void writeFrequency(NoteRecord& record);

    void effectStep(NoteRecord& record);
    void stepEffect(NoteRecord& record, int k);
    void applySetBits(NoteRecord& record, int k, uint16_t bits);
    uint8_t effectMark(int k, bool fromList) const;
    void evictSlot(int slot);

    const uint8_t* timbreOf(const NoteRecord& record) const;
    uint16_t timbreWord(const NoteRecord& record, size_t offset) const;

    // Timbre cache, as parallel arrays.
    std::array<uint8_t, kCacheSlots> cacheBank{};
    std::array<uint8_t, kCacheSlots> cachePatch{};
    std::array<uint8_t, kCacheSlots> cacheFlags{};
    std::array<uint32_t, kCacheSlots> cacheLastUse{};
    std::array<std::vector<uint8_t>, kCacheSlots> cacheBytes;
    uint32_t useCounter = 0;

    std::array<NoteRecord, kNoteRecords> records{};
    std::array<Channel, kChannels> channels{};
    std::array<uint8_t, 128> percussionSlots{};
    std::array<uint8_t, kVoices> voiceOwner_{};

    int16_t rotatingVoice = -1;
    int16_t effectPhase = 0;
    int16_t reassignPhase = 0;
    uint8_t levelToggle = 0;

    RegisterWriter writer;
};
