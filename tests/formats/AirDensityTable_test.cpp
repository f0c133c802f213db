/*
 * Builds density tables from little-endian 32-bit entries and checks parsing and the altitude
 * lookup. Entries are 256 m apart, interpolated linearly and scaled so the first entry means
 * 1.225, and held at both ends. Without a usable table a fall-back curve applies, which gives
 * 1.225·e⁻¹ at 8000 m.
 */
#include <gtest/gtest.h>

#include "formats/AirDensityTable.h"
#include "support/ByteWriter.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes each entry as four little-endian bytes and parses them into a fresh table, so every case
// starts from exactly these entries.
AirDensityTable tableOf(const std::vector<uint32_t>& entries)
{
    ByteWriter w;
    for (uint32_t e : entries) w.u32le(e);
    const Bytes bytes = w.take();
    AirDensityTable t;
    t.parse(bytes.data(), bytes.size());
    return t;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(AirDensityTable, ParseTakesWholeEntries)
{
    // Seven bytes hold one whole entry and three left over, and only the whole entry is kept;
    // 0xFFFFFFFF becomes a float.
    const Bytes seven = ByteWriter().u32le(0xFFFFFFFFu).u8(1).u8(2).u8(3).take();
    AirDensityTable t;
    t.parse(seven.data(), seven.size());
    EXPECT_EQ(t.entries(), (std::vector<float>{4294967295.0f}));

    // A new parse replaces the table; no data or fewer than 4 bytes empties it.
    const Bytes two = ByteWriter().u32le(5).u32le(70000).take();
    t.parse(two.data(), two.size());
    EXPECT_EQ(t.entries(), (std::vector<float>{5.0f, 70000.0f}));
    t.parse(two.data(), 3);
    EXPECT_TRUE(t.entries().empty());
    t.parse(two.data(), 8);
    t.parse(nullptr, 8);
    EXPECT_TRUE(t.entries().empty());
}

TEST(AirDensityTable, Density)
{
    const AirDensityTable three = tableOf({1000, 900, 800});
    const AirDensityTable one = tableOf({1234});
    const AirDensityTable zeroFirst = tableOf({0, 900, 800});
    const AirDensityTable none;
    // The value the fall-back gives at 8000 m, also expected from a table whose first entry is 0.
    const float fallback8000 = 1.225f * std::exp(-1.0f);
    struct Case {
        const char* what;
        const AirDensityTable& table;
        float altitude;
        float expected;
    };
    // With entries 1000, 900 and 800 at 0, 256 and 512 m, scaled by 1.225/1000: 128 m is half way,
    // (1000+900)/2 × 0.001225 = 1.16375; 511 m is 255/256 of the way from 900 to 800; 512 m and
    // above hold 800 × 0.001225 = 0.98.
    const std::vector<Case> cases = {
        {"sea level", three, 0.0f, 1.225f},
        {"below sea level", three, -500.0f, 1.225f},
        {"half way to the second entry", three, 128.0f, 1.16375f},
        {"second entry", three, 256.0f, 1.1025f},
        {"511 still interpolates", three, 511.0f, (255.0f / 256.0f * -100.0f + 900.0f) * 1.225f / 1000.0f},
        {"last entry", three, 512.0f, 0.98f},
        {"past the table", three, 100000.0f, 0.98f},
        {"one entry, low", one, 10.0f, 1.225f},
        {"one entry, high", one, 30000.0f, 1.225f},
        {"no table, sea level", none, 0.0f, 1.225f},
        {"no table, below sea level", none, -100.0f, 1.225f},
        {"no table, 8000 m", none, 8000.0f, fallback8000},
        {"first entry 0 uses the fall-back", zeroFirst, 8000.0f, fallback8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.table.density(c.altitude), c.expected, 1e-6f);
    }
    EXPECT_NEAR(none.density(8000.0f), 0.45066f, 1e-5f);
}

// Altitudes that a diverging simulation can produce give defined values,
// never an integer conversion of an unrepresentable float.
TEST(AirDensityTable, DensityForEveryFloat)
{
    const AirDensityTable three = tableOf({1000, 900, 800});
    const AirDensityTable none;
    // Infinity, NaN and the largest floats all read as past the table, giving its last value, and
    // give 0 from the fall-back.
    for (float h : {kInf, kNan, 3.0e38f, 1.0e20f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(h);
        EXPECT_FLOAT_EQ(three.density(h), 0.98f);
        EXPECT_FLOAT_EQ(none.density(h), 0.0f);
    }
    EXPECT_FLOAT_EQ(three.density(-kInf), 1.225f);
    EXPECT_FLOAT_EQ(none.density(-kInf), 1.225f);
    EXPECT_FLOAT_EQ(three.density(-std::numeric_limits<float>::max()), 1.225f);
}
