#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vftest {

// A stand-in chip for the AdLib driver's tests: records every register write
// in order and keeps the last value of each register, so that tests can read
// what a voice would sound like (key on, block, F-number, levels).
class OplRegisterLog {
public:
    using Write = std::pair<uint16_t, uint8_t>;

    std::function<void(uint16_t, uint8_t)> writer()
    {
        return [this](uint16_t reg, uint8_t value) { record(reg, value); };
    }
    void record(uint16_t reg, uint8_t value)
    {
        writes.emplace_back(reg, value);
        registers[reg & 0x1FF] = value;
    }
    void clearLog() { writes.clear(); }

    uint8_t reg(uint16_t r) const { return registers[r & 0x1FF]; }
    bool keyOn(int voice) const { return reg(0xB0 + voice) & 0x20; }
    int block(int voice) const { return (reg(0xB0 + voice) >> 2) & 7; }
    int fnumber(int voice) const { return (reg(0xB0 + voice) & 3) << 8 | reg(0xA0 + voice); }
    // The voice's pitch in Hz, as the chip would sound it with multiplier 1.
    double frequency(int voice) const;
    // Voices whose key is on, as a bit mask.
    int keyOnMask() const;

    // Writes to one register, in order.
    std::vector<uint8_t> writesTo(uint16_t r) const;
    int countWritesTo(uint16_t r) const { return static_cast<int>(writesTo(r).size()); }

    std::vector<Write> writes;

private:
    std::array<uint8_t, 512> registers{};
};

}  // namespace vftest
