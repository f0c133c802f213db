// The catalogue drawn through the display into a real GL window: an ordered
// count in its digits and the money lines over the background, in the
// screen's palette.
#include "frontend/CatalogueScene.h"

#include "data/FontManager.h"
#include "platform/Clock.h"
#include "career/GameState.h"
#include "support/AnimWriter.h"
#include "support/FontWriter.h"
#include "support/MountedData.h"
#include "support/SceneSource.h"
#include "support/SceneWindow.h"

#include <gtest/gtest.h>

using namespace vftest;

namespace {

TEST(CatalogueSceneGl, AnOrderShowsItsCountAndMoneyLinesInTheScreensPalette)
{
    SceneWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    Clock::setManual(true);
    TreWriter tre;
    tre.file(CatalogueScene::kFontPath, writeFontPak(96));
    MountedData data(tre);
    FontManager::instance()->loadFonts();
    GameState::instance()->cash = 1000000;

    OptionsSpec::Sprite add;
    add.id = 75;
    add.shapeEntry = 2;
    add.rect = std::array<uint16_t, 4>{0, 0, 10, 10};
    OptionsSpec::Screen screen;
    screen.id = 30;
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{1, 0}, {{1, 0}}};
    screen.foreground = OptionsSpec::Foreground{OptionsSpec::Pair{0, 0}, {add}};
    OptionsSpec options;
    options.screens.push_back(screen);

    // The background is colour 70 (red), the digits of entry 155 are boxes
    // of colour 71 (blue), 12 pixels wide. Text is drawn in its glyphs'
    // colours moved up by the text colour 1: the font's digits then use
    // colours 49 to 73, and 2 to 69 are white.
    std::vector<Box> digits;
    for (int d = 0; d < 10; ++d) digits.push_back({0, 0, 12, 8, 71});
    SceneSource source({{1, boxShapes({{0, 0, 320, 200, 70}})}, {2, boxShapes({{0, 0, 1, 1, 255}})},
                        {155, boxShapeList(digits)}},
                       160, {{0, paletteRange(2, std::vector<uint8_t>(3 * 68, 63))}, {1, paletteRange(70, {63, 0, 0, 0, 0, 63})}}, 2,
                       options, singleSceneFlow(1, 40));
    CatalogueScene scene(&source.shapes, &source.palettes);
    scene.init(source.scene(1, 40), source.screen(30), [](std::vector<EFCT*>*, uint8_t) {});
    scene.onAddClicked(nullptr, 75);

    const Image image = window.show([&] { scene.render(); }, "catalogue");

    EXPECT_TRUE(near(framePixel(image, 5, 100), 255, 0, 0)) << describe(framePixel(image, 5, 100));
    for (const auto& [x, y] : {std::pair{94, 188}, std::pair{105, 195}})
        EXPECT_TRUE(near(framePixel(image, x, y), 0, 0, 255)) << x << "," << y << " " << describe(framePixel(image, x, y));
    EXPECT_TRUE(near(framePixel(image, 106, 190), 255, 0, 0)) << "one digit, 12 pixels wide";
    // Each money line sets some white text in its rows right of x 257.
    for (const int line : {33, 40, 47}) {
        int white = 0;
        for (int y = line - 6; y <= line; ++y)
            for (int x = 257; x < 320; ++x) white += near(framePixel(image, x, y), 255, 255, 255);
        EXPECT_GT(white, 8) << "line at " << line;
    }
}

} // namespace
