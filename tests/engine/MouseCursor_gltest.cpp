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

INSTANTIATE_TEST_SUITE_P(Sizes, MenuCursor, ::testing::Values(WindowSize{800, 600}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
