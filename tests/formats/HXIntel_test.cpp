#include <gtest/gtest.h>

#include "formats/HXIntel.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/IntelWriter.h"
#include "support/OutputCapture.h"

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXIntel_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

std::string parse(HXIntel& intel, const Bytes& file)
{
    OutputCapture cap;
    intel.parse(file.data(), file.size());
    return cap.out();
}

Bytes intelWith(const Bytes& nums, const Bytes* vers = nullptr)
{
    IffWriter body;
    if (vers) body.chunk("VERS", *vers);
    body.chunk("NUMS", nums);
    return IffWriter().form("INTL", body).take();
}

IntelNumbers sample()
{
    IntelNumbers n;
    n.baseValue = 0x280;  // 2 + 128/255
    n.firstCount = -3;
    n.secondCount = 12;
    n.firstPoint = {0x100, 0x200, 0x300};   // file x, y, altitude: 1, 2, 3
    n.secondPoint = {-0x100, 0x1FF, 0x0A00};
    n.scaleValue = 0x1000;
    n.integerValues = {100, -200, 3000, 40000, -5, 2147483647};
    n.lastValue = 0xFFFFFFFF;  // -1 + 255/255 = 0
    n.flagByte = 0x03;
    return n;
}

} // namespace

TEST(HXIntel, StartsZero)
{
    const HXIntel intel;
    EXPECT_EQ(intel.version, 0);
    EXPECT_EQ(intel.baseValue, 0.0f);
    EXPECT_EQ(intel.firstPoint, Vector3());
    EXPECT_EQ(intel.integerValues, (std::array<int32_t, 6>{}));
    EXPECT_FALSE(intel.enabledFlag);
}

TEST(HXIntel, ReadsBackFieldForField)
{
    HXIntel intel;
    EXPECT_EQ(parse(intel, intelFile(sample(), 0x0105)), "");
    EXPECT_EQ(intel.version, 0x0105);
    EXPECT_FLOAT_EQ(intel.baseValue, 2.0f + 128.0f / 255.0f);
    EXPECT_EQ(intel.firstCount, -3);
    EXPECT_EQ(intel.secondCount, 12);
    // Kept as (x, altitude, y), y not negated.
    EXPECT_EQ(intel.firstPoint, Vector3(1.0f, 3.0f, 2.0f));
    EXPECT_EQ(intel.secondPoint, Vector3(-1.0f, 10.0f, 2.0f));
    EXPECT_FLOAT_EQ(intel.scaleValue, 16.0f);
    EXPECT_EQ(intel.integerValues, (std::array<int32_t, 6>{100, -200, 3000, 40000, -5, 2147483647}));
    EXPECT_FLOAT_EQ(intel.lastValue, 0.0f);
    EXPECT_TRUE(intel.enabledFlag);
}

TEST(HXIntel, EnabledFlagIsBitZero)
{
    for (const auto& [byte, expected] : std::vector<std::pair<uint8_t, bool>>{{0x03, true}, {0x02, false}, {0x01, true}, {0x00, false}, {0xFE, false}}) {
        IntelNumbers n = sample();
        n.flagByte = byte;
        HXIntel intel;
        parse(intel, intelFile(n));
        EXPECT_EQ(intel.enabledFlag, expected) << int(byte);
    }
}

TEST(HXIntel, VersionChunks)
{
    const Bytes nums = intelNumbers(sample());
    const Bytes empty;
    const Bytes one{0x07};
    HXIntel intel;
    intel.version = 0x4242;
    // An empty VERS leaves the version as it was.
    EXPECT_EQ(parse(intel, intelWith(nums, &empty)), "");
    EXPECT_EQ(intel.version, 0x4242);
    // A one-byte VERS is read through the stream: 0, and the stream's message.
    EXPECT_EQ(parse(intel, intelWith(nums, &one)), "ByteStream: Attempt to read ushort past end of stream (1 >= 1)\n");
    EXPECT_EQ(intel.version, 0);
}

TEST(HXIntel, ShortNumbersKeepTheEarlyFields)
{
    // Cut inside the first point's second value (offset 12): the fields
    // before it are kept, every later one is 0 at its own offset.
    Bytes nums = intelNumbers(sample());
    nums.resize(14);
    HXIntel intel;
    const std::string out = parse(intel, intelWith(nums));
    EXPECT_FLOAT_EQ(intel.baseValue, 2.0f + 128.0f / 255.0f);
    EXPECT_EQ(intel.firstCount, -3);
    EXPECT_EQ(intel.secondCount, 12);
    EXPECT_EQ(intel.firstPoint, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(intel.secondPoint, Vector3());
    EXPECT_EQ(intel.integerValues, (std::array<int32_t, 6>{}));
    EXPECT_FALSE(intel.enabledFlag);
    EXPECT_NE(out.find("ByteStream: Attempt to read int32 past end of stream (15 >= 14)"), std::string::npos);
    EXPECT_NE(out.find("ByteStream: Attempt to read past end of stream (14 >= 14)"), std::string::npos);

    // Without its last byte only the flag is missing.
    Bytes sixtyFour = intelNumbers(sample());
    sixtyFour.pop_back();
    HXIntel almost;
    EXPECT_EQ(parse(almost, intelWith(sixtyFour)), "ByteStream: Attempt to read past end of stream (64 >= 64)\n");
    EXPECT_EQ(almost.integerValues[5], 2147483647);
    EXPECT_FALSE(almost.enabledFlag);
}

TEST(HXIntel, EmptyNumbersAndOtherChunks)
{
    HXIntel intel;
    parse(intel, intelFile(sample()));
    // An empty NUMS leaves the record as it was; unknown chunks are reported.
    const std::string out = parse(intel, IffWriter().form("INTL", IffWriter().chunk("NUMS", Bytes{}).chunk("XTRA", Bytes{1})).take());
    EXPECT_EQ(out, "XTRA not handled\n");
    EXPECT_EQ(intel.secondCount, 12);
    EXPECT_TRUE(intel.enabledFlag);

    HXIntel other;
    EXPECT_EQ(parse(other, IffWriter().form("PROF", IffWriter().chunk("NUMS", intelNumbers(sample()))).take()), "PROF not handled\n");
    EXPECT_EQ(other.secondCount, 0);
}

}  // namespace HXIntel_test
