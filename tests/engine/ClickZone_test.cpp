/*
 * Tests the click-zone handling of IActivity. updateClickZones hit-tests the cursor against the
 * activity's clickZones in list order, tracks press and release edges, calls a zone's callback on
 * release and resets the idle counter. drawClickZones draws each zone's normal or pressed sprite.
 * The fixture owns the zones through unique_ptr while the activity holds raw pointers, so a
 * callback that clears both lists destroys its own zone while it runs.
 */
#include "engine/ClickZone.h"

#include "engine/IActivity.h"
#include "display/IndexedSurface.h"
#include "engine/MouseCursor.h"
#include "display/PalettedDisplay.h"
#include "support/RleWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Its per-frame work is empty, so only the base class's zone handling runs.
class ZoneActivity : public IActivity {
public:
    void init() override {}
    void runFrame() override {}
};

class ClickZones : public ::testing::Test {
protected:
    // The fixture keeps ownership; the activity gets the raw pointer. Each callback records its
    // tag, so tests see which zone fired and how often.
    ClickZone* addZone(int32_t x, int32_t y, int32_t w, int32_t h, int tag)
    {
        zones.push_back(std::make_unique<ClickZone>());
        ClickZone* zone = zones.back().get();
        zone->setCallback([this, tag] { clicks.push_back(tag); }, x, y, w, h);
        activity.clickZones.push_back(zone);
        return zone;
    }
    // Sets the cursor position and the button edge that the next updateClickZones call reads.
    void pointAt(int32_t x, int32_t y, int32_t firstEdge)
    {
        activity.cursor->x = x;
        activity.cursor->y = y;
        activity.cursor->firstButton = firstEdge;
    }

    ZoneActivity activity;
    std::vector<std::unique_ptr<ClickZone>> zones;
    std::vector<int> clicks;
};

TEST_F(ClickZones, HitTestIncludesBothEnds)
{
    // Covers x 10 to 40 and y 20 to 60; x + w and y + h are both inside.
    addZone(10, 20, 30, 40, 1);
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {40, 60, true}, {25, 40, true}, {9, 20, false}, {41, 60, false},
        {10, 19, false}, {40, 61, false},
    };
    for (const Case& c : cases) {
        pointAt(c.x, c.y, MouseCursor::kNoEdge);
        EXPECT_EQ(activity.updateClickZones() != nullptr, c.inside) << c.x << "," << c.y;
        // shapeState is 1 over a zone and 0 elsewhere. kNoEdge means nothing is pressed or clicked
        // here.
        EXPECT_EQ(activity.cursor->shapeState, c.inside ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(ClickZones, ReleaseOverTheZoneClicksItAndConsumesTheEdge)
{
    ClickZone* zone = addZone(0, 0, 10, 10, 7);
    activity.idleCounter = 5;
    pointAt(5, 5, MouseCursor::kPressed);
    // A press over a zone marks it pressed and resets the idle counter but does not click.
    EXPECT_EQ(activity.updateClickZones(), zone);
    EXPECT_EQ(zone->pressed, 1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(activity.idleCounter, IActivity::kIdleReset);

    // A release over the same zone clicks it, clears pressed and sets the edge to kNoEdge.
    pointAt(5, 5, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), zone);
    EXPECT_EQ(clicks, std::vector<int>{7});
    EXPECT_EQ(zone->pressed, 0);
    EXPECT_EQ(activity.cursor->firstButton, MouseCursor::kNoEdge);
}

TEST_F(ClickZones, APressAnywhereThenAReleaseOverTheZoneClicks)
{
    addZone(100, 100, 10, 10, 3);
    // The press lands outside every zone, yet the release over the zone still clicks it: the zone
    // need not have been pressed first.
    pointAt(0, 0, MouseCursor::kPressed);
    EXPECT_EQ(activity.updateClickZones(), nullptr);
    pointAt(105, 105, MouseCursor::kReleased);
    activity.updateClickZones();
    EXPECT_EQ(clicks, std::vector<int>{3});
}

TEST_F(ClickZones, FirstZoneInListOrderWinsAndLaterOnesAreNotVisited)
{
    ClickZone* first = addZone(0, 0, 50, 50, 1);
    ClickZone* second = addZone(0, 0, 50, 50, 2);
    // Presetting pressed shows that the second, overlapping zone is never visited once the first
    // one is hit.
    second->pressed = 1;
    pointAt(10, 10, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), first);
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(second->pressed, 1);
}

TEST_F(ClickZones, DisabledZonesAreSkippedAndMissedZonesLoseTheirPress)
{
    ClickZone* disabled = addZone(0, 0, 50, 50, 1);
    disabled->enabled = false;
    disabled->pressed = 1;
    ClickZone* missed = addZone(200, 100, 10, 10, 2);
    missed->pressed = 1;
    // In list order, the disabled zone is passed over untouched, the missed zone is visited and
    // loses its press, and this third zone is hit.
    ClickZone* hit = addZone(0, 0, 50, 50, 3);
    activity.idleCounter = 9;
    pointAt(10, 10, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), hit);
    EXPECT_EQ(clicks, std::vector<int>{3});
    EXPECT_EQ(missed->pressed, 0);
    EXPECT_EQ(disabled->pressed, 1);  // skipped, not visited
}

TEST_F(ClickZones, NoZoneUnderTheCursorLeavesTheIdleCounter)
{
    addZone(0, 0, 5, 5, 1);
    activity.idleCounter = 9;
    pointAt(100, 100, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), nullptr);
    EXPECT_EQ(activity.idleCounter, 9);
    EXPECT_EQ(activity.cursor->firstButton, MouseCursor::kReleased);  // not consumed
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ClickZones, ACallbackThatClearsTheZoneListIsSafe)
{
    // The callback destroys its own zone (a screen switching to another one
    // drops its zones); the sanitizer pass sees any use of the zone after it.
    ClickZone* zone = addZone(0, 0, 10, 10, 1);
    addZone(0, 0, 10, 10, 2);
    int calls = 0;
    // Replaces the callback from addZone. It empties the activity's list and destroys both zones,
    // including the one being invoked.
    zone->callback = [this, &calls] {
        ++calls;
        activity.clickZones.clear();
        zones.clear();
    };
    activity.idleCounter = 3;
    pointAt(1, 1, MouseCursor::kReleased);
    // The second zone covers the same area and comes after the first, so reaching it would log tag
    // 2.
    activity.updateClickZones();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(clicks.empty()) << "the zone behind it was not clicked";
    EXPECT_EQ(activity.cursor->firstButton, MouseCursor::kNoEdge);
    EXPECT_EQ(activity.idleCounter, IActivity::kIdleReset);
    // The next pass finds no zone and nothing to click.
    pointAt(1, 1, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(ClickZones, EmptyCallbackDoesNothing)
{
    ClickZone zone;
    // Invoking a zone with no callback set does nothing.
    zone.invoke();
    activity.clickZones.push_back(&zone);
    // With an empty callback, the zone is still returned as hit and nothing is called.
    zone.setCallback({}, 0, 0, 10, 10);
    pointAt(1, 1, MouseCursor::kReleased);
    EXPECT_EQ(activity.updateClickZones(), &zone);
}

TEST_F(ClickZones, DrawUsesThePressedSpriteWhilePressedEnabledOrNot)
{
    // 4x4 shapes filled with indices 20 and 21, encoded as RLE data that the sprites load.
    const std::vector<uint8_t> normal = vftest::encodeRleShape(vftest::RleImage::filled(4, 4, 20));
    const std::vector<uint8_t> pressed = vftest::encodeRleShape(vftest::RleImage::filled(4, 4, 21));
    ClickZone* a = addZone(0, 0, 4, 4, 1);
    ClickZone* b = addZone(10, 0, 4, 4, 2);
    for (ClickZone* z : {a, b}) {
        // sprites[0] is the normal image and sprites[1] the pressed one, both at the zone's
        // position.
        z->sprites[0].initAt(normal.data(), normal.size(), z->x, z->y);
        z->sprites[1].initAt(pressed.data(), pressed.size(), z->x, z->y);
    }
    // b is disabled but pressed, so which sprite is drawn follows pressed, not enabled.
    b->enabled = false;
    b->pressed = 1;
    IndexedSurface& surface = activity.display->surface();
    surface.clear();
    activity.drawClickZones();
    // Row-major with 320 pixels per row: (1, 1) lies in a and (11, 1) in b.
    EXPECT_EQ(surface.pixels()[1 * 320 + 1], 20);
    EXPECT_EQ(surface.pixels()[1 * 320 + 11], 21);
}

} // namespace
