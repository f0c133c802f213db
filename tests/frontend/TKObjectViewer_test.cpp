/*
 * Unit tests of the object viewer with no window. Each test builds an archive in memory (object
 * list, art pack, game palette, menu music and mesh objects) through open or openDefault, which
 * makes and initialises a viewer and pushes it onto a stop-recording engine. Tests then drive the
 * viewer by calling its handlers, or by clicks that set the shared mouse cursor and run one frame
 * for the press and one for the release. The scene renderer's emitter records the 3D calls so
 * their order can be checked. TearDown detaches the emitter and deletes every activity the engine
 * holds, so each test starts from an empty stack.
 */
#include "frontend/TKObjectViewer.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "platform/Clock.h"
#include "engine/MouseCursor.h"
#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"
#include "support/GameRun.h"
#include "support/IffWriter.h"
#include "support/MenuMusic.h"
#include "support/MountedData.h"
#include "support/ObjViewWriter.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/RecordingEmitter.h"
#include "support/RleWriter.h"
#include "support/StopRecordingEngine.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKObjectViewer_test {

using namespace vftest;

namespace {

// The viewer reads its object list from this path and its art from the one below; the
// missing-files test looks for both paths in the messages.
const char* const kListPath = "..\\..\\DATA\\GAMEFLOW\\OBJVIEW.IFF";
const char* const kArtPath = "..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK";
// Distinct palette entries for the plain art's images, so a palette or pixel check can tell which
// image a colour came from.
constexpr uint8_t kBackground = 30, kOverlay = 31, kButton = 32, kHover = 33;

// Every name passed to open is stored as this one mesh object.
Bytes meshObject()
{
    return objfile::realFile(objfile::polyAppr(objfile::meshPoly(4, 1)));
}

class ObjectViewerTest : public ::testing::Test {
protected:
    // The clock is manual, so a frame sees only the time a test advances.
    void SetUp() override
    {
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        // The cast holds because setCurrent was just handed a StopRecordingEngine; its stops count
        // shows whether the viewer asked to leave.
        engine = static_cast<StopRecordingEngine*>(GameEngine::current());
        SceneRenderer::instance()->setEmitter(&emitter);
        cursor = MouseCursor::instance();
    }
    void TearDown() override
    {
        // The emitter is a fixture member, so the renderer must let go of it before the fixture is
        // destroyed.
        SceneRenderer::instance()->setEmitter(nullptr);
        // open hands the engine a raw new'd viewer, and nothing else frees it.
        for (IActivity* activity : engine->activities()) delete activity;
        engine->activities().clear();
    }

    // Mounts the list, the art, the game palette, the menu music and these
    // objects, then makes and initialises a viewer (on the engine's stack).
    void open(const std::vector<std::string>& objects, const Bytes& list, const Bytes& art)
    {
        TreWriter tre;
        for (const std::string& name : objects) tre.file(objfile::objectPath(name), meshObject());
        // extraFiles lets a test add objects of other kinds, such as the sprite object, before
        // calling open.
        for (const auto& [path, bytes] : extraFiles) tre.file(path, bytes);
        // An empty list or art leaves that file out of the archive, which is how the viewer is run
        // without its files.
        if (!list.empty()) tre.file(kListPath, list);
        if (!art.empty()) tre.file(kArtPath, art);
        tre.file("..\\..\\DATA\\PALETTE\\PALETTE.IFF", PaletteWriter().palt(PaletteWriter::ramp6(), 0).paltForm());
        writeMenuBankMusic(tre, 26);
        // Kept in a member so the mount outlives the viewer's init and the frames the test runs.
        data = std::make_unique<MountedData>(tre);
        prepareMountedMusic(mixer);
        // init's console output is captured into out, where tests look for its messages.
        OutputCapture capture;
        viewer = new TKObjectViewer();
        // The mixer is set before init, so the viewer has it from the start.
        viewer->mixer = &mixer;
        viewer->init();
        capture.stop();
        out = capture.out();
        engine->addActivity(viewer);
    }
    void openDefault(size_t objects = 3)
    {
        std::vector<std::string> names;
        std::vector<Bytes> records;
        for (size_t i = 0; i < objects; ++i) {
            names.push_back("OBJ" + std::to_string(i));
            // Every object lies at raw distance 300, the d of the camera test.
            records.push_back(objview::record(names.back(), "label " + std::to_string(i), objview::rawDistance(300)));
        }
        open(names, objview::listFile(records), objview::plainArt(kBackground, kOverlay, kButton, kHover));
    }

    // A click (press, then release) at (x, y) of the frame, a frame each.
    void click(int32_t x, int32_t y)
    {
        cursor->x = x;
        cursor->y = y;
        cursor->firstButton = MouseCursor::kPressed;
        viewer->runFrame();
        cursor->firstButton = MouseCursor::kReleased;
        viewer->runFrame();
        // Reset so the next frame sees no new edge.
        cursor->firstButton = MouseCursor::kNoEdge;
    }
    void clickButton(int normalEntry)
    {
        // Clicks the centre of each place with this normal image entry; an entry that no place has
        // clicks nothing.
        for (const objview::ButtonPlace& place : objview::kButtons)
            if (place.normalEntry == normalEntry) click(place.x + place.width / 2, place.y + place.height / 2);
    }

    StopRecordingEngine* engine = nullptr;
    MouseCursor* cursor = nullptr;
    RecordingEmitter emitter;
    HXMixer mixer;
    std::unique_ptr<MountedData> data;
    // Extra archive files a test sets before open.
    std::vector<std::pair<std::string, Bytes>> extraFiles;
    TKObjectViewer* viewer = nullptr;
    // What init printed, as captured by open.
    std::string out;
};

// One zone per kButtons place, in the same order, each placed and sized as its place, enabled,
// with its first sprite at the place and a second sprite that has data.
TEST_F(ObjectViewerTest, ButtonsAreMadeFromFileFourInTheirOrderAtTheirPlaces)
{
    openDefault();
    ASSERT_EQ(viewer->clickZones.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const objview::ButtonPlace& place = objview::kButtons[i];
        const ClickZone& zone = *viewer->clickZones[i];
        EXPECT_EQ(zone.x, place.x);
        EXPECT_EQ(zone.y, place.y);
        EXPECT_EQ(zone.width, place.width);
        EXPECT_EQ(zone.height, place.height);
        EXPECT_TRUE(zone.enabled);
        EXPECT_EQ(zone.sprites[0].x, place.x);
        EXPECT_EQ(zone.sprites[0].y, place.y);
        EXPECT_EQ(zone.sprites[0].width(), place.width);
        EXPECT_EQ(zone.sprites[1].x, place.x);
        EXPECT_TRUE(zone.sprites[1].hasData());
    }
    EXPECT_TRUE(viewer->background.hasData());
    EXPECT_TRUE(viewer->overlay.hasData());
    // The archive listing names the pack's file 4, where the button images are read from.
    EXPECT_NE(out.find("Listing content of PAK archives 'OBJVIEW.PAK: file 4'\n"), std::string::npos) << out;
    // The game palette: entry i is (i, 2i, 63 - i) modulo 64, 6-bit.
    const uint8_t* colour = viewer->palette + 4 * kButton;
    EXPECT_EQ(colour[0], kButton * 255 / 63);
    EXPECT_EQ(colour[1], (2 * kButton % 64) * 255 / 63);
    EXPECT_EQ(viewer->objects.entries.size(), 3u);
}

// With only ten images, five zones are made, in the order the remaining places keep.
TEST_F(ObjectViewerTest, AButtonWithoutItsImageIsNotMade)
{
    // File 4 ends after entry 9: the zoom buttons, next and the Z turns stay.
    std::vector<Bytes> buttons;
    for (int i = 0; i < 10; ++i) buttons.push_back(encodeRleShape(RleImage::filled(15, 15, kButton)));
    // The empty first part leaves the overlay without data, while the background is still loaded.
    open({"A"}, objview::listFile({objview::record("a", "", 5)}),
         objview::artArchive({}, buttons, encodeRleShape(RleImage::filled(320, 200, kBackground))));
    ASSERT_EQ(viewer->clickZones.size(), 5u);
    const int32_t xs[] = {202, 202, 126, 125, 14};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(viewer->clickZones[i]->x, xs[i]) << i;
    EXPECT_FALSE(viewer->overlay.hasData());
    EXPECT_TRUE(viewer->background.hasData());
}

// Three zoom-in clicks give 0.7; eight more would go below 0.4, so they stop at 0.4. Thirty
// zoom-outs stop at 2.5, and entry 4, a zoom-out, cannot pass it.
TEST_F(ObjectViewerTest, ZoomStaysWithinItsBoundsAndTurnsGoByTenDegrees)
{
    openDefault();
    for (int i = 0; i < 3; ++i) clickButton(2);
    EXPECT_NEAR(viewer->scale, 0.7f, 1e-5f);
    for (int i = 0; i < 8; ++i) viewer->onZoomIn();
    EXPECT_FLOAT_EQ(viewer->scale, 0.4f);
    for (int i = 0; i < 30; ++i) viewer->onZoomOut();
    EXPECT_FLOAT_EQ(viewer->scale, 2.5f);
    clickButton(4);
    EXPECT_FLOAT_EQ(viewer->scale, 2.5f);

    // 12 turns X by +10 and 10 by -10, so 12, 12, 10 nets +10. 6 turns Z by +10 and 8 by -10, so
    // two presses of 8 take 10 to -10.
    clickButton(12);
    clickButton(12);
    clickButton(10);
    clickButton(6);
    EXPECT_FLOAT_EQ(viewer->angleX, 10.0f);
    EXPECT_FLOAT_EQ(viewer->angleZ, 10.0f);
    clickButton(8);
    clickButton(8);
    EXPECT_FLOAT_EQ(viewer->angleZ, -10.0f);
    // None of these buttons asks the engine to stop.
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(ObjectViewerTest, NextGoesRoundTheListAndExitStopsTheViewer)
{
    openDefault(3);
    EXPECT_EQ(viewer->index, 0);
    clickButton(0);
    EXPECT_EQ(viewer->index, 1);
    clickButton(0);
    clickButton(0);
    // Three objects: 0, 1, 2, then back to 0.
    EXPECT_EQ(viewer->index, 0) << "the last object is followed by the first";
    // A press released off the button does nothing.
    cursor->x = 20;
    cursor->y = 175;
    // Pressed over a button and released elsewhere, so the release is not on the zone the press
    // began in.
    cursor->firstButton = MouseCursor::kPressed;
    viewer->runFrame();
    cursor->x = 150;
    cursor->y = 100;
    cursor->firstButton = MouseCursor::kReleased;
    viewer->runFrame();
    EXPECT_EQ(viewer->index, 0);
    // Entry 14 is the exit: one stop, and the viewer no longer runs.
    clickButton(14);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_FALSE(viewer->isRunning());
}

TEST_F(ObjectViewerTest, AFrameCirclesTheCameraAndTheLightAndDrawsTheObjectTurnedAndScaled)
{
    openDefault(1);
    viewer->angleX = 20.0f;
    viewer->angleZ = -30.0f;
    viewer->scale = 0.5f;
    // The whole viewport is set, so the frame is expected to restore "viewport 0 0 640 400" after
    // its 2D part.
    SceneRenderer::instance()->viewportWidth = 640;
    SceneRenderer::instance()->viewportHeight = 400;
    Clock::advanceMs(3000);
    // Only this frame's calls are searched.
    emitter.clearRecording();
    viewer->runFrame();
    // With t = 3000 and d = 300: camera x = cos(1.5)*2 ≈ 0.141, y = 300/350 ≈ 0.857, z =
    // sin(1.5)*2 ≈ 1.995. The light turns ten times slower the other way: x = cos(-0.15)*4 ≈
    // 3.955, z ≈ -0.598.
    const float t = 3000.0f, d = 300.0f;
    const Camera& camera = SceneRenderer::instance()->camera;
    EXPECT_NEAR(camera.position().x, std::cos(t / 2000.0f) * d / 150.0f, 1e-4f);
    EXPECT_NEAR(camera.position().y, d / 350.0f, 1e-4f);
    EXPECT_NEAR(camera.position().z, std::sin(t / 2000.0f) * d / 150.0f, 1e-4f);
    EXPECT_NEAR(viewer->lightPosition[0], std::cos(-t / 20000.0f) * 4.0f, 1e-4f);
    EXPECT_NEAR(viewer->lightPosition[1], 4.0f, 1e-6f);
    EXPECT_NEAR(viewer->lightPosition[2], std::sin(-t / 20000.0f) * 4.0f, 1e-4f);
    EXPECT_NEAR(SceneRenderer::instance()->lightPosition.x, viewer->lightPosition[0], 1e-6f);

    const long cleared = emitter.find("clear depth");
    const long projection = emitter.find("loadProjection");
    const long rotateX = emitter.find("rotate 20 1 0 0");
    const long rotateZ = emitter.find("rotate -30 0 0 1");
    // A scale of 0.5 is emitted as its reciprocal, 2.
    const long scaled = emitter.find("scale 2 2 2");
    // The search starts at the scale call; max keeps a -1 from becoming a huge size_t start.
    const long depthOff = emitter.find("disable DepthTest", static_cast<size_t>(std::max(scaled, 0L)));
    ASSERT_GE(cleared, 0);
    EXPECT_LT(cleared, projection);
    // The renderer's whole viewport again, after the 2D frame's.
    const long viewport = emitter.find("viewport 0 0 640 400");
    EXPECT_GE(viewport, 0);
    EXPECT_LT(viewport, projection);
    EXPECT_LT(projection, rotateX);
    EXPECT_LT(rotateX, rotateZ);
    EXPECT_LT(rotateZ, scaled);
    EXPECT_GT(depthOff, scaled);
    // Every pushed modelview matrix is popped again within the frame.
    EXPECT_EQ(emitter.count("pushModelview"), emitter.count("popModelview"));
    EXPECT_TRUE(emitter.errors.empty());
}

TEST_F(ObjectViewerTest, ASpriteObjectShowsItsNextFrameEveryThirteenFrames)
{
    // An object of three sprite frames and no mesh.
    IffWriter anim;
    // An ANIM form with an INFO chunk and three 4x4 sprite shapes, written through extraFiles
    // because open stores only meshes.
    anim.chunk("INFO", std::string("x"))
        .chunk("SHAP", objfile::spriteShapes({RleImage::filled(4, 4, 1), RleImage::filled(4, 4, 2), RleImage::filled(4, 4, 3)}));
    extraFiles = {{objfile::objectPath("PUFF"), objfile::realFile(IffWriter().form("ANIM", anim).take())}};
    open({}, objview::listFile({objview::record("puff", "Puff", 5)}), objview::plainArt(kBackground, kOverlay, kButton, kHover));
    ASSERT_EQ(viewer->objects.entries.size(), 1u);
    ASSERT_EQ(viewer->objects.entries[0].entity->animationFrames.size(), 3u);
    ASSERT_TRUE(viewer->objects.entries[0].entity->vertices.empty());
    std::vector<int32_t> frames;
    OutputCapture capture;
    for (int i = 0; i < 40; ++i) {
        viewer->runFrame();
        frames.push_back(viewer->spriteFrame);
    }
    capture.stop();
    EXPECT_EQ(capture.out().find("No model to draw"), std::string::npos) << capture.out();
    // Frames 1 to 12 hold the first picture; the 13th draw steps on, and so every 13.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], static_cast<int32_t>((i + 1) / 13 % 3)) << i;
}

TEST_F(ObjectViewerTest, AnObjectWithNothingToDrawIsReportedOnEveryFrame)
{
    // The list names an object the archive lacks, so no entry is made and init reports the missing
    // reference.
    open({}, objview::listFile({objview::record("empty", "Nothing here", 5)}),
         objview::plainArt(kBackground, kOverlay, kButton, kHover));
    ASSERT_TRUE(viewer->objects.entries.empty()) << "the object file is missing";
    EXPECT_NE(out.find("Object reference '..\\..\\DATA\\OBJECTS\\EMPTY.IFF' not found in TRE.\n"), std::string::npos);

    // A list that does name an empty object.
    delete engine->activities().back();
    engine->activities().clear();
    TreWriter objects;
    objects.file(objfile::objectPath("EMPTY"), objfile::realFile({}, {}))
        .file(kListPath, objview::listFile({objview::record("empty", "Nothing here", 5)}))
        .file(kArtPath, objview::plainArt(kBackground, kOverlay, kButton, kHover));
    // The local mount stays alive through the frames run below.
    MountedData again(objects);
    viewer = new TKObjectViewer();
    viewer->mixer = &mixer;
    viewer->init();
    engine->addActivity(viewer);
    ASSERT_EQ(viewer->objects.entries.size(), 1u);
    OutputCapture capture;
    viewer->runFrame();
    viewer->runFrame();
    capture.stop();
    // One message per frame, not only on the first.
    EXPECT_EQ(countOf(capture.out(), "No model to draw for Nothing here\n"), 2u) << capture.out();
}

TEST_F(ObjectViewerTest, WithoutItsFilesTheViewerShowsNothingAndNextDoesNothing)
{
    // Neither list nor art: no zones, no current entry, next leaves the index at 0, and a frame
    // emits no projection and no batches.
    open({}, {}, {});
    EXPECT_NE(out.find("'..\\..\\DATA\\GAMEFLOW\\OBJVIEW.IFF' not found"), std::string::npos) << out;
    EXPECT_NE(out.find("'..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK' not found"), std::string::npos) << out;
    EXPECT_TRUE(viewer->clickZones.empty());
    EXPECT_EQ(viewer->currentEntry(), nullptr);
    viewer->onNextObject();
    EXPECT_EQ(viewer->index, 0);
    emitter.clearRecording();
    viewer->runFrame();
    EXPECT_EQ(emitter.find("loadProjection"), -1) << "no object, no 3D";
    EXPECT_TRUE(emitter.batches.empty());

    // An empty list with its art: the exit still works.
    delete engine->activities().back();
    engine->activities().clear();
    // An empty list with its art still makes the buttons, so next stays at 0 and exit still stops
    // the viewer.
    open({}, objview::listFile({}), objview::plainArt(kBackground, kOverlay, kButton, kHover));
    EXPECT_EQ(viewer->currentEntry(), nullptr);
    clickButton(0);
    EXPECT_EQ(viewer->index, 0);
    clickButton(14);
    EXPECT_EQ(engine->stops, 1);
}

TEST_F(ObjectViewerTest, TuneTwentyFiveStartsOnceAndAgainAfterAnotherScreenLeft)
{
    openDefault(1);
    // Bank 1 is selected first, so the check below shows focus switching back to bank 0.
    mixer.selectBank(1);
    viewer->focus();
    EXPECT_EQ(mixer.music()->selectedBank, 0);
    EXPECT_EQ(mixer.currentTune(), 25);
    EXPECT_TRUE(viewer->musicStarted);
    // The engine calls focus before every frame; the tune goes on.
    mixer.stopMusic(false);
    viewer->focus();
    EXPECT_EQ(mixer.currentTune(), -1) << "a started tune is not asked for again";
    // unfocus clears the flag, so the next focus starts tune 25 again, and the tune stops on the
    // unfocus that follows.
    viewer->unfocus();
    EXPECT_FALSE(viewer->musicStarted);
    EXPECT_FALSE(viewer->isFocused());
    viewer->focus();
    EXPECT_EQ(mixer.currentTune(), 25);
    viewer->unfocus();
    EXPECT_EQ(mixer.currentTune(), -1);
}

} // namespace

}  // namespace TKObjectViewer_test
