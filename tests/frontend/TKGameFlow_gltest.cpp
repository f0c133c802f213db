// The gameflow screen on a real window over a real engine, on an X server of
// the test's own: the scene reaches the window in its palette, the pointer
// moved through XTest hovers a sprite and shows its label, and a click runs
// the sprite's effect list.
#include "frontend/TKGameFlow.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "support/EngineWindow.h"
#include "support/GameFlowCampaign.h"
#include "support/GlWindow.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

using namespace vftest;

namespace {

class GameFlowWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        // The engine sized the display from the settings' default window,
        // not from this test's 640x400 one.
        PalettedDisplay::instance()->init(640, 400);
        TreWriter tre;
        campaign::write(tre);
        mountArchive(data, tre, "CAMPAIGN");
        campaign::usePaths(AssetManager::instance());
        OutputCapture quiet;
        FontManager::instance()->loadFonts();
        GameState::instance()->resetState();
        screen = new TKGameFlow();
        screen->init();
        window.engine->addActivity(screen);
        window.frame(*screen);
    }

    // Whether a pixel of the frame shows the backdrop's red.
    bool red(const Image& image, int x, int y) { return near(framePixel(image, x, y), 255, 0, 0, 8); }
    // Whether the label band (rows 170 to 180) holds anything but the backdrop between x0 and x1.
    bool labelBetween(const Image& image, int x0, int x1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = 170; y <= 180; ++y)
                if (!red(image, x, y)) return true;
        return false;
    }

    TempDir data;
    TempDir work;  // the engine writes its bindings file here
    ScopedChdir inWork{work.path()};
    EngineWindow window;
    TKGameFlow* screen = nullptr;
};

TEST_F(GameFlowWindow, TheSceneShowsItsLabelUnderThePointerAndAClickRunsTheSpritesList)
{
    Image image = captureWindow(window.screen->window());
    saveScreenshot(image, "gameflow_scene");
    ASSERT_FALSE(image.empty());
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{160, 100}, std::pair{310, 190}})
        EXPECT_TRUE(red(image, x, y)) << x << "," << y << " " << describe(framePixel(image, x, y));
    EXPECT_FALSE(labelBetween(image, 0, 320)) << "no label while nothing is under the pointer";

    ASSERT_TRUE(window.pointAt(*screen, 60, 60));
    window.frame(*screen);
    image = captureWindow(window.screen->window());
    saveScreenshot(image, "gameflow_hover");
    EXPECT_EQ(MouseCursor::instance()->shapeState, 1);
    EXPECT_TRUE(labelBetween(image, 120, 200)) << "\"Briefing!!\" starts at x 120";
    EXPECT_FALSE(labelBetween(image, 0, 119));

    GameState* career = GameState::instance();
    EXPECT_FALSE(career->gameflowFlags[1]);
    ASSERT_TRUE(window.clickAt(*screen, 60, 60));
    EXPECT_TRUE(career->gameflowFlags[1]);
    EXPECT_TRUE(screen->isRunning());
}

// A click whose press and release fall between two frames, as at a slow
// frame rate, is a click all the same.
TEST_F(GameFlowWindow, AClickBetweenTwoFramesRunsTheSpritesList)
{
    GameState* career = GameState::instance();
    EXPECT_FALSE(career->gameflowFlags[1]);
    ASSERT_TRUE(window.quickClickAt(*screen, 60, 60));
    EXPECT_TRUE(career->gameflowFlags[1]);
}

TEST_F(GameFlowWindow, AClickOnASceneSpriteShowsTheOtherSceneInTheWindow)
{
    ASSERT_TRUE(window.clickAt(*screen, 160, 60));
    EXPECT_EQ(screen->sceneIndex, 2);
    window.frame(*screen);
    ASSERT_TRUE(window.pointAt(*screen, 20, 20));
    window.frame(*screen);
    const Image image = captureWindow(window.screen->window());
    EXPECT_TRUE(labelBetween(image, 144, 200)) << "\"Back\" of scene 41 starts at (20 - 2) x 8";
    EXPECT_FALSE(labelBetween(image, 0, 143));
}

} // namespace
