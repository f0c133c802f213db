#include "frontend/TKShot.h"

#include "data/HXPalette.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "engine/MouseCursor.h"
#include "support/OutputCapture.h"
#include "support/ShotAssets.h"
#include "support/ShotHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// Shots of the file every test reads: an animated layer over a still one,
// three layers with two palettes, a still, the full-frame still, a shot of
// missing and present entries, and one of missing entries only.
OptionsSpec shots()
{
    OptionsSpec spec;
    spec.shots = {optionShot(1, {0, 1}, {0, 1}),     optionShot(2, {1, 3, 2}, {2, 3}),
                  optionShot(3, {1}, {}),            optionShot(4, {4, 141}, {}),
                  optionShot(5, {200, 1}, {99, 4}), optionShot(6, {200, 201}, {})};
    return spec;
}

class ShotTest : public ShotHarness {
protected:
    TKShot* play(uint8_t id)
    {
        OutputCapture quiet;
        data = std::make_unique<ShotAssets>(shots());
        shot = open(new TKShot());
        shot->setShotId(id);
        return shot;
    }

    // One frame, `ms` milliseconds of the clock after the last (more than 120
    // is a tick).
    void frame(double ms = 130)
    {
        step(ms);
        shot->runFrame();
    }

    std::unique_ptr<ShotAssets> data;
    TKShot* shot = nullptr;
};

TEST_F(ShotTest, InitReadsTheOptionFileAndBothArchives)
{
    play(1);
    EXPECT_EQ(shot->options.shots.size(), 6u);
    EXPECT_EQ(shot->shapeArchive.getNumEntries(), 144u);
    EXPECT_EQ(shot->paletteArchive.getNumEntries(), 24u);
    ASSERT_EQ(shot->layers.size(), 2u);
    EXPECT_EQ(shot->layers[0].shapeSet->count(), 4u);
    EXPECT_EQ(shot->layers[1].shapeSet->count(), 1u);
    EXPECT_EQ(shot->layers[0].frame, 0);
    ASSERT_EQ(shot->layerPalettes.size(), 2u);
    EXPECT_EQ(shot->layerPalettes[0], shot->paletteArchive.getEntry(0));
    EXPECT_EQ(shot->layerPalettes[1], shot->paletteArchive.getEntry(1));
}

TEST_F(ShotTest, ShapeSetsComeFromAPakOrElseFromAShapeList)
{
    play(1);
    struct Case {
        size_t entry;
        bool exists;
        size_t shapes;
        std::vector<uint8_t> sourceIndex;
        size_t palettes;
    };
    const Case cases[] = {
        {0, true, 4, {0, 1, 2, 3}, 0},  // a PAK: one shape per entry
        {2, true, 3, {0}, 1},           // a shape list: blank, its shape, palette and blank
        {5, true, 1, {}, 0},            // an empty entry reads as an empty shape list
        {144, false, 0, {}, 0},         // past the archive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        OutputCapture quiet;
        const OwnedShapeSet set = shot->loadShapeSet(c.entry);
        ASSERT_EQ(set != nullptr, c.exists);
        if (!set) continue;
        EXPECT_EQ(set->count(), c.shapes);
        EXPECT_EQ(set->sourceIndex, c.sourceIndex);
        EXPECT_EQ(set->palettes.size(), c.palettes);
    }
}

TEST_F(ShotTest, TicksNeedMoreThanTwelveHundredthsOfASecond)
{
    play(1);
    struct Step {
        double ms;
        bool tick;
    };
    const Step steps[] = {{120, false}, {9, false}, {1, true}, {129, false}, {1, true}, {500, true}, {0, false}};
    int n = 0;
    for (const Step& s : steps) {
        step(s.ms);
        EXPECT_EQ(shot->takeTick(), s.tick) << "step " << n++;
    }
}

TEST_F(ShotTest, AnAnimatedLayerPlaysOnceAndEndsTheShotOnTheTickPastItsLastShape)
{
    play(1);
    // Shown frame by frame: the animated box's colour (frames 0 to 3 are
    // colours 10 to 13) over the still box, which stays.
    struct Frame {
        double ms;
        uint8_t shown;
        int stopsAfter;
    };
    const Frame frames[] = {{130, 10, 0}, {50, 11, 0}, {130, 11, 0}, {130, 12, 0}, {130, 13, 1}};
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        frame(f.ms);
        EXPECT_EQ(pixel(55, 35), f.shown);
        EXPECT_EQ(pixel(110, 70), 20);
        EXPECT_EQ(pixel(5, 100), 0);  // the fill
        EXPECT_EQ(engine->stops, f.stopsAfter);
    }
    EXPECT_FALSE(shot->isRunning());
    EXPECT_EQ(shot->layers[0].frame, 4);
    EXPECT_EQ(shot->layers[1].frame, 0);
}

TEST_F(ShotTest, EachPaletteRecordServesTheLayerOfItsPlaceAndSetPalettesAreOverlaid)
{
    play(2);
    frame();
    // Layers 0 and 1 read palette entries 2 and 3 into the shot's palette.
    const uint8_t* own = shot->palette;
    EXPECT_EQ(own[102 * 4 + 0], 255);
    EXPECT_EQ(own[102 * 4 + 1], 2 * 255 / 63);
    EXPECT_EQ(own[102 * 4 + 3], 255);
    EXPECT_EQ(own[103 * 4 + 1], 3 * 255 / 63);
    EXPECT_EQ(own[50 * 4 + 3], 0);  // never set
    // Layer 2 reads none: its own palette with the shot's laid over it is
    // what the display shows after it.
    EXPECT_EQ(std::vector<uint8_t>(colour(102), colour(102) + 4), std::vector<uint8_t>(own + 102 * 4, own + 103 * 4));
    EXPECT_EQ(colour(103)[1], 3 * 255 / 63);
    EXPECT_EQ(colour(50)[0], 50 * 255 / 63);
    EXPECT_EQ(colour(50)[1], 36 * 255 / 63);
    EXPECT_EQ(colour(50)[2], 13 * 255 / 63);
    // The animated middle layer and the still first one are drawn.
    EXPECT_EQ(pixel(255, 105), 30);
    EXPECT_EQ(pixel(110, 70), 20);
}

TEST_F(ShotTest, WithoutASetPaletteTheLayerShowsTheShotsPalette)
{
    play(1);
    frame();
    EXPECT_EQ(colour(100)[0], 255);
    EXPECT_EQ(colour(101)[1], 255 / 63);
    EXPECT_EQ(colour(101)[3], 255);
}

TEST_F(ShotTest, MissingEntriesGiveNoLayerAndAnEmptyPalettePlace)
{
    OutputCapture quiet;
    play(5);
    ASSERT_EQ(shot->layers.size(), 1u);
    ASSERT_EQ(shot->layerPalettes.size(), 2u);
    EXPECT_EQ(shot->layerPalettes[0], nullptr);
    EXPECT_NE(shot->layerPalettes[1], nullptr);
    frame();
    // The single layer is in place 0, which reads no palette.
    EXPECT_EQ(shot->palette[104 * 4 + 3], 0);
    EXPECT_EQ(pixel(110, 70), 20);
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(ShotTest, AShotWithoutLayersEndsAtOnceAndDrawsNothing)
{
    for (const uint8_t id : {uint8_t{6}, uint8_t{77}}) {
        SCOPED_TRACE(id);
        SetUp();
        play(id);
        EXPECT_TRUE(shot->layers.empty());
        display->surface().fill(99);
        frame();
        EXPECT_EQ(engine->stops, 1);
        EXPECT_FALSE(shot->isRunning());
        EXPECT_EQ(pixel(0, 0), 99);
        EXPECT_EQ(pixel(160, 100), 99);
        TearDown();
        activity = nullptr;
    }
}

TEST_F(ShotTest, AStillShotStaysUntilAClickOrTheLeaveAction)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "click");
        SetUp();
        play(3);
        for (int i = 0; i < 40; ++i) frame();
        EXPECT_EQ(engine->stops, 0);
        EXPECT_EQ(shot->layers[0].frame, 0);
        if (leave)
            press(8);
        else
            click();
        frame();
        EXPECT_EQ(engine->stops, 1);
        EXPECT_FALSE(shot->isRunning());
        EXPECT_EQ(cursor->firstButton, MouseCursor::kNoEdge);
        if (leave) release(8);
        TearDown();
        activity = nullptr;
    }
}

TEST_F(ShotTest, TheReleaseOfAClickDoesNotStopTheShot)
{
    play(3);
    cursor->firstButton = MouseCursor::kReleased;
    frame();
    EXPECT_EQ(engine->stops, 0);
    EXPECT_EQ(cursor->firstButton, MouseCursor::kReleased);
}

TEST_F(ShotTest, TheBandsAboveAndBelowThePictureAreBlack)
{
    play(4);
    frame();
    for (const int x : {0, 160, 319}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(pixel(x, 0), 0);
        EXPECT_EQ(pixel(x, 22), 0);
        EXPECT_EQ(pixel(x, 23), 50);   // the second layer's band over the first
        EXPECT_EQ(pixel(x, 40), 40);   // the full-frame still
        EXPECT_EQ(pixel(x, 151), 40);
        EXPECT_EQ(pixel(x, 152), 0);
        EXPECT_EQ(pixel(x, 199), 0);
    }
}

TEST_F(ShotTest, APaletteEntryIsReadNoFurtherThanItsOwnBytes)
{
    // Entry 0 declares 200 colours from 10 but holds two: only those two
    // change, however many bytes follow it in the archive.
    ShotAssets::Layout layout;
    layout.options = shots();
    layout.paletteOverrides[0] = {10, 0, 200, 0, 63, 0, 0, 0, 63, 0};
    OutputCapture quiet;
    data = std::make_unique<ShotAssets>(layout);
    shot = open(new TKShot());
    shot->setShotId(1);
    frame();
    EXPECT_EQ(shot->palette[10 * 4 + 0], 255);
    EXPECT_EQ(shot->palette[11 * 4 + 1], 255);
    EXPECT_EQ(shot->palette[12 * 4 + 3], 0);
}

TEST_F(ShotTest, WithEmptyOptionFilesEveryShotEndsAtOnce)
{
    ShotAssets::Layout layout;
    layout.shapeEntries = 0;
    layout.paletteEntries = 0;
    OutputCapture quiet;
    data = std::make_unique<ShotAssets>(layout);
    shot = open(new TKShot());
    shot->setShotId(1);
    EXPECT_TRUE(shot->options.shots.empty());
    frame();
    EXPECT_EQ(engine->stops, 1);
}

} // namespace
