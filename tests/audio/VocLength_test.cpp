#include "audio/VocLength.h"

#include "support/ByteWriter.h"
#include "support/HostileFileWriter.h"
#include "support/VocWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace VocLength_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

// How long a clip plays is read from its blocks: sound blocks by their
// samples, silence blocks by their lengths, over the lowest rate the clip
// names; anything that is not a voice file is left to the decoder.
TEST(VocLength, SecondsFollowTheBlocksAtTheLowestRate)
{
    const double slowest = 1000000.0 / 256;  // a time constant of 0
    const double clipRate = 1000000.0 / 255;  // of 1, as the writer's silent clips have
    const struct {
        const char* name;
        Bytes clip;
        double seconds;
    } cases[] = {
        {"a tenth of a second at 10 kHz", vocFile(squareWave(1000, 20), 10000), 1000 / vocRate(10000)},
        {"one sample and 128 silence blocks", hostile::silentVoc(128), (1 + 128 * 65536.0) / clipRate},
        {"silence at its own, lower rate than the sound",
         vocHeader().u8(1).u24le(102).u8(156).u8(0).fill(100, 0x80).u8(3).u24le(3).u16le(999).u8(0).u8(0).take(),
         (100 + 1000) / slowest},
        {"a sound block continued",
         vocHeader().u8(1).u24le(52).u8(156).u8(0).fill(50, 0x80).u8(2).u24le(50).fill(50, 0x80).u8(0).take(),
         100 / 10000.0},
        {"a new-format block of 16-bit stereo samples at 22050 Hz",
         vocHeader().u8(9).u24le(12 + 4 * 2205).u32le(22050).u8(16).u8(2).u16le(4).u32le(0).fill(4 * 2205, 0).u8(0).take(),
         0.1},
        {"a block claiming more than the file holds counts what it holds",
         vocHeader().u8(1).u24le(0xFFFFFF).u8(156).u8(0).fill(10, 0x80).take(), 10 / 10000.0},
        {"markers and text only", vocHeader().u8(4).u24le(2).u16le(1).u8(5).u24le(3).str("hi").u8(0).u8(0).take(), 0.0},
        {"not a voice file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, -1.0},
        {"a header cut short", Bytes{'C', 'r', 'e', 'a', 't', 'i', 'v', 'e'}, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VocLength::seconds(c.clip.data(), c.clip.size()), c.seconds, 1e-6);
    }
    EXPECT_LT(VocLength::seconds(nullptr, 100), 0.0);
}

// A block that claims more than the clip holds marks the clip as cut short:
// the decoder sizes its buffers by the claim (a fuzzed clip whose first sound
// block claimed 9 MB made it ask for four gigabytes), so the mixer refuses
// such a clip before decoding it. Whole clips, silence included, are not.
TEST(VocLength, ABlockClaimingMoreThanTheClipHoldsIsCutShort)
{
    const struct {
        const char* name;
        Bytes clip;
        bool cutShort;
    } cases[] = {
        {"a whole clip", vocFile(squareWave(1000, 20), 10000), false},
        {"silence blocks only", hostile::silentVoc(4), false},
        {"no end marker after whole blocks", vocHeader().u8(1).u24le(12).u8(156).u8(0).fill(10, 0x80).take(), false},
        {"a sound block claiming 9 MB, holding 10 bytes",
         vocHeader().u8(1).u24le(0x8C0403).u8(1).u8(0).fill(10, 0x80).take(), true},
        {"a second block claiming one byte too many",
         vocHeader().u8(1).u24le(12).u8(156).u8(0).fill(10, 0x80).u8(2).u24le(11).fill(10, 0x80).take(), true},
        {"a block header cut short", vocHeader().u8(1).u8(12).take(), true},
        {"not a voice file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VocLength::cutShort(c.clip.data(), c.clip.size()), c.cutShort);
    }
    EXPECT_FALSE(VocLength::cutShort(nullptr, 100));
}

}  // namespace VocLength_test
