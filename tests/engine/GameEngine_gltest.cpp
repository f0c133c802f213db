#include "engine/GameEngine.h"

#include "platform/Clock.h"
#include "display/HXScreen.h"
#include "engine/IActivity.h"
#include "display/PalettedDisplay.h"
#include "engine/MouseCursor.h"
#include "data/Config.h"
#include "support/EngineWindow.h"
#include "support/GlWindow.h"
#include "support/TempDir.h"
#include "support/XWindowControl.h"

#include <gtest/gtest.h>

#include <chrono>

#include <array>
#include <cstdlib>
#include <string>

// Last: it brings in X11's headers, whose macros clash with GoogleTest's names.
#include <SDL_syswm.h>

namespace {

int presents = 0;

class CountingScreen : public HXScreen {
public:
    void present() override { ++presents; }
};

class QuietEngine : public GameEngine {
public:
    void pumpEvents() override {}
};

class StoppingActivity : public IActivity {
public:
    void init() override {}
    void runFrame() override
    {
        ++frames;
        if (frames == 1) engine->stopActivity();
    }
    int frames = 0;
};

TEST(GameEngineFade, StopActivityFadesInThirtyPresentedStepsThenTheNextPassDeletesIt)
{
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    Clock::setManual(true);  // the fade's waits move the stepped clock on
    HXScreen::setCurrent(std::make_unique<CountingScreen>());
    GameEngine::setCurrent(std::make_unique<QuietEngine>());
    GameEngine* engine = GameEngine::current();
    engine->display->init(320, 200);

    auto* activity = new StoppingActivity;
    activity->engine = engine;
    engine->addActivity(activity);

    const uint64_t before = Clock::ticks();
    engine->run();
    const uint64_t elapsed = Clock::ticks() - before;

    // Pass 1: the frame, 30 fade steps and the pass's own present; pass 2:
    // the activity is deleted and the screen presented once more.
    EXPECT_EQ(presents, 30 + 1 + 1);
    // 30 steps of 6 ms each.
    EXPECT_EQ(elapsed, 30u * 6u);
    EXPECT_TRUE(engine->activities().empty());
}

// Stands in for the game's exit so that the test sees why the engine ended.
struct Terminated {
    std::string reason;
};

class ExitRecordingEngine : public GameEngine {
public:
    [[noreturn]] void terminate(const char* format, ...) override { throw Terminated{format}; }
};

// Halfway through the fade, asks the window to close the way a window
// manager does when the player clicks its close button, and clicks the mouse.
class ClosingScreen : public HXScreen {
public:
    explicit ClosingScreen(SDL_Window* window) : window_(window) {}
    void present() override
    {
        if (++presents != 15) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11);
        const vftest::XWindowControl x(std::getenv("DISPLAY"));
        ASSERT_TRUE(x.requestClose(info.info.x11.window));
        // The request crosses the X server: it is waited for here, so that it
        // reaches SDL while the fade still runs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!SDL_HasEvent(SDL_QUIT) && std::chrono::steady_clock::now() < until) {
            SDL_PumpEvents();
            SDL_Delay(1);
        }
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.state = SDL_PRESSED;
        SDL_PushEvent(&click);
    }

private:
    SDL_Window* window_;
};

TEST(GameEngineFade, AWindowCloseDuringTheFadeEndsTheGameAfterIt)
{
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());  // the built-in bindings are written here
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    // On the test's clock every step of the fade is shown and waited for,
    // however slowly the machine draws: the close comes halfway through.
    Clock::setManual(true);
    HXScreen::setCurrent(std::make_unique<ClosingScreen>(window.window()));
    GameEngine::setCurrent(std::make_unique<ExitRecordingEngine>());
    GameEngine* engine = GameEngine::current();
    engine->display->init(320, 200);
    engine->setupInputBindings();

    auto* activity = new StoppingActivity;
    activity->engine = engine;
    engine->addActivity(activity);

    std::string reason;
    try {
        engine->run();
    } catch (const Terminated& t) {
        reason = t.reason;
    }
    EXPECT_EQ(reason, "System request.");
    EXPECT_EQ(activity->frames, 1);
    // The click made during the fade was dropped with it.
    EXPECT_EQ(engine->cursor->firstButton, MouseCursor::kNoEdge);
}

// The settings name one size, the window has another (as the VR build's
// 1920x1080 window has, whatever the desktop build's settings say): the
// frame is laid out for the window the screen opened.
TEST(GameEngineInit, TheFrameFillsTheWindowTheScreenOpenedNotTheSizeTheSettingsName)
{
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());  // the built-in bindings are written here
    dir.write("config.ini", std::string("[Window]\nwidth=800\nheight=600\n"));
    ASSERT_TRUE(Config::instance()->load(dir / "config.ini"));
    vftest::EngineWindow window(1280, 720);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay* display = PalettedDisplay::instance();
    EXPECT_EQ(display->outputWidth(), 1280);
    EXPECT_EQ(display->outputHeight(), 720);

    // A white frame: the 960x720 picture centred between the bars.
    std::array<uint8_t, 256 * 4> palette{};
    palette[7 * 4] = palette[7 * 4 + 1] = palette[7 * 4 + 2] = palette[7 * 4 + 3] = 255;
    display->setPalette(palette.data());
    display->surface().fill(7);
    display->renderFrame();
    window.screen->present();
    const vftest::Image shot = vftest::captureWindow(window.screen->window());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    vftest::saveScreenshot(shot, "engine_init_1280x720_with_800x600_settings");
    struct Probe {
        int x, y;
        bool white;
    };
    const Probe probes[] = {{640, 5, true},    {165, 715, true},  {1115, 5, true}, {640, 360, true},
                            {150, 360, false}, {1130, 360, false}, {5, 5, false},  {1275, 715, false}};
    for (const Probe& p : probes) {
        const vftest::Image::Pixel pixel = shot.at(p.x, p.y);
        if (p.white)
            EXPECT_TRUE(vftest::near(pixel, 255, 255, 255, 8)) << p.x << "," << p.y << " " << vftest::describe(pixel);
        else
            // The bars show the picture's edges dimmed, not the picture.
            EXPECT_LT(pixel[0], 200) << p.x << "," << p.y << " " << vftest::describe(pixel);
    }
}

} // namespace
