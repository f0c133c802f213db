#include "audio/VocDecoder.h"

#include "support/ByteWriter.h"
#include "support/VocWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace VocDecoder_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

// Clips decode to the device's rate and channels: each block's frames
// resampled from its own rate, 8-bit samples centred and widened, silence as
// zeros; what cannot play (other codecs, no sound, more than the bound) is
// refused with a reason, and a block claiming more than it holds plays what
// it holds.
TEST(VocDecoder, ClipsBecomeTheDevicesSamples)
{
    const struct {
        const char* name;
        Bytes clip;
        size_t frames;  // at 20 kHz, stereo; 0: refused
        int16_t first;
    } cases[] = {
        {"100 samples at 10 kHz", vocHeader().u8(1).u24le(102).u8(156).u8(0).fill(100, 0xC0).u8(0).take(), 200, 64 * 256},
        {"a sound block continued",
         vocHeader().u8(1).u24le(12).u8(156).u8(0).fill(10, 0x40).u8(2).u24le(10).fill(10, 0x40).u8(0).take(), 40,
         -64 * 256},
        {"silence of 50 samples at 10 kHz", vocHeader().u8(3).u24le(3).u16le(49).u8(156).u8(0).take(), 100, 0},
        {"16-bit stereo at 20 kHz",
         vocHeader().u8(9).u24le(12 + 4 * 30).u32le(20000).u8(16).u8(2).u16le(4).u32le(0).u16le(1000).u16le(1000).fill(4 * 29, 0).u8(0).take(),
         30, 1000},
        {"a block claiming 9 MB plays the 10 bytes it holds",
         vocHeader().u8(1).u24le(0x8C0403).u8(156).u8(0).fill(10, 0x80).take(), 20, 0},
        {"an ADPCM block is not played", vocHeader().u8(1).u24le(12).u8(156).u8(1).fill(10, 0x80).u8(0).take(), 0, 0},
        {"markers only", vocHeader().u8(4).u24le(2).u16le(1).u8(0).take(), 0, 0},
        {"silence longer than the bound", vocHeader().u8(3).u24le(3).u16le(0xFFFF).u8(0).u8(0).take(), 0, 0},
        {"not a voice file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> samples{1, 2, 3};
        std::string error;
        const bool decoded = VocDecoder::decode(c.clip.data(), c.clip.size(), 20000, 2, 20000, samples, error);
        EXPECT_EQ(decoded, c.frames > 0) << error;
        EXPECT_EQ(samples.size(), c.frames * 2);
        if (decoded) {
            EXPECT_EQ(samples[0], c.first);
            EXPECT_EQ(samples[1], c.first) << "the mono sample in both channels";
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_FALSE(VocDecoder::decode(nullptr, 100, 20000, 2, 100, samples, error));
}

}  // namespace VocDecoder_test
