// The synthetic data set's cockpit as a pilot reads it, in the flight's own
// frames: the HUD's text fields carry their numbers in readable letters,
// and the target key and the radar page key, pressed while the flight is
// paused, show in the next frame the cockpit composes.
#include <gtest/gtest.h>

#include "cockpit/CockpitDisplay.h"
#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "formats/HXHud.h"
#include "input/Keyboard.h"
#include "sortie/TKVantor.h"
#include "support/CockpitArtWriter.h"
#include "support/KeptBindings.h"
#include "support/LetterFont.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"
#include "support/SyntheticGameFiles.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

constexpr int kTargetButton = SDL_BUTTON_LEFT;
constexpr int kRadarButton = SDL_BUTTON_MIDDLE;
constexpr int kPauseButton = SDL_BUTTON_RIGHT;

// The share of the letter font's ink pixels of `text`, written with its
// baseline at y, a glyph every 6 pixels and `blank` pixels for a blank (2 as
// the HUD writes, 5 as the art is drawn), that shows `ink` in the 320x200
// frame; 0 for an empty text.
double textShown(const uint8_t* frame, int x, int baseline, const std::string& text, uint8_t ink, int blank = 2)
{
    int inkPixels = 0, matching = 0;
    for (const char c : text) {
        if (c == ' ') {
            x += blank;
            continue;
        }
        for (int row = 0; row < letterfont::kGlyphHeight; ++row)
            for (int column = 0; column < letterfont::kGlyphWidth; ++column) {
                if (!letterfont::ink(c, column, row)) continue;
                const int px = x + column, py = baseline - letterfont::kGlyphHeight + row;
                if (px < 0 || py < 0 || px >= 320 || py >= 200) continue;
                ++inkPixels;
                matching += frame[py * 320 + px] == ink;
            }
        x += letterfont::kGlyphWidth + 1;
    }
    return inkPixels == 0 ? 0.0 : static_cast<double>(matching) / inkPixels;
}

class SyntheticCockpit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        mounted = std::make_unique<MountedMission>(
            syntheticFlightFiles(),
            std::vector<MountedMission::File>{{std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
        FontManager::instance()->loadFonts();
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(std::string(kSyntheticTrainingMissionName) + ".IFF");
        quiet.stop();
        flight->keyboard = &keyboard;
        clearInput(keyboard);
        keyboard.bindMouseButton(2027, kTargetButton);
        keyboard.bindMouseButton(2028, kRadarButton);
        keyboard.bindMouseButton(2047, kPauseButton);
        ASSERT_NE(flight->cockpit, nullptr);
        ASSERT_NE(flight->cockpit->hud, nullptr);
    }

    void frame(std::initializer_list<std::pair<int, bool>> buttons = {})
    {
        for (const auto& [button, down] : buttons) pushMouseButton(button, down);
        keyboard.update();
        timer->tick();
        flight->runFrame();
    }
    void press(int button)
    {
        frame({{button, true}});
        frame({{button, false}});
    }
    // The front view as the cockpit composes it over the world.
    const uint8_t* frontView()
    {
        flight->cockpit->composeFrame(0);
        return PalettedDisplay::instance()->surface().pixels();
    }
    // Where a HUD field's text starts on the frame, and its baseline.
    std::pair<int, int> fieldPlace(const char* tag) const
    {
        const HudLayoutSet& layout = *flight->cockpit->hud->smallSet;
        for (size_t i = 0; i < HudTextLayout::kFieldCount; ++i)
            if (std::string(HudTextLayout::kTags[i]) == tag) {
                const HudTextField& field = layout.ttag->fields[i];
                return {layout.hinf->pointA.x + field.x, layout.hinf->pointA.y + field.y + letterfont::kGlyphHeight};
            }
        return {-1000, -1000};
    }
    double fieldShown(const uint8_t* frame, const char* tag)
    {
        const auto [x, y] = fieldPlace(tag);
        return textShown(frame, x, y, flight->cockpit->hudTexts[tag], cockpitart::kHudInk);
    }

    KeptBindings keptBindings;
    std::unique_ptr<MountedMission> mounted;
    SteppedFrameTimer* timer = nullptr;
    Keyboard keyboard;
    std::unique_ptr<TKVantor> flight;
};

} // namespace

TEST_F(SyntheticCockpit, TheFrontViewsHudWritesItsNumbersInReadableLetters)
{
    for (int i = 0; i < 5; ++i) frame();
    const uint8_t* view = frontView();
    // Every field the front view's HUD shows, with the number of this frame.
    for (const char* tag : {"GFRC", "MACH", "THRO", "HUDM", "NUMW", "WAYP", "RALT"}) {
        ASSERT_FALSE(flight->cockpit->hudTexts[tag].empty()) << tag;
        EXPECT_GT(fieldShown(view, tag), 0.9) << tag << " \"" << flight->cockpit->hudTexts[tag] << "\"";
    }
    // The panel below: its screens say which keys bring up the pages.
    const int hintBaseline = 200 - 95 + 14 + letterfont::kGlyphHeight;
    EXPECT_GT(textShown(view, 12, hintBaseline, "D  DAMAGE", cockpitart::kAmber, 5), 0.9);
    EXPECT_GT(textShown(view, 204 + 12, hintBaseline, "R  RADAR", cockpitart::kAmber, 5), 0.9);
}

TEST_F(SyntheticCockpit, KeysPressedWhilePausedShowInTheNextFrame)
{
    for (int i = 0; i < 5; ++i) frame();
    press(kPauseButton);
    ASSERT_TRUE(flight->paused);
    const std::vector<uint8_t> before(frontView(), frontView() + 320 * 200);
    EXPECT_TRUE(flight->cockpit->hudTexts["TARG"].empty()) << "no target yet";

    // The target key: the target's range comes up in the HUD. With the gun
    // in its dogfight sight the radar looks at the air, so the HUD shows an
    // aircraft: the key goes on from the tank, nearest, to the enemy.
    for (int presses = 0; presses < 3 && flight->cockpit->hudTexts["TARG"].empty(); ++presses) {
        press(kTargetButton);
        flight->cockpit->composeFrame(0);
    }
    ASSERT_TRUE(flight->paused);
    ASSERT_NE(flight->target, nullptr);
    const std::string range = flight->cockpit->hudTexts["TARG"];
    ASSERT_EQ(range.rfind("R ", 0), 0u) << range;
    const uint8_t* targeted = frontView();
    EXPECT_GT(fieldShown(targeted, "TARG"), 0.9) << range;
    EXPECT_LT(fieldShown(before.data(), "TARG"), 0.5) << "the range was not there before";

    // The radar page key: the page comes up in the right slot, its header
    // naming its range and its mode.
    press(kRadarButton);
    ASSERT_TRUE(flight->paused);
    const uint8_t* radar = frontView();
    const int mode = flight->cockpit->radarMode;
    ASSERT_TRUE(mode == 0 || mode == 1) << mode;
    // The air page's background (100 wide, 80 tall) sits 5 left of the
    // page's middle, the ground page's (55 wide) ends there; the header
    // starts 10 in from its corner and stands on the row 2 below its top.
    const int left = 319 - 115, top = 200 - 95;
    const int backgroundX = mode == 0 ? left + 57 - 50 - 5 : left + 57 - 55;
    const std::string header = mode == 0 ? "10 AIR 360" : "10 GROUND";
    EXPECT_GT(textShown(radar, backgroundX + 10, top + 47 - 40 + 2, header, cockpitart::kHudInk), 0.9) << header;
    EXPECT_LT(textShown(before.data(), backgroundX + 10, top + 47 - 40 + 2, header, cockpitart::kHudInk), 0.5);
}
