// The menus' cursor moved by real pointer motion sent through XTest: it
// stays under the pointer whatever the window's size.
#include "engine/MouseCursor.h"

#include "display/HXScreen.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "support/EngineWindow.h"
#include "support/GlWindow.h"
#include "support/MountedData.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

constexpr uint8_t kCursorColour = 11;

// A black frame with the cursor drawn on it, the cursor a 9x9 square of
// colour 11 whose hot spot is its middle.
class CursorOnly : public IActivity {
public:
    void init() override {}
    void runFrame() override
    {
        std::array<uint8_t, 256 * 4> palette{};
        palette[kCursorColour * 4] = 255;
        palette[kCursorColour * 4 + 1] = 255;
        palette[kCursorColour * 4 + 2] = 255;
        palette[kCursorColour * 4 + 3] = 255;
        display->surface().fill(0);
        display->setPalette(palette.data());
        cursor->draw();
        display->renderFrame();
    }
};

struct WindowSize {
    int width;
    int height;
};

class MenuCursor : public ::testing::TestWithParam<WindowSize> {};

TEST_P(MenuCursor, FollowsThePointerAcrossTheWindowAndIsDrawnUnderIt)
{
    const WindowSize size = GetParam();
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());  // the built-in bindings are written here
    vftest::PakWriter pak;
    for (int i = 0; i < 4; ++i) pak.plain(vftest::encodeRleShape(vftest::RleImage::filled(9, 9, kCursorColour)));
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\MOUSE.SHP", pak.build());
    vftest::mountArchive(dir, tre, "MOUSE");

    vftest::EngineWindow window(size.width, size.height);
    ASSERT_TRUE(window.ok()) << window.error();
    MouseCursor* cursor = MouseCursor::instance();
    cursor->init();
    ASSERT_TRUE(cursor->shapesLoaded());
    // The menus' mode: the cursor follows the pointer's motion.
    window.engine->absoluteMouse = false;
    CursorOnly activity;

    int wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window.screen->window(), &wx, &wy);
    SDL_GetWindowSize(window.screen->window(), &w, &h);
    ASSERT_EQ(w, size.width);
    ASSERT_EQ(h, size.height);
    const DisplayLayout layout = displayLayoutFor(w, h);
    const auto moveTo = [&](int x, int y) {
        window.input->moveTo(wx + x, wy + y);
        window.waitFor(SDL_MOUSEMOTION);
        window.frame(activity);
    };

    // The cursor starts in the frame's corner and the pointer in the middle
    // of the screen; the pointer's way across the window into the picture's
    // corner takes the cursor there too, and from there on they go together.
    moveTo(w - 2, h - 2);
    moveTo(layout.margin, 0);
    ASSERT_EQ(cursor->x, 0);
    ASSERT_EQ(cursor->y, 0);
    struct Point {
        int x, y;  // window pixels, from the picture's left edge
    };
    const int pw = layout.imageWidth;
    const Point points[] = {{pw / 2, h / 2}, {pw / 5, h * 4 / 5}, {pw * 9 / 10, h / 10}, {pw / 3, h / 3}, {pw - 1, h - 1}};
    for (const Point& p : points) {
        moveTo(layout.margin + p.x, p.y);
        SCOPED_TRACE("pointer at " + std::to_string(p.x) + "," + std::to_string(p.y));
        // Where the pointer is in the frame: the cursor is there, give or
        // take the rounding of the steps.
        EXPECT_NEAR(cursor->x, p.x * 320 / pw, 1);
        EXPECT_NEAR(cursor->y, p.y * 200 / h, 1);

        // And it is drawn there: the window shows the cursor's colour under
        // the pointer (the square reaches four frame pixels to each side).
        const vftest::Image shot = vftest::captureWindow(window.screen->window());
        ASSERT_FALSE(shot.empty());
        const vftest::Image::Pixel under = shot.at(layout.margin + p.x, p.y);
        EXPECT_TRUE(vftest::near(under, 255, 255, 255, 8)) << vftest::describe(under);
        // Ten frame pixels to the right of the pointer is beyond the square.
        const int beyond = layout.margin + p.x + 10 * pw / 320;
        if (beyond < w) {
            EXPECT_TRUE(vftest::black(shot.at(beyond, p.y))) << vftest::describe(shot.at(beyond, p.y));
        }
    }
}

// The pointer's motion that the engine never sees (the fade between two
// screens drops the input; outside the window there is none) leaves no
// distance between the pointer and the cursor: the next motion puts the
// cursor under the pointer again.
TEST_P(MenuCursor, StaysUnderThePointerAfterMotionTheEngineDidNotSee)
{
    const WindowSize size = GetParam();
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    vftest::PakWriter pak;
    for (int i = 0; i < 4; ++i) pak.plain(vftest::encodeRleShape(vftest::RleImage::filled(9, 9, kCursorColour)));
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\MOUSE.SHP", pak.build());
    vftest::mountArchive(dir, tre, "MOUSE");

    vftest::EngineWindow window(size.width, size.height);
    ASSERT_TRUE(window.ok()) << window.error();
    MouseCursor* cursor = MouseCursor::instance();
    cursor->init();
    window.engine->absoluteMouse = false;
    CursorOnly activity;
    int wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window.screen->window(), &wx, &wy);
    SDL_GetWindowSize(window.screen->window(), &w, &h);
    const DisplayLayout layout = displayLayoutFor(w, h);
    const int pw = layout.imageWidth;
    const auto moveTo = [&](int x, int y) {
        window.input->moveTo(wx + x, wy + y);
        window.waitFor(SDL_MOUSEMOTION);
        window.frame(activity);
    };
    const auto expectUnder = [&](int x, int y, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(cursor->x, (x - layout.margin) * 320 / pw, 1);
        EXPECT_NEAR(cursor->y, y * 200 / h, 1);
        const vftest::Image shot = vftest::captureWindow(window.screen->window());
        ASSERT_FALSE(shot.empty());
        EXPECT_TRUE(vftest::near(shot.at(x, y), 255, 255, 255, 8)) << vftest::describe(shot.at(x, y));
    };

    moveTo(layout.margin + pw / 4, h / 4);
    expectUnder(layout.margin + pw / 4, h / 4, "at the start");

    // A long way during a fade, which drops what the player does meanwhile,
    // then a small step.
    window.input->moveTo(wx + layout.margin + pw * 3 / 4, wy + h * 3 / 4);
    PalettedDisplay::instance()->fadeOut(20, 10);
    moveTo(layout.margin + pw * 3 / 4 + 6, h * 3 / 4 + 4);
    expectUnder(layout.margin + pw * 3 / 4 + 6, h * 3 / 4 + 4, "after the fade");

    // Out of the window, and back in at another place: X reports the way
    // out and the way in as they come, so the frames go on until the
    // cursor has moved.
    moveTo(w + 40, h / 2);
    window.input->moveTo(wx + w + 40, wy + 10);
    const int32_t outsideX = cursor->x, outsideY = cursor->y;
    moveTo(layout.margin + pw / 3, h / 3);
    for (int frame = 0; frame < 50 && cursor->x == outsideX && cursor->y == outsideY; ++frame) {
        SDL_Delay(20);
        window.frame(activity);
    }
    expectUnder(layout.margin + pw / 3, h / 3, "back in the window");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuCursor, ::testing::Values(WindowSize{800, 600}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
