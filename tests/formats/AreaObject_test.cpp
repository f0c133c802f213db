/*
 * Checks how parsing an area file turns its placement lists into objects. Records from every list
 * come out in file order, with names, second names, values and bytes copied, and position set to
 * x, altitude and negated y. SetUp mounts texture packs in a temporary folder. parse builds a file
 * with empty blocks 0 to 2 ahead of the lists and captures the output.
 */
#include "formats/AreaObject.h"

#include "formats/HXArea.h"
#include "support/AreaWriter.h"
#include "support/MeshWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vftest;

namespace {

class AreaObjectTest : public ::testing::Test {
protected:
    void SetUp() override { mountTexturePacks(dir, std::nullopt, std::nullopt); }

    std::unique_ptr<HXArea> parse(const std::vector<std::vector<uint8_t>>& lists)
    {
        file = AreaWriter().blockCount(0, 0).blockCount(1, 0).blockCount(2, 0).placements(lists).build();
        auto area = std::make_unique<HXArea>();
        OutputCapture capture;
        area->parse("OBJECTS.PAK", file.data(), file.size());
        capture.stop();
        out = capture.out();
        return area;
    }

    TempDir dir;
    std::vector<uint8_t> file;
    std::string out;
};

// Sets the second name to the first with 2 appended, so each record carries both names unless a
// test overrides them.
PlacementRecord record(const std::string& name, int32_t x, int32_t y, int32_t altitude)
{
    PlacementRecord r;
    r.name = name;
    r.secondName = name + "2";
    r.x = x;
    r.y = y;
    r.altitude = altitude;
    return r;
}

} // namespace

TEST_F(AreaObjectTest, RecordsInFileOrder)
{
    PlacementRecord tower = record("TOWER", 1500, 1000, 250);
    tower.secondName = "SECOND";
    tower.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    tower.values = {100, 200, 300, 65535};
    // An eight-character name fills all eight bytes, and the object's copy still has '\0' at index
    // 8.
    PlacementRecord full = record("RUNWAY01", -70000, -2, 0);
    full.secondName = "ABCDEFGH";
    auto area = parse({placementList({tower, full}), placementList({record("HANGAR", 3, 4, 5)})});
    EXPECT_EQ(out, "");
    ASSERT_EQ(area->objects.size(), 3u);

    const AreaObject& a = area->objects[0];
    EXPECT_STREQ(a.name, "TOWER");
    EXPECT_STREQ(a.secondName, "SECOND");
    EXPECT_EQ(a.position[0], 1500.0f);
    EXPECT_EQ(a.position[1], 250.0f);
    EXPECT_EQ(a.position[2], -1000.0f);
    // Parsing leaves each object's entity null.
    EXPECT_EQ(a.entity, nullptr);
    EXPECT_EQ(a.values, std::vector<uint16_t>({100, 200, 300, 65535}));
    EXPECT_EQ(a.bytes, std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9}));

    const AreaObject& b = area->objects[1];
    EXPECT_EQ(std::string(b.name, 8), "RUNWAY01");
    EXPECT_EQ(b.name[8], '\0');
    EXPECT_EQ(std::string(b.secondName, 8), "ABCDEFGH");
    EXPECT_EQ(b.position[0], -70000.0f);
    EXPECT_EQ(b.position[2], 2.0f);
    EXPECT_STREQ(area->objects[2].name, "HANGAR");
    EXPECT_EQ(area->objects[2].position[2], -4.0f);
}

TEST_F(AreaObjectTest, TwentyFourBitCoordinates)
{
    struct Case {
        int32_t value;
        uint8_t fourth;
        float expected;
    };
    // Each coordinate is its low 24 bits sign-extended, whatever the fourth byte holds. 0xFFFFFF
    // is -1, 0x7FFFFF is the largest at 8388607, and 0x800000 is the smallest at -8388608.
    const Case cases[] = {
        {0xFFFFFF, 0, -1.0f},
        {0xFFFFFF, 0x7F, -1.0f},
        {0x7FFFFF, 0xFF, 8388607.0f},
        {0x800000, 0x12, -8388608.0f},
        {180000, 0xFF, 180000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PlacementRecord r = record("X", c.value, c.value, c.value);
        r.fourthByte = c.fourth;
        // Each case parses a file of its own, with one record that puts the value in x, y and
        // altitude.
        auto area = parse({placementList({r})});
        ASSERT_EQ(area->objects.size(), 1u);
        EXPECT_EQ(area->objects[0].position[0], c.expected);
        EXPECT_EQ(area->objects[0].position[1], c.expected);
        EXPECT_EQ(area->objects[0].position[2], -c.expected);
    }
}

TEST_F(AreaObjectTest, EmptyEntriesAndCountsPastTheEnd)
{
    // This list claims five records but holds two, and only those two become objects.
    const std::vector<uint8_t> two = placementList({record("A", 1, 1, 1), record("B", 2, 2, 2)}, 5);
    PlacementRecord d = record("D", 4, 4, 4);
    d.values = {11, 22, 33, 44};
    std::vector<uint8_t> cut = placementList({record("C", 3, 3, 3), d});
    cut.resize(2 + 70 + 40);  // D cut in its second value
    // An empty entry and a list of zero records add nothing, so the objects run A, B, C, D. D is
    // cut in its second value, yet it is kept with the missing values read as 0.
    auto area = parse({{}, placementList({}), two, cut});
    ASSERT_EQ(area->objects.size(), 4u);
    EXPECT_STREQ(area->objects[1].name, "B");
    EXPECT_STREQ(area->objects[2].name, "C");
    EXPECT_STREQ(area->objects[3].name, "D");
    EXPECT_EQ(area->objects[3].position[0], 4.0f);
    EXPECT_EQ(area->objects[3].position[2], -4.0f);
    EXPECT_EQ(area->objects[3].values, std::vector<uint16_t>({11, 0, 0, 0}));
    EXPECT_NE(out.find("ByteStream: Attempt to read"), std::string::npos);
}

TEST_F(AreaObjectTest, SecondParseReplacesTheObjects)
{
    auto area = parse({placementList({record("A", 1, 1, 1), record("B", 2, 2, 2)})});
    ASSERT_EQ(area->objects.size(), 2u);
    const std::vector<uint8_t> second = AreaWriter().placements({placementList({record("C", 0, 0, 0)})}).build();
    OutputCapture capture;
    area->parse("SECOND.PAK", second.data(), second.size());
    capture.stop();
    // Parsing again replaces the two objects rather than adding to them.
    ASSERT_EQ(area->objects.size(), 1u);
    EXPECT_STREQ(area->objects[0].name, "C");
}
