#include "audio/Opl3Emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(Opl3Emulator, SilentAfterResetAtChipAndOutputRate)
{
    auto chip = std::make_unique<Opl3Emulator>();
    chip->reset(44100);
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

TEST(Opl3Emulator, ResampleStepIsRateTimes1024OverChipRate)
{
    auto chip = std::make_unique<Opl3Emulator>();
    chip->reset(44100);
    EXPECT_EQ(chip->resampleStep(), 908);
    chip->reset(48000);
    EXPECT_EQ(chip->resampleStep(), 988);
    chip->reset(22050);
    EXPECT_EQ(chip->resampleStep(), 454);
}

} // namespace
