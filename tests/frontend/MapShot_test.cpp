/*
 * Tests the map shot, which assembles a map picture from pieces, then steps a marker along a path
 * of points. As the marker moves, it draws a trail and scrolls a 320 by 200 view over the map.
 * MapShotTest builds on ShotHarness: show loads ShotAssets from a layout, opens a new MapShot in
 * the harness and gives it a path of points the fixture owns. frame advances the harness clock and
 * runs one map frame. Tests read the map picture, the trail layer and the displayed pixels
 * directly. Several rebuild the fixture inside a loop with SetUp, TearDown and a cleared activity.
 */
#include "frontend/MapShot.h"

#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "formats/GameFlowRecords.h"
#include "support/OutputCapture.h"
#include "support/ShotAssets.h"
#include "support/ShotHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vftest;

namespace {

// One frame at 30 per second, also the time the marker needs per step.
constexpr float kFrame = 1.0f / 30.0f;

// A path point in map pixels with its label.
struct PathPoint {
    uint32_t x;
    uint32_t y;
    std::string label;
};

class MapShotTest : public ShotHarness {
protected:
    MapShot* show(const std::vector<PathPoint>& points, const ShotAssets::Layout& layout = {})
    {
        // Silences output while the assets load and the map opens.
        OutputCapture quiet;
        data = std::make_unique<ShotAssets>(layout);
        map = open(new MapShot());
        setPoints(points);
        // path holds raw pointers into owned, so owned must outlive the map's use of the path.
        map->setPath(path);
        return map;
    }

    void setPoints(const std::vector<PathPoint>& points)
    {
        owned.clear();
        path.clear();
        for (const PathPoint& p : points) {
            owned.push_back(std::make_unique<GameFlowMapPoint>(GameFlowMapPoint{p.x, p.y, p.label}));
            path.push_back(owned.back().get());
        }
    }

    // One frame of 1/30 s.
    void frame(float seconds = kFrame)
    {
        // Advances the harness by the same span, in milliseconds and in seconds, before the map
        // runs its frame.
        step(seconds * 1000.0, seconds);
        map->runFrame();
    }

    // Frames until the map stops (at most `limit`); the number run.
    int runToEnd(int limit = 2000)
    {
        int frames = 0;
        while (map->isRunning() && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }

    uint8_t mapPixel(int x, int y) const { return map->mapPicture->pixels()[y * MapShot::kMapWidth + x]; }
    uint8_t trailPixel(int x, int y) const { return map->trail->pixels()[y * MapShot::kMapWidth + x]; }
    size_t trailPixels() const
    {
        size_t n = 0;
        const uint8_t* pixels = map->trail->pixels();
        // Pixels off the trail hold 255, as the first test checks.
        for (int i = 0; i < MapShot::kMapWidth * MapShot::kMapHeight; ++i) n += pixels[i] == MapShot::kTrailColour;
        return n;
    }

    std::unique_ptr<ShotAssets> data;
    std::vector<std::unique_ptr<GameFlowMapPoint>> owned;
    std::vector<GameFlowMapPoint*> path;
    MapShot* map = nullptr;
};

TEST_F(MapShotTest, InitPutsTheSevenPiecesTogetherIntoTheMapPicture)
{
    show({{300, 300, ""}, {400, 300, ""}});
    // A 960 by 600 map, so the view's corner can range from (0, 0) to (640, 400).
    EXPECT_EQ(map->mapWidth, 960);
    EXPECT_EQ(map->mapHeight, 600);
    EXPECT_EQ(map->layers.size(), 7u);
    EXPECT_EQ(map->mapPieces.size(), 7u);
    // The page palette is entry 23 of the palette archive.
    EXPECT_EQ(map->pagePalette, map->paletteArchive.getEntry(23));
    EXPECT_NE(map->labelFont, nullptr);
    // Each piece's box at the piece's place, in colour 60 + entry - 128.
    for (const MapShot::Piece& piece : MapShot::kPieces) {
        SCOPED_TRACE(piece.entry);
        // For example, piece 129 draws colour 61.
        EXPECT_EQ(mapPixel(piece.x + 5, piece.y + 5), 60 + piece.entry - 128);
    }
    // A piece is copied with all its bytes: piece 128 (at 177, 37) covers
    // the lower part of the larger box of piece 133 (at 177, 0) with the
    // ground colour.
    EXPECT_EQ(mapPixel(250, 20), 65);
    EXPECT_EQ(mapPixel(250, 50), 0);
    EXPECT_EQ(mapPixel(959, 599), 0);
    // A fresh trail layer is empty, all 255.
    EXPECT_EQ(trailPixels(), 0u);
    EXPECT_EQ(trailPixel(0, 0), 255);
}

TEST_F(MapShotTest, TheViewStartsAroundTheFirstPointInsideTheMap)
{
    struct Case {
        uint32_t x, y;
        int viewX, viewY;
    };
    // The view starts at the first point minus (160, 100), clamped to 0..640 and 0..400. So (300,
    // 300) gives (140, 200), (500, 150) gives (340, 50), (950, 590) gives (790, 490) clamped to
    // (640, 400), and (10, 20) clamps to (0, 0).
    const Case cases[] = {{300, 300, 140, 200}, {10, 20, 0, 0}, {950, 590, 640, 400}, {500, 150, 340, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Each case rebuilds the fixture by hand: SetUp here, then TearDown and a cleared activity
        // at the end.
        SetUp();
        show({{c.x, c.y, ""}, {c.x, c.y + 50, ""}});
        EXPECT_EQ(map->viewPlace.x, c.viewX);
        EXPECT_EQ(map->viewPlace.y, c.viewY);
        EXPECT_EQ(map->view.x, static_cast<float>(c.viewX));
        EXPECT_EQ(map->view.y, static_cast<float>(c.viewY));
        TearDown();
        activity = nullptr;
    }
}

TEST_F(MapShotTest, TwoPointsAHundredPixelsApartTake201HalfPixelStepsThenTheMapEnds)
{
    show({{300, 300, ""}, {400, 300, ""}});
    // 100 pixels at 0.5 per step gives 200 steps. stepsLeft counts down through 0 to -1, so the
    // segment takes 201 frames and leaves the marker half a step past the point, at 400.5.
    EXPECT_EQ(map->stepsLeft, 200);
    EXPECT_FLOAT_EQ(map->step.x, 0.5f);
    EXPECT_FLOAT_EQ(map->step.y, 0.0f);
    for (int i = 0; i < 201; ++i) frame();
    EXPECT_EQ(engine->stops, 0);
    EXPECT_EQ(map->stepsLeft, -1);
    EXPECT_FLOAT_EQ(map->marker.x, 400.5f);
    // Only the frame after the last step stops the engine and marks the map finished.
    frame();
    EXPECT_EQ(engine->stops, 1);
    EXPECT_TRUE(map->finished);
}

TEST_F(MapShotTest, AThreePointPathEndsWhenTheLineHasReachedTheThirdPoint)
{
    show({{300, 300, ""}, {400, 300, ""}, {400, 400, ""}});
    // Two segments of 201 frames each, plus one frame that stops the map. segment then points past
    // the last segment, and nextPoint is back at 0.
    EXPECT_EQ(runToEnd(), 201 + 201 + 1);
    EXPECT_EQ(map->segment, 2);
    EXPECT_EQ(map->nextPoint, 0);
    // The line went along both segments.
    EXPECT_EQ(trailPixel(350, 300), MapShot::kTrailColour);
    EXPECT_EQ(trailPixel(400, 350), MapShot::kTrailColour);
    // (350, 350) lies off both segments, so it stays 255.
    EXPECT_EQ(trailPixel(350, 350), 255);
}

TEST_F(MapShotTest, AtMostOneStepIsTakenPerFrameAndOnlyAfterAThirtiethOfASecond)
{
    show({{300, 300, ""}, {400, 300, ""}});
    // A step needs 1/30 s of accumulated time. 0.02 s is not enough; 0.04 s is, with about 0.0067
    // s carried over. Even 0.5 s yields one step, so the marker ends at 300 + 2 * 0.5 = 301.
    frame(0.02f);
    EXPECT_EQ(map->stepsLeft, 200);
    frame(0.02f);  // 0.04 s: one step, 0.0067 s left over
    EXPECT_EQ(map->stepsLeft, 199);
    frame(0.5f);   // far more than a step's time, still one step
    EXPECT_EQ(map->stepsLeft, 198);
    EXPECT_FLOAT_EQ(map->marker.x, 301.0f);
}

TEST_F(MapShotTest, TheTrailIsAThickLineBehindTheMarkerShownThroughTheView)
{
    show({{300, 300, ""}, {400, 300, ""}});
    // Twenty steps of 0.5 put the marker at x 310.
    for (int i = 0; i < 20; ++i) frame();
    // Three pixels thick along the path, up to the marker.
    for (const int y : {299, 300, 301}) EXPECT_EQ(trailPixel(305, y), MapShot::kTrailColour) << y;
    // Rows below the thick line and pixels ahead of the marker stay 255.
    EXPECT_EQ(trailPixel(305, 302), 255);
    EXPECT_EQ(trailPixel(315, 300), 255);
    // On screen at the path minus the view (140, 200), over the map.
    EXPECT_EQ(pixel(165, 100), MapShot::kTrailColour);
    EXPECT_EQ(pixel(165, 110), 0);
    EXPECT_EQ(pixel(40, 40), 61);  // piece 129's box at (177, 237)
    // Shown palette values are widened from 6 bits as v * 255 / 63.
    EXPECT_EQ(colour(123)[1], 23 * 255 / 63);
}

TEST_F(MapShotTest, ASegmentFromAPointOnAnEdgeOfTheMapDrawsNoLineOnItsFirstStep)
{
    show({{0, 300, ""}, {100, 300, ""}});
    // The first step of a segment starting at x 0 draws nothing; later steps do.
    frame();
    EXPECT_EQ(map->previousPoint.x, 0);
    EXPECT_EQ(trailPixels(), 0u);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_GT(trailPixels(), 0u);
}

TEST_F(MapShotTest, TheViewStaysWhileTheMarkerKeepsToTheMiddleOfTheScreen)
{
    show({{300, 300, ""}, {360, 330, ""}});
    // On the way from (300, 300) towards (360, 330), the marker stays clear of the screen edges,
    // so the view never moves.
    for (int i = 0; i < 140; ++i) {
        frame();
        ASSERT_EQ(map->viewPlace.x, 140) << i;
        ASSERT_EQ(map->viewPlace.y, 200) << i;
    }
}

TEST_F(MapShotTest, TheViewEasesTowardsAMarkerNearTheScreensEdgeAndStaysOnTheMap)
{
    show({{300, 300, ""}, {800, 300, ""}});
    // The marker passes 240 pixels from the view's left edge at x 381.
    while (map->marker.x < 390.0f) frame();
    const float before = map->view.x;
    frame();
    const float target = map->marker.x - 240.0f;
    // Each frame, the view closes 1 - e^(-0.25 dt) of its gap to the marker minus 240, where dt is
    // the frame length. viewPlace is view truncated to int, and y does not move.
    const float expected = before + (target - before) * (1.0f - std::exp(-0.25f * kFrame));
    EXPECT_NEAR(map->view.x, expected, 1e-3);
    EXPECT_GT(map->view.x, 140.0f);
    EXPECT_EQ(map->viewPlace.x, static_cast<int>(map->view.x));
    EXPECT_EQ(map->view.y, 200.0f);

    // Near the map's right edge the view goes no further than 640.
    TearDown();
    activity = nullptr;
    SetUp();
    // Starting at x 950 puts the view at its 640 limit, and easing towards a marker further right
    // never takes it past.
    show({{950, 300, ""}, {959, 300, ""}});
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(map->view.x, 640.0f);
}

TEST_F(MapShotTest, LabelsAreWrittenAtTheirPointsInTheViewAndNowhereElse)
{
    // "FAR" at (900, 580) is outside the view (140..460, 200..400), so only "BASE" may change
    // pixels.
    show({{300, 300, "BASE"}, {400, 300, ""}, {900, 580, "FAR"}});
    frame();
    std::vector<uint8_t> labelled(display->surface().pixels(), display->surface().pixels() + 320 * 200);
    // Redrawing the map without labels covers the same view, so any pixel that differs belongs to
    // a label.
    map->drawMap();  // the same window without the labels
    const uint8_t* plain = display->surface().pixels();
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (labelled[y * 320 + x] == plain[y * 320 + x]) continue;
            // "BASE" at (300, 300) minus the view (140, 200): its line's foot at y 100.
            if (x >= 160 && x < 260 && y > 60 && y <= 112)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(MapShotTest, WithoutTheLabelFontOrThePiecesTheMapStillRuns)
{
    ShotAssets::Layout layout;
    layout.withFont = false;
    // 130 entries leave only pieces 128 and 129: two layers, nothing at (5, 5), and piece 128's
    // colour 60 at (182, 42).
    layout.shapeEntries = 130;  // pieces 128 and 129 only
    show({{300, 300, "BASE"}, {310, 300, ""}}, layout);
    EXPECT_EQ(map->labelFont, nullptr);
    EXPECT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(mapPixel(5, 5), 0);
    EXPECT_EQ(mapPixel(182, 42), 60);
    // 10 pixels at 0.5 per step: counting 20 steps down to -1 takes 21 frames, plus the stopping
    // frame.
    EXPECT_EQ(runToEnd(), 21 + 1);
}

TEST_F(MapShotTest, APathOfFewerThanTwoPointsShowsTheMapOnceAndEnds)
{
    // With no points or a single point, the first frame ends the map.
    for (const size_t count : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(count);
        SetUp();
        std::vector<PathPoint> points;
        if (count == 1) points.push_back({500, 300, "ONLY"});
        show(points);
        frame();
        EXPECT_EQ(engine->stops, 1);
        EXPECT_FALSE(map->isRunning());
        TearDown();
        activity = nullptr;
    }
    TearDown();
    activity = nullptr;
    SetUp();
    show({});
    // A null path also ends the map after one frame.
    map->setPath(nullptr);
    frame();
    EXPECT_EQ(engine->stops, 1);
}

TEST_F(MapShotTest, PointsFarOutsideTheMapNeitherCrashNorOverflow)
{
    // Coordinates up to 0xFFFFFFFF still give a positive step count. The view stays within 0..640
    // and 0..400 for 30 frames.
    show({{0xFFFFFFFFu, 0xFFFFFFFFu, "X"}, {0, 0, "Y"}, {0x80000000u, 5, ""}});
    EXPECT_GT(map->stepsLeft, 0);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(engine->stops, 0);
    EXPECT_GE(map->viewPlace.x, 0);
    EXPECT_LE(map->viewPlace.x, 640);
    EXPECT_GE(map->viewPlace.y, 0);
    EXPECT_LE(map->viewPlace.y, 400);
}

TEST_F(MapShotTest, AClickOrTheLeaveActionEndsTheMapEarly)
{
    // Each way out is tried on a fresh fixture; input 8 is released after the frame so it does not
    // stay held into the next case.
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "click");
        SetUp();
        show({{300, 300, ""}, {400, 300, ""}});
        frame();
        if (leave)
            press(8);
        else
            click();
        frame();
        if (leave) release(8);
        EXPECT_EQ(engine->stops, 1);
        EXPECT_FALSE(map->isRunning());
        TearDown();
        activity = nullptr;
    }
}

} // namespace
