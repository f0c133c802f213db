/*
 * Builds seeded OPL3 register-write streams, so the same seed and options always give the same
 * stream. StreamBuilder holds the Mersenne Twister, the options, the output list and a flag for
 * whether OPL3 mode is on. build() may turn on OPL3 mode and 4-operator pairs, sets up every slot
 * and channel, then adds one random event per requested write. allVoicesOpl3Stream uses its own
 * generator to key on every voice and then retrigger one voice every 1000 samples.
 */
#include "support/Opl3Streams.h"

#include <random>

namespace vftest {

namespace {

// Register offsets of the 18 slots of one bank.
constexpr uint8_t kSlotOffset[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                     0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Every random value comes from `rng` in the order the statements run, so any new draw, or any
// change to their order, changes the stream every seed produces.
class StreamBuilder {
public:
    StreamBuilder(uint32_t seed, const Opl3StreamOptions& options) : rng(seed), options(options) {}

    // Returns 0 to n-1 from one draw; n must not be zero.
    uint32_t pick(uint32_t n) { return uint32_t(rng() % n); }
    // One draw: true for results 0 to percent-1, so chance(30) holds about 30% of the time.
    bool chance(uint32_t percent) { return pick(100) < percent; }

    void write(uint16_t reg, uint8_t value, uint32_t wait = 0) { out.push_back({wait, reg, value}); }

    // One write after a random delay. The three draws are made in a fixed
    // order (delay, value, register): as arguments of one call their order
    // would be the compiler's choice, and the stream would differ between
    // compilers.
    template <class Register, class Value>
    void writeAfterDelay(Register reg, Value value)
    {
        const uint32_t delay = wait();
        const uint8_t v = value();
        write(reg(), v, delay);
    }

    // Chooses the second bank half the time when options.opl3 allows it, whether or not OPL3 mode
    // is currently on.
    uint16_t bank() { return (options.opl3 && chance(50)) ? 0x100 : 0; }

    // The bank is drawn before the slot, in separate statements, to keep the draw order fixed:
    // bank 0x100, group 0x40 and slot index 7 (offset 0x09) give 0x149.
    uint16_t slotRegister(uint8_t group)
    {
        const uint16_t b = bank();
        return uint16_t(b | group | kSlotOffset[pick(18)]);
    }
    uint16_t channelRegister(uint8_t group)
    {
        const uint16_t b = bank();
        return uint16_t(b | group | pick(9));
    }

    // All set-up writes have no wait. The second bank is set up only when options.opl3 is set.
    void setUpSlots()
    {
        for (uint16_t b : {uint16_t(0), uint16_t(0x100)}) {
            if (b && !options.opl3) continue;
            for (uint8_t off : kSlotOffset) {
                write(uint16_t(b | 0x20 | off), uint8_t(rng()));
                // The scaling is drawn before pick(48) so the draw order is fixed. The level byte
                // takes scaling in bits 7-6 and a level of 0-47 below them.
                const uint32_t scaling = pick(4);
                write(uint16_t(b | 0x40 | off), uint8_t(scaling << 6 | pick(48)));
                write(uint16_t(b | 0x60 | off), uint8_t(rng()));
                write(uint16_t(b | 0x80 | off), uint8_t(rng()));
                write(uint16_t(b | 0xE0 | off), uint8_t(pick(8)));
            }
            for (uint8_t ch = 0; ch < 9; ++ch) write(uint16_t(b | 0xC0 | ch), uint8_t(rng()));
        }
    }

    // Writes the low F-number byte to 0xA0+ch after a delay, then the matching 0xB0+ch register
    // (reg + 0x10, e.g. 0x1A3 to 0x1B3) with no wait. Seven times in ten it sets key-on (0x20);
    // the low five bits come from a random value.
    void keyChange()
    {
        const uint16_t reg = channelRegister(0xA0);
        const uint32_t delay = wait();
        write(reg, uint8_t(rng()), delay);
        const uint8_t keyOn = chance(70) ? 0x20 : 0;
        write(uint16_t(reg + 0x10), uint8_t(keyOn | pick(32)), 0);
    }

    // Three times in ten there is no wait; otherwise the wait is 0 to maxWait samples inclusive.
    uint32_t wait() { return chance(30) ? 0 : pick(options.maxWait + 1); }

    void randomWrite()
    {
        // The kind (0-99) sets the odds. 0-29 is a key change, 30-39 an F-number byte, 40-51 a
        // level, 52-59 a waveform, 60-66 a feedback/connection byte, then 6 each for 0x20, 0x60
        // and 0x80 slots, 85-92 register 0xBD and 93-94 register 0x08. Without options.opl3, 95-99
        // fall through to a key change.
        const uint32_t kind = pick(100);
        if (kind < 30) return keyChange();
        if (kind < 40) return writeAfterDelay([&] { return channelRegister(0xA0); }, [&] { return uint8_t(rng()); });
        if (kind < 52) return writeAfterDelay([&] { return slotRegister(0x40); }, [&] { return uint8_t(rng()); });
        if (kind < 60) return writeAfterDelay([&] { return slotRegister(0xE0); }, [&] { return uint8_t(pick(8)); });
        if (kind < 67) return writeAfterDelay([&] { return channelRegister(0xC0); }, [&] { return uint8_t(rng()); });
        if (kind < 73) return writeAfterDelay([&] { return slotRegister(0x20); }, [&] { return uint8_t(rng()); });
        if (kind < 79) return writeAfterDelay([&] { return slotRegister(0x60); }, [&] { return uint8_t(rng()); });
        if (kind < 85) return writeAfterDelay([&] { return slotRegister(0x80); }, [&] { return uint8_t(rng()); });
        if (kind < 93) {
            uint8_t v = uint8_t(pick(256));
            // Without rhythm, only bits 7-6 stay set, so the rhythm bit (0x20) and the drum bits
            // are never written.
            if (!options.rhythm) v &= 0xC0;
            return writeAfterDelay([] { return uint16_t(0xBD); }, [&] { return v; });
        }
        if (kind < 95) return writeAfterDelay([] { return uint16_t(0x08); }, [&] { return uint8_t(rng()); });
        // Kinds 95-97 turn on OPL3 mode if it is off. Otherwise they write a random 6-bit mask of
        // pair enables.
        if (options.opl3 && kind < 98) {
            if (!opl3Mode) return setMode(true, wait());
            const uint32_t delay = wait();
            return setFourOp(uint8_t(pick(64)), delay);
        }
        // Kinds 98-99: the delay is drawn before the on/off chance. Three times in four the mode
        // is switched on, even when it is already on.
        if (options.opl3) {
            const uint32_t delay = wait();
            return setMode(chance(75), delay);
        }
        return keyChange();
    }

    // 4-operator pairs are only enabled in OPL3 mode, and every enable change
    // is followed by connection writes to the channels of the six pairs, as a
    // driver sets up the voices it has just paired.
    void setFourOp(uint8_t enables, uint32_t delay)
    {
        // Callers only reach this while opl3Mode is true, which keeps pairs enabled only in OPL3
        // mode. The connection writes that follow have no wait.
        write(0x104, enables, delay);
        for (uint16_t ch : {0x000, 0x001, 0x002, 0x003, 0x004, 0x005, 0x100, 0x101, 0x102, 0x103, 0x104, 0x105})
            write(uint16_t(0xC0 | ch), uint8_t(rng()));
    }

    void setMode(bool on, uint32_t delay)
    {
        // Leaving OPL3 mode first clears every pair. That write takes the delay, and the delay is
        // then zeroed so the 0x105 write does not wait twice.
        if (!on && opl3Mode) setFourOp(0, delay), delay = 0;
        write(0x105, on ? 1 : 0, delay);
        opl3Mode = on;
    }

    // Set-up order: mode, then pairs, then slots, then options.writes random events. Only the mode
    // flag can make the pair step run.
    std::vector<Opl3Write> build()
    {
        if (options.opl3 && chance(75)) setMode(true, 0);
        if (opl3Mode && chance(50)) setFourOp(uint8_t(pick(64)), 0);
        setUpSlots();
        for (uint32_t i = 0; i < options.writes; ++i) randomWrite();
        return out;
    }

private:
    std::mt19937 rng;
    Opl3StreamOptions options;
    std::vector<Opl3Write> out;
    bool opl3Mode = false;
};

} // namespace

// Each call uses a fresh builder, so calls with the same arguments give identical streams.
std::vector<Opl3Write> randomOpl3Stream(uint32_t seed, const Opl3StreamOptions& options)
{
    return StreamBuilder(seed, options).build();
}

// Uses fixed high bits and random low bits. Slot bytes get the sustain bit and a multiplier of
// 1-4, levels of 0x40-0x57, and envelopes in narrow ranges. Channel bytes get 0x30 plus a random
// low nibble. 0xBD gets 0xC0 with rhythm mode off.
std::vector<Opl3Write> allVoicesOpl3Stream(uint32_t seed, uint32_t chipSamples, bool opl3)
{
    std::mt19937 rng(seed);
    std::vector<Opl3Write> out;
    auto write = [&](uint16_t reg, uint8_t value, uint32_t wait = 0) { out.push_back({wait, reg, value}); };
    const std::vector<uint16_t> banks = opl3 ? std::vector<uint16_t>{0, 0x100} : std::vector<uint16_t>{0};
    if (opl3) write(0x105, 1);
    write(0xBD, 0xC0);
    for (uint16_t b : banks) {
        for (uint8_t off : kSlotOffset) {
            // Sustaining envelopes, a third of the slots with vibrato or tremolo.
            const uint8_t modulation = rng() % 3 == 0 ? 0xC0 : 0;
            write(uint16_t(b | 0x20 | off), uint8_t(0x20 | modulation | (1 + rng() % 4)));
            write(uint16_t(b | 0x40 | off), uint8_t(0x40 | (rng() % 24)));
            write(uint16_t(b | 0x60 | off), uint8_t(0xA4 + rng() % 0x30));
            write(uint16_t(b | 0x80 | off), uint8_t(0x44 + rng() % 4));
            write(uint16_t(b | 0xE0 | off), uint8_t(rng() % 8));
        }
        for (uint8_t ch = 0; ch < 9; ++ch) write(uint16_t(b | 0xC0 | ch), uint8_t(0x30 | (rng() % 16)));
    }
    auto keyOn = [&](uint16_t b, uint8_t ch, uint32_t wait) {
        // F-number 0x150-0x29F and block 3-5. F-number 0x200 with block 4 gives A0 = 0x00 and B0 =
        // 0x20|0x10|0x02 = 0x32.
        const uint16_t fnum = uint16_t(0x150 + rng() % 0x150);
        write(uint16_t(b | 0xA0 | ch), uint8_t(fnum), wait);
        write(uint16_t(b | 0xB0 | ch), uint8_t(0x20 | (3 + rng() % 3) << 2 | fnum >> 8));
    };
    for (uint16_t b : banks)
        for (uint8_t ch = 0; ch < 9; ++ch) keyOn(b, ch, 0);
    // Retrigger one voice every ~20 ms until the stream covers chipSamples.
    const uint32_t gap = 1000;
    // Each retrigger waits 1000 samples, then keys the voice off (0x10 clears bit 0x20) and on
    // again at once. For chipSamples 5000 this gives four retriggers and 4000 samples of waits.
    for (uint32_t t = gap; t < chipSamples; t += gap) {
        // The bank is drawn before the channel, in separate statements, to keep the draw order
        // fixed.
        const uint16_t b = (opl3 && (rng() & 1)) ? 0x100 : 0;
        const uint8_t ch = uint8_t(rng() % 9);
        write(uint16_t(b | 0xB0 | ch), 0x10, gap);
        keyOn(b, ch, 0);
    }
    return out;
}

} // namespace vftest
