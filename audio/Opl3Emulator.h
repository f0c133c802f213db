#pragma once
#include <cstddef>
#include <cstdint>

// A sample-accurate model of the YMF262 (OPL3) FM chip: 36 operator slots in
// 18 two-operator channels, two register banks, 4-operator pairs, rhythm
// mode, eight waveforms, tremolo, vibrato, and the chip's envelope and phase
// generators. It runs at the chip's own rate of 49716 samples per second and
// is resampled linearly to the output rate.
//
// All state is one fixed block: no allocation, so the mixer holds it inline.
// Not thread-safe; the mixer's lock serialises every call.
class Opl3Emulator {
public:
    static constexpr int32_t kChipRate = 49716;
    static constexpr int kChannelCount = 18;
    static constexpr int kSlotCount = 36;

    Opl3Emulator();

    // Clears the whole chip (pending sound included) and sets the output rate.
    void reset(int32_t outputRate);

    // One register write, applied at once. Bit 8 of the register number
    // selects the second bank (channels 9-17, slots 18-35).
    void writeRegister(uint16_t reg, uint8_t value);

    // Writes `frames` stereo frames of signed 16-bit samples at the output
    // rate: left = output A, right = output B.
    void generate(int16_t* buffer, size_t frames);

    // One sample at the chip rate, all four outputs A, B, C, D. The resampler
    // is built on it; tests use it to check the chip sample for sample.
    void generateChipSample(int16_t out[4]);

    // Chip samples per output frame, in 1/1024ths.
    int32_t resampleStep() const { return step; }

    // Read-only views of one slot, for checks from outside.
    enum EnvelopeState : uint8_t { Attack, Decay, Sustain, Release };
    uint8_t slotSustainLevel(int slot) const { return slots[slot].sustainLevel; }
    uint8_t slotWaveform(int slot) const { return slots[slot].waveform; }
    uint16_t slotEnvelopeLevel(int slot) const { return slots[slot].envelopeLevel; }
    EnvelopeState slotEnvelopeState(int slot) const { return EnvelopeState(slots[slot].envelopeState); }
    int16_t slotOutput(int slot) const { return slots[slot].output; }

private:
    enum ChannelType : uint8_t { TwoOp, FourOpFirst, FourOpSecond, Drum };

    struct Slot {
        int16_t output;
        int16_t previousOutput;
        int16_t feedbackInput;
        const int16_t* modulation; // a slot output, own feedback input, or zero
        uint32_t phase;            // accumulator; the output phase is phase >> 9
        uint16_t outputPhase;
        bool phaseReset;
        uint16_t envelopeLevel;    // 9 bits, 0x1FF is silent
        uint16_t envelopeOutput;
        uint8_t envelopeState;
        uint8_t key;               // bit 0 from 0xB0, bit 1 from the rhythm register
        const uint8_t* tremolo;    // the chip's tremolo value or zero
        bool vibrato;
        bool sustaining;
        bool keyScaleRate;
        uint8_t multiplier;
        uint8_t keyScaleLevel;
        uint8_t totalLevel;
        uint8_t attackRate;
        uint8_t decayRate;
        uint8_t sustainLevel;      // 15 is stored as 31
        uint8_t releaseRate;
        uint8_t waveform;
        uint16_t keyScaleAttenuation;
        uint8_t channel;
        uint8_t number;
        // Derived from the registers when they are written, so that a sample
        // does not recompute them: total level and key scaling as attenuation,
        // the four envelope rates with key scaling (0 = not moving, indexed by
        // envelope state; the sustain entry already holds 0 for a sustaining
        // envelope), and the phase step without vibrato.
        uint16_t attenuation;
        uint8_t rate[4];
        uint32_t phaseStep;
    };

    struct Channel {
        uint8_t slot[2];
        uint8_t partner;
        const int16_t* out[4];
        ChannelType type;
        uint16_t fnumber;          // effective
        uint8_t block;             // effective
        uint16_t fnumberRegister;
        uint8_t blockRegister;
        uint8_t feedback;
        uint8_t connection;
        int16_t enable[4];         // masks for outputs A-D: all ones or 0
        uint8_t keyScaleValue;
        uint8_t number;
    };

    void processSlot(Slot& s);
    void envelope(Slot& s);
    void advancePhase(Slot& s);
    void rhythmPhase(Slot& s);
    void updateSlot(Slot& s);
    void mix(int first, int second);
    void stepTimers();

    void writeSlot(int slot, uint8_t regGroup, uint8_t value);
    void writeChannel(int channel, uint8_t regGroup, uint8_t value);
    void writeFourOpEnables(uint8_t value);
    void writeRhythm(uint8_t value);
    void setFrequency(Channel& c, uint16_t fnumber, uint8_t block);
    void updateKeyScale(Channel& c);
    void setupAlgorithm(Channel& c);
    void setKey(Slot& s, uint8_t bit, bool on);

    Channel channels[kChannelCount];
    Slot slots[kSlotCount];

    uint16_t timer;
    uint64_t envelopeTimer;        // 36 bits
    bool envelopeCarry;
    uint8_t envelopeStateBit;
    uint8_t envelopeAdd;
    uint8_t envelopeTimerLow;
    bool opl3Mode;
    uint8_t noteSelect;
    uint8_t rhythm;
    uint8_t vibratoPosition;
    uint8_t vibratoShift;
    uint8_t tremoloPosition;
    uint8_t tremoloShift;
    uint8_t tremoloValue;
    uint32_t noise;
    uint8_t hh2, hh3, hh7, hh8, tc3, tc5;
    const int16_t zero = 0;
    const uint8_t zeroTremolo = 0;
    int32_t mixBuffer[4];

    int32_t step;
    int32_t counter;
    int16_t previousSample[4];
    int16_t currentSample[4];
};
