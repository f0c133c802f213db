/*
 * Tests of the main menu run on art and music written into a mounted archive, so every shape,
 * palette range and tune is known. The fixture mounts the data, builds the menu with its output
 * captured and pushes it onto an engine that records stops; each test then drives single frames,
 * setting the cursor position and a press or release edge before each one. The checks read the
 * menu's click zones, palette, idle count and file dialog, the pixels on the display, the engine's
 * activity stack and the mixer's tune. The last test uses its own mixer and bank to hear which
 * tune focusing the menu starts and when it stops.
 */
#include "frontend/TKMainMenu.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "platform/Clock.h"
#include "engine/MouseCursor.h"
#include "frontend/TKAnimationPlayer.h"
#include "career/GameState.h"
#include "frontend/TKFileRequester.h"
#include "frontend/TKGameFlow.h"
#include "frontend/TKObjectViewer.h"
#include "frontend/TKRegister.h"
#include "frontend/TKTrainingMenu.h"
#include "render/SceneRenderer.h"
#include "support/AnimWriter.h"
#include "support/AudioMeasure.h"
#include "support/MainMenuWriter.h"
#include "support/MenuMusic.h"
#include "support/MountedData.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"
#include "support/RleWriter.h"
#include "support/StopRecordingEngine.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKMainMenu_test {

using namespace vftest;

namespace {

// Colours of the art: button i is drawn in 100 + i, pressed in 110 + i.
constexpr uint8_t kBoard = 40, kBack = 70, kFront = 71, kCloud = 72;

// An RLE-encoded solid rectangle of the given size, every pixel `colour`.
Bytes filled(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// The menu's art: the back layer covers the frame, the front layer its top
// half, the cloud a 40 x 20 box at its corner, the board 232 x 100.
void writeMenuArt(TreWriter& tre)
{
    std::vector<Bytes> buttons;
    // Images 0 to 4 are the normal buttons in 100 to 104, and images 5 to 9 the pressed ones: i =
    // 5 gives 105 + 5 = 110, so button i pressed is 110 + i.
    for (int i = 0; i < 10; ++i) buttons.push_back(filled(211, 15, static_cast<uint8_t>(i < 5 ? 100 + i : 105 + i)));
    // The menu's own range: colour 52 := (1, 2, 3).
    tre.file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK",
             mainmenu::archive(buttons, filled(232, 100, kBoard), paletteRange(52, {1, 2, 3})));
    // Entry 24 sets 50..52, then entry 21 sets 51..52 again: the later wins.
    tre.file("..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK",
             mainmenu::sparsePak(25, {{24, paletteRange(50, {10, 10, 10, 11, 11, 11, 12, 12, 12})},
                                      {21, paletteRange(51, {21, 21, 21, 22, 22, 22})}}));
    // Two entries of a 117-entry archive: the front layer at 44, the back layer at 116; the
    // entries in between stay empty.
    tre.file("..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK",
             mainmenu::sparsePak(117, {{44, mainmenu::nestedShape(filled(320, 100, kFront))},
                                       {116, mainmenu::nestedShape(filled(320, 200, kBack))}}));
    // The cloud is entry 20 of a 21-entry archive.
    tre.file("..\\..\\DATA\\MIDGAMES\\MIDGAMES.PAK",
             mainmenu::sparsePak(21, {{20, mainmenu::nestedShape(filled(40, 20, kCloud))}}));
}

// Each test gets a fresh recording engine and starts with the cursor away from the buttons and the
// display palette all 7.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A manual clock keeps frame timing independent of real time.
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        // The cast holds because the engine set on the line above is a StopRecordingEngine.
        engine = static_cast<StopRecordingEngine*>(GameEngine::current());
        // The renderer keeps a pointer to this fixture's emitter, so TearDown clears it before the
        // fixture goes.
        SceneRenderer::instance()->setEmitter(&emitter);
        cursor = MouseCursor::instance();
        // (5, 190) lies outside every button zone (x 55 to 265, y 35 to 117), so no frame sees a
        // button under the cursor by accident.
        cursor->x = 5;
        cursor->y = 190;
        display = PalettedDisplay::instance();
        // Every entry 7, so the palette test can tell the display's entries from those the menu's
        // ranges overwrite.
        std::vector<uint8_t> grey(256 * 4, 7);
        display->setPalette(grey.data());
    }
    void TearDown() override
    {
        SceneRenderer::instance()->setEmitter(nullptr);
        // Deletes the menu and any screens still pushed over it; tests that pop a screen
        // themselves delete it first.
        for (IActivity* activity : engine->activities()) delete activity;
        engine->activities().clear();
    }

    // Without art only the music is mounted, so init reports each missing archive into `out`.
    void open(bool withArt = true)
    {
        TreWriter tre;
        if (withArt) writeMenuArt(tre);
        writeMenuBankMusic(tre, 26);
        data = std::make_unique<MountedData>(tre);
        // Points the asset manager at the shapes archive path that writeMenuArt uses.
        AssetManager::instance()->optShapesPakPath = "..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK";
        prepareMountedMusic(mixer);
        // Init's output is kept in `out` for the tests that look for "not found" messages.
        OutputCapture capture;
        menu = new TKMainMenu();
        // The mixer is set before init; the menu is added to the engine only after init.
        menu->mixer = &mixer;
        menu->init();
        capture.stop();
        out = capture.out();
        engine->addActivity(menu);
    }

    // One frame with the first button's edge set; the output it printed.
    std::string frame(int32_t edge = MouseCursor::kNoEdge)
    {
        // The edge holds for this one frame only and is reset afterwards, so the next frame sees
        // no press or release.
        cursor->firstButton = edge;
        OutputCapture capture;
        // Runs whichever activity is on top, which after a click may be a screen pushed over the
        // menu.
        engine->activities().back()->runFrame();
        capture.stop();
        cursor->firstButton = MouseCursor::kNoEdge;
        return capture.out();
    }
    void moveTo(int32_t x, int32_t y)
    {
        cursor->x = x;
        cursor->y = y;
    }
    // Reads the 320-wide 8-bit frame in row order.
    uint8_t pixel(int x, int y) const { return display->surface().pixels()[y * 320 + x]; }

    StopRecordingEngine* engine = nullptr;
    MouseCursor* cursor = nullptr;
    PalettedDisplay* display = nullptr;
    RecordingEmitter emitter;
    HXMixer mixer;
    std::unique_ptr<MountedData> data;
    TKMainMenu* menu = nullptr;
    std::string out;
};

TEST_F(MainMenuTest, FiveButtonsOnTheBoardEachWithItsTwoImagesTheFirstDisabled)
{
    open();
    ASSERT_EQ(menu->clickZones.size(), 5u);
    // Buttons start at y 35 and step 17: 15 rows of image and a 2-row gap.
    const int32_t ys[] = {35, 52, 69, 86, 103};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ClickZone& zone = *menu->clickZones[i];
        EXPECT_EQ(zone.x, 55);
        EXPECT_EQ(zone.y, ys[i]);
        EXPECT_EQ(zone.width, 211);
        EXPECT_EQ(zone.height, 15);
        // Only the first button is disabled.
        EXPECT_EQ(zone.enabled, i != 0);
        for (int pressed = 0; pressed < 2; ++pressed) {
            const RLEShape& image = zone.sprites[pressed];
            EXPECT_EQ(image.x, 55);
            EXPECT_EQ(image.y, ys[i]);
            ASSERT_NE(image.getPixels(), nullptr);
            EXPECT_EQ(image.getPixels()[0], 100 + 10 * pressed + i);
        }
    }
    // A fresh menu starts its idle count at 4,200 frames.
    EXPECT_EQ(menu->idleCounter, 4200);
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
}

TEST_F(MainMenuTest, ThePaletteTakesTheDisplaysThenTheRangesInTheirOrder)
{
    open();
    const uint8_t* p = menu->palette;
    // Scales a 6-bit level to 8 bits: 10 gives 10 * 255 / 63 = 40.
    const auto eight = [](int v) { return v * 255 / 63; };
    // Entries are four bytes each, red, green, blue and a last byte set to 255; entry 49 lies
    // outside every range.
    EXPECT_EQ(p[4 * 49], 7) << "the display's palette";
    EXPECT_EQ(p[4 * 50], eight(10)) << "entry 24";
    EXPECT_EQ(p[4 * 51], eight(21)) << "entry 21 after entry 24";
    EXPECT_EQ(p[4 * 52 + 0], eight(1)) << "the menu's range last";
    EXPECT_EQ(p[4 * 52 + 2], eight(3));
    EXPECT_EQ(p[4 * 52 + 3], 255);
}

TEST_F(MainMenuTest, AFrameDrawsBothLayersTheCloudTheBoardAndTheButtons)
{
    open();
    frame();
    EXPECT_EQ(pixel(10, 150), kBack);
    EXPECT_EQ(pixel(10, 50), kFront);
    EXPECT_EQ(pixel(20, 10), kCloud) << "over the front layer";
    EXPECT_EQ(pixel(48, 60), kBoard);
    EXPECT_EQ(pixel(60, 40), 100);
    // (60, 108) is inside button 4 (y 103 to 117), drawn in 104.
    EXPECT_EQ(pixel(60, 108), 104);
    // Pressed, button 4 shows its second image.
    moveTo(100, 110);
    frame(MouseCursor::kPressed);
    EXPECT_EQ(pixel(60, 108), 114);
}

TEST_F(MainMenuTest, TheViewerButtonOpensTheViewerOnReleaseAndButtonZeroDoesNothing)
{
    open();
    // Button 0: no message, no reaction, the idle count runs on.
    menu->idleCounter = 100;
    moveTo(100, 40);
    frame(MouseCursor::kPressed);
    EXPECT_EQ(frame(MouseCursor::kReleased), "");
    // Two frames took 100 down to 98: over the disabled button the count goes down one a frame as
    // if idle.
    EXPECT_EQ(menu->idleCounter, 98);
    EXPECT_EQ(engine->activities().size(), 1u);

    // A press on the viewer button released elsewhere calls nothing.
    moveTo(100, 110);
    frame(MouseCursor::kPressed);
    moveTo(5, 190);
    frame(MouseCursor::kReleased);
    EXPECT_EQ(engine->activities().size(), 1u);

    // Released over it, wherever the press began.
    frame(MouseCursor::kPressed);
    moveTo(100, 110);
    frame(MouseCursor::kReleased);
    ASSERT_EQ(engine->activities().size(), 2u);
    EXPECT_NE(dynamic_cast<TKObjectViewer*>(engine->activities().back()), nullptr);
    EXPECT_TRUE(engine->activities().back()->isRunning());
    EXPECT_FALSE(menu->isFocused());
}

TEST_F(MainMenuTest, TheTrainingButtonOpensTheTrainingMenu)
{
    open();
    // y 90 is button 3 (86 to 100).
    moveTo(100, 90);
    frame(MouseCursor::kPressed);
    const std::string printed = frame(MouseCursor::kReleased);
    ASSERT_EQ(engine->activities().size(), 2u);
    EXPECT_NE(dynamic_cast<TKTrainingMenu*>(engine->activities().back()), nullptr);
    EXPECT_TRUE(engine->activities().back()->isRunning());
    EXPECT_FALSE(menu->isFocused());
    // The training menu's art is absent from this data, so its name shows up in what it printed
    // while opening.
    EXPECT_NE(printed.find("TKTrainingMenu"), std::string::npos) << "its art is not in this data: " << printed;
}

TEST_F(MainMenuTest, ANewCareerStartsTheGameflowScreenUnderThePilotRegistration)
{
    open();
    GameState* career = GameState::instance();
    career->gameflowFlags[9] = true;
    career->cash = 77;
    // y 72 is button 2 (69 to 83).
    moveTo(100, 72);
    frame(MouseCursor::kPressed);
    frame(MouseCursor::kReleased);
    ASSERT_EQ(engine->activities().size(), 3u);
    EXPECT_NE(dynamic_cast<TKGameFlow*>(engine->activities()[1]), nullptr);
    EXPECT_NE(dynamic_cast<TKRegister*>(engine->activities()[2]), nullptr);
    // The registration screen sits on top of the gameflow screen, so the gameflow screen is not
    // focused yet.
    EXPECT_FALSE(engine->activities()[1]->isFocused()) << "registration runs first";
    EXPECT_EQ(career->cash, 0);
    EXPECT_FALSE(career->gameflowFlags[9]);
}

TEST_F(MainMenuTest, TheLoadButtonOpensTheDialogWhichHoldsTheIdleCount)
{
    open();
    // y 55 is button 1 (52 to 66).
    moveTo(100, 55);
    frame(MouseCursor::kPressed);
    frame(MouseCursor::kReleased);
    ASSERT_NE(menu->fileRequester, nullptr);
    EXPECT_TRUE(menu->fileRequester->active);
    EXPECT_FALSE(menu->fileRequester->saveMode);
    EXPECT_EQ(menu->fileRequester->artBase, TKFileRequester::kMainMenuArt);
    // The dialog lives in the menu, not on the engine's stack.
    EXPECT_EQ(engine->activities().size(), 1u);

    // While it is open the buttons and the idle count are left alone.
    menu->idleCounter = 3;
    moveTo(100, 110);
    for (int i = 0; i < 5; ++i) {
        frame(MouseCursor::kPressed);
        frame(MouseCursor::kReleased);
    }
    // Ten frames with clicks over the viewer button changed neither the count nor the stack.
    EXPECT_EQ(menu->idleCounter, 3);
    EXPECT_EQ(engine->activities().size(), 1u);

    // Closed, it stays until the next load replaces it; the menu runs again.
    menu->fileRequester->active = false;
    TKFileRequester* closed = menu->fileRequester.get();
    moveTo(5, 190);
    frame();
    // With the dialog closed the count moves again: one frame takes 3 to 2.
    EXPECT_EQ(menu->idleCounter, 2);
    EXPECT_EQ(menu->fileRequester.get(), closed);
}

TEST_F(MainMenuTest, APickedSaveStartsTheGameflowScreenOnTheLoadedCareerButAFailedLoadStartsNone)
{
    TempDir dir;
    // The save is written into and read back from a temporary folder.
    ScopedChdir here(dir.path());
    open();
    GameState* career = GameState::instance();
    career->resetState();
    career->callSign = "ACE";
    career->cash = 123000;
    ASSERT_TRUE(career->saveGame("GAME1.SAV"));
    career->resetState();
    // onLoadGame creates the dialog that onLoadPicked then clears the picked name on.
    menu->onLoadGame();
    menu->fileRequester->pickedName = "GAME1.SAV";
    OutputCapture capture;
    menu->onLoadPicked("GAME1.SAV");
    capture.stop();
    EXPECT_EQ(career->callSign, "ACE");
    EXPECT_EQ(career->cash, 123000);
    ASSERT_EQ(engine->activities().size(), 2u);
    EXPECT_NE(dynamic_cast<TKGameFlow*>(engine->activities().back()), nullptr);
    EXPECT_TRUE(menu->fileRequester->pickedName.empty());

    // A file that vanished meanwhile: said so, the career unchanged, and no
    // second campaign screen started on the career that was not loaded.
    OutputCapture second;
    menu->onLoadPicked("GONE.SAV");
    second.stop();
    // A missing file gives an error on stderr and the "No career loaded" line on stdout.
    EXPECT_NE(second.err().find("Failed to open file: "), std::string::npos) << second.err();
    EXPECT_NE(second.out().find("No career loaded from 'GONE.SAV'"), std::string::npos) << second.out();
    EXPECT_EQ(career->callSign, "ACE");
    EXPECT_EQ(engine->activities().size(), 2u);
}

// Started afresh, a load that fails (nothing picked, a file gone, a file
// that is not a save, a save the reader refuses) leaves the menu on top: no
// campaign opens on the blank career in the room a loaded career shows, with
// an empty kill board, as if the save had lost its pilots.
TEST_F(MainMenuTest, AFailedLoadFromTheMenuOpensNoBlankCareer)
{
    TempDir dir;
    ScopedChdir here(dir.path());
    // 600 bytes of 'x' are not a save; the second file is too short to be one.
    dir.write("NOTSAVE.SAV", std::string(600, 'x'));
    dir.write("SHORT.SAV", std::string("TKB1.22"));
    open();
    GameState* career = GameState::instance();
    career->resetState();
    // The empty name stands for nothing picked.
    for (const char* name : {"", "GONE.SAV", "NOTSAVE.SAV", "SHORT.SAV"}) {
        SCOPED_TRACE(name);
        menu->onLoadGame();
        menu->fileRequester->pickedName = name;
        OutputCapture capture;
        menu->onLoadPicked(name);
        capture.stop();
        EXPECT_NE(capture.out().find(std::string("No career loaded from '") + name + "'"), std::string::npos)
            << capture.out();
        EXPECT_EQ(engine->activities().size(), 1u);
        EXPECT_EQ(engine->activities().back(), menu);
        EXPECT_TRUE(menu->fileRequester->pickedName.empty());
    }
}

TEST_F(MainMenuTest, TheIntroPlaysAgainAfter4200IdleFramesWithTheMusicStopped)
{
    open();
    menu->focus();
    ASSERT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    // After 4,199 frames the count is down to 1 and the tune still plays.
    for (int i = 0; i < 4199; ++i) frame();
    EXPECT_EQ(engine->activities().size(), 1u);
    EXPECT_EQ(menu->idleCounter, 1);
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    // The 4,200th frame pushes the intro, stops the music (tune -1) and restarts the count at
    // 4,200.
    frame();
    ASSERT_EQ(engine->activities().size(), 2u);
    EXPECT_NE(dynamic_cast<TKAnimationPlayer*>(engine->activities().back()), nullptr);
    EXPECT_EQ(menu->idleCounter, 4200);
    EXPECT_EQ(mixer.currentTune(), -1);

    // Over buttons 1 to 4 the count restarts on every frame.
    delete engine->activities().back();
    engine->activities().pop_back();
    menu->focus();
    // y 55, 72, 89 and 106 fall on buttons 1 to 4; after one frame over each the count stands at
    // 4,199.
    for (int y : {55, 72, 89, 106}) {
        menu->idleCounter = 7;
        moveTo(200, y);
        frame();
        EXPECT_EQ(menu->idleCounter, 4199) << y;
    }
}

TEST_F(MainMenuTest, AScreenPushedOverTheMenuSilencesItAndTheMenuOnTopAgainPlaysTune23)
{
    open();
    menu->focus();
    ASSERT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    moveTo(100, 110);
    // A release over the viewer button opens it even with no press before it.
    frame(MouseCursor::kReleased);
    ASSERT_EQ(engine->activities().size(), 2u);
    // Pushing the viewer stops the menu's music.
    EXPECT_FALSE(menu->musicStarted);
    delete engine->activities().back();
    engine->activities().pop_back();
    // Focused again on top, the menu starts its tune afresh.
    menu->focus();
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
}

TEST_F(MainMenuTest, WithoutItsArtTheMenuSaysWhatIsMissingAndStillRuns)
{
    open(false);
    for (const char* path : {"MAINMENU.PAK", "OPTPALS.PAK", "OPTSHPS.PAK", "MIDGAMES.PAK"})
        EXPECT_NE(out.find(path), std::string::npos) << path << "\n" << out;
    EXPECT_EQ(menu->clickZones.size(), 5u);
    EXPECT_FALSE(menu->board.hasData());
    EXPECT_FALSE(menu->cloud.hasData());
    frame();
    // The frame is cleared to 255, and without art nothing is drawn over the board or the buttons.
    EXPECT_EQ(pixel(48, 60), 255) << "nothing drawn on the cleared frame";
    EXPECT_EQ(pixel(60, 40), 255);
}

// A menu bank of 24 tunes, tune t a held note of key 40 + t.
std::unique_ptr<HXMusic> menuMusic(const vftest::TempDir& dir)
{
    std::vector<std::vector<uint8_t>> tunes;
    // Tune t plays key 40 + t, so the menu tune, 23, plays key 63.
    for (int t = 0; t < 24; ++t) tunes.push_back(vftest::noteTune(static_cast<uint8_t>(40 + t), 600));
    vftest::TreWriter tre;
    tre.file(HXMusic::kTimbreBankPath, vftest::sineTimbreBank());
    tre.file(HXMusic::kMenuMusicPath, vftest::MusicBankWriter::pak(tunes));
    dir.write("MUSIC.TRE", tre.build());
    // A local asset manager reads the music archive, leaving the singleton alone.
    AssetManager assets;
    assets.setBaseFolder(dir.path().string());
    assets.loadTreArchives({"MUSIC.TRE"});
    auto music = std::make_unique<HXMusic>(&assets);
    vftest::OutputCapture quiet;  // the other music files are absent
    music->load();
    return music;
}

TEST(TKMainMenuMusic, TheMenuPlaysTune23WhileFocusedAndFromItsStartEachTime)
{
    vftest::TempDir dir;
    HXMixer mixer;
    mixer.prepareMusic(menuMusic(dir), 44100, HXMixer::kFormatS16, 2);
    // Bank 2 is selected first, so the check below shows that focusing switches to bank 0.
    mixer.selectBank(2);
    TKMainMenu menu;
    menu.mixer = &mixer;

    menu.focus();
    EXPECT_EQ(mixer.music()->selectedBank, 0);
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    // 8,820 stereo frames of 16-bit samples, 0.2 s at 44,100 Hz; the callback takes the length in
    // bytes, two per sample.
    std::vector<int16_t> out(2 * 8820);
    HXMixer::musicCallback(&mixer, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * 2));
    // Measured past the first 2,205 frames (50 ms) on one channel, the pitch must be key 63's.
    EXPECT_NEAR(vftest::zeroCrossingFrequency({out.data() + 2 * 2205, 6615, 2, 0}, 44100), vftest::keyHertz(63), 1.0);

    // A second focus leaves the tune running: the log ends with two starts, the first focus and
    // the last, and one stop, since the second unfocus stops nothing.
    menu.focus();  // focused again without losing it: the tune goes on
    menu.unfocus();
    EXPECT_EQ(mixer.currentTune(), -1);
    EXPECT_FALSE(mixer.isMusicActive());
    menu.unfocus();
    menu.focus();
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    int starts = 0, stops = 0;
    for (const MusicEvent& e : mixer.eventLog()) {
        starts += e.type == MusicEvent::TuneStarted;
        stops += e.type == MusicEvent::MusicStopped;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 1);
}

} // namespace

}  // namespace TKMainMenu_test
