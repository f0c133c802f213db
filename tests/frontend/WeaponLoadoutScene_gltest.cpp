// The loadout drawn through the display into a real GL window: the station
// and weapon pictures over the background, in the palette the background and
// foreground ranges make together.
#include "frontend/WeaponLoadoutScene.h"

#include "platform/Clock.h"
#include "career/GameState.h"
#include "support/AnimWriter.h"
#include "support/SceneSource.h"
#include "support/SceneWindow.h"

#include <gtest/gtest.h>

using namespace vftest;

namespace {

TEST(WeaponLoadoutSceneGl, MountedWeaponsAreShownOnTheirStationInTheScreensPalette)
{
    SceneWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    Clock::setManual(true);

    // Background entry 1 fills the frame with colour 70; the AGM-65D picture
    // (entry 2) is a box of colour 72; station 3's first AGM-65D picture
    // (extra 8, entry 3) a box of colour 71.
    OptionsSpec::Sprite weapon;
    weapon.id = 31;
    weapon.shapeEntry = 2;
    weapon.rect = std::array<uint16_t, 4>{20, 150, 60, 180};
    OptionsSpec::Sprite exit;
    exit.id = 12;
    exit.shapeEntry = 4;
    exit.rect = std::array<uint16_t, 4>{280, 0, 320, 20};
    OptionsSpec::Screen screen;
    screen.id = 15;
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{0, 0}, {{1, 0}}};
    screen.foreground = OptionsSpec::Foreground{OptionsSpec::Pair{1, 0}, {weapon, exit}};
    for (uint8_t i = 0; i < 9; ++i) screen.extras.push_back({static_cast<uint8_t>(200 + i), i == 8 ? uint8_t{3} : uint8_t{4}});
    OptionsSpec options;
    options.screens.push_back(screen);

    // The background range makes 70 red, 71 green and 72 green; the
    // foreground range makes 71 blue.
    SceneSource source({{1, boxShapes({{0, 0, 320, 200, 70}})},
                        {2, boxShapes({{20, 150, 40, 30, 72}})},
                        {3, boxShapes({{150, 80, 30, 20, 71}})},
                        {4, boxShapes({{0, 0, 1, 1, 255}})}},
                       5, {{0, paletteRange(70, {63, 0, 0, 0, 63, 0, 0, 63, 0})}, {1, paletteRange(71, {0, 0, 63})}},
                       2, options, singleSceneFlow(1, 40));
    GameState::instance()->weaponStock = {{3, 4}};
    WeaponLoadoutScene scene(&source.shapes, &source.palettes);
    ASSERT_NE(scene.init(source.scene(1, 40), source.screen(15), [](std::vector<EFCT*>*, uint8_t) {}), nullptr);
    scene.onWeaponClicked(nullptr, 31);

    const Image image = window.show([&] { scene.render(); }, "weapon-loadout");

    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{149, 90}, std::pair{300, 190}})
        EXPECT_TRUE(near(framePixel(image, x, y), 255, 0, 0)) << x << "," << y << " " << describe(framePixel(image, x, y));
    for (const auto& [x, y] : {std::pair{150, 80}, std::pair{179, 99}})
        EXPECT_TRUE(near(framePixel(image, x, y), 0, 0, 255)) << x << "," << y << " " << describe(framePixel(image, x, y));
    for (const auto& [x, y] : {std::pair{20, 150}, std::pair{59, 179}})
        EXPECT_TRUE(near(framePixel(image, x, y), 0, 255, 0)) << x << "," << y << " " << describe(framePixel(image, x, y));
}

} // namespace
