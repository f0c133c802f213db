/*
 * Tests TKScene against scenes built in memory: SceneSource packs shape and palette archive
 * entries plus option-screen and gameflow records, and each test builds a scene from them, renders
 * frames and reads the paletted surface, the display palette or the recorded clicks. The fixture's
 * build() must run before spriteWithId, frameAfter or pixel, because they go through the scene it
 * makes. The display and the GameState are singletons shared by every test, so SetUp clears the
 * surface and tests that depend on career flags set them before building. The clock is manual, so
 * frameAfter alone decides how much time each rendered frame sees.
 */
#include "frontend/TKScene.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"
#include "support/AnimWriter.h"
#include "support/MountedData.h"
#include "support/MusicData.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/SceneSource.h"
#include "support/ShapeListWriter.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKScene_test {

using namespace vftest;

namespace {

// Screen 40 is both the option screen's id and, unless a test passes another, the gameflow scene's
// id, so build() finds the matching pair.
constexpr uint8_t kMission = 1;
constexpr uint8_t kScreen = 40;

// Shapes archive entries.
constexpr uint8_t kCyclingLayer = 1;  // three frames, colours 11, 12, 13 at (0, 0)
constexpr uint8_t kStillLayer = 2;    // one 20x20 frame of colour 20
// The first box is a 1x1 placeholder in colour 255: gameflow sprites drop it (two shapes left),
// while makeSprite keeps it (three shapes).
constexpr uint8_t kSpriteArt = 3;     // a placeholder, then two boxes at (100, 50)
constexpr uint8_t kListArt = 4;       // a shape list of one box
// Palette archive entries.
constexpr uint8_t kBackRange = 0;
// Both palette entries are named on screen 40: the background's in its background pair, the
// foreground's in its foreground pair.
constexpr uint8_t kForeRange = 1;

// A 5x5 box in colour 30 whose top-left corner (100, 50) is the pixel the drawing test reads; the
// next shape in the same entry is the same box in colour 31.
constexpr Box kSpriteBox{100, 50, 5, 5, 30};

// Every option sprite starts on the sprite art with no hit area; callers add a rect, a quad, a
// label or the click flag.
OptionsSpec::Sprite optionSprite(uint8_t id)
{
    OptionsSpec::Sprite sprite;
    sprite.id = id;
    sprite.shapeEntry = kSpriteArt;
    return sprite;
}

// Screen 40: two background layers (the still one below), palette ranges
// for both groups, and foreground sprites of every hit-area kind.
OptionsSpec screenSpec()
{
    OptionsSpec::Screen screen;
    screen.id = kScreen;
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{kBackRange, 0},
                                                {{kStillLayer, 0}, {kCyclingLayer, 0}}};
    OptionsSpec::Foreground fore;
    fore.palette = OptionsSpec::Pair{kForeRange, 0};
    // The rect holds two corners: {10, 20, 40, 60} is expected back as x 10, y 20, width 30,
    // height 40.
    OptionsSpec::Sprite rect = optionSprite(5);
    rect.rect = std::array<uint16_t, 4>{10, 20, 40, 60};
    rect.label = "Hangar";
    OptionsSpec::Sprite quad = optionSprite(6);
    quad.quad = std::array<uint16_t, 8>{1, 2, 30, 4, 28, 40, 3, 38};
    OptionsSpec::Sprite both = optionSprite(7);
    both.rect = std::array<uint16_t, 4>{200, 100, 210, 150};
    both.quad = std::array<uint16_t, 8>{0, 0, 9, 0, 9, 9, 0, 9};
    both.label = "Both";
    // No rect, no quad, no label and list art instead of a PAK: the sprite that must get no
    // callback and a null label.
    OptionsSpec::Sprite bare = optionSprite(8);
    bare.shapeEntry = kListArt;
    // The click flag puts the frames in mode 1 at frame 1; with a sequence as well (next sprite)
    // the frame starts at 0 and a frame list is built.
    OptionsSpec::Sprite click = optionSprite(9);
    click.rect = std::array<uint16_t, 4>{0, 0, 5, 5};
    click.click = true;
    OptionsSpec::Sprite sequence = optionSprite(10);
    sequence.rect = std::array<uint16_t, 4>{0, 0, 5, 5};
    sequence.click = true;
    sequence.sequence = {1, 2, 1};
    fore.sprites = {rect, quad, both, bare, click, sequence};
    screen.foreground = fore;
    OptionsSpec spec;
    spec.screens.push_back(screen);
    return spec;
}

// Each sprite gets a second byte of id + 100 and a first effect whose value is the id, so tests
// can tell which record's data reached a sprite or a callback.
GameFlowSpec::Sprite flowSprite(uint8_t id, GameFlowSpec::Pairs requirements = {})
{
    GameFlowSpec::Sprite sprite;
    sprite.id = id;
    sprite.second = static_cast<uint8_t>(id + 100);
    sprite.effects = {{3, id}, {7, 1}};
    sprite.requirements = std::move(requirements);
    return sprite;
}

// One mission with one scene listing the given sprites in order; an empty list gives a scene with
// only the backgrounds.
GameFlowSpec flowSpec(uint8_t sceneId, std::vector<GameFlowSpec::Sprite> sprites)
{
    GameFlowSpec::Mission mission;
    mission.id = kMission;
    mission.scenes.push_back(GameFlowSpec::Scene{sceneId, 0, std::move(sprites)});
    GameFlowSpec spec;
    spec.missions.push_back(mission);
    return spec;
}

// The cycling layer's three 4x4 frames cover (0, 0) to (3, 3) only, so a pixel at (10, 10) shows
// the still layer alone.
std::map<size_t, std::vector<uint8_t>> shapeEntries()
{
    return {
        {kCyclingLayer, boxShapes({{0, 0, 4, 4, 11}, {0, 0, 4, 4, 12}, {0, 0, 4, 4, 13}})},
        {kStillLayer, boxShapes({{0, 0, 20, 20, 20}})},
        {kSpriteArt, boxShapes({{0, 0, 1, 1, 255}, kSpriteBox, {100, 50, 5, 5, 31}})},
        // With a palette, so that the list cannot pass for a PAK.
        {kListArt, ShapeListWriter()
                       .shape(boxShape({0, 0, 3, 3, 40}))
                       .palette(PaletteWriter().palt(PaletteWriter::uniform(1, 2, 3)).paltForm())
                       .build()},
    };
}

// The background range sets colours 64 to 66; the foreground range sets 65
// and declares a second colour its entry does not hold, and the entry after
// it holds bytes that must not be read as that colour.
std::map<size_t, std::vector<uint8_t>> paletteEntries()
{
    // The foreground range declares two colours from 65; dropping the last three bytes leaves only
    // the first whole, and the entry after it is twelve bytes of 63 that must not be taken for the
    // second.
    std::vector<uint8_t> fore = paletteRange(65, {40, 40, 40, 50, 50, 50});
    fore.resize(fore.size() - 3);
    return {
        {kBackRange, paletteRange(64, {10, 10, 10, 20, 20, 20, 30, 30, 30})},
        {kForeRange, fore},
        {2, std::vector<uint8_t>(12, 63)},
    };
}

// The display palette has four bytes per colour; only the first three are compared.
std::array<uint8_t, 3> rgb(const uint8_t* palette, int index)
{
    return {palette[4 * index], palette[4 * index + 1], palette[4 * index + 2]};
}

// Holds one scene and its source at a time; each build() replaces both, so pointers taken earlier
// from list or spriteWithId belong to the previous scene.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a manual clock, time moves only through frameAfter or Clock::advanceMs, which makes
        // animation steps repeatable.
        Clock::setManual(true);
        // The display is a singleton, so a previous test's pixels would otherwise still be there.
        display->surface().fill(0);
    }

    void build(std::vector<GameFlowSpec::Sprite> sprites, uint8_t sceneId = kScreen,
               OptionsSpec options = screenSpec())
    {
        source = std::make_unique<SceneSource>(shapeEntries(), 8, paletteEntries(), 4, options,
                                               flowSpec(sceneId, std::move(sprites)));
        scene = std::make_unique<TKScene>(&source->shapes, &source->palettes);
        OptionScreen* screen = source->screen(kScreen);
        ASSERT_NE(screen, nullptr);
        GameFlowScene* record = source->scene(kMission, sceneId);
        ASSERT_NE(record, nullptr);
        // Records each click's effect list pointer and sprite id in order, so tests compare them
        // with the gameflow record's own pointers.
        list = scene->init(record, screen, [this](std::vector<EFCT*>* effects, uint8_t id) {
            clicks.emplace_back(effects, id);
        });
    }

    // Matches on the animation's gameflow sprite id rather than the sprite's own id; returns null
    // when no sprite has frames with that id.
    AnimatedSprite* spriteWithId(uint8_t id)
    {
        for (AnimatedSprite* sprite : scene->sprites)
            if (sprite->animation && sprite->animation->spriteId == id) return sprite;
        return nullptr;
    }

    // The frame after `ms` more milliseconds, drawn on a cleared surface.
    void frameAfter(double ms)
    {
        Clock::advanceMs(ms);
        display->surface().fill(0);
        scene->render();
    }

    // The surface is row-major at PalettedDisplay::kWidth bytes per row, one palette index per
    // pixel.
    uint8_t pixel(int x, int y) { return display->surface().pixels()[y * PalettedDisplay::kWidth + x]; }

    PalettedDisplay* display = PalettedDisplay::instance();
    std::unique_ptr<SceneSource> source;
    std::unique_ptr<TKScene> scene;
    // Set from init's result; the first test checks that it is the scene's own sprites vector.
    std::vector<AnimatedSprite*>* list = nullptr;
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> clicks;
};

TEST_F(SceneTest, OneSpritePerGameflowSpriteWithTheHitAreaOfItsOptionSprite)
{
    OutputCapture out;
    // Sprite 99 has no option sprite on screen 40: init prints a message and skips it, so five
    // gameflow sprites give four scene sprites.
    build({flowSprite(5), flowSprite(6), flowSprite(99), flowSprite(7), flowSprite(8)});
    out.stop();
    EXPECT_NE(out.out().find("99, ID Sprite not found !!\n"), std::string::npos) << out.out();
    ASSERT_EQ(list, &scene->sprites);
    ASSERT_EQ(list->size(), 4u);

    struct Expected {
        uint8_t id;
        std::optional<std::array<int32_t, 4>> rect;  // x, y, width, height
        std::vector<std::pair<int32_t, int32_t>> polygon;
        const char* label;  // null: none
    };
    // Rows follow the scene's sprite order, which is the gameflow order minus sprite 99.
    const Expected table[] = {
        {5, std::array<int32_t, 4>{10, 20, 30, 40}, {}, "Hangar"},
        // The corners in the order the reader stores them.
        {6, std::nullopt, {{1, 2}, {28, 40}, {3, 38}, {30, 4}}, ""},
        {7, std::array<int32_t, 4>{200, 100, 10, 50}, {{1, 0}, {9, 9}, {1, 9}, {9, 0}}, "Both"},
        {8, std::nullopt, {}, nullptr},
    };
    const GameFlowScene* record = source->scene(kMission, kScreen);
    for (size_t i = 0; i < std::size(table); ++i) {
        const Expected& want = table[i];
        SCOPED_TRACE(int{want.id});
        const AnimatedSprite* sprite = (*list)[i];
        ASSERT_NE(sprite->animation, nullptr);
        const SpriteFrames& frames = *sprite->animation;
        EXPECT_EQ(sprite->id, want.id);
        EXPECT_EQ(frames.spriteId, want.id);
        EXPECT_EQ(frames.secondInfoByte, want.id + 100);
        // Record index 2 is sprite 99, which made no sprite, so scene sprites from the third on
        // line up with the record one place later.
        EXPECT_EQ(frames.effects, record->sprites[i < 2 ? i : i + 1]->effects);
        EXPECT_TRUE(sprite->visible);
        if (want.rect) {
            EXPECT_EQ((std::array<int32_t, 4>{sprite->x, sprite->y, sprite->width, sprite->height}), *want.rect);
            ASSERT_NE(frames.rect, nullptr);
        } else {
            EXPECT_EQ(frames.rect, nullptr);
            EXPECT_EQ(sprite->width, 0);
        }
        std::vector<std::pair<int32_t, int32_t>> corners;
        if (sprite->polygon)
            for (const PolygonPoint* p : *sprite->polygon) corners.emplace_back(p->x, p->y);
        EXPECT_EQ(corners, want.polygon);
        EXPECT_EQ(frames.polygon, sprite->polygon);
        if (want.label) {
            ASSERT_NE(sprite->label, nullptr);
            EXPECT_EQ(*sprite->label, want.label);
            // A sprite with a label or a hit area gets a callback; only the bare list-art sprite
            // gets none.
            EXPECT_TRUE(sprite->callback);
        } else {
            EXPECT_EQ(sprite->label, nullptr);
            EXPECT_FALSE(sprite->callback) << "a sprite without hit area takes no clicks";
        }
    }
}

TEST_F(SceneTest, SpriteFramesStartFromTheShapesAndClickOrSequenceChunks)
{
    build({flowSprite(5), flowSprite(8), flowSprite(9), flowSprite(10)});
    struct Expected {
        uint8_t id;
        uint8_t shapeIndex;
        size_t shapes;  // after the placeholder went
        uint8_t mode;
        uint8_t frame;
        bool sequence;
    };
    // Sprites 9 and 10 are the click sprites: 9 starts at frame 1 with no frame list, and 10,
    // having a sequence, starts at 0 with one.
    const Expected table[] = {
        {5, kSpriteArt, 2, 0, 0, false},
        {8, kListArt, 2, 0, 0, false},  // the list's first blank went; its box and palette blank stay
        {9, kSpriteArt, 2, 1, 1, false},
        {10, kSpriteArt, 2, 1, 0, true},
    };
    for (const Expected& want : table) {
        SCOPED_TRACE(int{want.id});
        const AnimatedSprite* sprite = spriteWithId(want.id);
        ASSERT_NE(sprite, nullptr);
        const SpriteFrames& frames = *sprite->animation;
        EXPECT_EQ(frames.shapeIndex, want.shapeIndex);
        ASSERT_NE(frames.shapes, nullptr);
        EXPECT_EQ(frames.shapes->count(), want.shapes);
        EXPECT_EQ(frames.mode, want.mode);
        EXPECT_EQ(frames.frameIndex, want.frame);
        EXPECT_EQ(frames.frames != nullptr, want.sequence);
        EXPECT_EQ(frames.clickAnimationRunning, 0);
    }
}

TEST_F(SceneTest, AClickHandsTheSpritesEffectListAndIdToTheCallback)
{
    build({flowSprite(5), flowSprite(7), flowSprite(9)});
    const GameFlowScene* record = source->scene(kMission, kScreen);

    // Sprites without the click flag call back at once with their record's effect list, in the
    // order they are clicked.
    spriteWithId(7)->click();
    spriteWithId(5)->click();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(record->sprites[1]->effects, uint8_t{7}));
    EXPECT_EQ(clicks[1], std::make_pair(record->sprites[0]->effects, uint8_t{5}));
    ASSERT_NE(clicks[1].first, nullptr);
    EXPECT_EQ((*clicks[1].first)[0]->value, 5);

    // The click animation plays first; the callback comes from the frames.
    clicks.clear();
    spriteWithId(9)->click();
    EXPECT_TRUE(clicks.empty());
    // Sprite 9 has the click flag, so its callback fires from render once its click animation has
    // run; up to ten 140 ms frames are allowed.
    for (int frame = 0; frame < 10 && clicks.empty(); ++frame) frameAfter(140);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks[0], std::make_pair(record->sprites[2]->effects, uint8_t{9}));
}

TEST_F(SceneTest, RequirementsOnTheCareerFlagsDecideVisibilityOnceAtInit)
{
    struct Case {
        const char* name;
        std::unordered_map<uint8_t, bool> flags;
        GameFlowSpec::Pairs requirements;
        bool visible;
    };
    // As the cases show: kind 1 hides the sprite on a false flag, kind 0 does not, kind 3 joins
    // with the result so far (a false result stays false, a true one stays true), and requirements
    // on flags missing from the map, or on an empty map, are passed over.
    const Case cases[] = {
        {"no requirements", {{4, false}}, {}, true},
        {"kind 1 on a false flag", {{4, false}}, {{1, 4}}, false},
        {"kind 1 on a true flag", {{4, true}}, {{1, 4}}, true},
        {"kind 0 on a false flag", {{4, false}}, {{0, 4}}, true},
        {"empty flag map skips every record", {}, {{1, 4}, {1, 5}}, true},
        {"AND stops on false", {{4, false}, {5, true}}, {{1, 4}, {3, 5}}, false},
        {"OR keeps a true result", {{4, true}, {5, false}}, {{3, 4}, {1, 5}}, true},
        {"unknown flag skipped", {{5, true}}, {{1, 4}, {1, 5}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState::instance()->gameflowFlags = c.flags;
        build({flowSprite(5, c.requirements)});
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ((*list)[0]->visible, c.visible);
        // A flag changed while the scene shows changes nothing.
        GameState::instance()->gameflowFlags[4] = !GameState::instance()->gameflowFlags[4];
        frameAfter(10);
        EXPECT_EQ((*list)[0]->visible, c.visible);
    }
}

TEST_F(SceneTest, HiddenSpritesAreNotDrawnVisibleOnesAreDrawnOverTheLayers)
{
    GameState::instance()->gameflowFlags = {{4, false}};
    // Sprite 7 is hidden by its requirement on the false flag 4 and shares sprite 5's art and
    // place, so the box pixel comes from sprite 5 alone.
    build({flowSprite(5), flowSprite(7, {{1, 4}})});
    frameAfter(10);
    EXPECT_EQ(pixel(kSpriteBox.x, kSpriteBox.y), kSpriteBox.colour);
    // (5, 5) lies outside the 4x4 cycling layer, so it shows the still layer below.
    EXPECT_EQ(pixel(5, 5), 20) << "still layer";

    spriteWithId(5)->visible = false;
    frameAfter(10);
    // With sprite 5 hidden too, nothing covers the box pixel on the cleared surface.
    EXPECT_EQ(pixel(kSpriteBox.x, kSpriteBox.y), 0);
}

TEST_F(SceneTest, BackgroundLayersCycleOneFramePerAnimationStepAndAStillLayerStays)
{
    build({});
    ASSERT_EQ(scene->backgrounds.size(), 2u);
    EXPECT_EQ(scene->backgrounds[0]->shapes->count(), 1u);
    EXPECT_EQ(scene->backgrounds[1]->shapes->count(), 3u);

    // The first step falls more than 12 ticks after the scene's start time.
    std::vector<int> cycling, still;
    // Steps need more than 12 whole ticks: 120 ms after one is not enough.
    const double gaps[] = {300, 130, 10, 110, 10, 130, 130};
    for (double gap : gaps) {
        frameAfter(gap);
        cycling.push_back(pixel(0, 0));
        still.push_back(pixel(10, 10));
    }
    EXPECT_EQ(cycling, (std::vector<int>{11, 12, 13, 13, 13, 11, 12}));
    EXPECT_EQ(still, std::vector<int>(std::size(gaps), 20));
}

TEST_F(SceneTest, TheForegroundRangeOverridesTheBackgroundRangeEveryFrame)
{
    build({});
    frameAfter(10);
    // Palette bytes are 6-bit values scaled by 255/63 with truncation: the background's 10 at 64
    // shows as 40, the foreground's 40 at 65 as 161 instead of the background's 20 (which would
    // give 80), and 30 at 66 as 121.
    const uint8_t* shown = display->palette();
    EXPECT_EQ(rgb(shown, 64), (std::array<uint8_t, 3>{40, 40, 40}));
    EXPECT_EQ(rgb(shown, 65), (std::array<uint8_t, 3>{161, 161, 161}));
    // The foreground entry ends before its second colour: the background's
    // stays, and the next entry's bytes are not read.
    EXPECT_EQ(rgb(shown, 66), (std::array<uint8_t, 3>{121, 121, 121}));

    // Clearing the red byte of colour 65 in the scene's palette copy; the next frame must show 161
    // again because the foreground range is applied on each render.
    scene->palette[4 * 65] = 0;  // drawn over by something else
    frameAfter(10);
    EXPECT_EQ(rgb(display->palette(), 65), (std::array<uint8_t, 3>{161, 161, 161}));
}

TEST_F(SceneTest, MissingPaletteAndShapeEntriesLeaveTheSceneBlankInsteadOfFailing)
{
    OptionsSpec spec = screenSpec();
    // Entries 200, 201, 250 and 240 are absent from both archives.
    spec.screens[0].background = OptionsSpec::Background{OptionsSpec::Pair{200, 0}, {{250, 0}}};
    spec.screens[0].foreground->palette = OptionsSpec::Pair{201, 0};
    spec.screens[0].foreground->sprites[0].shapeEntry = 240;
    build({flowSprite(5)}, kScreen, spec);
    EXPECT_FALSE(scene->backgroundPalette);
    EXPECT_FALSE(scene->foregroundPalette);
    ASSERT_EQ(scene->backgrounds.size(), 1u);
    // A missing layer entry still gives a background, but with an empty shape set, so rendering
    // draws nothing and does not fail.
    EXPECT_EQ(scene->backgrounds[0]->shapes->count(), 0u);
    frameAfter(200);
    frameAfter(200);
    EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(SceneTest, LoadShapeSetReadsANestedPakOrAShapeList)
{
    build({});
    const OwnedShapeSet nested = scene->loadShapeSet(kCyclingLayer);
    EXPECT_EQ(nested->count(), 3u);
    // Entry 1 is a nested PAK: three shapes whose source indexes are their positions in it.
    EXPECT_EQ(nested->sourceIndex, (std::vector<uint8_t>{0, 1, 2}));
    const OwnedShapeSet list = scene->loadShapeSet(kListArt);
    ASSERT_EQ(list->count(), 3u);  // a blank, the box, the blank after the palette
    EXPECT_EQ(list->palettes.size(), 1u);
    EXPECT_EQ(list->getShape(1)->width(), 3);
    // An absent entry gives an empty set rather than null.
    EXPECT_EQ(scene->loadShapeSet(200)->count(), 0u);
}

TEST_F(SceneTest, MakeSpriteBuildsABareSpriteFromTheForeground)
{
    build({});
    // Unlike init, makeSprite gives no callback, no effect or requirement list and keeps the
    // placeholder shape; an id with no option sprite gives null.
    AnimatedSprite* sprite = scene->makeSprite(5);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->id, 5);
    EXPECT_FALSE(sprite->callback);
    EXPECT_EQ(*sprite->label, "Hangar");
    EXPECT_EQ(sprite->width, 30);
    ASSERT_NE(sprite->animation, nullptr);
    EXPECT_EQ(sprite->animation->spriteId, 5);
    EXPECT_EQ(sprite->animation->effects, nullptr);
    EXPECT_EQ(sprite->animation->requirements, nullptr);
    EXPECT_EQ(sprite->animation->shapes->count(), 3u) << "the placeholder stays";
    EXPECT_EQ(scene->makeSprite(77), nullptr);
    EXPECT_TRUE(scene->sprites.empty()) << "the caller appends it";
}

TEST_F(SceneTest, TheScreensTuneIsAskedForEveryFrameWithoutRestarting)
{
    const std::vector<uint8_t> first = noteTune(50, 100, true);
    const std::vector<uint8_t> second = noteTune(60, 100, true);
    // Two one-note tunes form gameflow set 1; tuneModifier is set to 1 before the screen's tune
    // pair is read.
    MusicTrack tracks[2] = {{first.data(), first.size()}, {second.data(), second.size()}};
    auto store = std::make_unique<HXMusic>(AssetManager::instance());
    store->gameflowSets[1] = {&tracks[0], &tracks[1]};
    HXMixer mixer;
    mixer.prepareMusic(std::move(store), 44100, HXMixer::kFormatS16, 2);
    GameState::instance()->tuneModifier = 1;

    struct Case {
        uint8_t tune;
        size_t starts;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}}) {
        SCOPED_TRACE(int{c.tune});
        OptionsSpec spec = screenSpec();
        spec.screens[0].tune = OptionsSpec::Pair{c.tune, 0};
        build({}, kScreen, spec);
        scene->mixer = &mixer;
        // Music is stopped and the log length noted, so only starts during the five frames below
        // are counted.
        mixer.stopMusic(false);
        const size_t before = mixer.eventLog().size();
        for (int frame = 0; frame < 5; ++frame) frameAfter(20);
        size_t starts = 0;
        const std::vector<MusicEvent> log = mixer.eventLog();
        for (size_t i = before; i < log.size(); ++i) starts += log[i].type == MusicEvent::TuneStarted;
        // Tune 1 starts once over five frames although it is asked for on each, and tune 2 starts
        // nothing and leaves the music off.
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(mixer.isMusicActive(), c.starts > 0);
    }
}

// Scene 107 shows the chick from its 1001st frame: shapes 0 to 8, one per
// animation step, holding 8.
TEST_F(SceneTest, SceneOneHundredSevenShowsTheChickAfterAThousandFrames)
{
    std::vector<Box> chick;
    // Nine 30x30 boxes in colours 151 to 159 at the origin; the list's leading blank makes shape k
    // show colour 150 + k.
    for (uint8_t c = 1; c <= 9; ++c) chick.push_back({0, 0, 30, 30, static_cast<uint8_t>(150 + c)});
    TreWriter tre;
    tre.file(TKScene::kChickShapesPath, boxShapeList(chick));
    MountedData data(tre);

    build({}, 107);
    ASSERT_NE(scene->chickShapes, nullptr);
    // The thousandth frame comes with an animation step, the next without.
    for (int frame = 0; frame < 1000; ++frame) {
        // Frame 999 gets 130 ms, so an animation step falls on the thousandth frame, and the chick
        // must still not show.
        frameAfter(frame == 999 ? 130 : 1);
        ASSERT_EQ(pixel(25, 25), 0) << frame;
    }
    // Shape 0 is the list's blank; then one shape per step.
    std::vector<int> shown;
    // The 1001st frame, only 1 ms later, shows shape 0, the blank; each later 130 ms frame moves
    // one shape on, up to shape 8 (colour 158), which then holds.
    frameAfter(1);
    shown.push_back(pixel(25, 25));
    for (int step = 0; step < 10; ++step) {
        frameAfter(130);
        shown.push_back(pixel(25, 25));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 151, 152, 153, 154, 155, 156, 157, 158, 158, 158}));
}

TEST_F(SceneTest, SceneOneHundredSevenWithoutTheChickFileHasNoChick)
{
    TreWriter tre;
    tre.file("..\\..\\DATA\\MIDGAMES\\OTHER.SHP", boxShapeList({{0, 0, 1, 1, 1}}));
    MountedData data(tre);
    build({}, 107);
    EXPECT_EQ(scene->chickShapes, nullptr);
    // 1100 renders cross the thousand-frame point with no chick shapes loaded.
    for (int frame = 0; frame < 1100; ++frame) scene->render();
}

// A subclass that rebuilds its list from a click callback fired inside the
// sprite walk, and records its own release.
class RebuildingScene : public TKScene {
public:
    // The Release helper's destructor sets the caller's flag, so the test can tell whether
    // deleting through a TKScene pointer ran this subclass's destructor.
    RebuildingScene(PakArchive* shapes, PakArchive* palettes, bool* released)
        : TKScene(shapes, palettes), released_(std::make_shared<Release>(released))
    {
    }

    // Ignores the click callback: every sprite's callback comes from rebuild instead.
    std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback) override
    {
        gameflowScene = scene;
        optionScreen = screen;
        rebuild();
        return &sprites;
    }

    // Clears and refills the sprite list; each new sprite's callback calls rebuild again, so a
    // click rebuilds the list while render is walking it.
    void rebuild()
    {
        ++rebuilds;
        clearSprites();
        for (uint8_t id : {uint8_t{9}, uint8_t{5}}) {
            AnimatedSprite* sprite = makeSprite(id);
            sprite->callback = [this](std::vector<EFCT*>*, uint8_t) { rebuild(); };
            sprites.push_back(sprite);
        }
    }

    int rebuilds = 0;

private:
    struct Release {
        explicit Release(bool* flag) : flag(flag) {}
        ~Release() { *flag = true; }
        bool* flag;
    };
    std::shared_ptr<Release> released_;
};

TEST_F(SceneTest, ARebuildFromACallbackDuringRenderEndsTheWalkAndDeletingThroughTheBaseReleasesTheSubclass)
{
    source = std::make_unique<SceneSource>(shapeEntries(), 8, paletteEntries(), 4, screenSpec(),
                                           flowSpec(kScreen, {}));
    bool released = false;
    TKScene* scene = new RebuildingScene(&source->shapes, &source->palettes, &released);
    auto* rebuilding = static_cast<RebuildingScene*>(scene);
    // The init override returns the subclass's sprites vector; sprite 9, first in it, is the one
    // with the click flag.
    std::vector<AnimatedSprite*>* sprites = scene->init(source->scene(kMission, kScreen), source->screen(kScreen), {});
    AnimatedSprite* clicked = (*sprites)[0];
    clicked->click();
    // Sprite 9's callback fires from render after its click animation, so frames run until a
    // second rebuild is seen, at most ten.
    for (int frame = 0; frame < 10 && rebuilding->rebuilds == 1; ++frame) scene->render(), Clock::advanceMs(140);
    EXPECT_EQ(rebuilding->rebuilds, 2);
    EXPECT_EQ(sprites->size(), 2u);
    // The list now holds freshly made sprites, not the one clicked.
    EXPECT_NE((*sprites)[0], clicked);
    // The clicked sprite is still readable after its callback (its label
    // is drawn by the gameflow screen).
    EXPECT_EQ(clicked->animation->spriteId, 9);
    scene->render();

    // Deleted through the base pointer; the released flag shows the subclass's members were
    // destroyed too.
    delete scene;
    EXPECT_TRUE(released);
}

} // namespace

}  // namespace TKScene_test
