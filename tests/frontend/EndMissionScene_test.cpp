/*
 * Runs EndMissionScene through ShotHarness over ShotAssets built from a layout. The first page
 * cycles an animation over a picture. The second page uses its own palette and draws the first
 * pilot's air and ground tallies as marks. Input turns the page or ends the scene, and the result
 * tune is asked for each frame. Missing shape or palette entries either end the scene or leave
 * parts out. The fixture opens a fresh scene per show, steps frames of a given length, and reads
 * tallies back from the display as the colours of a mark grid.
 */
#include "frontend/EndMissionScene.h"

#include "audio/HXMixer.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "support/MenuMusic.h"
#include "support/OutputCapture.h"
#include "support/ShotAssets.h"
#include "support/ShotHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

class EndMissionTest : public ShotHarness {
protected:
    EndMissionScene* show(const ShotAssets::Layout& layout = {})
    {
        // Asset and scene setup print output that the tests discard.
        OutputCapture quiet;
        data = std::make_unique<ShotAssets>(layout);
        scene = open(new EndMissionScene());
        return scene;
    }

    void frame(double ms = 130)
    {
        // The frame's length is passed to the harness step before the scene runs it, so animations
        // see that much elapsed time.
        step(ms);
        scene->runFrame();
    }

    // Marks of a tally: the colour of each mark's top-left pixel, from the
    // tally's origin, eight to a row, up to the first place without one.
    std::vector<uint8_t> marks(int x, int y)
    {
        std::vector<uint8_t> out;
        for (int n = 0; n < 64; ++n) {
            // Marks sit on a 16-pixel grid, eight to a row: mark n is at column n % 8 and row n /
            // 8. Colours 70 to 76 count as marks, and reading stops at the first other colour.
            const uint8_t shown = pixel(x + 16 * (n % 8), y + 16 * (n / 8));
            if (shown < 70 || shown > 76) break;
            out.push_back(shown);
        }
        return out;
    }

    static void setTallies(int air, int ground)
    {
        auto& tallies = GameState::instance()->pilotTallies;
        tallies[0][0] = static_cast<uint16_t>(air);
        // Index 0 holds air kills and index 1 ground kills. A negative value wraps when cast to
        // uint16_t; the test case for it expects no marks.
        tallies[0][1] = static_cast<uint16_t>(ground);
    }

    std::unique_ptr<ShotAssets> data;
    EndMissionScene* scene = nullptr;
};

TEST_F(EndMissionTest, InitTakesBothPagesTheTallyMarksAndBothPalettes)
{
    show();
    ASSERT_EQ(scene->layers.size(), 2u);
    ASSERT_NE(scene->pageLayers[0], nullptr);
    ASSERT_NE(scene->pageLayers[1], nullptr);
    EXPECT_EQ(scene->pageLayers[0]->shapeSet->count(), 3u);
    EXPECT_EQ(scene->pageLayers[1]->shapeSet->count(), 1u);
    ASSERT_NE(scene->tallyShapes, nullptr);
    EXPECT_EQ(scene->tallyShapes->count(), 7u);
    EXPECT_EQ(scene->pagePalette, scene->paletteArchive.getEntry(20));
    ASSERT_NE(scene->secondPalette, nullptr);
    const uint8_t* second = scene->secondPalette->data();
    EXPECT_EQ(second[119 * 4 + 0], 255);
    // Palette components are 6-bit values scaled to 8 bits: 19 becomes 19 * 255 / 63.
    EXPECT_EQ(second[119 * 4 + 1], 19 * 255 / 63);
    EXPECT_EQ(second[119 * 4 + 3], 255);
    // Entry 120 has alpha 0 in the second palette.
    EXPECT_EQ(second[120 * 4 + 3], 0);
    EXPECT_EQ(scene->page, 0);
}

TEST_F(EndMissionTest, TheFirstPageCyclesItsAnimationOverItsPicture)
{
    show();
    // Shapes 0 and 2 are boxes over the picture, shape 1 the picture itself.
    struct Frame {
        double ms;
        uint8_t box;
    };
    // The 50 ms frame already shows 82, and the following 130 ms frame still shows it, so the box
    // depends on elapsed time rather than on the number of frames.
    const Frame frames[] = {{130, 80}, {130, 81}, {50, 82}, {130, 82}, {130, 80}, {130, 81}};
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        frame(f.ms);
        EXPECT_EQ(pixel(55, 105), f.box);
        EXPECT_EQ(pixel(5, 5), 81);      // no bands on a result page
        EXPECT_EQ(pixel(200, 199), 81);
        // Colour 120 stays the first page's colour while page 0 is shown.
        EXPECT_EQ(colour(120)[1], 20 * 255 / 63);
    }
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(EndMissionTest, ConfirmPageTurnOrClickTurnsThePageThenEndsAndLeaveEndsAtOnce)
{
    // What is done in each frame: 'c' confirm, 't' page turn, 'k' a click,
    // 'l' leave, 'b' confirm and a click together, '.' nothing.
    struct Case {
        const char* inputs;
        int page;
        bool ended;
    };
    const Case cases[] = {
        {"..c..", 1, false}, {"c.c", 1, true}, {"k.k", 1, true},  {"t.k", 1, true},
        {"l", 0, true},      {"c.l", 1, true}, {"b", 1, true},    {"k.t", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        SetUp();
        show();
        for (const char* p = c.inputs; *p; ++p) {
            // Codes 11, 20 and 8 are the confirm, page-turn and leave actions; 'b' sends confirm
            // and a click in the same frame.
            const int32_t action = *p == 'c' || *p == 'b' ? 11 : *p == 't' ? 20 : *p == 'l' ? 8 : 0;
            if (action) press(action);
            if (*p == 'k' || *p == 'b') click();
            frame();
            if (action) release(action);
            if (*p == 'k' || *p == 'b') {
                // A click the scene handles leaves firstButton at kNoEdge, so it cannot act again
                // on a later frame.
                EXPECT_EQ(cursor->firstButton, MouseCursor::kNoEdge);
            }
        }
        EXPECT_EQ(scene->page, c.page);
        EXPECT_EQ(engine->stops, c.ended ? 1 : 0);
        EXPECT_EQ(scene->isRunning(), !c.ended);
        TearDown();
        // Each case runs between its own SetUp and TearDown to start from a fresh harness.
        activity = nullptr;
    }
}

TEST_F(EndMissionTest, TheSecondPageShowsItsPictureWithItsOwnWholePalette)
{
    setTallies(0, 0);
    show();
    scene->page = 1;
    frame();
    EXPECT_EQ(pixel(5, 5), 50);
    EXPECT_EQ(pixel(5, 39), 50);
    EXPECT_EQ(pixel(5, 40), 0);
    EXPECT_EQ(colour(119)[0], 255);
    EXPECT_EQ(colour(120)[3], 0);  // the first page's colour is gone
    EXPECT_TRUE(marks(110, 75).empty());
    EXPECT_TRUE(marks(110, 95).empty());
}

TEST_F(EndMissionTest, KillsAreDrawnAsTensThenAFiveThenOnesEightToARow)
{
    // Air marks are tally shapes 1 (one), 2 (five), 3 (ten); ground marks 4, 5, 6.
    struct Case {
        int air;
        int ground;
        std::vector<uint8_t> airMarks;
        std::vector<uint8_t> groundMarks;
    };
    // Tally shape n draws colour 70 + n. For example, 23 air kills give two tens (73) and three
    // ones (71); 7 ground kills give a five (75) and two ones (74); 10 ground kills give one ten
    // (76).
    const Case cases[] = {
        {0, 0, {}, {}},
        {23, 7, {73, 73, 71, 71, 71}, {75, 74, 74}},
        {9, 10, {72, 71, 71, 71, 71}, {76}},
        {-1, -40, {}, {}},  // tallies taken below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.air);
        SetUp();
        setTallies(c.air, c.ground);
        show();
        scene->page = 1;
        frame();
        EXPECT_EQ(marks(110, 75), c.airMarks);
        EXPECT_EQ(marks(110, 95), c.groundMarks);
        TearDown();
        activity = nullptr;
    }
}

TEST_F(EndMissionTest, EightyFourKillsFillARowOfTensAndStartASecondRowOfOnes)
{
    setTallies(84, 0);
    show();
    scene->page = 1;
    frame();
    for (int column = 0; column < 8; ++column) EXPECT_EQ(pixel(110 + 16 * column, 75), 73) << column;
    for (int column = 0; column < 4; ++column) EXPECT_EQ(pixel(110 + 16 * column, 91), 71) << column;
    // 84 kills: eight tens fill the first row, and four ones start the row 16 pixels below.
    EXPECT_EQ(pixel(110 + 16 * 4, 91), 0);
    EXPECT_EQ(pixel(110 + 16 * 8, 75), 0);
}

TEST_F(EndMissionTest, MarksPastTheTallySetUseItsLastShape)
{
    // A list of two positions: ground marks (base 4) all take position 1.
    show();
    // With only two source positions, ground marks at positions 4 to 6 fall back to the last one.
    // 16 ground kills are a ten, a five and a one, all drawn in colour 71.
    scene->tallyShapes->sourceIndex = {0, 1};
    setTallies(0, 16);
    scene->page = 1;
    frame();
    // Ten, five, one: positions 6, 5 and 4, all past the last (1).
    const uint8_t last = pixel(110, 95);
    EXPECT_EQ(last, 71);
    EXPECT_EQ(pixel(126, 95), 71);
    EXPECT_EQ(pixel(142, 95), 71);
    EXPECT_EQ(pixel(158, 95), 0);
}

TEST_F(EndMissionTest, TheResultTuneIsAskedForInTheMenuBankEveryFrame)
{
    ShotAssets::Layout layout;
    layout.musicTunes = 28;
    show(layout);
    HXMixer mixer;
    {
        OutputCapture quiet;
        prepareMountedMusic(mixer);
    }
    scene->mixer = &mixer;
    // The bank is selected before the frame so the check shows the scene asking for kTune within
    // it.
    mixer.selectBank(1);
    frame();
    EXPECT_EQ(mixer.currentTune(), EndMissionScene::kTune);
    frame();
    frame();
    EXPECT_EQ(mixer.currentTune(), EndMissionScene::kTune);
    // Detached so the scene does not keep a pointer to this local mixer.
    scene->mixer = nullptr;
}

TEST_F(EndMissionTest, MissingEntriesEndThePageOrLeaveOutWhatTheyHold)
{
    struct Case {
        const char* name;
        size_t shapeEntries;
        size_t paletteEntries;
        bool endsAtOnce;
        uint8_t firstPageBox;  // at (55, 105) on the first page
        uint8_t secondPageTop; // at (5, 5) on the second page
        bool marks;
    };
    const Case cases[] = {
        {"all there", 144, 24, false, 80, 50, true},
        {"no page palette", 144, 20, true, 0, 0, false},
        {"no first picture", 143, 24, false, 0, 50, true},
        {"no tally marks or first picture", 142, 24, false, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setTallies(3, 0);
        ShotAssets::Layout layout;
        layout.shapeEntries = c.shapeEntries;
        layout.paletteEntries = c.paletteEntries;
        show(layout);
        // Filling with 99 shows that a scene which ends at once draws nothing over the display.
        display->surface().fill(99);
        frame();
        EXPECT_EQ(engine->stops, c.endsAtOnce ? 1 : 0);
        if (c.endsAtOnce) {
            EXPECT_EQ(pixel(55, 105), 99);
        } else {
            EXPECT_EQ(pixel(55, 105), c.firstPageBox);
            click();
            frame();
            EXPECT_EQ(pixel(5, 5), c.secondPageTop);
            // Three air kills give three one-marks when the tally shapes are present.
            EXPECT_EQ(marks(110, 75).size(), c.marks ? 3u : 0u);
        }
        TearDown();
        activity = nullptr;
    }
}

} // namespace
