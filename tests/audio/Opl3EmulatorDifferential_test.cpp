// Our emulator against an independent per-sample model of the same chip
// (libadplug's), sample for sample.
//
// The two models agree on the tables, the eight waveforms, feedback, the
// 2- and 4-operator algorithms, key scaling, multipliers, the output mix and
// its routing, and the resampler. They differ in when things happen within a
// sample: the other model takes a slot's output phase and envelope level after
// the sample's step and applies key-on and key-off when the register is
// written, where ours takes both before the step and keys at the next sample;
// its envelope timer does not run ahead with them, so envelope rates that wait
// on the timer fall out of step, and so do tremolo and vibrato. It also builds
// the hi-hat and cymbal phase from hi-hat bit 3 alone where ours XORs it with
// cymbal bit 5, puts the cymbal at 0x100 where ours uses 0x80, keeps the
// cymbal's bits outside rhythm mode, and leaves frequencies and connections
// alone on a 4-operator enable write (ours copies the first channel's
// frequency to the second and sets the pair up at once).
//
// So the comparison runs on voices set up before the first sample and held:
// instant attacks, no decay, sustaining envelopes, no tremolo or vibrato, and
// in rhythm mode only the bass drum and the tom sounding. On those, its chip
// sample n equals our chip sample n + 1, for every sample. Register streams
// then change what takes effect the same way in both: levels and key scaling,
// waveforms, feedback, connections and output routing, sustain and release
// values, note select.
#include "audio/Opl3Emulator.h"
#include "support/ReferenceOpl3.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Family {
    const char* name;
    bool opl3;        // OPL3 mode: second bank, C/D routing, waveforms 4-7
    bool fourOp;      // random 4-operator pairs
    bool rhythm;      // rhythm mode with the bass drum and the tom keyed
    bool noteSelect;  // random note select bit
};

constexpr uint8_t kSlotOffset[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                     0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Both chips get the same writes.
class Pair {
public:
    Pair() : ours(std::make_unique<Opl3Emulator>()) {}
    void reset(uint32_t rate)
    {
        ours->reset(int32_t(rate));
        reference.reset(rate);
    }
    void write(uint16_t reg, uint8_t value)
    {
        ours->writeRegister(reg, value);
        reference.writeRegister(reg, value);
    }
    std::unique_ptr<Opl3Emulator> ours;
    vftest::ReferenceOpl3 reference;
};

// A random held patch on every channel of the family, keyed before the first
// sample.
void writeHeldPatch(Pair& chips, const Family& family, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto random = [&](uint32_t n) { return uint8_t(rng() % n); };
    if (family.opl3) chips.write(0x105, 1);
    if (family.fourOp) chips.write(0x104, random(64));
    if (family.noteSelect) chips.write(0x08, uint8_t(rng() & 0x40));
    for (uint16_t bank : {uint16_t(0), uint16_t(0x100)}) {
        if (bank && !family.opl3) continue;
        for (uint8_t slot : kSlotOffset) {
            chips.write(uint16_t(bank | 0x20 | slot), uint8_t(0x20 | random(32)));  // sustaining; key-scale rate, multiplier
            chips.write(uint16_t(bank | 0x40 | slot), uint8_t(rng()));
            chips.write(uint16_t(bank | 0x60 | slot), 0xF0);  // instant attack, no decay
            chips.write(uint16_t(bank | 0x80 | slot), uint8_t(rng()));
            chips.write(uint16_t(bank | 0xE0 | slot), random(8));
        }
        for (uint8_t ch = 0; ch < 9; ++ch) {
            const bool drum = family.rhythm && bank == 0 && ch >= 6;
            chips.write(uint16_t(bank | 0xC0 | ch), uint8_t(rng()));
            chips.write(uint16_t(bank | 0xA0 | ch), uint8_t(rng()));
            chips.write(uint16_t(bank | 0xB0 | ch), uint8_t((drum ? 0 : 0x20) | random(32)));
        }
    }
    if (family.rhythm) {
        // The hi-hat, snare and top cymbal stay silent, with a waveform that is
        // never negative so that their phase cannot show.
        for (uint16_t slot : {0x11, 0x14, 0x15}) chips.write(uint16_t(0xE0 | slot), 1);
        chips.write(0xBD, 0x20 | 0x10 | 0x04);
    }
}

const Family kFamilies[] = {
    {"OPL2 2-operator", false, false, false, false},
    {"OPL3 2-operator", true, false, false, false},
    {"OPL3 4-operator pairs", true, true, false, false},
    {"note select", false, false, false, true},
    {"rhythm bass drum and tom", false, false, true, false},
    {"OPL3 everything", true, true, true, true},
};

TEST(Opl3EmulatorDifferential, SilenceIsEqualAtChipAndOutputRate)
{
    Pair chips;
    chips.reset(44100);
    for (int i = 0; i < 20000; ++i) {
        int16_t a[4], b[2];
        chips.ours->generateChipSample(a);
        chips.reference.generateChipSample(b);
        ASSERT_EQ(a[0], b[0]);
        ASSERT_EQ(a[1], b[1]);
    }
    std::vector<int16_t> ours(2 * 4410), reference(2 * 4410);
    chips.ours->generate(ours.data(), 4410);
    chips.reference.generate(reference.data(), 4410);
    EXPECT_EQ(ours, reference);
}

TEST(Opl3EmulatorDifferential, HeldPatchesEqualAtChipRate)
{
    constexpr uint32_t kPatches = 400;
    constexpr int kSamples = 3000;
    for (const Family& family : kFamilies) {
        uint32_t sounding = 0;
        for (uint32_t seed = 1; seed <= kPatches; ++seed) {
            Pair chips;
            chips.reset(44100);
            writeHeldPatch(chips, family, seed);
            int16_t a[4], b[2];
            chips.ours->generateChipSample(a);
            bool loud = false;
            for (int n = 0; n < kSamples; ++n) {
                chips.ours->generateChipSample(a);
                chips.reference.generateChipSample(b);
                ASSERT_TRUE(a[0] == b[0] && a[1] == b[1])
                    << family.name << ", seed " << seed << ", sample " << n << ": ours " << a[0] << "/" << a[1]
                    << ", reference " << b[0] << "/" << b[1];
                loud |= a[0] > 256 || a[0] < -256;
            }
            sounding += loud;
        }
        // Not a comparison of silences: most patches sound.
        EXPECT_GT(sounding, kPatches / 2) << family.name;
    }
}

TEST(Opl3EmulatorDifferential, HeldPatchesEqualAt44100)
{
    for (const Family& family : kFamilies) {
        for (uint32_t seed = 1; seed <= 50; ++seed) {
            Pair chips;
            chips.reset(44100);
            writeHeldPatch(chips, family, seed);
            // Our first chip sample is the key-on sample the other model
            // spends inside the register write.
            int16_t skipped[4];
            chips.ours->generateChipSample(skipped);
            std::vector<int16_t> ours(2 * 4410), reference(2 * 4410);
            chips.ours->generate(ours.data(), 4410);
            chips.reference.generate(reference.data(), 4410);
            ASSERT_EQ(ours, reference) << family.name << ", seed " << seed;
        }
    }
}

// A random stream of changes that take effect alike in both models (see the
// top of the file), written to held patches in OPL3 mode.
struct Change {
    uint32_t wait;
    uint16_t reg;
    uint8_t value;
};

std::vector<Change> randomChanges(uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<Change> changes;
    for (int i = 0; i < count; ++i) {
        const uint32_t wait = rng() % 200;
        const uint16_t bank = (rng() & 1) ? 0x100 : 0;
        const uint16_t slot = kSlotOffset[rng() % 18];
        const uint16_t channel = uint16_t(rng() % 9);
        switch (rng() % 6) {
        case 0: changes.push_back({wait, uint16_t(bank | 0x40 | slot), uint8_t(rng())}); break;
        case 1: changes.push_back({wait, uint16_t(bank | 0xE0 | slot), uint8_t(rng() % 8)}); break;
        case 2: changes.push_back({wait, uint16_t(bank | 0xC0 | channel), uint8_t(rng())}); break;
        case 3: changes.push_back({wait, uint16_t(bank | 0x80 | slot), uint8_t(rng())}); break;
        case 4: changes.push_back({wait, 0x08, uint8_t(rng() & 0x40)}); break;
        default: changes.push_back({wait, uint16_t(bank | 0x40 | slot), uint8_t(rng() & 0x3F)}); break;
        }
    }
    return changes;
}

constexpr Family kOpl3Family = {"OPL3 2-operator", true, false, false, false};

TEST(Opl3EmulatorDifferential, RandomChangeStreamsEqualAtChipRate)
{
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Pair chips;
        chips.reset(44100);
        writeHeldPatch(chips, kOpl3Family, seed);
        int16_t a[4], b[2];
        chips.ours->generateChipSample(a);
        size_t sample = 0;
        const std::vector<Change> changes = randomChanges(seed, 100);
        for (size_t i = 0; i < changes.size(); ++i) {
            for (uint32_t n = 0; n < changes[i].wait; ++n, ++sample) {
                chips.ours->generateChipSample(a);
                chips.reference.generateChipSample(b);
                ASSERT_TRUE(a[0] == b[0] && a[1] == b[1])
                    << "seed " << seed << ", sample " << sample << " after change " << i << ": ours " << a[0] << "/"
                    << a[1] << ", reference " << b[0] << "/" << b[1];
            }
            chips.write(changes[i].reg, changes[i].value);
        }
    }
}

TEST(Opl3EmulatorDifferential, RandomChangeStreamsEqualAt44100)
{
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        Pair chips;
        chips.reset(44100);
        writeHeldPatch(chips, kOpl3Family, seed);
        int16_t skipped[4];
        chips.ours->generateChipSample(skipped);
        std::vector<int16_t> ours, reference;
        for (const Change& change : randomChanges(seed, 60)) {
            // Waits counted in output frames here.
            const size_t frames = change.wait;
            const size_t at = ours.size();
            ours.resize(at + 2 * frames);
            reference.resize(at + 2 * frames);
            chips.ours->generate(ours.data() + at, frames);
            chips.reference.generate(reference.data() + at, frames);
            chips.write(change.reg, change.value);
        }
        ASSERT_EQ(ours, reference) << "seed " << seed;
    }
}

} // namespace
