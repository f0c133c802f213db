// The intro as start-up plays it: the synthetic data set's two-shot intro on
// a real window over a real engine, on an X server of the test's own so that
// the Escape key sent through XTest reaches only this window.
#include "frontend/TKAnimationPlayer.h"

#include "data/AssetManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/Loader.h"
#include "frontend/TKMainMenu.h"
#include "game/Startup.h"
#include "support/PrivateXServer.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

using namespace vftest;

namespace {

// What one presented frame of the intro showed.
struct IntroFrame {
    int shot = 0;        // the intro's current shot after the frame
    uint8_t sky = 0;     // a pixel no sprite crosses
    uint8_t band = 0;    // a letterbox pixel
    bool text = false;   // some of the title's colour in the lower band
    uint8_t skyRgb[3] = {};
};

// Steps the clock by 20 ms per presented frame, records the intro's frames,
// and plays the player's part: Escape during the second shot, Escape again
// on the menu's first frames (ignored), and once more after them.
class IntroScreen : public HXScreen {
public:
    void present() override
    {
        HXScreen::present();
        ++presents;
        if (!engine) return;
        const auto& stack = engine->activities();
        const bool introOnStack = std::find(stack.begin(), stack.end(), intro) != stack.end();
        if (introOnStack && intro->isRunning()) record();
        if (presents > 20000) {
            // Give up without hanging the test: the assertions tell what went wrong.
            for (IActivity* activity : stack) activity->running = false;
            return;
        }
        switch (step) {
        case 0:  // wait for a few frames of the second shot, then press Escape
            if (introOnStack && intro->shotIndex == 1 && ++framesOfSecondShot >= 3) {
                input->key(XK_Escape, true);
                step = 1;
            } else {
                Clock::advanceMs(20);
            }
            break;
        case 1:  // held (the clock stands still, so the shot cannot end by itself) until the intro has gone
            if (!introOnStack) {
                input->key(XK_Escape, false);
                step = 2;
            }
            break;
        case 2:  // the menu has the focus; on its first frame the clock jumps
                 // past the time in which it takes no leave action, as on a
                 // machine where one frame takes seconds: an Escape on its
                 // third frame (the key that skipped the intro, pressed
                 // again) must still be ignored
            if (!menu->isFocused() || !menu->isRunning()) {
                Clock::advanceMs(20);
                break;
            }
            ++menuFrames;
            Clock::advanceMs(menuFrames == 1 ? TKMainMenu::kLeaveHoldOffMs + 500 : 20);
            if (menuFrames == 3) {
                input->key(XK_Escape, true);
                step = 3;
            }
            break;
        case 3:  // let go; a few frames later the menu must still be there
            Clock::advanceMs(20);
            ++menuFrames;
            if (menuFrames == 5) input->key(XK_Escape, false);
            if (menuFrames == 10) {
                menuStayedAfterEarlyEscape = menu->isRunning() && !stack.empty() && stack.back() == menu;
                step = 4;
            }
            break;
        case 4:  // past both the time and the frames of the hold-off: Escape
                 // on the menu ends the game
            Clock::advanceMs(20);
            if (menu->isFocused() && menu->isRunning() && ++menuFrames == 5 + TKMainMenu::kLeaveHoldOffFrames) {
                menuBoard = PalettedDisplay::instance()->surface().pixels()[60 * 320 + 48];  // left of the buttons
                input->key(XK_Escape, true);
                step = 5;
            }
            break;
        default:
            break;
        }
    }

    void record()
    {
        PalettedDisplay* display = PalettedDisplay::instance();
        const uint8_t* pixels = display->surface().pixels();
        IntroFrame f;
        f.shot = intro->shotIndex;
        f.sky = pixels[40 * 320 + 10];
        f.band = pixels[10 * 320 + 10];
        for (int y = 152; y < 200 && !f.text; ++y)
            for (int x = 0; x < 320; ++x) f.text = f.text || pixels[y * 320 + x] == kSyntheticIntroTextColour;
        std::copy_n(display->palette() + f.sky * 4, 3, f.skyRgb);
        frames.push_back(f);
    }

    GameEngine* engine = nullptr;
    TKAnimationPlayer* intro = nullptr;
    TKMainMenu* menu = nullptr;
    XTestInput* input = nullptr;
    int presents = 0;
    int step = 0;
    int framesOfSecondShot = 0;
    int menuFrames = 0;
    bool menuStayedAfterEarlyEscape = false;
    uint8_t menuBoard = 0;
    std::vector<IntroFrame> frames;
};

TEST(IntroPlayer, TheSyntheticIntroPlaysBothShotsAndEscapeEndsItAndGivesTheMenuTheFocus)
{
    PrivateXServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    server.use();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir;
    ScopedChdir inDir(dir.path());
    writeSyntheticDataSet(dir / "assets");
    Clock::setManual(true);

    auto owned = std::make_unique<IntroScreen>();
    IntroScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(640, 400, false);
    ASSERT_NE(screen->window(), nullptr);
    XTestInput input;
    ASSERT_TRUE(input.ok());
    input.moveTo(320, 200);
    SDL_RaiseWindow(screen->window());
    SDL_SetWindowInputFocus(screen->window());
    for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != screen->window(); ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), screen->window());

    AssetManager::instance()->setBaseFolder(Startup::kAssetFolder);
    Startup::loadSharedData(Loader::instance());
    Startup::startGame();
    GameEngine* engine = GameEngine::current();
    ASSERT_EQ(engine->activities().size(), 2u);
    screen->engine = engine;
    screen->menu = dynamic_cast<TKMainMenu*>(engine->activities().front());
    screen->intro = dynamic_cast<TKAnimationPlayer*>(engine->activities().back());
    screen->input = &input;
    ASSERT_NE(screen->menu, nullptr);
    ASSERT_NE(screen->intro, nullptr);
    ASSERT_EQ(screen->intro->shots().size(), 2u);

    engine->run();
    input.key(XK_Escape, false);

    EXPECT_LT(screen->presents, 20000) << "the run did not end by itself";
    EXPECT_EQ(screen->step, 5);
    EXPECT_TRUE(screen->menuStayedAfterEarlyEscape) << "an Escape within the menu's first frames ended the game";
    ASSERT_FALSE(screen->frames.empty());
    // Shot 0, then shot 1, never back to 0: Escape ended the intro before its end.
    std::vector<int> shots;
    for (const IntroFrame& f : screen->frames)
        if (shots.empty() || shots.back() != f.shot) shots.push_back(f.shot);
    EXPECT_EQ(shots, (std::vector<int>{0, 1}));
    // The picture changed with the shot: sky, then dusk, each in its own colours.
    std::set<int> skies[2];
    for (const IntroFrame& f : screen->frames) skies[f.shot].insert(f.sky);
    EXPECT_EQ(skies[0].count(kSyntheticIntroSkyColour), 1u);
    EXPECT_EQ(skies[1].count(kSyntheticIntroDuskColour), 1u);
    EXPECT_EQ(skies[0].count(kSyntheticIntroDuskColour), 0u);
    const IntroFrame& first = screen->frames.front();
    EXPECT_EQ(first.sky, kSyntheticIntroSkyColour);
    // The sky's colour comes from the intro's palette range (8, 16, 40 in 6 bits).
    EXPECT_NEAR(first.skyRgb[0], 8 * 255 / 63, 1);
    EXPECT_NEAR(first.skyRgb[2], 40 * 255 / 63, 1);
    EXPECT_TRUE(first.text) << "the title in the intro font";
    for (const IntroFrame& f : screen->frames) EXPECT_EQ(f.band, 0) << "letterbox";
    // The menu had the focus and drew its board.
    EXPECT_EQ(screen->menuBoard, kSyntheticBoardColour);
    EXPECT_TRUE(engine->activities().empty());
}

} // namespace
