/*
 * Checks HudScale's layout helpers for the altitude, speed and heading tapes, the pitch ladder,
 * the banked turn rotation and fixed-width number texts. A tape function takes a reading, the
 * window's top pixel, its height and the pixel spacing between marks. It returns Mark records of
 * value, pixel and whether a label is shown. A spacing of zero or less, or a reading that is not
 * finite or too large, gives no marks. The case tables compare whole Mark lists, and PrintTo makes
 * failed comparisons readable.
 */
#include <gtest/gtest.h>

#include "cockpit/HudScale.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct MarkCase {
    const char* what;
    float reading;
    int top;
    int height;
    int spacing;
    std::vector<HudScale::Mark> expected;
};

} // namespace

// gtest uses this to print a Mark when a list comparison fails.
void PrintTo(const HudScale::Mark& m, std::ostream* os)
{
    *os << "{" << m.value << ", " << m.pixel << ", " << m.labelled << "}";
}

TEST(HudScale, AltitudeMarksEvery500FeetAroundTheReading)
{
    // The reading sits at the window's middle, and each 500 ft moves a mark by one spacing. For
    // example, reading 260 in a window with top 0, height 40 and spacing 10 puts 0 ft at 20 +
    // 260/500*10 = 25. A mark below the window's bottom is kept but unlabelled.
    const MarkCase cases[] = {
        {"on the ground: negative altitudes below the middle", 0.0f, 0, 40, 10,
         {{-1000, 40, true}, {-500, 30, true}, {0, 20, true}, {500, 10, true}, {1000, 0, true}}},
        {"between marks: the lowest mark under the window keeps no label", 260.0f, 0, 40, 10,
         {{-1000, 45, false}, {-500, 35, true}, {0, 25, true}, {500, 15, true}, {1000, 5, true}}},
        {"a window lower on the surface", 10000.0f, 50, 20, 20,
         {{9500, 80, false}, {10000, 60, true}}},
        {"no spacing: no marks", 1000.0f, 0, 40, 0, {}},
        {"a negative spacing: no marks", 1000.0f, 0, 40, -3, {}},
    };
    for (const MarkCase& c : cases)
        EXPECT_EQ(HudScale::altitudeMarks(c.reading, c.top, c.height, c.spacing), c.expected) << c.what;
}

TEST(HudScale, SpeedMarksEvery50KnotsNeverBelowZero)
{
    const MarkCase cases[] = {
        {"slow: the tape starts at 0", 20.0f, 0, 40, 10, {{0, 24, true}, {50, 14, true}, {100, 4, true}}},
        {"cruise", 350.0f, 0, 40, 10,
         {{250, 40, true}, {300, 30, true}, {350, 20, true}, {400, 10, true}, {450, 0, true}}},
        {"no spacing: no marks", 350.0f, 0, 40, 0, {}},
    };
    for (const MarkCase& c : cases)
        EXPECT_EQ(HudScale::speedMarks(c.reading, c.top, c.height, c.spacing), c.expected) << c.what;
}

TEST(HudScale, HeadingMarksRunRightToLeftAndWrapTheirLabels)
{
    // Ten degrees per spacing around the middle column 30: 360 lies at 30 + 5 = 35. Labels show
    // tens of degrees wrapped into 0..35, so 370 reads as 1 and 725 as 0.
    const std::vector<HudScale::Mark> expected = {{390, 65, false}, {380, 55, true}, {370, 45, true},
                                                  {360, 35, true},  {350, 25, true}, {340, 15, true},
                                                  {330, 5, true}};
    EXPECT_EQ(HudScale::headingMarks(355.0f, 0, 60, 10), expected);
    EXPECT_TRUE(HudScale::headingMarks(355.0f, 0, 60, 0).empty());

    const std::pair<int64_t, int> labels[] = {{370, 1}, {-10, 35}, {0, 0}, {359, 35}, {360, 0}, {-370, 35}, {725, 0}};
    for (const auto& [degrees, label] : labels) EXPECT_EQ(HudScale::headingLabel(degrees), label) << degrees;
}

TEST(HudScale, NavMarkIsPinnedToTheTapeEndsWhenBehind)
{
    struct Case {
        float bearing;
        float heading;
        int column;
    } const cases[] = {
        {90.0f, 90.0f, 30},    // dead ahead: the middle
        {100.0f, 90.0f, 40},   // 10 degrees right: one spacing right
        {85.0f, 90.0f, 25},
        {270.0f, 90.0f, 0},    // straight behind (-180): the left end
        {269.0f, 90.0f, 60},   // just right of behind (179): the right end
        {5.0f, 355.0f, 40},    // across north
    };
    for (const Case& c : cases)
        EXPECT_EQ(HudScale::navMarkColumn(c.bearing, c.heading, 0, 60, 10), c.column) << c.bearing << " " << c.heading;
    EXPECT_EQ(HudScale::navMarkColumn(std::numeric_limits<float>::quiet_NaN(), 0.0f, 7, 60, 10), 7);
}

TEST(HudScale, ReadingsThatAreNoNumberShowNoMarks)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.0e38f};
    for (float v : bad) {
        EXPECT_TRUE(HudScale::altitudeMarks(v, 0, 40, 10).empty());
        EXPECT_TRUE(HudScale::speedMarks(v, 0, 40, 10).empty());
        EXPECT_TRUE(HudScale::headingMarks(v, 0, 60, 10).empty());
    }
    // A tall window over a one-pixel spacing stays a bounded list.
    EXPECT_LE(HudScale::altitudeMarks(0.0f, 0, 32767, 1).size(), 32770u);
}

TEST(HudScale, LadderRowsAndTurn)
{
    // Rows move two pixels per degree at spacing 10: (pitch - rung) * 2, so 0 against rung 5 gives
    // -10. A NaN pitch gives 1000000.
    EXPECT_EQ(HudScale::ladderRow(0.0f, 5, 10), -10);
    EXPECT_EQ(HudScale::ladderRow(10.0f, 0, 10), 20);
    EXPECT_EQ(HudScale::ladderRow(2.5f, 5, 10), -5);
    EXPECT_EQ(HudScale::ladderRow(0.0f, -90, 10), 180);
    EXPECT_EQ(HudScale::ladderRow(std::numeric_limits<float>::quiet_NaN(), 5, 10), 1000000);

    const HudScale::Turn level(0.0f);
    // Level, the offsets add straight on: 75 - 10 = 65 and 64 + 4 = 68. Banked 90 degrees, an x
    // offset of 10 becomes a y offset of 10, and a y offset of 10 becomes an x offset of -10.
    EXPECT_EQ(level.x(-10.0f, 4.0f, 75), 65);
    EXPECT_EQ(level.y(-10.0f, 4.0f, 64), 68);
    const HudScale::Turn banked(90.0f);
    EXPECT_EQ(banked.x(10.0f, 0.0f, 75), 75);
    EXPECT_EQ(banked.y(10.0f, 0.0f, 64), 74);
    EXPECT_EQ(banked.x(0.0f, 10.0f, 75), 65);
}

TEST(HudScale, FixedTexts)
{
    struct Case {
        double value;
        int decimals;
        int width;
        char fill;
        const char* text;
    } const cases[] = {
        {5.3, 1, 4, '0', "05.3"},  {12.0, 1, 4, '0', "12.0"}, {2.5, 2, 3, '0', "2.50"},
        {0.8, 2, 3, ' ', "0.80"},  {1.0, 1, 2, ' ', "1.0"},   {-0.5, 1, 0, ' ', "-0.5"},
        {0.0305, 1, 4, '0', "00.0"}, {350.0, 2, 3, '0', "350.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(HudScale::fixed(c.value, c.decimals, c.width, c.fill), c.text) << c.text;
}
