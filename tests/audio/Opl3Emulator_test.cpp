#include "audio/Opl3Emulator.h"
#include "support/Opl3Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Register offsets: slot 0 and slot 3 are the two slots of channel 0.
constexpr uint16_t kSlot0 = 0x00;
constexpr uint16_t kSlot3 = 0x03;

std::unique_ptr<Opl3Emulator> makeChip(int32_t rate = 44100)
{
    auto chip = std::make_unique<Opl3Emulator>();
    chip->reset(rate);
    return chip;
}

void chipSamples(Opl3Emulator& chip, int count, std::vector<int16_t>* a = nullptr)
{
    for (int i = 0; i < count; ++i) {
        int16_t out[4];
        chip.generateChipSample(out);
        if (a) a->push_back(out[0]);
    }
}

// The amplitude of a level, from the chip's two tables as their formulas
// define them: -log2(sin) in 1/256ths and 2^x in 1/1024ths.
int logSine(int i)
{
    return int(std::lround(-std::log2(std::sin((i + 0.5) * M_PI / 512.0)) * 256.0));
}

int16_t amplitude(int base, int envelope)
{
    const int level = std::min(8191, base + envelope * 8);
    const int exponent = int(std::lround(std::exp2((255 - (level & 0xFF)) / 256.0) * 1024.0));
    return int16_t((exponent * 2) >> (level >> 8));
}

// One slot's output at phase p (10 bits) and envelope 0, per waveform.
int16_t expectedWave(int waveform, int p)
{
    const int sine = logSine((p & 0x100) ? (~p & 0xFF) : (p & 0xFF));
    const int alternating = logSine((((p & 0x80) ? ~p : p) & 0x7F) << 1);
    int base = 0;
    bool negative = false;
    switch (waveform) {
    case 0: base = sine; negative = p & 0x200; break;
    case 1: base = (p & 0x200) ? 0x1000 : sine; break;
    case 2: base = sine; break;
    case 3: base = (p & 0x100) ? 0x1000 : logSine(p & 0xFF); break;
    case 4: base = (p & 0x200) ? 0x1000 : alternating; negative = (p & 0x300) == 0x100; break;
    case 5: base = (p & 0x200) ? 0x1000 : alternating; break;
    case 6: base = 0; negative = p & 0x200; break;
    default: base = ((p & 0x200) ? (~p & 0x1FF) : (p & 0x1FF)) << 3; negative = p & 0x200; break;
    }
    const int16_t level = amplitude(base, 0);
    return negative ? int16_t(~level) : level;
}

// Channel 0 as one audible slot: slot 0 at full level with an instant attack
// and a held envelope, slot 3 silent with a waveform that is never negative,
// so that a silent slot's -1 does not blur the mix; connection 1 outputs both.
void oneLoudSlot(Opl3Emulator& chip, uint8_t waveform, uint8_t totalLevel = 0)
{
    chip.writeRegister(0x20 + kSlot0, 0x21);  // sustaining, multiplier 1
    chip.writeRegister(0x40 + kSlot0, totalLevel);
    chip.writeRegister(0x60 + kSlot0, 0xF0);
    chip.writeRegister(0x80 + kSlot0, 0x00);
    chip.writeRegister(0xE0 + kSlot0, waveform);
    chip.writeRegister(0x40 + kSlot3, 0x3F);
    chip.writeRegister(0xE0 + kSlot3, 1);
    chip.writeRegister(0xC0, 0x31);
}

// F-number 256 at block 2 with multiplier 1 advances the output phase by
// exactly one step of 1024 per chip sample.
void keyOnOneStepPerSample(Opl3Emulator& chip, uint16_t channelReg = 0)
{
    chip.writeRegister(0xA0 + channelReg, 0x00);
    chip.writeRegister(0xB0 + channelReg, 0x20 | (2 << 2) | 0x01);
}

TEST(Opl3Emulator, SilentAfterResetAtChipAndOutputRate)
{
    auto chip = makeChip();
    for (int i = 0; i < 5000; ++i) {
        int16_t out[4];
        chip->generateChipSample(out);
        ASSERT_EQ(out[0], 0);
        ASSERT_EQ(out[1], 0);
        ASSERT_EQ(out[2], 0);
        ASSERT_EQ(out[3], 0);
    }
    std::vector<int16_t> frames(2 * 4410, 1);
    chip->generate(frames.data(), 4410);
    for (int16_t v : frames) ASSERT_EQ(v, 0);
}

TEST(Opl3Emulator, ResetSilencesASoundingChip)
{
    auto chip = makeChip();
    oneLoudSlot(*chip, 0);
    keyOnOneStepPerSample(*chip);
    std::vector<int16_t> before;
    chipSamples(*chip, 200, &before);
    ASSERT_GT(*std::max_element(before.begin(), before.end()), 1000);

    chip->reset(44100);
    std::vector<int16_t> after;
    chipSamples(*chip, 2000, &after);
    for (int16_t v : after) ASSERT_EQ(v, 0);
}

TEST(Opl3Emulator, FullLevelSinePeaksAt4084AndTroughsAtMinus4085)
{
    auto chip = makeChip();
    oneLoudSlot(*chip, 0);
    keyOnOneStepPerSample(*chip);
    int16_t high = 0, low = 0;
    for (int i = 0; i < 3000; ++i) {
        chipSamples(*chip, 1);
        high = std::max(high, chip->slotOutput(0));
        low = std::min(low, chip->slotOutput(0));
    }
    EXPECT_EQ(high, 4084);
    EXPECT_EQ(low, -4085);
}

TEST(Opl3Emulator, TotalLevelAttenuatesInSteps)
{
    // 0.75 dB per step: 8 steps halve the amplitude, 16 quarter it.
    for (const auto& [totalLevel, peak] : {std::pair{0, 4084}, {8, 2042}, {16, 1021}, {32, 255}}) {
        auto chip = makeChip();
        oneLoudSlot(*chip, 0, uint8_t(totalLevel));
        keyOnOneStepPerSample(*chip);
        int16_t high = 0;
        for (int i = 0; i < 2000; ++i) {
            chipSamples(*chip, 1);
            high = std::max(high, chip->slotOutput(0));
        }
        EXPECT_EQ(high, peak) << "total level " << totalLevel;
    }
}

TEST(Opl3Emulator, EightWaveformShapesOverOnePeriod)
{
    for (int waveform = 0; waveform < 8; ++waveform) {
        auto chip = makeChip();
        chip->writeRegister(0x105, 1);
        oneLoudSlot(*chip, uint8_t(waveform));
        keyOnOneStepPerSample(*chip);
        // The key-on sample restarts the phase and attacks; from then on the
        // output phase of sample k is k.
        chipSamples(*chip, 1);
        for (int k = 1; k <= 1024; ++k) {
            chipSamples(*chip, 1);
            ASSERT_EQ(chip->slotOutput(0), expectedWave(waveform, k & 0x3FF)) << "waveform " << waveform << ", phase " << k;
        }
    }
}

TEST(Opl3Emulator, WaveformsAboveThreeNeedOpl3Mode)
{
    auto chip = makeChip();
    chip->writeRegister(0xE0 + kSlot0, 7);
    EXPECT_EQ(chip->slotWaveform(0), 3);
    chip->writeRegister(0xE0 + kSlot0, 6);
    EXPECT_EQ(chip->slotWaveform(0), 2);
    chip->writeRegister(0x105, 1);
    chip->writeRegister(0xE0 + kSlot0, 7);
    EXPECT_EQ(chip->slotWaveform(0), 7);
    // The second bank's slots too.
    chip->writeRegister(0x1E0 + kSlot3, 5);
    EXPECT_EQ(chip->slotWaveform(18 + 3), 5);
}

// The envelope level at which a fast decay settles, for a sustain level.
int settledLevel(uint8_t sustainLevel)
{
    auto chip = makeChip();
    chip->writeRegister(0x20 + kSlot0, 0x21);
    chip->writeRegister(0x60 + kSlot0, 0xFF);
    chip->writeRegister(0x80 + kSlot0, uint8_t(sustainLevel << 4));
    chip->writeRegister(0xB0, 0x20 | (4 << 2));
    for (int i = 0; i < 20000; ++i) {
        chipSamples(*chip, 1);
        if (chip->slotEnvelopeState(0) == Opl3Emulator::Sustain) return chip->slotEnvelopeLevel(0);
    }
    return -1;
}

TEST(Opl3Emulator, SustainLevel15IsStoredAs31AndDecaysToTheFloor)
{
    auto chip = makeChip();
    chip->writeRegister(0x80 + kSlot0, 0xE0);
    EXPECT_EQ(chip->slotSustainLevel(0), 14);
    chip->writeRegister(0x80 + kSlot0, 0xF0);
    EXPECT_EQ(chip->slotSustainLevel(0), 31);

    // Level 14 holds at 0x1E0 and up; level 15 decays on to 0x1F0 and up.
    EXPECT_EQ(settledLevel(14) >> 4, 14);
    EXPECT_EQ(settledLevel(3) >> 4, 3);
    EXPECT_GE(settledLevel(15), 0x1F0);
}

TEST(Opl3Emulator, BassDrumCountsTwiceInRhythmMode)
{
    // Channel 6: slot 12 modulates slot 15 (connection 0); slot 15 carries.
    auto setUp = [](Opl3Emulator& chip) {
        chip.writeRegister(0x20 + 0x13, 0x21);
        chip.writeRegister(0x60 + 0x13, 0xF0);
        chip.writeRegister(0x40 + 0x10, 0x3F);
        chip.writeRegister(0xE0 + 0x10, 1);
        chip.writeRegister(0xA6, 0x00);
    };
    // Output B of chip sample n + 1 is the mix of sample n; every other
    // channel has F-number 0, so its silent slots stay at phase 0 and add 0.
    auto mixOverSlot15 = [](Opl3Emulator& chip, int count) {
        std::vector<std::pair<int, int>> pairs;
        int16_t previous = chip.slotOutput(15);
        for (int i = 0; i < count; ++i) {
            int16_t out[4];
            chip.generateChipSample(out);
            pairs.emplace_back(out[1], previous);
            previous = chip.slotOutput(15);
        }
        return pairs;
    };

    auto melodic = makeChip();
    setUp(*melodic);
    melodic->writeRegister(0xB6, 0x20 | (2 << 2) | 0x01);
    int loud = 0;
    for (const auto& [mix, slot] : mixOverSlot15(*melodic, 1500)) {
        ASSERT_EQ(mix, slot);
        loud = std::max(loud, slot);
    }
    EXPECT_GT(loud, 3000);

    auto rhythm = makeChip();
    setUp(*rhythm);
    rhythm->writeRegister(0xB6, (2 << 2) | 0x01);
    rhythm->writeRegister(0xBD, 0x30);  // rhythm mode, bass drum keyed
    loud = 0;
    for (const auto& [mix, slot] : mixOverSlot15(*rhythm, 1500)) {
        ASSERT_EQ(mix, 2 * slot);
        loud = std::max(loud, slot);
    }
    EXPECT_GT(loud, 3000);
}

TEST(Opl3Emulator, OutputsCAndDAreRoutedOnlyInOpl3Mode)
{
    // In OPL2 mode register 0xC0 leaves A and B on whatever its high bits.
    auto opl2 = makeChip();
    oneLoudSlot(*opl2, 0);
    opl2->writeRegister(0xC0, 0xC1);
    keyOnOneStepPerSample(*opl2);
    bool soundOnAB = false;
    for (int i = 0; i < 1000; ++i) {
        int16_t out[4];
        opl2->generateChipSample(out);
        ASSERT_EQ(out[2], 0);
        ASSERT_EQ(out[3], 0);
        soundOnAB |= out[0] > 1000 && out[1] > 1000;
    }
    EXPECT_TRUE(soundOnAB);

    // With register 0x105 = 1 the same write sends the channel to C and D only.
    auto opl3 = makeChip();
    opl3->writeRegister(0x105, 1);
    oneLoudSlot(*opl3, 0);
    opl3->writeRegister(0xC0, 0xC1);
    keyOnOneStepPerSample(*opl3);
    bool soundOnCD = false;
    for (int i = 0; i < 1000; ++i) {
        int16_t out[4];
        opl3->generateChipSample(out);
        ASSERT_EQ(out[0], 0);
        ASSERT_EQ(out[1], 0);
        soundOnCD |= out[2] > 1000 && out[3] > 1000;
    }
    EXPECT_TRUE(soundOnCD);
}

TEST(Opl3Emulator, ResampleStepIsRateTimes1024OverChipRate)
{
    for (const auto& [rate, step] : {std::pair{44100, 908}, {48000, 988}, {22050, 454}, {11025, 227}, {49716, 1024}}) {
        auto chip = makeChip(rate);
        EXPECT_EQ(chip->resampleStep(), step) << rate;
    }
}

TEST(Opl3Emulator, AbsurdRatesStillRenderAndReturn)
{
    // A zero step would never leave the resampling loop; a huge one would
    // overflow the interpolation.
    for (int32_t rate : {0, 1, 48, -44100, INT_MIN, INT_MAX}) {
        auto chip = makeChip(rate);
        EXPECT_GE(chip->resampleStep(), 1) << rate;
        oneLoudSlot(*chip, 0);
        keyOnOneStepPerSample(*chip);
        std::vector<int16_t> frames(2 * 64);
        chip->generate(frames.data(), 64);
        for (int16_t v : frames) EXPECT_LE(std::abs(int(v)), 4085) << rate;
    }
}

// The resampler takes 1 or 2 chip samples per output frame at 44100 Hz and
// interpolates linearly between the last two: checked against a twin chip
// that is stepped by hand at the chip rate.
TEST(Opl3Emulator, ResamplingInterpolatesBetweenTheLastTwoChipSamples)
{
    auto chip = makeChip();
    auto twin = makeChip();
    for (Opl3Emulator* c : {chip.get(), twin.get()}) {
        oneLoudSlot(*c, 0);
        c->writeRegister(0xA0, 0x44);
        c->writeRegister(0xB0, 0x20 | (4 << 2) | 0x02);
    }
    const int frames = 44100;
    std::vector<int16_t> out(2 * frames);
    chip->generate(out.data(), frames);

    const int32_t step = 908;
    int32_t counter = 0;
    int16_t previous[4] = {}, current[4] = {};
    long chipSampleCount = 0;
    for (int i = 0; i < frames; ++i) {
        int taken = 0;
        while (counter >= step) {
            std::copy(current, current + 4, previous);
            twin->generateChipSample(current);
            counter -= step;
            ++taken;
        }
        if (i > 0) {
            ASSERT_TRUE(taken == 1 || taken == 2) << "frame " << i;
        }
        chipSampleCount += taken;
        for (int k = 0; k < 2; ++k) {
            const int expected = ((step - counter) * previous[k] + counter * current[k]) / step;
            ASSERT_EQ(out[2 * i + k], expected) << "frame " << i;
        }
        counter += 1024;
    }
    // One second of output runs 44100 x 1024 / 908 chip samples.
    EXPECT_NEAR(double(chipSampleCount), 44100.0 * 1024.0 / 908.0, 2.0);
}

// The frequency of a rendered note from its zero crossings, interpolated
// between samples.
double measuredFrequency(const std::vector<int16_t>& stereo, int rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < stereo.size() / 2; ++i) {
        const double a = stereo[2 * (i - 1)], b = stereo[2 * i];
        if (a < 0 && b >= 0) {
            const double at = double(i - 1) + (-a) / (b - a);
            if (first < 0) {
                first = at;
            } else {
                ++crossings;
            }
            last = at;
        }
    }
    return crossings * double(rate) / (last - first);
}

TEST(Opl3Emulator, RenderedNotesHaveTheirPitch)
{
    // F-number f at block b sounds f x 49716 / 2^(20 - b) Hz: 580 at block 4
    // is the A above middle C, 690 at block 3 middle C.
    struct Note {
        uint16_t fnumber;
        uint8_t block;
        double hz;
    };
    for (const Note& note : {Note{580, 4, 440.0}, Note{690, 3, 261.63}}) {
        const double exact = note.fnumber * 49716.0 / double(1 << (20 - note.block));
        ASSERT_NEAR(exact, note.hz, note.hz * 0.001);
        auto chip = makeChip();
        oneLoudSlot(*chip, 0);
        chip->writeRegister(0xA0, uint8_t(note.fnumber & 0xFF));
        chip->writeRegister(0xB0, uint8_t(0x20 | note.block << 2 | note.fnumber >> 8));
        std::vector<int16_t> out(2 * 44100);
        chip->generate(out.data(), 44100);
        EXPECT_NEAR(measuredFrequency(out, 44100), note.hz, note.hz * 0.001) << note.fnumber;
    }
}

TEST(Opl3Emulator, ChannelsAndSlotsThatDoNotExistAreIgnored)
{
    auto chip = makeChip();
    // Register 0x?9-0x?F of the channel groups and 0x?6/0x?7 of the slot
    // groups name nothing; none of them may touch a real channel or slot.
    for (uint16_t bank : {0x000, 0x100}) {
        for (uint16_t reg : {0x26, 0x27, 0x2E, 0x2F, 0x36, 0x37, 0xA9, 0xAF, 0xB9, 0xBF, 0xC9, 0xCF, 0xE6, 0xFF, 0x10,
                             0x1F, 0xD0, 0xDF, 0x01, 0x02})
            chip->writeRegister(uint16_t(bank | reg), 0xFF);
    }
    chip->writeRegister(0x1BD, 0xFF);
    for (int slot = 0; slot < Opl3Emulator::kSlotCount; ++slot) {
        EXPECT_EQ(chip->slotWaveform(slot), 0) << slot;
        EXPECT_EQ(chip->slotSustainLevel(slot), 0) << slot;
    }
    std::vector<int16_t> samples;
    chipSamples(*chip, 3000, &samples);
    for (int16_t v : samples) ASSERT_EQ(v, 0);
}

// Rhythm mode: the hi-hat and the top cymbal take their phase from bits 2, 3,
// 7 and 8 of the hi-hat's own phase, bits 3 and 5 of the cymbal's, and (for
// the hi-hat) the noise generator, a 23-bit shift register stepped once per
// slot. Checked against those rules worked out here from the two phases.
TEST(Opl3Emulator, HiHatAndCymbalPhasesComeFromTheirPhaseBitsAndNoise)
{
    auto chip = makeChip();
    // Slots 13 (hi-hat) and 17 (top cymbal) at full level, held, multiplier 1.
    for (uint16_t slot : {0x11, 0x15}) {
        chip->writeRegister(0x20 + slot, 0x21);
        chip->writeRegister(0x60 + slot, 0xF0);
    }
    const uint16_t fnum7 = 0x155, fnum8 = 0x2A3;
    const uint8_t block7 = 3, block8 = 2;
    chip->writeRegister(0xA7, uint8_t(fnum7 & 0xFF));
    chip->writeRegister(0xB7, uint8_t(block7 << 2 | fnum7 >> 8));
    chip->writeRegister(0xA8, uint8_t(fnum8 & 0xFF));
    chip->writeRegister(0xB8, uint8_t(block8 << 2 | fnum8 >> 8));
    chip->writeRegister(0xBD, 0x20 | 0x01 | 0x02);  // rhythm mode, hi-hat and cymbal keyed

    // Multiplier 1 counts double, so a slot's phase grows by (f << block) / 2
    // per sample, from 0 at the key-on sample.
    const uint32_t step13 = (uint32_t(fnum7) << block7) >> 1;
    const uint32_t step17 = (uint32_t(fnum8) << block8) >> 1;
    uint32_t noise = 1;
    auto stepNoise = [&](int times) {
        for (int i = 0; i < times; ++i) noise = (noise >> 1) | (((noise ^ (noise >> 14)) & 1) << 22);
    };
    auto bit = [](uint32_t v, int n) { return (v >> n) & 1; };
    uint32_t t3 = 0, t5 = 0;  // the cymbal's bits, kept from the previous sample for the hi-hat
    for (uint32_t k = 0; k < 3000; ++k) {
        chipSamples(*chip, 1);
        const uint32_t p13 = (k * step13) >> 9, p17 = (k * step17) >> 9;
        stepNoise(13);
        const uint32_t hatX = (bit(p13, 2) ^ bit(p13, 7)) | (bit(p13, 3) ^ t5) | (t3 ^ t5);
        const uint32_t hatPhase = hatX << 9 | (hatX == (noise & 1) ? 0x34 : 0xD0);
        stepNoise(23);
        t3 = bit(p17, 3);
        t5 = bit(p17, 5);
        const uint32_t cymbalX = (bit(p13, 2) ^ bit(p13, 7)) | (bit(p13, 3) ^ t5) | (t3 ^ t5);
        const uint32_t cymbalPhase = cymbalX << 9 | 0x80;
        if (k == 0) continue;  // the key-on sample attacks; full level from the next one
        ASSERT_EQ(chip->slotOutput(13), expectedWave(0, int(hatPhase))) << "sample " << k;
        ASSERT_EQ(chip->slotOutput(17), expectedWave(0, int(cymbalPhase))) << "sample " << k;
    }
}

// The period of a slot's output at the chip rate, in samples, from its
// upward zero crossings.
double slotPeriod(Opl3Emulator& chip, int slot, int samples)
{
    int16_t before = chip.slotOutput(slot);
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = 0; i < samples; ++i) {
        chipSamples(chip, 1);
        const int16_t now = chip.slotOutput(slot);
        if (before < 0 && now >= 0) {
            if (first < 0) {
                first = i;
            } else {
                ++crossings;
            }
            last = i;
        }
        before = now;
    }
    return crossings ? (last - first) / crossings : 0;
}

TEST(Opl3Emulator, FourOperatorPairsPlayAtTheFirstChannelsFrequency)
{
    auto chip = makeChip();
    chip->writeRegister(0x105, 1);
    // Pair of channels 0 and 3, connections 1 and 1: slot 9 (the second
    // channel's carrier) sounds unmodulated; the other three stay silent.
    for (uint16_t slot : {0x00, 0x03, 0x08, 0x0B}) {
        chip->writeRegister(0x20 + slot, 0x21);
        chip->writeRegister(0x40 + slot, slot == 0x0B ? 0 : 0x3F);
        chip->writeRegister(0x60 + slot, 0xF0);
        chip->writeRegister(0xE0 + slot, slot == 0x0B ? 0 : 1);
    }
    chip->writeRegister(0xC0, 0x31);
    chip->writeRegister(0xC3, 0x31);
    // A slot's phase grows by (f << block) / 2 per sample at multiplier 1, and
    // a period is 2^19 of it: F-number 0x100 at block 2 gives 1024 samples
    // (channel 3's own), 0x200 at block 3 256 samples (channel 0's).
    chip->writeRegister(0xA3, 0x00);
    chip->writeRegister(0xB3, 0x20 | (2 << 2) | 0x01);
    chip->writeRegister(0xA0, 0x00);
    chip->writeRegister(0xB0, 0x20 | (3 << 2) | 0x02);
    EXPECT_NEAR(slotPeriod(*chip, 9, 6000), 1024.0, 1.0);

    chip->writeRegister(0x104, 0x01);
    EXPECT_NEAR(slotPeriod(*chip, 9, 6000), 256.0, 1.0);
    // A write to the second channel's frequency changes only its own copy.
    chip->writeRegister(0xB3, 0x20 | (3 << 2) | 0x01);
    EXPECT_NEAR(slotPeriod(*chip, 9, 6000), 256.0, 1.0);

    // Unpaired, channel 3 returns to its own registers: now 0x100 at block 3.
    chip->writeRegister(0x104, 0x00);
    EXPECT_NEAR(slotPeriod(*chip, 9, 6000), 512.0, 1.0);
}

// Recorded outputs of fixed random register streams (every register kind,
// rhythm mode, 4-operator pairs, mode switches), all four outputs of every
// chip sample hashed: what the model renders where no other emulator agrees
// with it sample for sample (envelope timing, key timing, the rhythm phases).
// A change here is a change of sound; record new values only on purpose.
uint64_t hashStream(uint32_t seed)
{
    auto chip = makeChip();
    uint64_t hash = 1469598103934665603ull;
    auto render = [&](uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            int16_t out[4];
            chip->generateChipSample(out);
            for (int16_t v : out) {
                for (int byte = 0; byte < 2; ++byte) {
                    hash ^= uint8_t(uint16_t(v) >> (8 * byte));
                    hash *= 1099511628211ull;
                }
            }
        }
    };
    for (const vftest::Opl3Write& w : vftest::randomOpl3Stream(seed)) {
        render(w.wait);
        chip->writeRegister(w.reg, w.value);
    }
    render(2000);
    return hash;
}

TEST(Opl3Emulator, RandomStreamsRenderTheirRecordedOutputs)
{
    const uint64_t recorded[] = {0xeb8bec4fac8fc77cull, 0xba348b599c5bf9a2ull, 0xc879b2fd15490fa7ull,
                                 0xa80abef324d55da8ull, 0x58f582e3207e83d9ull, 0x63c93e2194d8b3bcull};
    for (uint32_t seed = 1; seed <= 6; ++seed) EXPECT_EQ(hashStream(seed), recorded[seed - 1]) << "seed " << seed;
}

} // namespace
