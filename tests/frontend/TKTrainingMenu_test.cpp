/*
 * Tests the training menu by building a mounted archive with its art and menu music, opening the
 * menu with its printed output captured, then driving frames with mouse button edges set by hand.
 * Checks cover the three button zones, the drawn layers, the palette range, the messages for
 * missing files, the tune that follows focus, and the flight pushed by the start button. SetUp
 * must run before open(), and open() before any frame or click. TearDown deletes every activity
 * the engine holds, the menu and any pushed flight included.
 */
#include "frontend/TKTrainingMenu.h"

#include "audio/HXMixer.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "platform/Clock.h"
#include "engine/MouseCursor.h"
#include "sortie/TKVantor.h"
#include "support/AnimWriter.h"
#include "support/MainMenuWriter.h"
#include "support/MenuMusic.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/StopRecordingEngine.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKTrainingMenu_test {

using namespace vftest;

namespace {

// Colours of the art: the strip's button images are 100 + entry.
constexpr uint8_t kBackdrop = 60, kOverlay = 61, kStrip = 62;

// All art here is one solid colour, so reading a single pixel shows which image was drawn there.
Bytes filled(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// The backdrop fills the frame, the overlay a 50 x 40 box (placed at 4, 0),
// the strip 300 x 45; the palette entry sets colour 60 to (5, 6, 7).
void writeTrainingArt(TreWriter& tre)
{
    // The sparse PAK leaves five of its eight entries empty, so only entries 1, 6 and 7 hold the
    // overlay, the backdrop and the palette range.
    tre.file("..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK",
             mainmenu::sparsePak(8, {{1, mainmenu::nestedShape(filled(50, 40, kOverlay))},
                                     {6, mainmenu::nestedShape(filled(320, 200, kBackdrop))},
                                     {7, paletteRange(60, {5, 6, 7})}}));
    // Entry 0 of the shape file is the strip, and entry e from 1 to 6 is a button image of colour
    // 100 + e: four 130 x 15 images and two 60 x 15.
    std::vector<Bytes> strip = {filled(300, 45, kStrip)};
    const int sizes[][2] = {{130, 15}, {130, 15}, {130, 15}, {130, 15}, {60, 15}, {60, 15}};
    for (int e = 1; e <= 6; ++e) strip.push_back(filled(sizes[e - 1][0], sizes[e - 1][1], static_cast<uint8_t>(100 + e)));
    // Shapes are written in vector order, so the index of each shape in the file is its entry
    // number.
    tre.file("..\\..\\DATA\\GAMEFLOW\\TM.SHP", PakWriter::of(strip));
}

class TrainingMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(true);
        // The engine is installed first, so the static_cast is valid; the typed pointer gives the
        // tests the stop count and the activity list.
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        engine = static_cast<StopRecordingEngine*>(GameEngine::current());
        cursor = MouseCursor::instance();
        // (5, 5) lies in no button zone, because the zones start at x 22 and y 159, so frames run
        // before any move press nothing.
        moveTo(5, 5);
        display = PalettedDisplay::instance();
    }
    void TearDown() override
    {
        // Clearing after the deletes leaves no dangling pointers in the list for the next test.
        for (IActivity* activity : engine->activities()) delete activity;
        engine->activities().clear();
    }

    void open(bool withArt = true)
    {
        TreWriter tre;
        // Without art only the music is mounted, so init must report both art files as not found.
        if (withArt) writeTrainingArt(tre);
        writeMenuBankMusic(tre, 30);
        data = std::make_unique<MountedData>(tre);
        prepareMountedMusic(mixer);
        // Only init runs inside the capture, so `out` holds the messages from opening and nothing
        // from later frames.
        OutputCapture capture;
        menu = new TKTrainingMenu();
        menu->mixer = &mixer;
        menu->init();
        capture.stop();
        out = capture.out();
        engine->addActivity(menu);
    }

    // The edge is cleared after the single runFrame, so each press or release is seen by exactly
    // one frame.
    void frame(int32_t edge = MouseCursor::kNoEdge)
    {
        cursor->firstButton = edge;
        menu->runFrame();
        cursor->firstButton = MouseCursor::kNoEdge;
    }
    // A click takes two frames at the same spot: the press, then the release.
    void click(int32_t x, int32_t y)
    {
        moveTo(x, y);
        frame(MouseCursor::kPressed);
        frame(MouseCursor::kReleased);
    }
    void moveTo(int32_t x, int32_t y)
    {
        cursor->x = x;
        cursor->y = y;
    }
    // The surface is read as 320 pixels per row: (25, 165) is byte 165 * 320 + 25 = 52825.
    uint8_t pixel(int x, int y) const { return display->surface().pixels()[y * 320 + x]; }

    StopRecordingEngine* engine = nullptr;
    MouseCursor* cursor = nullptr;
    PalettedDisplay* display = nullptr;
    HXMixer mixer;
    std::unique_ptr<MountedData> data;
    TKTrainingMenu* menu = nullptr;
    std::string out;
};

// The zones pair strip entries 1/2, 3/4 and 5/6 as normal and pressed images, so entries 3 and 4
// back the disabled second zone. Each image sits at its zone's origin.
TEST_F(TrainingMenuTest, ThreeButtonsOfTheStripTheSecondDisabled)
{
    open();
    ASSERT_EQ(menu->clickZones.size(), 3u);
    struct Expected {
        int32_t x, y, width, height;
        bool enabled;
        uint8_t normal, pressed;
    };
    const Expected expected[] = {{22, 159, 130, 15, true, 101, 102},
                                 {161, 159, 130, 15, false, 103, 104},
                                 {161, 173, 60, 15, true, 105, 106}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ClickZone& zone = *menu->clickZones[i];
        EXPECT_EQ(zone.x, expected[i].x);
        EXPECT_EQ(zone.y, expected[i].y);
        EXPECT_EQ(zone.width, expected[i].width);
        EXPECT_EQ(zone.height, expected[i].height);
        EXPECT_EQ(zone.enabled, expected[i].enabled);
        for (int pressed = 0; pressed < 2; ++pressed) {
            const RLEShape& image = zone.sprites[pressed];
            EXPECT_EQ(image.x, expected[i].x);
            EXPECT_EQ(image.y, expected[i].y);
            ASSERT_NE(image.getPixels(), nullptr);
            EXPECT_EQ(image.getPixels()[0], pressed ? expected[i].pressed : expected[i].normal);
        }
    }
}

TEST_F(TrainingMenuTest, OpeningListsTheArtArchiveAndTakesItsPaletteRange)
{
    open();
    EXPECT_EQ(out.rfind("Listing content of PAK archives 'OBJVIEW.PAK'\n", 0), 0u) << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    const uint8_t* p = menu->palette;
    // Six-bit values scale by 255 / 63 with integer division: 5 * 255 / 63 = 20 and 7 * 255 / 63 =
    // 28.
    EXPECT_EQ(p[4 * 60 + 0], 5 * 255 / 63);
    EXPECT_EQ(p[4 * 60 + 2], 7 * 255 / 63);
    EXPECT_EQ(p[4 * 59 + 0], 0) << "the rest stays as made";

    // Every opening lists it again.
    OutputCapture capture;
    TKTrainingMenu again;
    again.init();
    capture.stop();
    EXPECT_EQ(capture.out().rfind("Listing content of PAK archives 'OBJVIEW.PAK'\n", 0), 0u);
}

TEST_F(TrainingMenuTest, AFrameDrawsBackdropOverlayStripAndButtons)
{
    open();
    frame();
    EXPECT_EQ(pixel(300, 100), kBackdrop);
    // (53, 39) is the overlay's last pixel: 4 + 50 - 1 and 40 - 1.
    EXPECT_EQ(pixel(3, 10), kBackdrop) << "the overlay starts at x 4";
    EXPECT_EQ(pixel(4, 10), kOverlay);
    EXPECT_EQ(pixel(53, 39), kOverlay);
    EXPECT_EQ(pixel(10, 152), kStrip);
    EXPECT_EQ(pixel(25, 165), 101);
    EXPECT_EQ(pixel(165, 165), 103);
    EXPECT_EQ(pixel(165, 180), 105);
    // A press shows the exit's second image.
    moveTo(170, 180);
    frame(MouseCursor::kPressed);
    EXPECT_EQ(pixel(165, 180), 106);
}

TEST_F(TrainingMenuTest, TheExitEndsTheMenuAndTheSecondButtonNeverReacts)
{
    open();
    // (200, 165) falls inside the disabled zone (x 161 to 290, y 159 to 173), so its pressed state
    // stays 0 and the menu keeps running.
    click(200, 165);
    EXPECT_EQ(engine->stops, 0);
    EXPECT_TRUE(menu->isRunning());
    EXPECT_EQ(menu->clickZones[1]->pressed, 0);
    // (170, 180) falls inside the exit zone (x 161 to 220, y 173 to 187).
    click(170, 180);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_FALSE(menu->isRunning());
}

TEST_F(TrainingMenuTest, EachStartFliesANewTrainingFlightOverTheMenu)
{
    open();
    menu->focus();
    OutputCapture quiet;  // the data holds no mission
    // (50, 165) falls inside the first, start zone.
    click(50, 165);
    ASSERT_EQ(engine->activities().size(), 2u);
    auto* first = dynamic_cast<TKVantor*>(engine->activities().back());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->missionName, "TEMPLATE.IFF");
    EXPECT_TRUE(first->isRunning());
    EXPECT_FALSE(menu->isFocused());
    EXPECT_EQ(mixer.currentTune(), -1) << "the push silenced the menu";

    // The flight ends; the menu is on top again and starts another.
    delete engine->activities().back();
    engine->activities().pop_back();
    menu->focus();
    click(50, 165);
    quiet.stop();
    ASSERT_EQ(engine->activities().size(), 2u);
    auto* second = dynamic_cast<TKVantor*>(engine->activities().back());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->missionName, "TEMPLATE.IFF");
}

TEST_F(TrainingMenuTest, TheTunePlaysWhileOnTopAndStopsUnderAnotherScreen)
{
    open();
    menu->focus();
    EXPECT_EQ(mixer.currentTune(), TKTrainingMenu::kTune);
    menu->unfocus();
    EXPECT_EQ(mixer.currentTune(), -1);
    menu->focus();
    EXPECT_EQ(mixer.currentTune(), TKTrainingMenu::kTune);
}

// Missing art leaves the zones in place and lets the exit still stop the menu.
TEST_F(TrainingMenuTest, WithoutItsArtTheMenuSaysWhatIsMissingAndStillRuns)
{
    open(false);
    EXPECT_NE(out.find("'..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK' not found"), std::string::npos) << out;
    EXPECT_NE(out.find("'..\\..\\DATA\\GAMEFLOW\\TM.SHP' not found"), std::string::npos) << out;
    EXPECT_EQ(out.find("Listing"), std::string::npos);
    ASSERT_EQ(menu->clickZones.size(), 3u);
    frame();
    click(170, 180);
    EXPECT_EQ(engine->stops, 1);
}

} // namespace

}  // namespace TKTrainingMenu_test
