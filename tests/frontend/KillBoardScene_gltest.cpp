// The kill board drawn through the display into a real GL window: the board
// in the colours of its own palette, the rest of the frame cleared.
#include "frontend/KillBoardScene.h"

#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "career/GameState.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/SceneSource.h"
#include "support/ShapeListWriter.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

using namespace vftest;

namespace {

TEST(KillBoardSceneGl, TheBoardIsShownInItsOwnPalette)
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

    // The board: 100x60 in colour 77 at the top left; the ramp makes 77
    // (13, 26, 50) in 6 bits.
    OptionsSpec options;
    options.screens.push_back({30, 0, {}, {}, {}, {}, {}});
    GameFlowSpec gameflow;
    SceneSource source({{KillBoardScene::kBoardEntry,
                         ShapeListWriter()
                             .shape(boxShape({0, 0, 100, 60, 77}))
                             .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
                             .build()}},
                       124, {}, 1, options, gameflow);
    GameState::instance()->pilotTallies.clear();
    KillBoardScene board(&source.shapes, &source.palettes);
    board.init(nullptr, source.screen(30), [](std::vector<EFCT*>*, uint8_t) {});

    board.render();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display->renderFrame();
    const Image image = window.readBack();
    saveScreenshot(image, "killboard");

    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{50, 30}, std::pair{99, 59}})
        EXPECT_TRUE(near(framePixel(image, x, y), 52, 105, 202)) << x << "," << y << " " << describe(framePixel(image, x, y));
    // Outside the board the frame is cleared to the palette's transparent colour.
    for (const auto& [x, y] : {std::pair{100, 30}, std::pair{300, 190}})
        EXPECT_TRUE(black(framePixel(image, x, y))) << x << "," << y << " " << describe(framePixel(image, x, y));
}

} // namespace
