// The navigation map on a real window over a real engine: the arrow keys
// sent through XTest move the flight's nav point, Escape closes the map, and
// the frame on the display is the map with its symbols.
#include "cockpit/TKNavMap.h"

#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/GameEngine.h"
#include "formats/HXMission.h"
#include "formats/HXNavMap.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionSpot.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "support/CodePointFont.h"
#include "support/EngineWindow.h"
#include "support/OutputCapture.h"
#include "support/RleWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <vector>

using namespace vftest;

namespace {

// Each test gets a fresh temp folder, a real window, and a map over a mission of one 'S' area and
// three nav entries. Members are built in declaration order, so the chdir is in effect before the
// window exists.
class NavMapWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        {
            // The capture keeps whatever the mission constructor prints for a file missing from
            // the work folder out of the test output.
            OutputCapture quiet;
            mission = std::make_unique<TKMission>("NOWHERE.IFF");
        }
        // The constructor can leave missionData empty, so one is made before the world name and
        // area are filled in.
        if (!mission->missionData) mission->missionData = std::make_unique<HXMission>();
        mission->missionData->worldFile = "KOREA";
        auto area = std::make_unique<MissionAreaDef>();
        area->kind = 'S';
        area->name = "HILL";
        area->extent = area->secondExtent = 30000;
        mission->missionData->areas.push_back(std::move(area));
        for (int i = 0; i < 3; ++i) {
            spots.push_back(std::make_unique<MissionSpot>());
            // Only the middle entry refers to area 0; the other two carry 0xFFFF, so only
            // selecting index 1 turns that area's circle to the selected colour.
            spots.back()->areaIndex = i == 1 ? 0 : 0xFFFF;
            auto entry = std::make_unique<NavEntry>();
            entry->spot = spots.back().get();
            mission->navEntries.push_back(std::move(entry));
        }
        map = new TKNavMap();
        map->init();
        // No map file in the archives: the screen gets one made here.
        ASSERT_EQ(map->mapData, nullptr);
        map->mapData = std::make_unique<HXNavMap>();
        map->mapData->font = &codes.font;
        auto image = std::make_unique<RLEShape>();
        image->init(imageBytes.data(), imageBytes.size());
        image->x = TKNavMap::kMapLeft;
        image->y = TKNavMap::kMapTop;
        map->mapData->maps["KOREA"] = std::move(image);
        map->setMissionName("first strike");
        map->mission = mission.get();
        map->missionData = mission->missionData.get();
        // The map writes its selection through this pointer, which is how the tests read navIndex
        // after each key press.
        map->navPointIndex = &navIndex;
        // Registered with the engine and drawn once, so every test starts with a frame already on
        // the display.
        window.engine->addActivity(map);
        frame();
    }

    void frame() { window.frame(*map); }
    void press(unsigned long keysym) { window.press(*map, keysym); }
    // Row-major read from the display's surface, taken to be 320 pixels wide.
    uint8_t pixel(int x, int y) { return PalettedDisplay::instance()->surface().pixels()[y * 320 + x]; }

    TempDir work;
    ScopedChdir inWork{work.path()};
    EngineWindow window;
    CodePointFont codes;
    std::vector<uint8_t> imageBytes = encodeRleShape(RleImage::filled(238, 155, 7));
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<MissionSpot>> spots;
    uint8_t navIndex = 0;
    TKNavMap* map = nullptr;
};

TEST_F(NavMapWindow, ArrowKeysPickTheNavPointAndTheFrameShowsIt)
{
    PalettedDisplay* display = PalettedDisplay::instance();
    display->superEagle = true;
    frame();
    // The flag set before the frame must still be set after it.
    EXPECT_TRUE(display->superEagle) << "the map turns the scaler off for its own frames only";
    EXPECT_EQ(pixel(10, 30), 7) << "the theatre image";
    EXPECT_EQ(pixel(5, 30), 255) << "cleared around it";
    // 143 is the last pixel inside the radius-19 circle around (125, 95), where the origin lands
    // on the map.
    EXPECT_EQ(pixel(125 + 18, 95), 134) << "the nav point's area, not selected";

    press(XK_Right);
    EXPECT_EQ(navIndex, 1);
    EXPECT_EQ(pixel(125 + 18, 95), 255) << "the selected nav point's area";
    // Two more presses past the last of three entries leave the index clamped at 2.
    press(XK_Right);
    press(XK_Right);
    EXPECT_EQ(navIndex, 2) << "the last nav point stays selected";
    press(XK_Left);
    press(XK_Left);
    press(XK_Left);
    EXPECT_EQ(navIndex, 0) << "the first one too";
    EXPECT_TRUE(map->isRunning());
    press(XK_Escape);
    EXPECT_FALSE(map->isRunning());
}

TEST_F(NavMapWindow, NClosesTheMap)
{
    // N closes the map straight from SetUp's first frame, leaving the selection at 0.
    press(XK_n);
    EXPECT_FALSE(map->isRunning());
    EXPECT_EQ(navIndex, 0);
}

} // namespace
