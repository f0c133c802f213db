/*
 * Unit tests for the animation player, run against a manual clock and an engine that records its
 * stop requests. Each test writes its shots as the intro archive, `play` initialises a player and
 * pushes it onto the engine's stack, and `frame` advances the clock and composes one frame, so
 * tick counts, positions, palette entries and pixels can be checked after each step. `SetUp`
 * resets the display palette to black and the shared mouth counter, so no test depends on the
 * order the tests run in. A replaced global `operator new` counts allocations while a flag is set,
 * which lets the last test hold the drawing of frames to zero allocations.
 */
#include "frontend/TKAnimationPlayer.h"

#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "data/RLEShape.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "formats/ConvAssetManager.h"
#include "formats/HXMidgame.h"
#include "formats/TKAnimationArchive.h"
#include "support/AnimWriter.h"
#include "support/AnimationAssets.h"
#include "support/OutputCapture.h"
#include "support/StopRecordingEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The replacement below frees with free() what it allocated with malloc();
// GCC cannot see that pairing where it inlines the library's new and delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts the allocations made while `countingAllocations` is set, to hold the
// player to drawing its frames without allocating.
namespace {
// Set only around the frames under test; atomic so a count from any thread is seen.
std::atomic<bool> countingAllocations{false};
std::atomic<size_t> allocations{0};
} // namespace

// Counts the attempt before allocating. A zero-size request is passed to malloc as one byte, so a
// null return can only mean failure and turns into `bad_alloc`, as `operator new` requires.
void* operator new(std::size_t size)
{
    if (countingAllocations) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized form go to `free`, so every block the replacement handed out is
// released by the function that matches `malloc`.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace vftest;

namespace {

const char* const shapes = AnimationAssets::shapesPath;
const char* const palettes = AnimationAssets::palettesPath;

// A layer that stands still (start equals end on both axes). Palette entry 255 is what the palette
// test shows to mean "no entry" for a background, so by default a layer sets no colours.
AnimLayerRecord layer(uint16_t entry, int16_t x, int16_t y)
{
    AnimLayerRecord r;
    r.shapesPath = shapes;
    r.shapesEntry = entry;
    r.paletteEntry = 255;
    r.startX = r.endX = x;
    r.startY = r.endY = y;
    return r;
}

// A still sprite with no palette fields set; `loop` picks between wrapping its frames and holding
// the last one.
AnimSpriteRecord sprite(uint16_t entry, int16_t x, int16_t y, bool loop)
{
    AnimSpriteRecord r;
    r.shapesPath = shapes;
    r.shapesEntry = entry;
    r.startX = r.endX = x;
    r.startY = r.endY = y;
    r.loop = loop ? 1 : 0;
    return r;
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the clock manual, time moves only through `frame`, so every tick in these tests is
        // one the test chose.
        Clock::setManual(true);
        // The engine just installed is the recording one, so the `static_cast` back to it is
        // exact; `engine->stops` counts the player's requests to end.
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        engine = static_cast<StopRecordingEngine*>(GameEngine::current());
        ConvAssetManager::instance()->init();
        FontManager::instance()->loadFonts();
        display = PalettedDisplay::instance();
        // An all-black palette, so any colour a test expects to be non-black must have been set by
        // the player.
        const std::vector<uint8_t> black(256 * 4, 0);
        display->setPalette(black.data());
        // The mouth counter is static and shared by every player, so it carries over from earlier
        // tests unless it is reset here.
        TKAnimationPlayer::mouthCounter = 0;
    }

    void TearDown() override
    {
        // The engine leaves activities on its stack alive (as at exit); the
        // player is this test's to free, also when its run was not ended.
        if (!player) return;
        // Removed from the stack before deletion, so the engine never holds a pointer to a freed
        // player.
        auto& stack = engine->activities();
        stack.erase(std::remove(stack.begin(), stack.end(), player), stack.end());
        delete player;
    }

    // Writes the shots as the intro, makes and initialises a player and puts
    // it on the engine's stack.
    void play(const std::vector<AnimShotWriter>& shots)
    {
        // Must come before `init`, which reads the intro archive while it initialises.
        assets.writeAnim("MID_1.IFF", animFile(shots));
        OutputCapture quiet;
        player = new TKAnimationPlayer();
        player->init();
        engine->addActivity(player);
    }

    // One frame after `ms` milliseconds of the stepped clock (more than 60 is a tick).
    void frame(double ms = 70)
    {
        // The default of 70 ms is more than the 60 ms a tick needs, so each default frame is
        // exactly one tick.
        Clock::advanceMs(ms);
        player->composeFrame();
    }

    // The surface is 320 pixels wide, one palette index per byte, row by row.
    uint8_t pixel(int x, int y) const { return display->surface().pixels()[y * 320 + x]; }
    // Palette entries are four bytes each; the fourth is checked to be 255 wherever a colour is
    // set.
    const uint8_t* colour(int index) const { return display->palette() + index * 4; }

    AnimationAssets assets;
    StopRecordingEngine* engine = nullptr;
    PalettedDisplay* display = nullptr;
    TKAnimationPlayer* player = nullptr;
};

TEST_F(AnimationPlayerTest, InitReadsTheIntroTheMidgameTextsAndBothFonts)
{
    play({AnimShotWriter().timing(3), AnimShotWriter().timing(4)});
    EXPECT_EQ(player->shots().size(), 2u);
    EXPECT_EQ(player->shotIndex, 0);
    EXPECT_EQ(player->tickCounter, 1);
    ASSERT_NE(player->fontPlaces[0], nullptr);
    EXPECT_EQ(player->fontPlaces[0]->glyphs.size(), 128u);
    EXPECT_NE(player->fontPlaces[1], nullptr);
    ASSERT_NE(player->midgameTexts, nullptr);
    EXPECT_EQ(player->midgameTexts->textsOf("MG01"), (std::vector<std::string>{"HELLO", "WORLD"}));
    EXPECT_EQ(player->fallbackPalettes.getNumEntries(), 2u);
}

TEST_F(AnimationPlayerTest, ShotsLastTheirDurationInTicksAndTheListStopsAfterItsLast)
{
    // Worked trace: the first 70 ms frame is tick 1. The next frames of 30 and 30 reach only 60
    // ms, which is not more than 60, so the third 30 ms frame is tick 2 and the 70 ms one is tick
    // 3, which ends shot 0. Shot 1 lasts one frame, and two 70 ms ticks end shot 2 and the list.
    play({AnimShotWriter().timing(3), AnimShotWriter().timing(0), AnimShotWriter().timing(2)});
    // Frames 30 ms apart tick every third frame (more than 6 hundredths).
    struct Step {
        double ms;
        int shown;  // the shot drawn by this frame
    };
    const Step steps[] = {{70, 0}, {30, 0}, {30, 0}, {30, 0}, {70, 0},  // three ticks of shot 0
                          {10, 1},                                      // duration 0: one frame, no tick needed
                          {10, 2}, {70, 2}, {70, 2}};                   // two ticks of shot 2, then the end
    int n = 0;
    for (const Step& s : steps) {
        // Checked before each frame: the shot that frame is about to draw.
        EXPECT_EQ(player->shotIndex, s.shown) << "frame " << n;
        EXPECT_EQ(engine->stops, 0) << "frame " << n;
        frame(s.ms);
        ++n;
    }
    // After the list ends, the engine has been asked to stop once, and the player is back at shot
    // 0 with the tick counter at 1, ready to play again.
    EXPECT_EQ(engine->stops, 1);
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(player->shotIndex, 0);
    EXPECT_EQ(player->tickCounter, 1);
}

TEST_F(AnimationPlayerTest, AVoiceClipStartsAtItsSoundTickOnce)
{
    // Shot 0 has sound tick 2, shot 1 has sound tick 0, and both use the same clip.
    play({AnimShotWriter().timing(3, 255, 2).sound(AnimationAssets::voicePath, 0),
          AnimShotWriter().timing(1, 255, 0).sound(AnimationAssets::voicePath, 0)});
    AnimationShot& first = *player->shots()[0];
    AnimationShot& second = *player->shots()[1];
    frame(10);
    EXPECT_FALSE(first.soundPlayed);
    frame(70);  // the first tick: the counter goes to 2 after this frame's check
    EXPECT_FALSE(first.soundPlayed);
    frame(10);
    EXPECT_TRUE(first.soundPlayed) << "the first frame after the first tick";
    frame(70);
    frame(70);  // shot 0 ends: its clip may play again the next time round
    EXPECT_FALSE(first.soundPlayed);
    EXPECT_EQ(player->shotIndex, 1);
    frame(10);
    EXPECT_TRUE(second.soundPlayed) << "sound tick 0 plays at once";
}

TEST_F(AnimationPlayerTest, ATuneStartsOnceAndNoTuneKeepsTheMusic)
{
    // Tunes 5, 5, 255 and 7: the second 5 must not restart the tune, and 255 keeps whatever is
    // already playing.
    play({AnimShotWriter().timing(0, 5), AnimShotWriter().timing(0, 5), AnimShotWriter().timing(0, 255),
          AnimShotWriter().timing(0, 7)});
    // No tune has started before the first frame.
    EXPECT_EQ(player->currentTune, 255u);
    const uint32_t expected[] = {5, 5, 5, 7};
    for (uint32_t tune : expected) {
        frame(10);
        EXPECT_EQ(player->currentTune, tune);
    }
}

TEST_F(AnimationPlayerTest, LayersMoveAfterDrawingXUntilItMeetsItsEndAndYUntilItPassesIt)
{
    // X goes 0, 3, 6, 9, 12 and so on, which never lands on its end of 10, so it keeps moving. Y
    // goes 30, 33, 36, 39, 42, passes its end of 40, and stops at 42.
    AnimLayerRecord right = layer(0, 0, 30);
    right.endX = 10;
    right.stepX = 3;
    right.endY = 40;
    right.stepY = 3;
    // Moving upward, Y goes 60, 56, 52, 48, passes its end of 50, and stops at 48.
    AnimLayerRecord up = layer(0, 200, 60);
    up.endX = 200;
    up.endY = 50;
    up.stepY = -4;
    play({AnimShotWriter().timing(100).backgrounds({right, up})});
    const AnimationLayer& r = *player->shots()[0]->backgrounds[0];
    const AnimationLayer& u = *player->shots()[0]->backgrounds[1];
    const int xs[] = {0, 3, 6, 9, 12, 15, 18};
    const int ys[] = {30, 33, 36, 39, 42, 42, 42};
    const int upYs[] = {60, 56, 52, 48, 48, 48, 48};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(r.currentX, xs[k]) << "tick " << k;
        EXPECT_EQ(r.currentY, ys[k]) << "tick " << k;
        EXPECT_EQ(u.currentY, upYs[k]) << "tick " << k;
        frame();
        // Drawn where it stood before the move: shape 0 is an 8x6 box of
        // colour 10 whose top-left pixel is transparent.
        EXPECT_EQ(pixel(xs[k] + 1, ys[k]), 10) << "tick " << k;
        EXPECT_EQ(pixel(xs[k] + 7, ys[k] + 5), 10) << "tick " << k;
        EXPECT_EQ(pixel(xs[k], ys[k]), 0) << "tick " << k;
        EXPECT_EQ(pixel(xs[k] + 8, ys[k] + 5), 0) << "tick " << k;
        EXPECT_EQ(pixel(201, upYs[k]), 10) << "tick " << k;
    }
    frame(10);
    EXPECT_EQ(r.currentX, 21) << "a frame without a tick moves nothing";
}

TEST_F(AnimationPlayerTest, SpriteFramesStepOnTicksAndLoopOrHold)
{
    // Both sprites start at frame 1. After three ticks the one that does not loop holds frame 3,
    // while the looping one wraps back to frame 1, which shows that shape 0 has three frames.
    play({AnimShotWriter().timing(100).sprites({sprite(0, 40, 40, false), sprite(0, 80, 40, true)})});
    const int held[] = {2, 3, 3, 3, 3, 3};
    const int looped[] = {2, 3, 1, 2, 3, 1};
    for (int k = 0; k < 6; ++k) {
        frame();
        EXPECT_EQ(player->shots()[0]->sprites[0]->currentFrame, held[k]) << "tick " << k;
        EXPECT_EQ(player->shots()[0]->sprites[1]->currentFrame, looped[k]) << "tick " << k;
        // Frame f is the box of colour 10 + f, drawn after the step.
        EXPECT_EQ(pixel(41, 41), 10 + held[k]) << "tick " << k;
        EXPECT_EQ(pixel(81, 41), 10 + looped[k]) << "tick " << k;
    }
}

TEST_F(AnimationPlayerTest, ASpriteWhoseCornerIsCoveredTakesThatColourAsItsTransparentOne)
{
    AnimShotWriter shot;
    // Shape 2 covers the screen in colour 30 and sits under sprite shape 3, whose corner pixel the
    // background colours.
    shot.timing(100).backgrounds({layer(2, 0, 0)}).sprites({sprite(3, 100, 50, false)});
    play({shot});
    frame();
    EXPECT_EQ(pixel(100, 50), 30) << "the corner's own colour lets the background through";
    EXPECT_EQ(pixel(101, 51), 40);
    // The rest of the sprite's 320x200 surface is copied as it is: 255.
    EXPECT_EQ(pixel(200, 100), 255);
    EXPECT_EQ(pixel(99, 100), 30);
    EXPECT_EQ(pixel(200, 49), 30);
}

TEST_F(AnimationPlayerTest, PalettesAreAssembledFromEveryRecordInOrder)
{
    struct Case {
        const char* what;
        AnimShotWriter shot;
        int colour;
        std::vector<uint8_t> rgb;  // empty: left black
    };
    AnimLayerRecord own = layer(0, 0, 0);
    own.palettePath = palettes;
    own.paletteEntry = 0;
    AnimLayerRecord noEntry = own;
    noEntry.paletteEntry = 255;
    AnimLayerRecord fallback = layer(0, 0, 0);
    fallback.paletteEntry = 1;
    AnimLayerRecord foreZero = own;
    AnimLayerRecord foreOne = own;
    foreOne.paletteEntry = 1;
    AnimSpriteRecord spriteOne = sprite(0, 0, 0, false);
    spriteOne.palettePath = palettes;
    spriteOne.paletteEntry = 1;
    AnimLayerRecord withSetPalette = layer(1, 0, 0);  // a shape list carrying a palette
    AnimLayerRecord pastTheEnd = withSetPalette;
    pastTheEnd.paletteEntry = 5;
    AnimLayerRecord kept = withSetPalette;
    kept.keepPalette = 1;
    AnimCharacterRecord talker;
    talker.name = "SPEAKER";
    talker.paletteEntry = 1;
    AnimCharacterRecord emptyRange = talker;
    emptyRange.paletteEntry = 0;
    const std::vector<uint8_t> red = {255, 0, 0}, green = {0, 255, 0}, yellow = {255, 255, 0}, cyan = {0, 255, 255};
    // Entry 5 of the shape list's palette (ramp6): (5, 10, 58) in 6 bits.
    HXPalette ramp;
    // Each case names a colour index and the RGB it must end up with after one frame, or empty
    // when the index must stay black.
    std::vector<Case> cases;
    cases.push_back({"a background reads entry 0 of its own archive", AnimShotWriter().backgrounds({own}), 100, red});
    cases.push_back({"255 is no entry for a background", AnimShotWriter().backgrounds({noEntry}), 100, {}});
    cases.push_back({"no archive of its own: the fallback's entry", AnimShotWriter().backgrounds({fallback}), 111, yellow});
    cases.push_back({"0 is no entry for a foreground", AnimShotWriter().foregrounds({foreZero}), 100, {}});
    cases.push_back({"a foreground's entry 1", AnimShotWriter().foregrounds({foreOne}), 101, green});
    cases.push_back({"a sprite's entry 1", AnimShotWriter().sprites({spriteOne}), 101, green});
    cases.push_back({"a character's conversation palette", AnimShotWriter().characters({talker}), 120, cyan});
    cases.push_back({"a character without one", AnimShotWriter().characters({emptyRange}), 120, {}});
    cases.push_back({"an entry past the archive's end leaves the set's palette out too",
                     AnimShotWriter().backgrounds({pastTheEnd}), 5, {}});
    cases.push_back({"keep palette leaves the set's palette out", AnimShotWriter().backgrounds({kept}), 5, {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the previous case's player and clears the stack and palette, so only this case's
        // records can colour the display. Setting `player` to null keeps a later `TearDown` from
        // freeing it again.
        TearDown();
        player = nullptr;
        engine->activities().clear();
        const std::vector<uint8_t> black(256 * 4, 0);
        display->setPalette(black.data());
        play({c.shot.timing(10)});
        frame(10);
        const uint8_t* rgba = colour(c.colour);
        if (c.rgb.empty()) {
            EXPECT_EQ(rgba[0] | rgba[1] | rgba[2], 0) << int(rgba[0]) << "," << int(rgba[1]) << "," << int(rgba[2]);
        } else {
            EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[1], rgba[2]}), c.rgb);
            EXPECT_EQ(rgba[3], 255);
        }
    }
    // The set's own palette, copied in when nothing holds it back.
    TearDown();
    engine->activities().clear();
    // A shape list carrying its own palette, with no palette entry and no keep flag.
    play({AnimShotWriter().timing(10).backgrounds({withSetPalette})});
    frame(10);
    const HXPalette* setPalette = player->shots()[0]->backgrounds[0]->palette;
    ASSERT_NE(setPalette, nullptr);
    // All four bytes of entry 5 must equal the set palette's entry 5.
    EXPECT_EQ(0, std::memcmp(colour(5), setPalette->colors() + 5 * 4, 4));
    // The non-zero blue shows that the comparison above is not just black against black.
    EXPECT_NE(colour(5)[2], 0);
}

TEST_F(AnimationPlayerTest, TheFrameIsLetterboxedAndTextLinesNeedAKeyAnIndexAndAFont)
{
    struct Case {
        const char* what;
        std::string key;
        int8_t index;
        int8_t font;
        bool drawn;
    };
    // A text line is drawn only for a key the midgame texts have, an index within that key's texts
    // and an existing font place, 0 or 1.
    const Case cases[] = {
        {"the intro font", "MG01", 0, 0, true},
        {"the conversation font", "MG01", 1, 1, true},
        {"an index past the key's texts", "MG01", 2, 0, false},
        {"a negative index", "MG01", -1, 0, false},
        {"a key the texts do not have", "MG99", 0, 0, false},
        {"an empty key", "", 0, 0, false},
        {"a font place that does not exist", "MG01", 0, 2, false},
        {"a negative font", "MG01", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        player = nullptr;
        engine->activities().clear();
        AnimTextRecord text;
        text.midgameKey = c.key;
        text.textIndex = c.index;
        text.fontIndex = c.font;
        text.x = 60;
        text.y = 100;
        text.colour = 3;
        play({AnimShotWriter().timing(10).backgrounds({layer(2, 0, 0)}).texts({text})});
        frame(10);
        // Rows 0 to 22 and 152 to 199 are the black letterbox bands; rows 23 and 151 are the first
        // and last rows of the picture, which show the background's colour 30.
        for (int y : {0, 22, 152, 199}) EXPECT_EQ(pixel(5, y), 0) << "row " << y;
        for (int y : {23, 151}) EXPECT_EQ(pixel(5, y), 30) << "row " << y;
        // Any pixel in the picture that differs from the background counts as drawn text.
        size_t written = 0;
        for (int y = 23; y < 152; ++y)
            for (int x = 0; x < 320; ++x) written += pixel(x, y) != 30;
        EXPECT_EQ(written > 0, c.drawn) << written;
        // Looking up an unknown key adds it to the texts rather than failing.
        if (c.key == "MG99") {
            EXPECT_EQ(player->midgameTexts->texts.count("MG99"), 1u) << "the unknown key is added";
        }
    }
}

TEST_F(AnimationPlayerTest, TalkingCharactersEachStepTheSharedMouthOncePerTick)
{
    AnimCharacterRecord talker;
    talker.name = "SPEAKER";
    talker.talking = 1;
    AnimCharacterRecord silent = talker;
    silent.talking = 0;
    // Two of the three characters talk, so each tick steps the shared counter twice.
    play({AnimShotWriter().timing(100).characters({talker, silent, talker})});
    // A 10 ms frame is no tick, so nothing talks yet.
    frame(10);
    EXPECT_EQ(TKAnimationPlayer::mouthCounter, 0);
    frame(70);
    EXPECT_EQ(TKAnimationPlayer::mouthCounter, 2);
    // Four more ticks make ten steps in all, which the expectation below shows the counter wraps
    // at.
    for (int k = 0; k < 4; ++k) frame(70);
    EXPECT_EQ(TKAnimationPlayer::mouthCounter, 0) << "ten steps wrap to 0";
}

TEST_F(AnimationPlayerTest, AfterTheLastShotEverythingIsBackAtTheStart)
{
    AnimLayerRecord moving = layer(0, 10, 30);
    moving.endX = 100;
    moving.stepX = 5;
    AnimSpriteRecord walker = sprite(0, 50, 60, true);
    walker.endX = 100;
    walker.stepX = 2;
    walker.firstFrame = 3;
    // Shot 0 lasts two ticks; the background moves 5 per tick from 10, and the sprite loops
    // starting from its first frame of 3.
    play({AnimShotWriter().timing(2).backgrounds({moving}).sprites({walker}), AnimShotWriter().timing(1)});
    AnimationShot& first = *player->shots()[0];
    EXPECT_EQ(first.sprites[0]->currentFrame, 1) << "a list starts its sprites at frame 1";
    frame();
    EXPECT_EQ(first.backgrounds[0]->currentX, 15);
    // The second tick ends shot 0, which is put back at its start positions and first frame before
    // shot 1 plays.
    frame();  // shot 0 ends and goes back to its start
    EXPECT_EQ(player->shotIndex, 1);
    EXPECT_EQ(first.backgrounds[0]->currentX, 10);
    EXPECT_EQ(first.sprites[0]->currentX, 50);
    EXPECT_EQ(first.sprites[0]->currentFrame, 3) << "back at its first frame";
    frame();  // shot 1 ends, and with it the list
    EXPECT_EQ(engine->stops, 1);
    EXPECT_EQ(player->shotIndex, 0);
    EXPECT_EQ(player->tickCounter, 1);
    EXPECT_EQ(first.backgrounds[0]->currentX, 10);
}

TEST_F(AnimationPlayerTest, AnEmptyListEndsThePlayerWithoutDrawing)
{
    play({});
    // Filled first, so any drawing by the player would show.
    display->surface().fill(99);
    // With no shots, the first frame asks the engine to stop and draws nothing.
    player->runFrame();
    EXPECT_EQ(engine->stops, 1);
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(pixel(0, 0), 99);
    EXPECT_EQ(pixel(319, 199), 99);
}

TEST_F(AnimationPlayerTest, AReplacedListPlaysFromItsFirstShot)
{
    play({AnimShotWriter().timing(5), AnimShotWriter().timing(5)});
    frame();
    frame();
    AnimSpriteRecord late = sprite(0, 0, 0, true);
    late.firstFrame = 2;
    const std::string path = assets.writeAnim("MG33.IFF", animFile({AnimShotWriter().timing(1).sprites({late}),
                                                                     AnimShotWriter().timing(1)}));
    AnimationShotList midgame;
    TKAnimationArchive reader;
    // Parsed straight into a list that the player then takes over.
    reader.parseFile(path, midgame);
    // Moved away from 0 to show that replacing the list rewinds the index.
    player->shotIndex = 1;
    player->replaceShots(std::move(midgame));
    EXPECT_EQ(player->shots().size(), 2u);
    EXPECT_EQ(player->shotIndex, 0);
    EXPECT_EQ(player->tickCounter, 1);
    // Sprites in the new list start at frame 1, as at the start of any list, even though this
    // one's first frame is 2.
    EXPECT_EQ(player->shots()[0]->sprites[0]->currentFrame, 1);
}

TEST_F(AnimationPlayerTest, RecordsFarOffTheFrameAreClipped)
{
    // Shape 2 fills the whole screen. At (-100, -50) its visible part ends at x 219 and y 149; the
    // record at (32767, -32768) lies wholly off screen; the sprite at (316, 148) is cut at the
    // right edge.
    AnimLayerRecord left = layer(2, -100, -50);
    AnimLayerRecord far = layer(2, 32767, -32768);
    AnimSpriteRecord edge = sprite(0, 316, 148, false);
    AnimLayerRecord runaway = layer(0, 0, 0);
    runaway.endX = 1;
    runaway.stepX = 32767;  // never meets its end
    play({AnimShotWriter().timing(100000).backgrounds({left, far, runaway}).sprites({edge})});
    frame();
    EXPECT_EQ(pixel(219, 149), 30);
    EXPECT_EQ(pixel(220, 100), 0);
    EXPECT_EQ(pixel(317, 149), 12) << "frame 2 after the first tick";
    AnimationLayer& r = *player->shots()[0]->backgrounds[2];
    // One more step of 32767 takes X past the largest int, so the expected position is negative.
    r.currentX = 2147483600;
    frame();
    EXPECT_LT(r.currentX, 0) << "the position wraps instead of overflowing";
}

TEST_F(AnimationPlayerTest, DrawingAFrameAllocatesNothing)
{
    AnimTextRecord text;
    text.midgameKey = "MG01";
    text.x = 60;
    text.y = 100;
    AnimCharacterRecord talker;
    talker.name = "SPEAKER";
    talker.talking = 1;
    talker.paletteEntry = 1;
    AnimLayerRecord coloured = layer(0, 10, 30);
    coloured.palettePath = palettes;
    coloured.paletteEntry = 0;
    // One shot using every kind of record, lasting 1000 ticks, so it cannot end during the counted
    // frames.
    play({AnimShotWriter()
              .timing(1000, 4)
              .sound(AnimationAssets::voicePath, 0)
              .backgrounds({layer(2, 0, 0), coloured, layer(1, 50, 50)})
              .characters({talker})
              .sprites({sprite(0, 40, 40, true), sprite(3, 90, 90, false)})
              .foregrounds({layer(0, 120, 60)})
              .texts({text})});
    // The first frame is drawn before counting starts, so any set-up on the first frame is not
    // counted.
    frame();
    countingAllocations = true;
    // Alternating 10 ms and 70 ms frames mixes frames without a tick with frames that tick.
    for (int k = 0; k < 20; ++k) frame(k % 2 ? 70 : 10);
    countingAllocations = false;
    EXPECT_EQ(allocations.load(), 0u);
    // The count sees allocations at all.
    countingAllocations = true;
    ::operator delete(::operator new(4));
    countingAllocations = false;
    EXPECT_EQ(allocations.load(), 1u);
}

} // namespace
