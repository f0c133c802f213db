// A gameflow scene drawn through the display into a real GL window: the
// background layer and a sprite in the colours of the scene's palette ranges.
#include "frontend/TKScene.h"

#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "support/AnimWriter.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/SceneSource.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

using namespace vftest;

namespace {

TEST(TKSceneGl, TheSceneIsShownInItsPaletteWithTheSpriteOverTheBackground)
{
    GlWindow window(640, 480);
    ASSERT_TRUE(window.ok()) << window.error();
    Clock::setManual(true);
    PalettedDisplay* display = PalettedDisplay::instance();
    {
        OutputCapture quiet;  // the game palette file is not there
        display->init(640, 480);
    }
    display->ambilightActive = false;

    OptionsSpec::Sprite sprite;
    sprite.id = 4;
    sprite.shapeEntry = 2;
    sprite.rect = std::array<uint16_t, 4>{100, 50, 140, 90};
    sprite.label = "Briefing";
    OptionsSpec::Screen screen;
    screen.id = 60;
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{0, 0}, {{1, 0}}};
    screen.foreground = OptionsSpec::Foreground{OptionsSpec::Pair{1, 0}, {sprite}};
    OptionsSpec options;
    options.screens.push_back(screen);
    GameFlowSpec::Mission mission;
    mission.id = 1;
    mission.scenes.push_back({60, 0, {{4, 0, {{3, 1}}, {}}}});
    GameFlowSpec gameflow;
    gameflow.missions.push_back(mission);

    // Background: the whole frame in colour 70, sprite: 40x40 in colour 71.
    // The background range makes 70 red and 71 green; the foreground range
    // makes 71 blue.
    SceneSource source({{1, boxShapes({{0, 0, 320, 200, 70}})},
                        {2, boxShapes({{0, 0, 1, 1, 255}, {100, 50, 40, 40, 71}})}},
                       4, {{0, paletteRange(70, {63, 0, 0, 0, 63, 0})}, {1, paletteRange(71, {0, 0, 63})}}, 2,
                       options, gameflow);
    TKScene scene(&source.shapes, &source.palettes);
    scene.init(source.scene(1, 60), source.screen(60), [](std::vector<EFCT*>*, uint8_t) {});

    display->surface().fill(0);
    scene.render();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display->renderFrame();
    const Image image = window.readBack();
    saveScreenshot(image, "tkscene");

    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{99, 60}, std::pair{300, 190}})
        EXPECT_TRUE(near(framePixel(image, x, y), 255, 0, 0)) << x << "," << y << " " << describe(framePixel(image, x, y));
    for (const auto& [x, y] : {std::pair{100, 50}, std::pair{120, 70}, std::pair{139, 89}})
        EXPECT_TRUE(near(framePixel(image, x, y), 0, 0, 255)) << x << "," << y << " " << describe(framePixel(image, x, y));
    EXPECT_TRUE(near(framePixel(image, 140, 70), 255, 0, 0)) << "the sprite ends at x 139";
}

} // namespace
