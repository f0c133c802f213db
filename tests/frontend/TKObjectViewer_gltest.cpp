// The object viewer drawn for real: the synthetic data set's two cubes on a
// window, the 3D object between the background and the frame, and the next
// button showing the other cube.
#include "frontend/TKObjectViewer.h"

#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/MouseCursor.h"
#include "render/SceneRenderer.h"
#include "support/GlWindow.h"
#include "support/ObjViewWriter.h"
#include "support/OutputCapture.h"
#include "support/StopRecordingEngine.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vftest;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class ObjectViewerGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        mountSyntheticDataSet(dir / "assets");
        display = PalettedDisplay::instance();
        display->init(kWidth, kHeight);
        SceneRenderer::instance()->init(kWidth, kHeight);
        OutputCapture quiet;
        viewer = std::make_unique<TKObjectViewer>();
        viewer->init();
        viewer->start();
    }

    // One frame drawn and read back.
    Image frame()
    {
        viewer->runFrame();
        return window.readBack();
    }
    // A colour of the game palette (entry i is i, 2i, 63 - i, modulo 64, in 6 bits).
    static bool paletteColour(const Image::Pixel& p, int index)
    {
        const auto eight = [](int v) { return v * 255 / 63; };
        return near(p, eight(index % 64), eight(2 * index % 64), eight(63 - index % 64), 6);
    }
    void click(int x, int y)
    {
        MouseCursor* cursor = MouseCursor::instance();
        cursor->x = x;
        cursor->y = y;
        cursor->firstButton = MouseCursor::kPressed;
        viewer->runFrame();
        cursor->firstButton = MouseCursor::kReleased;
        viewer->runFrame();
        cursor->firstButton = MouseCursor::kNoEdge;
        // The cursor off the picture's middle for the frames looked at.
        cursor->x = 300;
        cursor->y = 190;
    }

    GlWindow window{kWidth, kHeight};
    TempDir dir;
    PalettedDisplay* display = nullptr;
    std::unique_ptr<TKObjectViewer> viewer;
};

TEST_F(ObjectViewerGl, TheObjectShowsAtTheCentreBetweenBackgroundAndFrameAndNextShowsTheOther)
{
    MouseCursor::instance()->x = 300;
    MouseCursor::instance()->y = 190;
    ASSERT_EQ(viewer->objects.entries.size(), 4u);
    const Image first = frame();
    saveScreenshot(first, "objectviewer_cube");
    // The frame's rows above and below the picture, and a button on them.
    EXPECT_TRUE(paletteColour(framePixel(first, 160, 5), kSyntheticViewerFrameColour)) << describe(framePixel(first, 160, 5));
    EXPECT_TRUE(paletteColour(framePixel(first, 20, 175), kSyntheticViewerButtonColour))
        << describe(framePixel(first, 20, 175));
    // The background around the object.
    EXPECT_TRUE(paletteColour(framePixel(first, 30, 40), kSyntheticViewerBackgroundColour))
        << describe(framePixel(first, 30, 40));
    // The cube (entry 40: more red than blue, lit) at the centre.
    const Image::Pixel cube = framePixel(first, 160, 85);
    EXPECT_FALSE(paletteColour(cube, kSyntheticViewerBackgroundColour)) << describe(cube);
    EXPECT_GT(cube[0], cube[2] + 20) << describe(cube);

    // Next: the block (entry 10: more blue than red).
    const objview::ButtonPlace& next = objview::kButtons[7];
    click(next.x + 5, next.y + 5);
    EXPECT_EQ(viewer->index, 1);
    const Image second = frame();
    saveScreenshot(second, "objectviewer_block");
    const Image::Pixel block = framePixel(second, 160, 85);
    EXPECT_FALSE(paletteColour(block, kSyntheticViewerBackgroundColour)) << describe(block);
    EXPECT_GT(block[2], block[0] + 20) << describe(block);

    // Time turns the camera round the object: the picture changes, the object stays in the middle.
    Clock::advanceMs(1500);
    const Image later = frame();
    EXPECT_GT(later.at(kWidth / 2, kHeight * 85 / 200)[2], later.at(kWidth / 2, kHeight * 85 / 200)[0] + 20);
    size_t changed = 0;
    for (size_t i = 0; i < later.rgba.size(); i += 4)
        if (later.rgba[i] != second.rgba[i] || later.rgba[i + 2] != second.rgba[i + 2]) ++changed;
    EXPECT_GT(changed, 100u) << "the view turned";
}

// The aircraft and the tank, as the camera turns round them, show whole
// between the frame's bars at the viewer's first zoom: none of their pixels
// reaches the picture's edge, nor does the near plane cut them away.
TEST_F(ObjectViewerGl, TheAircraftAndTheTankShowWholeWithoutZoomingOut)
{
    MouseCursor::instance()->x = 300;
    MouseCursor::instance()->y = 190;
    ASSERT_EQ(viewer->objects.entries.size(), 4u);
    const objview::ButtonPlace& next = objview::kButtons[7];
    click(next.x + 5, next.y + 5);
    for (const char* name : {"aircraft", "tank"}) {
        SCOPED_TRACE(name);
        click(next.x + 5, next.y + 5);
        for (int turn = 0; turn < 4; ++turn) {
            Clock::advanceMs(3000);
            const Image shot = frame();
            saveScreenshot(shot, std::string("objectviewer_") + name + "_" + std::to_string(turn));
            // The picture between the bars (rows 20 to 149 of the frame),
            // but for its outermost pixels, where the bars' edges blend in.
            int object = 0, atTheEdge = 0;
            for (int y = 21; y < 149; ++y)
                for (int x = 1; x < 319; ++x) {
                    const bool shown = !paletteColour(framePixel(shot, x, y), kSyntheticViewerBackgroundColour);
                    object += shown;
                    atTheEdge += shown && (y == 21 || y == 148 || x == 1 || x == 318);
                }
            EXPECT_GT(object, 300) << "turn " << turn;
            EXPECT_EQ(atTheEdge, 0) << "turn " << turn;
        }
    }
}

} // namespace
