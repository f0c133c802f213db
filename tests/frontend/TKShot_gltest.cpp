// An option shot, a mission map and a result page played one after the other
// on a real window over a real engine, on an X server of the test's own: the
// shot ends after its animation, the map after its path, and the result page
// after two clicks sent through XTest. The 320x200 frame is checked exactly,
// the window's pixels with a tolerance.
#include "frontend/EndMissionScene.h"
#include "frontend/MapShot.h"
#include "frontend/TKShot.h"

#include "data/FontManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "data/Config.h"
#include "engine/GameEngine.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "game/Startup.h"
#include "support/AnimWriter.h"
#include "support/ByteWriter.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/PrivateXServer.h"
#include "support/ShotAssets.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vftest;

namespace {

// A palette range over all 256 colours: colour c is (c + shift, 2c, 3c) in
// 6 bits, so that every palette entry of the test gives other colours.
std::vector<uint8_t> wholeRange(int shift)
{
    std::vector<uint8_t> triples;
    for (int c = 0; c < 256; ++c)
        triples.insert(triples.end(), {static_cast<uint8_t>((c + shift) % 64), static_cast<uint8_t>(2 * c % 64),
                                       static_cast<uint8_t>(3 * c % 64)});
    return paletteRange(0, triples);
}

std::array<int, 3> rgbOf(int shift, int c)
{
    auto scale = [](int v) { return v * 255 / 63; };
    return {scale((c + shift) % 64), scale(2 * c % 64), scale(3 * c % 64)};
}

// Frames take 34 ms of the stepped clock and 1/30 s of the frame timer.
class FixedTimer : public Timer {
public:
    void tick() override { recordFrame(1.0f / 30.0f); }
};

// What a presented frame showed, for the activity on top.
struct Shown {
    IActivity* top = nullptr;
    uint8_t at[4] = {};  // the frame's pixels at the four points of interest
    int page = -1;
};

class ShotScreen : public HXScreen {
public:
    void present() override
    {
        HXScreen::present();
        ++presents;
        if (!engine) return;
        auto& stack = engine->activities();
        if (presents > 3000) {
            for (IActivity* activity : stack) activity->running = false;
            return;
        }
        Clock::advanceMs(34);
        if (stack.empty()) return;
        IActivity* top = stack.back();
        if (!top->isRunning()) return;

        const uint8_t* pixels = PalettedDisplay::instance()->surface().pixels();
        Shown s;
        s.top = top;
        s.at[0] = pixels[35 * 320 + 55];
        s.at[1] = pixels[100 * 320 + 165];
        s.at[2] = pixels[105 * 320 + 55];
        s.at[3] = pixels[76 * 320 + 111];
        if (top == result) s.page = result->page;
        shown.push_back(s);

        const size_t ofTop = static_cast<size_t>(
            std::count_if(shown.begin(), shown.end(), [top](const Shown& x) { return x.top == top; }));
        if (top == shot && ofTop == 2) shotImage = captureWindow(window());
        if (top == map && ofTop == 16) mapImage = captureWindow(window());
        if (top == result) actOnResult(ofTop);
    }

    // Two frames of the first page, a click, two frames of the second, a
    // click: one step per presented frame.
    void actOnResult(size_t ofTop)
    {
        if (ofTop == 1) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(window(), &wx, &wy);
            input->moveTo(wx + 320, wy + 200);
        }
        if (ofTop == 2) firstPage = captureWindow(window());
        if (ofTop == 3 || ofTop == 8) {
            input->button(1, true);
            waitFor(SDL_MOUSEBUTTONDOWN);
        }
        if (ofTop == 4 || ofTop == 9) {
            input->button(1, false);
            waitFor(SDL_MOUSEBUTTONUP);
        }
        if (ofTop == 7) secondPage = captureWindow(window());
    }

    // Waits until X has handed SDL an event of that type, so that the next
    // pass of the engine sees it.
    static void waitFor(Uint32 type)
    {
        SDL_Event event;
        for (int i = 0; i < 400; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, type, type) > 0) return;
            SDL_Delay(5);
        }
        ADD_FAILURE() << "no event of type 0x" << std::hex << type << " arrived";
    }

    GameEngine* engine = nullptr;
    TKShot* shot = nullptr;
    MapShot* map = nullptr;
    EndMissionScene* result = nullptr;
    XTestInput* input = nullptr;
    int presents = 0;
    std::vector<Shown> shown;
    Image shotImage, mapImage, firstPage, secondPage;
};

TEST(ShotsWindow, AShotAMapAndAResultPagePlayInTurnAndEndAsThePlayerExpects)
{
    PrivateXServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    server.use();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Clock::setManual(true);
    TempDir workDir;  // the engine writes its bindings file here
    ScopedChdir inWorkDir(workDir.path());

    auto owned = std::make_unique<ShotScreen>();
    ShotScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(640, 400, false);
    ASSERT_NE(screen->window(), nullptr);
    redirectOffScreen(screen->window());
    XTestInput input;
    ASSERT_TRUE(input.ok());
    Timer::instance() = std::make_unique<FixedTimer>();

    ShotAssets::Layout layout;
    layout.options.shots = {optionShot(1, {0, 1}, {0})};
    layout.paletteOverrides = {{0, wholeRange(0)}, {19, wholeRange(19)}, {20, wholeRange(20)}, {23, wholeRange(23)}};
    std::unique_ptr<ShotAssets> data;
    {
        OutputCapture quiet;
        data = std::make_unique<ShotAssets>(layout);
    }
    auto& tallies = GameState::instance()->pilotTallies;
    tallies[0][0] = 12;
    tallies[0][1] = 3;

    // The frame is laid out for the window the test opened.
    Config::instance()->setInt("Window", "width", 640);
    Config::instance()->setInt("Window", "height", 400);
    GameEngine* engine = GameEngine::current();
    engine->init();
    engine->absoluteMouse = true;

    std::vector<GameFlowMapPoint> points = {{300, 300, "BASE"}, {330, 300, ""}};
    std::vector<GameFlowMapPoint*> path;
    for (GameFlowMapPoint& p : points) path.push_back(&p);

    // Pushed bottom first: the shot runs first, the result page last.
    auto* result = new EndMissionScene();
    auto* map = new MapShot();
    auto* shot = new TKShot();
    {
        OutputCapture quiet;
        result->init();
        map->init();
        map->setPath(path);
        shot->init();
        shot->setShotId(1);
    }
    engine->addActivity(result);
    engine->addActivity(map);
    engine->addActivity(shot);
    screen->engine = engine;
    screen->shot = shot;
    screen->map = map;
    screen->result = result;
    screen->input = &input;

    // The engine's own messages are kept out of the log; the test's failures
    // inside the run are not.
    OutputCapture capture;
    engine->run();
    capture.stop();
    if (::testing::Test::HasFailure()) std::printf("%s", capture.out().c_str());

    EXPECT_LT(screen->presents, 3000) << "the run did not end by itself";
    EXPECT_TRUE(engine->activities().empty());

    // The shot: its four frames in order, then the map, then the result page.
    std::vector<uint8_t> shotFrames;
    std::vector<const void*> order;
    for (const Shown& s : screen->shown) {
        if (order.empty() || order.back() != s.top) order.push_back(s.top);
        if (s.top == shot && (shotFrames.empty() || shotFrames.back() != s.at[0])) shotFrames.push_back(s.at[0]);
    }
    EXPECT_EQ(order, (std::vector<const void*>{shot, map, result}));
    EXPECT_EQ(shotFrames, (std::vector<uint8_t>{10, 11, 12, 13}));

    // The map ran its 61 steps (30 pixels) and one more frame; its trail
    // went over the frame's point (165, 100), which is map point (305, 300).
    size_t mapFrames = 0;
    bool trailShown = false;
    for (const Shown& s : screen->shown) {
        if (s.top != map) continue;
        ++mapFrames;
        trailShown = trailShown || s.at[1] == MapShot::kTrailColour;
    }
    EXPECT_GE(mapFrames, 62u);
    EXPECT_TRUE(trailShown);

    // The result page: the first page, then the second after the first click.
    std::vector<int> pages;
    for (const Shown& s : screen->shown)
        if (s.top == result && (pages.empty() || pages.back() != s.page)) pages.push_back(s.page);
    EXPECT_EQ(pages, (std::vector<int>{0, 1}));
    const auto firstOfPage = std::find_if(screen->shown.begin(), screen->shown.end(),
                                          [&](const Shown& s) { return s.top == result && s.page == 1; });
    ASSERT_NE(firstOfPage, screen->shown.end());
    EXPECT_EQ(firstOfPage->at[3], 73) << "a ten-mark of the air kills";

    // What the window showed, through each activity's palette.
    auto expectColour = [](const Image& image, int x, int y, int shift, int index) {
        ASSERT_FALSE(image.empty());
        const auto rgb = rgbOf(shift, index);
        const Image::Pixel p = framePixel(image, x, y);
        EXPECT_TRUE(near(p, rgb[0], rgb[1], rgb[2], 3)) << x << "," << y << ": " << describe(p);
    };
    expectColour(screen->shotImage, 55, 35, 0, 10);   // the animation's first frame, before a tick
    expectColour(screen->shotImage, 110, 70, 0, 20);  // the still
    EXPECT_TRUE(black(framePixel(screen->shotImage, 10, 10))) << "the band";
    expectColour(screen->mapImage, 162, 100, 23, MapShot::kTrailColour);
    expectColour(screen->mapImage, 40, 40, 23, 61);   // piece 129
    expectColour(screen->firstPage, 5, 5, 20, 81);
    // The second page shows through the page's own palette.
    expectColour(screen->secondPage, 5, 5, 19, 50);
    expectColour(screen->secondPage, 111, 76, 19, 73);
    saveScreenshot(screen->mapImage, "shots-map");
    saveScreenshot(screen->secondPage, "shots-result");
}

} // namespace
