/*
 * Tests CockpitDisplay::drawHud on a HUD-sized surface, using a layout built in memory and a font
 * that draws each character in the colour of its code point so text can be read back. Each layout
 * element helper gives its shapes their own colour (50, 51, 60, 70), so its pixels can be told
 * apart from the HUD's line colour kLine. The second half runs composeFrame with the Frame
 * fixture. It checks the 320x200 frame on the PalettedDisplay surface: which view's art shows,
 * where the HUD surface lands, and the timing of the gun flash.
 */
#include <gtest/gtest.h>

#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "support/CodePointFont.h"
#include "support/MissionFixture.h"
#include "support/PlaneRig.h"
#include "support/ShapeMaker.h"

#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CockpitHud_test {

using namespace vftest;

namespace {

constexpr uint8_t kLine = CockpitDisplay::kHudColour;

// A cockpit display with a small HUD layout built in memory and the
// code-point font for both layouts, drawing on a HUD-sized surface.
struct Hud {
    CodePointFont font;
    ShapeMaker shapes;
    CockpitDisplay cockpit;
    // This is the HUD surface the display itself uses; drawHud draws on it around centre.
    IndexedSurface surface{CockpitDisplay::kHudWidth, CockpitDisplay::kHudHeight};
    // The middle of the 150x128 surface; every element's x and y are offsets from here.
    const ScreenPoint centre{75, 64};

    Hud()
    {
        cockpit.hud = std::make_unique<HXHud>();
        cockpit.hud->smallSet = std::make_unique<HudLayoutSet>();
        // One code-point font serves as both HUD fonts.
        cockpit.shudFont = &font.font;
        cockpit.hudFont = &font.font;
        surface.clear();
    }
    HudLayoutSet& layout() { return *cockpit.hud->smallSet; }
    uint8_t at(int x, int y) const { return surface.pixels()[y * surface.width() + x]; }
    std::string read(int x, int y, int length = 10) const { return readCodePoints(surface, x, y, length); }

    void addTexts()
    {
        layout().ttag = std::make_unique<HudTextLayout>();
        // The first value switches a field on (1) or off (0), followed by the x and y offsets. x
        // -70 puts each text at column 75 - 70 = 5, and the y offsets place the fields 10 rows
        // apart.
        layout().ttag->fields[13] = {0, -70, -40};  // THRO, off
        layout().ttag->fields[14] = {1, -70, -60};  // CALA
        layout().ttag->fields[2] = {1, -70, -50};   // NUMW
    }
    void addAltitudeTape()
    {
        auto tape = std::make_unique<HudElement>();
        // The window spans rows 64 - 40 = 24 to 64, with its middle at 44; ticks are 3x1 pixels of
        // colour 50 at column 5.
        tape->x = -70;
        tape->y = -40;
        tape->width = 20;
        tape->height = 40;
        tape->markSpacing = 10;
        tape->shape = shapes.makeOwned(RleImage::filled(3, 1, 50));
        layout().alti = std::move(tape);
    }
    void addSpeedTape()
    {
        auto tape = std::make_unique<HudElement>();
        // The tape's left edge is at column 75 + 40 = 115.
        tape->x = 40;
        tape->y = -40;
        tape->width = 30;
        tape->height = 40;
        tape->markSpacing = 10;
        tape->shape = shapes.makeOwned(RleImage::filled(3, 1, 51));
        layout().aspd = std::move(tape);
    }
    void addHeadingTape()
    {
        auto tape = std::make_unique<HudElement>();
        // The tape lies along row 64 + 50 = 114 and spans columns 45 to 105. shape draws the 1x3
        // ticks in colour 60 and shape2 the 3x3 nav mark in colour 70.
        tape->y = 50;
        tape->width = 60;
        tape->height = 10;
        tape->markSpacing = 10;
        tape->shape = shapes.makeOwned(RleImage::filled(1, 3, 60));
        tape->shape2 = shapes.makeOwned(RleImage::filled(3, 3, 70));
        layout().head = std::move(tape);
    }
    void addLadder(int tickLength = 0)
    {
        layout().ladd = std::make_unique<HudLadder>();
        // Only the fourth value comes from the caller: the length of the end ticks, 0 for none.
        layout().ladd->ladderValues = {10, 4, 20, static_cast<int16_t>(tickLength), 10};
    }
};

// Counts the pixels of one colour on row y from x0 to x1, both ends included.
int countInRow(const Hud& hud, int y, int x0, int x1, uint8_t colour)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += hud.at(x, y) == colour;
    return n;
}

} // namespace

// Only the fields of the text layout are looked up, and a field switched off prints nothing even
// when its text is set.
TEST(CockpitHud, TextFieldsPrintTheirTextsWhereTheLayoutSays)
{
    Hud hud;
    hud.addTexts();
    hud.cockpit.hudTexts["CALA"] = "T";
    hud.cockpit.hudTexts["NUMW"] = "0 NO WEAP";
    hud.cockpit.hudTexts["THRO"] = "75";
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Foot line: centre + field y + the height of '0' (1 here).
    EXPECT_EQ(hud.read(5, 4), "T");
    // NUMW's y of -50 puts it ten rows below CALA.
    EXPECT_EQ(hud.read(5, 14), "0 NO WEAP");
    EXPECT_EQ(hud.read(5, 24), "") << "a field switched off prints nothing";
    EXPECT_EQ(hud.cockpit.hudTexts.count("CLSR"), 0u) << "fields without a record are not looked up";
}

// Views 1, 2, 3, 5 and -1 draw neither ladder nor texts. Only the default view, 0 in the other
// tests, draws the small layout.
TEST(CockpitHud, OnlyTheFrontViewsHaveAHud)
{
    for (int view : {1, 2, 3, 5, -1}) {
        Hud hud;
        hud.addTexts();
        hud.addLadder();
        hud.cockpit.hudTexts["CALA"] = "T";
        hud.cockpit.view = view;
        hud.cockpit.drawHud(hud.centre, &hud.surface);
        EXPECT_EQ(countInRow(hud, 64, 0, 149, kLine), 0) << view;
        EXPECT_EQ(hud.read(5, 4), "") << view;
    }
    // View 4 draws the large layout, which this HUD does not have.
    Hud hud;
    hud.addLadder();
    hud.cockpit.view = 4;
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    EXPECT_EQ(countInRow(hud, 64, 0, 149, kLine), 0);
}

// At zero pitch and roll the ladder puts 2 pixels to each degree: +5 at row 54, -5 at row 74 and
// +10 at row 44.
TEST(CockpitHud, PitchLadderLevel)
{
    Hud hud;
    hud.addLadder();
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Horizon: L + 5 = 25 either side of the centre, the start point left out.
    EXPECT_EQ(countInRow(hud, 64, 0, 149, kLine), 50);
    EXPECT_EQ(hud.at(51, 64), kLine);
    EXPECT_EQ(hud.at(100, 64), kLine);
    EXPECT_NE(hud.at(101, 64), kLine);
    // +5 degrees, 10 pixels up: two solid bars with the centre gap between.
    EXPECT_EQ(countInRow(hud, 54, 51, 70, kLine), 20);
    EXPECT_EQ(countInRow(hud, 54, 81, 100, kLine), 20);
    EXPECT_EQ(countInRow(hud, 54, 71, 80, kLine), 0);
    // -5 degrees: dashed, every second pixel.
    const int dashes = countInRow(hud, 74, 51, 70, kLine);
    EXPECT_GE(dashes, 9);
    EXPECT_LE(dashes, 11);
    // No two line pixels stand side by side on the dashed -5 bar.
    for (int x = 51; x < 70; ++x) EXPECT_FALSE(hud.at(x, 74) == kLine && hud.at(x + 1, 74) == kLine) << x;
    // Labels a label gap outside the bar ends.
    EXPECT_EQ(hud.read(46, 53, 1), "5");
    EXPECT_EQ(hud.read(104, 53, 1), "5");
    EXPECT_EQ(hud.read(46, 73, 1), "5");
    // The +10 lines (row 44) are inside the 50-row box, +15 (row 34) is not.
    EXPECT_EQ(countInRow(hud, 44, 51, 70, kLine), 20);
    EXPECT_EQ(hud.read(44, 43, 2), "10") << "a two-figure label moves out by half its width";
    EXPECT_EQ(countInRow(hud, 34, 0, 149, kLine), 0);
}

// A 10 degree climb moves everything 20 rows down, at 2 pixels per degree. A 90 degree bank stands
// the horizon on column 75 across the 50-row box, rows 39 to 89.
TEST(CockpitHud, PitchLadderClimbingAndBanked)
{
    Hud climbing;
    climbing.addLadder();
    climbing.cockpit.pitch = 10.0f;
    climbing.cockpit.drawHud(climbing.centre, &climbing.surface);
    EXPECT_EQ(countInRow(climbing, 84, 0, 149, kLine), 50) << "the horizon 20 pixels down";
    EXPECT_EQ(countInRow(climbing, 64, 51, 70, kLine), 20) << "the +10 bars on the centre row";

    Hud banked;
    banked.addLadder();
    banked.cockpit.roll = 90.0f;
    banked.cockpit.drawHud(banked.centre, &banked.surface);
    int column = 0;
    for (int y = 39; y <= 89; ++y) column += banked.at(75, y) == kLine;
    EXPECT_GE(column, 45) << "the horizon stands upright";
    EXPECT_EQ(countInRow(banked, 64, 0, 70, kLine), 0);
}

// The ticks run 3 rows from each bar end toward the horizon: down from the +5 bar at row 54 to row
// 57, up from the -5 bar at row 74 to row 71.
TEST(CockpitHud, PitchLadderEndTicksPointToTheHorizon)
{
    Hud hud;
    hud.addLadder(3);
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // +5 bar ends at x 50 (left) and 100 (right), row 54; ticks go 3 rows down.
    EXPECT_EQ(hud.at(100, 57), kLine);
    EXPECT_EQ(hud.at(51, 57), kLine);
    // -5 bar at row 74: ticks go up.
    EXPECT_EQ(hud.at(100, 71), kLine);
    EXPECT_NE(hud.at(100, 77), kLine);
}

// At altitude 0 the labels step by 0.5 for each 10 rows, upward from "0.0" at the middle.
TEST(CockpitHud, AltitudeTapeNearTheGround)
{
    Hud hud;
    hud.addAltitudeTape();
    hud.cockpit.altitude = 0.0f;
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Window rows 24..64, middle 44: 0 ft on the middle, a mark every 10 rows.
    EXPECT_EQ(hud.read(11, 43), "0.0");
    EXPECT_EQ(hud.read(11, 53), "-0.5");
    EXPECT_EQ(hud.read(11, 33), "0.5");
    EXPECT_EQ(hud.read(11, 23), "1.0");
    // The 3-wide tick of colour 50 covers columns 5 to 7.
    EXPECT_EQ(hud.at(5, 43), 50) << "tick of 0 ft";
    EXPECT_EQ(hud.at(7, 43), 50);
    EXPECT_EQ(hud.at(5, 53), 50) << "tick of -500 ft, at the lowest row the ticks reach";
    EXPECT_NE(hud.at(5, 63), 50) << "ticks stop a spacing above the window's foot";
    EXPECT_EQ(hud.at(4, 44), kLine) << "the pointer";
    EXPECT_EQ(hud.at(2, 44), kLine);
}

// 350 knots sits at the middle and shows as "35". Each 10-row mark is 50 knots, so "40" is 10 rows
// up and "30" is 10 rows down.
TEST(CockpitHud, SpeedTapeLabelsInTensOfKnots)
{
    Hud hud;
    hud.addSpeedTape();
    hud.cockpit.speed = 350.0f;
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Window from row 24, middle 44; labels at the tape's left edge (x 115).
    EXPECT_EQ(hud.read(115, 43, 2), "35");
    EXPECT_EQ(hud.read(115, 33, 2), "40");
    EXPECT_EQ(hud.read(115, 53, 2), "30");
    // Ticks start g = 2 x width of '0' + 4 = 6 pixels right of the edge.
    EXPECT_EQ(hud.at(121, 43), 51);
    EXPECT_EQ(hud.at(124, 44), kLine) << "the pointer from x + 2 + g";
}

// One pixel per degree around the heading at column 75: 355 degrees puts 350 at 70 and 360 at 80.
// Labels give tens of degrees and wrap 360 to "0".
TEST(CockpitHud, HeadingTapeWrapsAndPinsTheNavMark)
{
    Hud hud;
    hud.addHeadingTape();
    hud.cockpit.heading = 355.0f;
    // A bearing 180 degrees off the heading counts as behind and pins the mark to the tape's left
    // end.
    hud.cockpit.waypointBearing = 175.0f;  // straight behind
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Tape from x 45 to 105 at row 114; 350 degrees at x 70, 360 at 80.
    EXPECT_EQ(hud.at(70, 114), 60);
    EXPECT_EQ(hud.at(80, 116), 60);
    EXPECT_EQ(hud.read(66, 117, 2), "35");
    EXPECT_EQ(hud.read(78, 117, 1), "0");
    EXPECT_EQ(hud.read(88, 117, 1), "1");
    EXPECT_EQ(hud.at(75, 112), kLine) << "the centre mark";
    // Behind: pinned to the left end, drawn half its width right of it.
    EXPECT_EQ(hud.at(46, 112), 70);
    EXPECT_NE(hud.at(45, 112), 70);

    Hud right;
    right.addHeadingTape();
    right.cockpit.heading = 10.0f;
    // 189 against a heading of 10 is 179 degrees to the right, so the mark pins to the right end,
    // column 106.
    right.cockpit.waypointBearing = 189.0f;
    right.cockpit.drawHud(right.centre, &right.surface);
    EXPECT_EQ(right.at(106, 112), 70) << "just right of behind: the right end";
}

// Mark spacings of zero or below, an all-zero ladder and a huge altitude draw no altitude ticks on
// the middle row. With an empty font or none at all, drawHud draws the rest and skips the text.
TEST(CockpitHud, LayoutsWithoutSpacingOrElementsDrawWhatTheyCan)
{
    Hud hud;
    hud.addAltitudeTape();
    hud.addSpeedTape();
    hud.addHeadingTape();
    hud.layout().alti->markSpacing = 0;
    hud.layout().aspd->markSpacing = -5;
    hud.layout().head->markSpacing = 0;
    hud.addLadder();
    hud.layout().ladd->ladderValues = {0, 0, 0, 0, 0};
    hud.cockpit.altitude = 1.0e30f;
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    EXPECT_EQ(countInRow(hud, 44, 0, 40, 50), 0);

    // A font without glyphs, and none at all.
    Hud bare;
    bare.addTexts();
    bare.addAltitudeTape();
    ShapeFont empty;
    bare.cockpit.shudFont = &empty;
    bare.cockpit.hudTexts["CALA"] = "T";
    bare.cockpit.drawHud(bare.centre, &bare.surface);
    bare.cockpit.shudFont = nullptr;
    bare.cockpit.drawHud(bare.centre, &bare.surface);
    EXPECT_EQ(bare.at(5, 43), 50) << "the ticks are drawn without a font";
}

// In the 3D cockpit, HUD mode 6 centres the 5x5 marker of colour 90 on the target's projection at
// (70, 90), covering columns and rows 68 to 72. HUD mode 4 draws no marker.
TEST(CockpitHud, IrMarkerCentredOnTheTarget)
{
    Hud hud;
    PlaneRig rig{AircraftSpec{}};
    TKPlane& plane = *rig.plane;
    plane.hardpoints.clear();
    HXEntity weapon;
    auto hardpoint = std::make_unique<LoadedHardpoint>();
    hardpoint->weapon = &weapon;
    plane.hardpoints.push_back(std::move(hardpoint));
    plane.orientation.setIdentity();
    plane.orientation.e[13] = 1000.0f;
    hud.cockpit.playerPlane = &plane;
    hud.cockpit.cockpit3d = true;
    hud.cockpit.hudMode = 6;
    hud.layout().hinf = std::make_unique<HudInfoBlock>();
    hud.layout().cros = std::make_unique<HudElement>();
    hud.layout().cros->shape = hud.shapes.makeOwned(RleImage::filled(5, 5, 90));
    MissionPart target;
    target.position = Vector3(0.0f, 1000.0f, -500.0f);
    hud.cockpit.shownTarget = &target;
    hud.cockpit.drawHud(hud.centre, &hud.surface);
    // Straight ahead in the 3D cockpit projects to (70, 90).
    EXPECT_EQ(hud.at(68, 88), 90);
    EXPECT_EQ(hud.at(72, 92), 90);
    EXPECT_NE(hud.at(73, 92), 90);

    Hud otherMode;
    otherMode.layout().cros = std::make_unique<HudElement>();
    otherMode.layout().cros->shape = otherMode.shapes.makeOwned(RleImage::filled(5, 5, 90));
    otherMode.layout().hinf = std::make_unique<HudInfoBlock>();
    otherMode.cockpit.playerPlane = &plane;
    otherMode.cockpit.cockpit3d = true;
    otherMode.cockpit.hudMode = 4;
    otherMode.cockpit.shownTarget = &target;
    otherMode.cockpit.drawHud(otherMode.centre, &otherMode.surface);
    EXPECT_NE(otherMode.at(70, 90), 90);
}

// ---- The whole 2D frame ----------------------------------------------------

namespace {

// A cockpit with five views of art (view v a 10x10 square of colour 100 + v
// at (20 v, 0)), an MFD frame and the HUD layout of Hud, on the display.
struct Frame : Hud {
    // The fixture owns the art and flash shapes so that they outlive the display's use of them;
    // the cockpit's art lists only keep pointers.
    std::vector<std::unique_ptr<RLEShape>> art;
    std::vector<std::unique_ptr<RLEShape>> flashes;

    Frame()
    {
        cockpit.cockpit = std::make_unique<HXCockpit>();
        // View v's square covers columns 20v to 20v + 9 in colour 100 + v, so a pixel's colour
        // tells which view's art was drawn.
        for (int v = 0; v < 5; ++v) {
            art.push_back(shapes.makeOwned(RleImage::filled(10, 10, static_cast<uint8_t>(100 + v))));
            art.back()->x = 20 * v;
            art.back()->y = 0;
            cockpit.cockpit->art.addShape(art.back().get());
        }
        layout().hinf = std::make_unique<HudInfoBlock>();
        // The HUD surface's centre is laid at this screen point: HUD (0, 0) goes to (160 - 75, 100
        // - 64) = (85, 36).
        layout().hinf->pointA = {160, 100};
        // composeFrame draws the HUD here first, then copies it onto the frame.
        cockpit.hudSurface = std::make_unique<IndexedSurface>(CockpitDisplay::kHudWidth, CockpitDisplay::kHudHeight);
        addTexts();
        cockpit.hudTexts["CALA"] = "T";
    }
    // Reads one pixel of the display's 320x200 frame.
    uint8_t screen(int x, int y) const { return PalettedDisplay::instance()->surface().pixels()[y * 320 + x]; }
};

} // namespace

TEST(CockpitFrame, FrontViewLaysTheHudOnItsCentre)
{
    Frame frame;
    // The frame is filled with 7 first, so every 255 afterwards shows that composeFrame cleared
    // it.
    PalettedDisplay::instance()->surface().fill(7);
    frame.cockpit.composeFrame(0);
    EXPECT_EQ(frame.screen(5, 5), 100) << "the art of view 0";
    EXPECT_EQ(frame.screen(25, 5), 255) << "not the art of view 1";
    // HUD pixel (5, 4) lands at (160 - 75 + 5, 100 - 64 + 4).
    EXPECT_EQ(frame.screen(90, 40), 'T');
    EXPECT_EQ(frame.screen(84, 40), 255) << "left of the HUD surface";
    EXPECT_EQ(frame.screen(300, 190), 255) << "the rest is cleared";
}

// Side views draw only their own square. There is no HUD, even with the radar page switched on.
TEST(CockpitFrame, SideViewsShowOnlyTheirArt)
{
    for (int view : {1, 2, 3}) {
        Frame frame;
        frame.cockpit.radarPageOn = true;
        frame.cockpit.composeFrame(view);
        EXPECT_EQ(frame.screen(20 * view + 5, 5), 100 + view);
        EXPECT_EQ(frame.screen(5, 5), 255);
        EXPECT_EQ(frame.screen(90, 40), 255) << "no HUD";
    }
}

TEST(CockpitFrame, WithoutCockpitOnlyTheClearedFrame)
{
    CockpitDisplay cockpit;
    PalettedDisplay::instance()->surface().fill(7);
    // With no cockpit, composeFrame clears the whole frame to 255 and draws nothing.
    cockpit.composeFrame(0);
    const uint8_t* pixels = PalettedDisplay::instance()->surface().pixels();
    for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(pixels[i], 255) << i;
    cockpit.renderHudSurface();  // nothing to draw on
}

TEST(CockpitFrame, GunFlashAdvancesTwelveTimesASecond)
{
    // The stepped timer advances the frame clock by nextDelta on each tick, so the flash timing
    // needs no real time.
    SteppedFrameTimer& timer = installSteppedTimer();
    Frame frame;
    PlaneRig rig{AircraftSpec{}};
    rig.plane->hardpoints.clear();
    HXEntity gun;
    gun.weaponData = std::make_unique<WdatRecord>();
    gun.weaponData->weaponId = CockpitDisplay::kGunWeaponId;
    auto hardpoint = std::make_unique<LoadedHardpoint>();
    hardpoint->weapon = &gun;
    rig.plane->hardpoints.push_back(std::move(hardpoint));
    frame.cockpit.playerPlane = rig.plane.get();
    // The only station holds the gun, and the trigger is held.
    frame.cockpit.gunFiring = true;
    for (int i = 0; i < 3; ++i) {
        frame.flashes.push_back(frame.shapes.makeOwned(RleImage::filled(4, 4, static_cast<uint8_t>(150 + i))));
        frame.flashes.back()->x = 200;
        frame.flashes.back()->y = 100;
        frame.cockpit.cockpit->gunArt.addShape(frame.flashes.back().get());
    }
    const float deltas[] = {0.05f, 0.05f, 0.02f, 0.07f, 0.1f};
    // Each count is the elapsed time times 12, rounded down: 0.05 s gives 0, 0.10 s gives 1, 0.12
    // s gives 1, 0.19 s gives 2 and 0.29 s gives 3.
    const int counters[] = {0, 1, 1, 2, 3};
    for (size_t i = 0; i < 5; ++i) {
        timer.nextDelta = deltas[i];
        timer.tick();
        frame.cockpit.composeFrame(0);
        EXPECT_EQ(frame.cockpit.gunFlashCounter(), counters[i]) << i;
        // The count modulo 3 picks which of the three flash shapes, colours 150 to 152, covers
        // (201, 101).
        EXPECT_EQ(frame.screen(201, 101), 150 + counters[i] % 3) << i;
    }
    // View 4 flashes from the HUD art, which is empty here: nothing, no fault.
    frame.cockpit.composeFrame(4);
    EXPECT_EQ(frame.screen(201, 101), 255);
    // No flash without the trigger.
    frame.cockpit.gunFiring = false;
    frame.cockpit.composeFrame(0);
    EXPECT_EQ(frame.screen(201, 101), 255);
}

}  // namespace CockpitHud_test
