#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vftest {

// A standard AdLib timbre of 14 bytes: length, transpose, then the register
// values of the modulator and the carrier. The defaults make a plain sine
// tone (multiplier 1, full level, fast attack, held sustain).
struct StandardTimbre {
    int8_t transpose = 0;
    uint8_t modulator20 = 0x21;
    uint8_t modulator40 = 0x3F;
    uint8_t modulator60 = 0xF0;
    uint8_t modulator80 = 0x07;
    uint8_t modulatorE0 = 0;
    uint8_t feedbackConnection = 0;  // register 0xC0: feedback bits 1-3, connection bit 0
    uint8_t carrier20 = 0x21;
    uint8_t carrier40 = 0x00;
    uint8_t carrier60 = 0xF0;
    uint8_t carrier80 = 0x07;
    uint8_t carrierE0 = 0;

    std::vector<uint8_t> bytes() const;
};

// One command of an extended timbre's effect list: two 16-bit words.
struct TimbreCommand {
    uint16_t a = 0;
    uint16_t b = 0;

    // Jump by `bytes` from this command's own position (negative goes back).
    static TimbreCommand jump(int16_t bytes) { return {0, static_cast<uint16_t>(bytes)}; }
    static TimbreCommand set(uint16_t value) { return {0xFFFF, value}; }
    static TimbreCommand setBits(uint16_t bits) { return {0xFFFE, bits}; }
    // `steps` effect steps each adding `add` (16-bit, wrapping) to the value.
    static TimbreCommand ramp(uint16_t steps, uint16_t add) { return {steps, add}; }
};

// An extended timbre: kind, duration, eight effects each with a start value
// and an attack and a release command list, optional envelope words. An
// effect without commands gets a list that holds it (a jump onto itself).
struct ExtendedTimbre {
    struct Effect {
        uint16_t start = 0;
        std::vector<TimbreCommand> attack;
        std::vector<TimbreCommand> release;
    };
    struct Envelope {
        uint16_t carrierAttack = 0;     // attack/decay << 8 | sustain/release
        uint16_t modulatorAttack = 0;
        uint16_t carrierRelease = 0;
        uint16_t modulatorRelease = 0;
    };

    int8_t transpose = 0;
    uint8_t kind = 1;
    uint16_t duration = 0;
    std::array<Effect, 8> effects{};
    // Without envelope words the lists start right after the effect table.
    std::optional<Envelope> envelope;
    // When set, written as the length word instead of the real length.
    std::optional<uint16_t> lengthOverride;

    std::vector<uint8_t> bytes() const;
    // Where effect k's attack or release list lies, counted from byte 2 (as
    // the timbre's own offsets count).
    uint16_t attackListOffset(int k) const;
    uint16_t releaseListOffset(int k) const;

private:
    size_t headerSize() const { return envelope ? 62 : 54; }
};

// A timbre bank file: a directory of 6-byte entries (patch, bank, 32-bit
// offset), closed by an entry of bank 0xFF, then the timbre records.
class TimbreBankWriter {
public:
    TimbreBankWriter& add(uint8_t bank, uint8_t patch, const std::vector<uint8_t>& timbre);
    // A directory entry pointing at a chosen offset (for damaged banks).
    TimbreBankWriter& addRawEntry(uint8_t bank, uint8_t patch, uint32_t offset);
    // Leave out the closing 0xFF entry.
    TimbreBankWriter& withoutEnd();
    std::vector<uint8_t> build() const;

private:
    struct Entry {
        uint8_t bank;
        uint8_t patch;
        std::vector<uint8_t> timbre;
        std::optional<uint32_t> offset;
    };
    std::vector<Entry> entries_;
    bool end_ = true;
};

}  // namespace vftest
