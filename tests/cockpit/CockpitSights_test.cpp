/*
 * Checks the sights that CockpitDisplay draws onto the 150-pixel-wide indexed HUD surface in each
 * HUD mode: gun pipper and range marks, strafe symbol, wandering seeker, bomb line, IR cross and
 * the 3D cockpit's target marker. Each test builds a Sights fixture, which wires a rigged plane, a
 * one-station gun loadout, a HUD layout box and a jet target into the display. The test then adds
 * the symbol shapes it needs and draws with updateHud followed by drawHud. Results are read back
 * by counting pixels of one colour, so every shape gets a colour of its own, distinct from the
 * line colour.
 */
#include <gtest/gtest.h>

#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "formats/MissionPart.h"
#include "support/PlaneRig.h"
#include "support/ShapeMaker.h"

#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CockpitSights_test {

using namespace vftest;

namespace {

// Colour of the display's drawn lines (the diamond, square, circle and bomb line), as opposed to
// the shapes' own colours.
constexpr uint8_t kLine = CockpitDisplay::kHudColour;

// The player's plane level at 1000 m heading north, not moving, a gun on
// its first station, and a front-view HUD whose box is 120x100 around the
// screen's optical centre (160, 54): a point straight ahead lands on the
// HUD surface's centre (75, 64).
struct Sights {
    PlaneRig rig{AircraftSpec{}, Vector3(0.0f, 1000.0f, 0.0f)};
    HXEntity gun;
    ShapeMaker shapes;
    CockpitDisplay cockpit;
    IndexedSurface surface{CockpitDisplay::kHudWidth, CockpitDisplay::kHudHeight};
    HXEntity bandit;
    MissionPart target;

    Sights()
    {
        TKPlane& p = *rig.plane;
        p.position = Vector3(0.0f, 1000.0f, 0.0f);
        // Equal current and previous positions mean no movement between frames; the bomb tests
        // move previousPosition to give the plane a speed.
        p.previousPosition = p.position;
        p.nose = Vector3(0.0f, 0.0f, -1.0f);
        // The rig's own stations are dropped so the gun is on station 0, which later tests read
        // and replace.
        p.hardpoints.clear();
        auto station = std::make_unique<LoadedHardpoint>();
        station->weapon = &gun;
        station->rounds = 500;
        p.hardpoints.push_back(std::move(station));
        rig.part.position = p.position;
        cockpit.playerPlane = &p;
        cockpit.hud = std::make_unique<HXHud>();
        cockpit.hud->smallSet = std::make_unique<HudLayoutSet>();
        auto& layout = *cockpit.hud->smallSet;
        layout.hinf = std::make_unique<HudInfoBlock>();
        // pointB and pointC are offsets from pointA, so the box spans x 100..220 and y 4..104 on
        // screen, 120 by 100 pixels.
        layout.hinf->pointA = {160, 54};
        layout.hinf->pointB = {-60, -50};
        layout.hinf->pointC = {60, 50};
        bandit.kind = kEntityJet;
        target.entity = &bandit;
        // Each draw() calls updateHud again, so layout, mode and target changes made after
        // construction still take effect.
        cockpit.updateHud();
        surface.clear();
    }
    // Returns a raw pointer for ShapeSet::addShape; ownedShape returns a unique_ptr for a
    // HudElement's shape field.
    RLEShape* shape(int w, int h, uint8_t colour) { return shapes.make(RleImage::filled(w, h, colour)); }
    std::unique_ptr<RLEShape> ownedShape(int w, int h, uint8_t colour)
    {
        return shapes.makeOwned(RleImage::filled(w, h, colour));
    }
    HudLayoutSet& layout() { return *cockpit.hud->smallSet; }
    // LCOS: the pipper (colour 100) and twelve range marks, shape i of colour 100 + i.
    void addGunSymbols(int widthOfShape9 = 3)
    {
        layout().lcos = std::make_unique<HudElement>();
        layout().lcos->shapeSet = std::make_unique<ShapeSet>();
        for (int i = 0; i <= 12; ++i)
            layout().lcos->shapeSet->addShape(shape(i == 9 ? widthOfShape9 : 3, 3, static_cast<uint8_t>(100 + i)));
    }
    // Scans the whole surface row by row, so a 3x3 shape drawn fully on it counts 9 and a clipped
    // one fewer.
    int count(uint8_t colour) const
    {
        int n = 0;
        for (int i = 0; i < surface.width() * surface.height(); ++i) n += surface.pixels()[i] == colour;
        return n;
    }
    void draw()
    {
        cockpit.updateHud();
        // (75, 64) is the surface point on which the HUD's optical centre lands.
        cockpit.drawHud({75, 64}, &surface);
    }
};

} // namespace

TEST(CockpitSights, RangeMarkOrders)
{
    // Key 0 maps to -1, meaning no mark. For example, key 12 gives shape 9 in the first order, and
    // key 32 gives shape 8 in the second. Key 13 and negative keys fall outside both ranges.
    const int first[] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 9};
    const int second[] = {-1, 1, 2, 3, 6, 4, 5, 7, 9, 12, 10, 11, 8};
    for (int key = 0; key <= 12; ++key) {
        EXPECT_EQ(CockpitDisplay::rangeMarkShape(key), first[key]) << key;
        EXPECT_EQ(CockpitDisplay::rangeMarkShape(20 + key), second[key]) << 20 + key;
    }
    EXPECT_EQ(CockpitDisplay::rangeMarkShape(13), -1);
    EXPECT_EQ(CockpitDisplay::rangeMarkShape(-1), -1);
}

TEST(CockpitSights, GunSightWithoutTargetLooksHalfASecondAhead)
{
    Sights sights;
    sights.addGunSymbols();
    sights.draw();
    // Half a second of a round fired at 1000 m/s straight ahead.
    const Vector3 ahead = sights.cockpit.predictedImpact - sights.rig.plane->position;
    // 1000 m/s for half a second is 500 m along -z (north); the 25 m tolerance allows for the
    // round's drop and for rounding.
    EXPECT_NEAR(ahead.z, -500.0f, 25.0f);
    EXPECT_LT(ahead.y, 0.0f) << "the round falls";
    EXPECT_EQ(sights.count(100), 9) << "the pipper";
    // Without a target no range mark is drawn, only the pipper.
    for (int mark = 101; mark <= 112; ++mark) EXPECT_EQ(sights.count(static_cast<uint8_t>(mark)), 0) << mark;
}

TEST(CockpitSights, GunSightRangeMarkForTheTargetsDistance)
{
    // Whole thousands of feet of the target's distance give the key, which is raised by 20 when
    // shape 9 is 13 wide. Checked against RangeMarkOrders, key 11 gives shape 12 and key 24 gives
    // shape 6.
    struct Case {
        float metres;
        int widthOfShape9;
        int shape;
    } const cases[] = {
        {3600.0f, 3, 12},   // 11,811 ft: key 11
        {3700.0f, 3, 9},    // 12,139 ft: key 12
        {1000.0f, 3, 3},    // 3,280 ft: key 3
        {1000.0f, 13, 3},   // key 23
        {1300.0f, 13, 6},   // 4,265 ft: key 24
        {200.0f, 3, -1},    // under 1000 ft: no mark
        {200.0f, 13, -1},   // key 20: no mark
    };
    for (const Case& c : cases) {
        Sights sights;
        sights.addGunSymbols(c.widthOfShape9);
        // The target sits level with the plane, straight ahead on -z, so distance equals c.metres.
        sights.target.position = Vector3(0.0f, 1000.0f, -c.metres);
        sights.cockpit.designatedTarget = &sights.target;
        sights.draw();
        // At most one range mark may appear, and it must be the case's shape.
        for (int mark = 1; mark <= 12; ++mark) {
            const bool shown = sights.count(static_cast<uint8_t>(100 + mark)) > 0;
            EXPECT_EQ(shown, mark == c.shape) << c.metres << " m, shape " << mark;
        }
        EXPECT_GT(sights.count(kLine), 0) << "diamond and square around the target";
    }
}

TEST(CockpitSights, StrafeSightAndAMissingGun)
{
    Sights sights;
    sights.cockpit.hudMode = 1;
    sights.layout().strf = std::make_unique<HudElement>();
    sights.layout().strf->shape = sights.ownedShape(5, 5, 140);
    sights.draw();
    // Mode 1 draws the 5x5 strafe shape wholly on the surface: 25 pixels.
    EXPECT_EQ(sights.count(140), 25);

    // No round on the first station: no sight, no fault.
    Sights unarmed;
    unarmed.addGunSymbols();
    // The gun moves to a second, selected station while station 0 is left empty; the test expects
    // no pipper and a normal return.
    unarmed.rig.plane->hardpoints[0]->weapon = nullptr;
    auto second = std::make_unique<LoadedHardpoint>();
    second->weapon = &unarmed.gun;
    unarmed.rig.plane->hardpoints.push_back(std::move(second));
    unarmed.rig.plane->selectedHardpoint = 1;
    unarmed.draw();
    EXPECT_EQ(unarmed.count(100), 0);
}

TEST(CockpitSights, CcipLineStaysInItsBox)
{
    Sights sights;
    sights.cockpit.hudMode = 3;
    // Flying north at 250 m/s, nose down 20 degrees: the bomb lands far ahead.
    TKPlane& p = *sights.rig.plane;
    // previousPosition lies 250/30 m (about 8.33 m) south of position, so the plane moves 8.33 m
    // north per frame; at 30 frames a second that is 250 m/s.
    p.previousPosition = p.position - Vector3(0.0f, 0.0f, -250.0f / 30.0f);
    p.nose = Vector3(0.0f, 0.0f, 0.0f);
    p.lastPitch = 200.0f;
    sights.draw();
    // The predicted impact must be on the ground, under 1 m high, and more than 1000 m north.
    EXPECT_LT(sights.cockpit.predictedImpact.y, 1.0f) << "on the ground";
    EXPECT_LT(sights.cockpit.predictedImpact.z, -1000.0f);
    // Counts line pixels outside x 50..100, y 34..94 of the surface; a single one is allowed for
    // the impact point.
    int outside = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 150; ++x)
            if (sights.surface.pixels()[y * 150 + x] == kLine && (x < 50 || x > 100 || y < 34 || y > 94)) ++outside;
    EXPECT_LE(outside, 1) << "only the impact point itself";
    // Row-major index: row 64 times width 150 plus column 75.
    EXPECT_EQ(sights.surface.pixels()[64 * 150 + 75], kLine) << "the line starts at the surface centre";
}

TEST(CockpitSights, SeekerWandersAcrossTheCircle)
{
    // Each display keeps its own wander: the second starts on its HUD
    // centre whatever the first has done.
    for (int display = 0; display < 2; ++display) {
        SCOPED_TRACE(display == 0 ? "first display" : "second display");
        Sights sights;
        sights.cockpit.hudMode = 2;
        sights.layout().circ = std::make_unique<HudCircle>();
        sights.layout().circ->circleA = 2;
        sights.layout().misd = std::make_unique<HudElement>();
        sights.layout().misd->shape = sights.ownedShape(3, 3, 150);
        // Pairs of call count and expected seekerX. The seeker starts at the centre 75 and moves
        // 0.5 per draw. It reaches 77.5 at call 5, turns back, reaches 72.5 ten calls later at
        // call 15, then turns again: a 2.5-pixel swing each side of the centre.
        const std::pair<int, float> expected[] = {{1, 75.5f}, {4, 77.0f}, {5, 77.5f}, {6, 77.0f}, {15, 72.5f}, {16, 73.0f}};
        int call = 0;
        for (const auto& [n, x] : expected) {
            while (call < n) {
                sights.surface.clear();
                // Only drawHud is called, so the wander advances once per drawHud call.
                sights.cockpit.drawHud({75, 64}, &sights.surface);
                ++call;
            }
            EXPECT_FLOAT_EQ(sights.cockpit.seekerX(), x) << "call " << n;
        }
        EXPECT_EQ(sights.count(150), 9) << "the seeker symbol";
        EXPECT_GT(sights.count(kLine), 0) << "the circle";
    }
}

TEST(CockpitSights, TargetMarkerOfThe3dCockpit)
{
    Sights sights;
    sights.cockpit.cockpit3d = true;
    sights.rig.plane->orientation.setIdentity();
    // Element 13 is given the plane's 1000 m altitude, matching the target's height.
    sights.rig.plane->orientation.e[13] = 1000.0f;
    sights.layout().targ = std::make_unique<HudElement>();
    sights.layout().targ->shapeSet = std::make_unique<ShapeSet>();
    sights.layout().targ->shapeSet->addShape(sights.shape(3, 3, 160));
    sights.layout().targ->shapeSet->addShape(sights.shape(5, 5, 161));
    sights.layout().misd = std::make_unique<HudElement>();
    sights.layout().misd->shape = sights.ownedShape(3, 3, 162);
    sights.target.position = Vector3(0.0f, 1000.0f, -500.0f);
    sights.cockpit.shownTarget = &sights.target;

    sights.cockpit.drawTargetMarker({0, 0}, &sights.surface);
    EXPECT_EQ(sights.count(161), 25);
    // With origin (0, 0) the 5x5 second shape is centred at column 70, row 90.
    EXPECT_EQ(sights.surface.pixels()[90 * 150 + 70], 161) << "centred on the target's HUD point";
    EXPECT_EQ(sights.count(162), 0) << "not in range";

    sights.cockpit.targetInRange = true;
    sights.cockpit.shownWeaponId = 1;
    // The surface is not cleared here, so the 9 pixels of colour 162 come from this draw alone.
    sights.cockpit.drawTargetMarker({0, 0}, &sights.surface);
    EXPECT_EQ(sights.count(162), 9);

    sights.surface.clear();
    sights.cockpit.shownWeaponId = CockpitDisplay::kGunWeaponId;
    sights.cockpit.drawTargetMarker({0, 0}, &sights.surface);
    EXPECT_EQ(sights.count(162), 0) << "the gun locks nothing";
    sights.surface.clear();
    sights.cockpit.drawTargetMarker({100, 0}, &sights.surface);
    // With origin x 100 the marker's point lies left of the surface, and none of it appears
    // elsewhere on it.
    EXPECT_EQ(sights.count(161), 0) << "left of the surface's origin";
}

// The HUD mode alone picks the sight: with every sight's symbols in the
// layout and a ground target ahead, each mode draws its own symbols and no
// other's.
TEST(CockpitSights, EachModeDrawsItsOwnSight)
{
    // Modes 4 and 7 draw none of these sights; mode 5 draws the seeker as mode 2 does.
    struct Case {
        int mode;
        bool pipper, strafe, seeker, bombLine, cross;
    } const cases[] = {
        {0, true, false, false, false, false},  {1, false, true, false, false, false},
        {2, false, false, true, false, false},  {3, false, false, false, true, false},
        {4, false, false, false, false, false}, {5, false, false, true, false, false},
        {6, false, false, false, false, true},  {7, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Sights sights;
        sights.addGunSymbols();
        sights.layout().strf = std::make_unique<HudElement>();
        sights.layout().strf->shape = sights.ownedShape(5, 5, 140);
        sights.layout().circ = std::make_unique<HudCircle>();
        sights.layout().circ->circleA = 20;
        sights.layout().misd = std::make_unique<HudElement>();
        sights.layout().misd->shape = sights.ownedShape(3, 3, 150);
        sights.layout().cros = std::make_unique<HudElement>();
        sights.layout().cros->shape = sights.ownedShape(5, 5, 160);
        // A ground target 800 m ahead and a little below, for the IR cross.
        sights.bandit.kind = kEntityGround;
        sights.target.position = Vector3(0.0f, 900.0f, -800.0f);
        sights.cockpit.designatedTarget = &sights.target;
        sights.cockpit.radarMode = 1;
        // The same motion as in CcipLineStaysInItsBox, so the bomb line has a ground impact to
        // reach.
        if (c.mode == 3) {
            // Flying north at 250 m/s, nose down 20 degrees: the bomb's
            // fall lands ahead.
            TKPlane& p = *sights.rig.plane;
            p.previousPosition = p.position - Vector3(0.0f, 0.0f, -250.0f / 30.0f);
            p.nose = Vector3(0.0f, 0.0f, 0.0f);
            p.lastPitch = 200.0f;
        }
        sights.cockpit.hudMode = c.mode;
        sights.draw();
        EXPECT_EQ(sights.count(100) > 0, c.pipper) << "mode " << c.mode;
        EXPECT_EQ(sights.count(140) > 0, c.strafe) << "mode " << c.mode;
        EXPECT_EQ(sights.count(150) > 0, c.seeker) << "mode " << c.mode;
        // The bomb sight's line starts at the surface's centre.
        EXPECT_EQ(sights.surface.pixels()[64 * 150 + 75] == kLine, c.bombLine) << "mode " << c.mode;
        EXPECT_EQ(sights.count(160) > 0, c.cross) << "mode " << c.mode;
    }
}

}  // namespace CockpitSights_test
