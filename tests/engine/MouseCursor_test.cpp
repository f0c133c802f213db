#include "engine/MouseCursor.h"

#include "data/AssetManager.h"
#include "engine/GameEngine.h"
#include "display/HXScreen.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "support/MountedData.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

namespace {

using Input = GameEngine::CursorInput;

struct MoveCase {
    const char* what;
    int32_t x, y;
    Input input;
    int32_t expectX, expectY;
};

Input stick(double sx, double sy)
{
    Input in;
    in.stickX = sx;
    in.stickY = sy;
    return in;
}

Input motion(double mx, double my)
{
    Input in;
    in.motionX = mx;
    in.motionY = my;
    return in;
}

Input inWindow(double mx, double my, int w, int h)
{
    Input in = motion(mx, my);
    in.windowWidth = w;
    in.windowHeight = h;
    return in;
}

Input absolute(int mouseX, int mouseY, int w, int h)
{
    Input in = motion(1, 0);
    in.absolute = true;
    in.mouseX = mouseX;
    in.mouseY = mouseY;
    in.windowWidth = w;
    in.windowHeight = h;
    return in;
}

// The mouse itself moved by (dx, dy) to (mouseX, mouseY) of a w x h window.
Input pointerAt(int mouseX, int mouseY, double dx, double dy, int w, int h)
{
    Input in = inWindow(dx, dy, w, h);
    in.pointer = true;
    in.mouseX = mouseX;
    in.mouseY = mouseY;
    return in;
}

TEST(MouseCursorMove, Table)
{
    Input stickAndMotion = stick(1.0, 0.0);
    stickAndMotion.motionX = 50;
    stickAndMotion.motionY = 50;
    const MoveCase cases[] = {
        {"no input keeps the position", 100, 50, Input{}, 100, 50},
        {"relative motion adds, truncated towards zero", 100, 50, motion(2.9, -3.9), 102, 46},
        {"motion across an 800x600 window moves as far across the frame", 100, 50, inWindow(200, -150, 800, 600), 180, 0},
        // The frame's picture in a 1920x1080 window is 1440 wide, between bars.
        {"motion across a 1920x1080 window", 10, 10, inWindow(720, 540, 1920, 1080), 170, 110},
        {"motion across its whole picture spans the frame", 0, 0, inWindow(1440, 0, 1920, 1080), 320, 0},
        {"motion of the whole window's width is no more", 0, 0, inWindow(1920, 0, 1920, 1080), 320, 0},
        {"a tall window's picture is its width", 0, 0, inWindow(300, 0, 600, 1000), 160, 0},
        {"motion of the whole window height reaches the bottom", 0, 0, inWindow(0, 1080, 1920, 1080), 0, 200},
        {"far left and up clamps to 0,0", 5, 5, motion(-1000, -1000), 0, 0},
        {"far right and down clamps to 320,200 inclusive", 300, 190, motion(1000, 1000), 320, 200},
        {"exactly on the far edges stays", 319, 199, motion(1, 1), 320, 200},
        {"stick moves 4 per unit, y inverted", 100, 100, stick(0.5, 0.5), 102, 98},
        {"stick wins over mouse motion", 100, 100, stickAndMotion, 104, 100},
        {"stick clamps too", 319, 1, stick(1.0, 1.0), 320, 0},
        {"absolute maps the window onto the frame", 0, 0, absolute(600, 400, 1200, 800), 160, 100},
        {"absolute maps the far corner to 320,200", 0, 0, absolute(1200, 800, 1200, 800), 320, 200},
        {"absolute with no window size leaves the cursor", 7, 9, absolute(600, 400, 0, 0), 7, 9},
        {"absolute with a zero height leaves the cursor", 7, 9, absolute(600, 400, 1200, 0), 7, 9},
        {"absolute outside the window clamps", 0, 0, absolute(-50, 5000, 1200, 800), 0, 200},
        {"a huge stick value does not overflow", 10, 10, stick(1e12, -1e12), 320, 200},
        // The mouse's own motion puts the cursor under the pointer, whatever
        // the motion since the cursor was last moved (it may have gone
        // unseen outside the window or while another screen had the input).
        {"the pointer in the middle of an 800x600 window", 17, 190, pointerAt(400, 300, 3, -2, 800, 600), 160, 100},
        // In 1920x1080 the picture is 1440 wide between bars of 240.
        {"the pointer in the middle of a 1920x1080 window", 0, 0, pointerAt(960, 540, 1, 0, 1920, 1080), 160, 100},
        {"the pointer at the picture's left edge", 100, 100, pointerAt(240, 0, -5, 0, 1920, 1080), 0, 0},
        {"the pointer over the left bar clamps", 100, 100, pointerAt(100, 1079, -5, 0, 1920, 1080), 0, 199},
        {"the pointer over the right bar clamps", 100, 100, pointerAt(1900, 10, 5, 0, 1920, 1080), 320, 1},
        {"the stick still wins over the pointer", 100, 100, [] {
             Input in = pointerAt(960, 540, 1, 0, 1920, 1080);
             in.stickX = 1.0;
             return in;
         }(), 104, 100},
        {"without a window size the mouse's motion moves it step by step", 17, 190, pointerAt(400, 300, 3, -2, 0, 0), 20, 188},
        // Coming back into the window, the pointer's first motion has no
        // distance, only its place.
        {"the pointer back in the window", 320, 200, pointerAt(200, 150, 0, 0, 800, 600), 80, 50},
    };
    for (const MoveCase& c : cases) {
        int32_t x = c.x, y = c.y;
        GameEngine::moveCursor(x, y, c.input);
        EXPECT_EQ(x, c.expectX) << c.what;
        EXPECT_EQ(y, c.expectY) << c.what;
    }
}

TEST(MouseCursorMove, SlowMotionOnALargeWindowAddsUpAndTheEdgesDropWhatWasCarried)
{
    // A pixel of a 1280x960 window is a quarter of a frame pixel across.
    int32_t x = 100, y = 100;
    double carryX = 0, carryY = 0;
    for (int step = 0; step < 8; ++step) GameEngine::moveCursor(x, y, carryX, carryY, inWindow(1, -1, 1280, 960));
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 98);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(3, 0, 1280, 960));
    EXPECT_EQ(x, 102) << "three quarters are not yet a pixel";
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(1, 0, 1280, 960));
    EXPECT_EQ(x, 103);

    // Past the right edge the pointer goes on and the cursor waits; coming
    // back, four window pixels are one frame pixel from the edge, not from
    // where the excess would have put it.
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(5000, 0, 1280, 960));
    EXPECT_EQ(x, 320);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(-1, 0, 1280, 960));
    EXPECT_EQ(x, 319);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(-3, 0, 1280, 960));
    EXPECT_EQ(x, 319);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(-1, 0, 1280, 960));
    EXPECT_EQ(x, 318);

    // Arriving exactly on an edge with some to spare keeps none of it.
    x = 300;
    carryX = 0;
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(81, 0, 1280, 960));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(carryX, 0.0);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(-1, 0, 1280, 960));
    EXPECT_EQ(x, 319);

    // The stick and absolute mode place the cursor on whole pixels.
    x = 100;
    carryX = 0;
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(2, 0, 1280, 960));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(carryX, 0.5);
    GameEngine::moveCursor(x, y, carryX, carryY, stick(0.5, 0.0));
    EXPECT_EQ(x, 102);
    EXPECT_EQ(carryX, 0.0);
    GameEngine::moveCursor(x, y, carryX, carryY, inWindow(2, 2, 1280, 960));
    GameEngine::moveCursor(x, y, carryX, carryY, absolute(640, 480, 1280, 960));
    EXPECT_EQ(x, 160);
    EXPECT_EQ(carryX, 0.0);
    EXPECT_EQ(carryY, 0.0);
}

TEST(MouseCursorEdges, EdgeTable)
{
    EXPECT_EQ(MouseCursor::edge(true, false), MouseCursor::kPressed);
    EXPECT_EQ(MouseCursor::edge(true, true), MouseCursor::kNoEdge);
    EXPECT_EQ(MouseCursor::edge(false, true), MouseCursor::kReleased);
    EXPECT_EQ(MouseCursor::edge(false, false), MouseCursor::kNoEdge);
}

TEST(MouseCursorEdges, AHeldButtonGivesOnePressAndOneRelease)
{
    HXScreen::setCurrent(std::make_unique<HXScreen>());
    GameEngine engine;
    MouseCursor* cursor = engine.cursor;
    // first held three passes then released; second tapped; third untouched.
    const bool first[] = {true, true, true, false, false};
    const bool second[] = {false, true, false, false, false};
    const int32_t expectFirst[] = {1, 0, 0, 2, 0};
    const int32_t expectSecond[] = {0, 1, 2, 0, 0};
    for (int pass = 0; pass < 5; ++pass) {
        engine.updateButtons(first[pass], second[pass], false);
        EXPECT_EQ(cursor->firstButton, expectFirst[pass]) << "pass " << pass;
        EXPECT_EQ(cursor->secondButton, expectSecond[pass]) << "pass " << pass;
        EXPECT_EQ(cursor->thirdButton, 0) << "pass " << pass;
        cursor->clearFrameButtons();
    }
}

// A TRE holding "..\..\DATA\MOUSE.SHP" with `count` shapes, shape i a 9x9
// square of colour 10 + i.
void mountMouseShapes(const vftest::TempDir& dir, int count)
{
    vftest::PakWriter pak;
    for (int i = 0; i < count; ++i)
        pak.plain(vftest::encodeRleShape(vftest::RleImage::filled(9, 9, static_cast<uint8_t>(10 + i))));
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\MOUSE.SHP", pak.build());
    vftest::mountArchive(dir, tre, "MOUSE");
}

TEST(MouseCursorShapes, FourShapesLoadAndTheStateChoosesTheDrawnOne)
{
    vftest::TempDir dir;
    mountMouseShapes(dir, 4);
    MouseCursor cursor;
    cursor.init();
    ASSERT_TRUE(cursor.shapesLoaded());
    for (int i = 0; i < 4; ++i) EXPECT_NE(cursor.shape(i), nullptr) << i;

    IndexedSurface& surface = cursor.display->surface();
    surface.clear();
    cursor.visible = true;
    cursor.x = 100;
    cursor.y = 50;
    cursor.shapeState = 0;
    cursor.draw();
    // The hot spot is 4 pixels in: the shape's corner is at (96, 46).
    EXPECT_EQ(surface.pixels()[46 * 320 + 96], 11);  // shape 1, the normal cursor
    EXPECT_EQ(surface.pixels()[45 * 320 + 96], 255);
    EXPECT_EQ(surface.pixels()[46 * 320 + 95], 255);
    cursor.shapeState = 1;
    cursor.draw();
    EXPECT_EQ(surface.pixels()[46 * 320 + 96], 10);  // shape 0, over a zone
}

TEST(MouseCursorShapes, AShortFileLoadsWhatItHasAndDrawsNothingWithoutBothCursorShapes)
{
    for (int count : {0, 1, 2, 3}) {
        vftest::TempDir dir;
        mountMouseShapes(dir, count);
        MouseCursor cursor;
        cursor.init();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cursor.shape(i) != nullptr, i < count) << count << " shapes, " << i;
        EXPECT_EQ(cursor.shapesLoaded(), count >= 2) << count;
        IndexedSurface& surface = cursor.display->surface();
        surface.clear();
        cursor.visible = true;
        cursor.x = 100;
        cursor.y = 50;
        cursor.draw();
        EXPECT_EQ(surface.pixels()[46 * 320 + 96], count >= 2 ? 11 : 255) << count;
    }
}

TEST(MouseCursorShapes, AMissingFileHidesTheCursor)
{
    vftest::TempDir dir;
    AssetManager::instance()->setBaseFolder(dir.path().string());
    AssetManager::instance()->loadTreArchives({});
    MouseCursor cursor;
    cursor.visible = true;
    cursor.init();
    EXPECT_FALSE(cursor.visible);
    EXPECT_FALSE(cursor.shapesLoaded());
}

} // namespace
