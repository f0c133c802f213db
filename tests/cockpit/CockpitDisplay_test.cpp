/*
 * Tests CockpitDisplay's per-frame logic with no data files. It covers HUD projection, the texts
 * updateHud writes into hudTexts, target filtering by radar mode and the drop of destroyed
 * targets, and nav point bearing. It also covers the flight values and HUD camera, the radar mode
 * and range steps, and where MFD pages go. The Flight fixture binds the plane, the mission and a
 * nav index to the display. Each test changes the rig or the display's fields, calls updateHud,
 * then reads hudTexts or the display's fields.
 */
#include <gtest/gtest.h>

#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/CodePointFont.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"
#include "support/ShapeMaker.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// A flight for the cockpit display: the player's plane at 1000 m, level,
// heading north, over an empty mission, and the display bound to both.
struct Flight {
    // Starts at 1000 m. That is 3280.8 ft above a zero ground height, which updateHud shows as
    // "R03.3".
    PlaneRig rig{AircraftSpec{}, Vector3(0.0f, 1000.0f, 0.0f)};
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<HXEntity>> weapons;
    std::vector<std::unique_ptr<MissionSpot>> spots;
    std::vector<std::unique_ptr<MissionPart>> parts;
    uint8_t navIndex = 0;
    CockpitDisplay cockpit;

    Flight()
    {
        {
            OutputCapture quiet;
            // The mission is made with its output captured; the tests add nav entries and actors
            // to it by hand.
            mission = std::make_unique<TKMission>("NOWHERE.IFF");
        }
        TKPlane& p = *rig.plane;
        p.position = Vector3(0.0f, 1000.0f, 0.0f);
        // The plane's position, its integration position and the mission part's position all get
        // the same point, so whichever one the display reads agrees.
        p.integrationPosition = p.position;
        rig.part.position = p.position;
        p.groundHeight = 0.0f;
        p.loadFactor = 1.0f;
        p.mach = 0.8f;
        p.speedKnots = 350;
        p.throttle = 75;
        p.gear = 0;
        // The plane starts with no stores, so NUMW reads "0 NO WEAP" until a test hangs one.
        p.hardpoints.clear();
        cockpit.playerPlane = &p;
        cockpit.mission = mission.get();
        // Tests choose the steered nav point by writing navIndex, which the display reads through
        // this pointer.
        cockpit.navPointIndex = &navIndex;
    }

    // A store of weapon `id` (rounds each) on a new hardpoint.
    HXEntity* hang(int id, int rounds, int32_t range = 0)
    {
        // The entity is owned by weapons. long9 holds the range that IRNG compares with the
        // target's distance: 3000 against 2500 m gives "IN RNG", 2000 gives "".
        auto weapon = std::make_unique<HXEntity>();
        weapon->weaponData = std::make_unique<WdatRecord>();
        weapon->weaponData->weaponId = static_cast<uint8_t>(id);
        weapon->weaponData->long9 = range;
        HXEntity* raw = weapon.get();
        weapons.push_back(std::move(weapon));
        hangEntity(raw, rounds);
        return raw;
    }
    void hangEntity(HXEntity* weapon, int rounds)
    {
        // Each call adds a new station, so hanging the same entity twice puts it on two
        // hardpoints.
        auto hardpoint = std::make_unique<LoadedHardpoint>();
        hardpoint->weapon = weapon;
        hardpoint->rounds = rounds;
        rig.plane->hardpoints.push_back(std::move(hardpoint));
    }
    void navPointAt(float x, float z)
    {
        // The spot sits on the ground at (x, 0, z) and is owned by spots; the mission's nav entry
        // only points at it.
        auto spot = std::make_unique<MissionSpot>();
        spot->position = Vector3(x, 0.0f, z);
        auto entry = std::make_unique<NavEntry>();
        entry->spot = spot.get();
        spots.push_back(std::move(spot));
        mission->navEntries.push_back(std::move(entry));
    }
    // A mission part of an object of `kind` at (x, y, z).
    MissionPart* object(uint32_t kind, const Vector3& at)
    {
        auto entity = std::make_unique<HXEntity>();
        entity->kind = kind;
        auto part = std::make_unique<MissionPart>();
        part->entity = entity.get();
        part->position = at;
        // The entity goes into the same owner list as the weapons, only to keep it alive.
        weapons.push_back(std::move(entity));
        parts.push_back(std::move(part));
        return parts.back().get();
    }
    // An active actor of the mission standing for the part.
    TKMissionActors* actorFor(MissionPart* part, TKPlane* plane = nullptr)
    {
        // The mission owns the actor; the returned pointer is also put on otherActors and marked
        // active, as the display's target lookup expects.
        TKMissionActors* actor = mission->adoptActor(std::make_unique<TKMissionActors>());
        actor->part = part;
        actor->plane = plane;
        actor->active = 1;
        mission->otherActors.push_back(actor);
        return actor;
    }
    std::string text(const std::string& tag) { return cockpit.hudTexts[tag]; }
};

} // namespace

// A new display's HUD lens, before any update: 45 degrees high, 1.6 times as
// wide, from 0.1 m. At 100 m ahead the frame's edge is tan(22.5) x 100 =
// 41.42 m up and 66.27 m aside; a point a third of the way there lands at
// x = (1/3 + 1) x 160 = 213.3, y = -int((1 - 1/3 - 0.45) x -100) - 1 = 20;
// one at (-0.61, -0.773) of the way at x = 0.39 x 160 = 62.4, y = 131.
TEST(CockpitDisplay, ANewHudLooksThroughItsLens)
{
    CockpitDisplay cockpit;
    const struct {
        Vector3 point;
        bool shown;
        int x, y;
    } cases[] = {
        {{0.0f, 0.0f, -100.0f}, true, 160, 54},          // the optical centre
        {{22.091390f, 13.807119f, -100.0f}, true, 213, 20},
        {{-40.427244f, -32.018708f, -100.0f}, true, 62, 131},
        {{0.0f, 0.0f, -1.0f}, true, 160, 54},
        {{0.0f, 0.0f, -0.05f}, false, 0, 0},             // nearer than 0.1 m
        {{0.0f, 0.0f, 100.0f}, false, 0, 0},             // behind
    };
    // Shown points are checked for their pixel; hidden ones only for the false return.
    for (const auto& c : cases) {
        int x = -999, y = -999;
        EXPECT_EQ(cockpit.projectToHud(c.point, x, y), c.shown) << c.point.x << " " << c.point.z;
        if (!c.shown) continue;
        EXPECT_EQ(x, c.x) << c.point.x << " " << c.point.z;
        EXPECT_EQ(y, c.y) << c.point.x << " " << c.point.z;
    }
}

// Each case runs on a fresh Flight, and only the tags it lists are checked.
TEST(CockpitDisplay, HudTexts)
{
    struct Case {
        const char* what;
        std::function<void(Flight&)> setUp;
        std::map<std::string, std::string> texts;
    };
    const Case cases[] = {
        {"a plane without weapons, level at 1000 m",
         [](Flight&) {},
         {{"NUMW", "0 NO WEAP"}, {"HUDM", "DGFT"}, {"TARG", ""}, {"CLSR", ""}, {"IRNG", ""}, {"GFRC", "1.0G"},
          {"MACH", "0.80M"}, {"RALT", "R03.3"}, {"LNDG", ""}, {"FLAP", ""}, {"SPDB", ""}, {"THRO", "75"},
          {"CALA", "T"}}},
        {"gear, flaps and air brake out, strafe mode, idle throttle",
         [](Flight& f) {
             f.rig.plane->gear = 1;
             f.rig.plane->flaps = 40;
             f.rig.plane->airBrake = 60;
             f.rig.plane->throttle = 0;
             f.cockpit.hudMode = 1;
         },
         {{"LNDG", "GEAR"}, {"FLAP", "FLAP"}, {"SPDB", "BREAK"}, {"THRO", "0"}, {"HUDM", "STRF"}}},
        {"a gear word above 32767 reads as lowered in the flags, not in the text",
         [](Flight& f) { f.rig.plane->gear = 0x8000; }, {{"LNDG", ""}}},
        {"a nav point 5300 m away", [](Flight& f) { f.navPointAt(0.0f, -5300.0f); }, {{"WAYP", "D05.3"}}},
        {"a nav point 12 km away", [](Flight& f) { f.navPointAt(12000.0f, 0.0f); }, {{"WAYP", "D12.0"}}},
        {"pulling 7.5 g at mach 1.25 just above the ground",
         [](Flight& f) {
             // At 30 m over ground at 20 m, the radar altitude is 10 m, or 32.8 ft, which shows as
             // "R00.0".
             f.rig.plane->loadFactor = 7.5f;
             f.rig.plane->mach = 1.25f;
             f.rig.plane->position.y = 30.0f;
             f.rig.plane->groundHeight = 20.0f;
         },
         {{"GFRC", "7.5G"}, {"MACH", "1.25M"}, {"RALT", "R00.0"}}},
        {"the aircraft's load factor limit",
         [](Flight& f) { f.rig.entity->jetDynamics->pitch_load_gain = 9; }, {{"MAXG", "9.0G"}}},
        {"missiles on two stations count together",
         [](Flight& f) {
             // Stations 0 and 2 both hold id 1 with two rounds each, so their rounds add up to 4.
             f.hang(1, 2);
             f.hang(6, 6);
             f.hang(1, 2);
         },
         {{"NUMW", "4 AIM-9M"}}},
        {"the selected station's weapon",
         [](Flight& f) {
             f.hang(1, 2);
             f.hang(6, 6);
             f.rig.plane->selectedHardpoint = 1;
         },
         {{"NUMW", "6 MK-82"}}},
        {"an id the name table does not hold", [](Flight& f) { f.hang(77, 1); }, {{"NUMW", "1 UNKNOWN"}}},
        {"pods count the rockets of their own list",
         [](Flight& f) {
             // The same pod hangs on two stations. Each counts the 19 rockets of its own weapons
             // list rather than its single round, giving 38.
             HXEntity* pod = f.hang(4, 1);
             auto rockets = std::make_unique<EntityWeapon>();
             rockets->count = 19;
             pod->weapons.push_back(std::move(rockets));
             f.hangEntity(pod, 1);
         },
         {{"NUMW", "38 POD"}}},
        {"a selected station past the list",
         [](Flight& f) {
             f.hang(1, 2);
             // Station 5 of a one-station list selects nothing.
             f.rig.plane->selectedHardpoint = 5;
         },
         {{"NUMW", "0 NO WEAP"}}},
        {"an aircraft target 2.5 km away flying 350 knots, within missile range",
         [](Flight& f) {
             f.hang(9, 2, 3000);
             MissionPart* bandit = f.object(kEntityJet, Vector3(0.0f, 1000.0f, -2500.0f));
             // The actor's plane is the player's own rig at 350 knots, which becomes the closure
             // text "C 350.00"; 2500 m reads "R 2.50".
             f.actorFor(bandit, f.rig.plane.get());
             f.cockpit.designatedTarget = bandit;
         },
         {{"TARG", "R 2.50"}, {"CLSR", "C 350.00"}, {"IRNG", "IN RNG"}, {"NUMW", "2 AIM-120"}}},
        {"a target out of range, not an actor",
         [](Flight& f) {
             f.hang(9, 2, 2000);
             // Not an actor, so there is no speed to read and closure shows "C 0.00", while the
             // range is still given.
             f.cockpit.designatedTarget = f.object(kEntityJet, Vector3(0.0f, 1000.0f, -2500.0f));
         },
         {{"TARG", "R 2.50"}, {"CLSR", "C 0.00"}, {"IRNG", ""}}},
        {"the ground radar does not show aircraft",
         [](Flight& f) {
             // Radar mode 1 hides the designated jet, so none of the three target texts is
             // written.
             f.cockpit.radarMode = 1;
             f.cockpit.designatedTarget = f.object(kEntityJet, Vector3(0.0f, 1000.0f, -2500.0f));
         },
         {{"TARG", ""}, {"CLSR", ""}, {"IRNG", ""}}},
    };
    for (const Case& c : cases) {
        Flight flight;
        c.setUp(flight);
        flight.cockpit.updateHud();
        for (const auto& [tag, text] : c.texts) EXPECT_EQ(flight.text(tag), text) << c.what << ": " << tag;
    }
}

// Modes 0 and 2 show jets. Mode 1 shows ground objects, kEntityOrnt and ground weapons. Missiles
// and runways are shown in none of the modes listed.
TEST(CockpitDisplay, TargetsShownByRadarMode)
{
    struct Case {
        int radarMode;
        uint32_t kind;
        bool shown;
    } const cases[] = {
        {0, kEntityJet, true},          {2, kEntityJet, true},          {1, kEntityJet, false},
        {0, kEntityGround, false},      {1, kEntityGround, true},       {1, kEntityOrnt, true},
        {1, kEntityGroundWeapon, true}, {0, kEntityGroundWeapon, false}, {1, kEntityMissile, false},
        {0, kEntityRunway, false},
    };
    for (const Case& c : cases) {
        Flight flight;
        flight.cockpit.radarMode = c.radarMode;
        MissionPart* target = flight.object(c.kind, Vector3(100.0f, 1000.0f, 0.0f));
        flight.cockpit.designatedTarget = target;
        flight.cockpit.updateHud();
        EXPECT_EQ(flight.cockpit.shownTarget, c.shown ? target : nullptr) << c.radarMode << " " << c.kind;
        EXPECT_EQ(flight.cockpit.designatedTarget, target) << "the designation stays whatever is shown";
    }
}

// A target 1000 m ahead whose actor flies 420 knots.
TEST(CockpitDisplay, DestroyedTargetIsDroppedInTheFrameItIsFound)
{
    Flight flight;
    PlaneRig bandit{AircraftSpec{}};
    bandit.plane->speedKnots = 420;
    MissionPart* part = flight.object(kEntityJet, Vector3(0.0f, 1000.0f, -1000.0f));
    TKMissionActors* actor = flight.actorFor(part, bandit.plane.get());
    flight.cockpit.designatedTarget = part;

    flight.cockpit.updateHud();
    EXPECT_EQ(flight.cockpit.shownTargetActor, actor);
    EXPECT_EQ(flight.text("CLSR"), "C 420.00");

    // Once destroyed, that frame still prints the range but zeroes closure and clears designated,
    // shown target and actor; the next frame prints no range.
    actor->destroyed = 1;
    flight.cockpit.updateHud();
    EXPECT_EQ(flight.text("TARG"), "R 1.00") << "this frame still shows the target";
    EXPECT_EQ(flight.text("CLSR"), "C 0.00");
    EXPECT_EQ(flight.cockpit.designatedTarget, nullptr);
    EXPECT_EQ(flight.cockpit.shownTarget, nullptr);
    EXPECT_EQ(flight.cockpit.shownTargetActor, nullptr);

    flight.cockpit.updateHud();
    EXPECT_EQ(flight.text("TARG"), "");
}

TEST(CockpitDisplay, NavPointBearingAndAMissingNavPoint)
{
    Flight flight;
    flight.cockpit.updateHud();
    // Without nav points WAYP reads zero distance.
    EXPECT_EQ(flight.text("WAYP"), "D00.0") << "no nav point yet: none steered to";

    // Bearing counts clockwise from north, which is -z: a point at +x reads 90 degrees and one at
    // +z reads 180.
    flight.navPointAt(1000.0f, 0.0f);  // east
    flight.navPointAt(0.0f, 1000.0f);  // south
    flight.cockpit.updateHud();
    EXPECT_NEAR(flight.cockpit.waypointBearing, 90.0f, 0.01f);
    flight.navIndex = 1;
    flight.cockpit.updateHud();
    EXPECT_NEAR(flight.cockpit.waypointBearing, 180.0f, 0.01f);
    EXPECT_EQ(flight.text("WAYP"), "D01.0");

    // The number run past the list keeps the last nav point.
    flight.navIndex = 200;
    flight.cockpit.updateHud();
    EXPECT_NEAR(flight.cockpit.waypointBearing, 180.0f, 0.01f);
    EXPECT_FLOAT_EQ(flight.cockpit.waypointZ, 1000.0f);
    EXPECT_EQ(flight.text("WAYP"), "D01.0");
}

TEST(CockpitDisplay, FlightValuesAndHudCamera)
{
    Flight flight;
    TKPlane& p = *flight.rig.plane;
    // The plane's last angles are in tenths: 100 gives a pitch of 10 degrees, and a yaw of 900
    // gives 90 degrees, which shows as heading 270, that is 360 - 90.
    p.lastPitch = 100.0f;
    p.lastRoll = -300.0f;
    p.lastYaw = 900.0f;
    p.flaps = 40;
    // View 4 narrows the HUD camera to 30 degrees and view 0 sets 45; other views leave it as it
    // is.
    flight.cockpit.view = 4;
    flight.cockpit.updateHud();
    EXPECT_FLOAT_EQ(flight.cockpit.pitch, 10.0f);
    EXPECT_FLOAT_EQ(flight.cockpit.roll, -30.0f);
    EXPECT_FLOAT_EQ(flight.cockpit.yaw, 90.0f);
    EXPECT_FLOAT_EQ(flight.cockpit.heading, 270.0f);
    EXPECT_FLOAT_EQ(flight.cockpit.speed, 350.0f);
    EXPECT_FLOAT_EQ(flight.cockpit.altitude, 1000.0f);
    EXPECT_FALSE(flight.cockpit.gearDown);
    EXPECT_TRUE(flight.cockpit.flapsOut);
    EXPECT_FALSE(flight.cockpit.airBrakeOut);
    EXPECT_FLOAT_EQ(flight.cockpit.hudCamera.fov, 30.0f);
    flight.cockpit.view = 2;
    flight.cockpit.updateHud();
    EXPECT_FLOAT_EQ(flight.cockpit.hudCamera.fov, 30.0f) << "other views keep the field of view";
    flight.cockpit.view = 0;
    flight.cockpit.updateHud();
    EXPECT_FLOAT_EQ(flight.cockpit.hudCamera.fov, 45.0f);
    // The HUD camera sits at the mission part's position.
    EXPECT_EQ(flight.cockpit.hudCamera.position(), flight.rig.part.position);
}

// With the flat cockpit the projection has no bounds: a point 1000 m right at 10 m ahead lands
// past x 320. The 3D cockpit clips to its HUD surface and projects straight ahead to (70, 90).
TEST(CockpitDisplay, ProjectToHud)
{
    Flight flight;
    flight.cockpit.updateHud();
    int x = -1, y = -1;
    // Level and heading north: a point straight ahead lands on the optical centre.
    ASSERT_TRUE(flight.cockpit.projectToHud(Vector3(0.0f, 1000.0f, -100.0f), x, y));
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 54);
    EXPECT_FALSE(flight.cockpit.projectToHud(Vector3(0.0f, 1000.0f, 100.0f), x, y)) << "behind";
    EXPECT_TRUE(flight.cockpit.projectToHud(Vector3(1000.0f, 1000.0f, -10.0f), x, y)) << "no bounds on the frame";
    EXPECT_GT(x, 320);

    // The 3D cockpit reads the plane's orientation: identity with element 13 at 1000, the same
    // height as the test points.
    flight.cockpit.cockpit3d = true;
    flight.rig.plane->orientation.setIdentity();
    flight.rig.plane->orientation.e[13] = 1000.0f;
    ASSERT_TRUE(flight.cockpit.projectToHud(Vector3(0.0f, 1000.0f, -100.0f), x, y));
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 90);
    EXPECT_FALSE(flight.cockpit.projectToHud(Vector3(0.0f, 1000.0f, 100.0f), x, y)) << "behind";
    EXPECT_FALSE(flight.cockpit.projectToHud(Vector3(0.0f, 1000.0f, 0.0f), x, y)) << "beside";
    EXPECT_FALSE(flight.cockpit.projectToHud(Vector3(50.0f, 1000.0f, -10.0f), x, y)) << "off the HUD surface";
}

// From these cases, weapons 3 and 8 turn mode 0 into 1, weapons 1, 2 and 9 turn mode 1 into 0, and
// weapon 12 gives 1 only in HUD mode 1. Mode 2 stays for weapons 1 and 6.
TEST(CockpitDisplay, RadarModeFollowsTheWeaponAndRangeSteps)
{
    CockpitDisplay cockpit;
    struct Case {
        int mode;
        int hudMode;
        int weapon;
        int expected;
    } const cases[] = {
        {1, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 9, 0}, {0, 0, 3, 1}, {0, 0, 8, 1}, {1, 0, 12, 0},
        {0, 1, 12, 1}, {1, 0, 10, 1}, {0, 0, 11, 0}, {2, 0, 1, 2}, {2, 0, 6, 2}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        cockpit.radarMode = c.mode;
        cockpit.hudMode = c.hudMode;
        EXPECT_EQ(cockpit.radarModeForWeapon(c.weapon), c.expected) << c.mode << " " << c.weapon;
    }
    // Each range step doubles the one before, from 18520 m at step 1 to 148160 m at step 4; steps
    // outside 1 to 4 give 0.
    const std::pair<int, int> ranges[] = {{1, 18520}, {2, 37040}, {3, 74080}, {4, 148160}, {0, 0}, {5, 0}};
    for (const auto& [step, metres] : ranges) EXPECT_EQ(CockpitDisplay::radarRangeMetres(step), metres);
}

TEST(CockpitDisplay, MfdPagesFirstToTheRightSlot)
{
    CockpitDisplay cockpit;
    cockpit.cockpit = std::make_unique<HXCockpit>();
    ShapeMaker shapes;
    // A 40x30 frame of colour 7 that sets where the pages go and what drawMfdFrame draws.
    cockpit.cockpit->monitor.shape = *shapes.make(RleImage::filled(40, 30, 7));

    using Page = CockpitDisplay::MfdPage;
    CockpitDisplay::MfdPlacement placed[5];
    // No page switched on places nothing.
    EXPECT_EQ(cockpit.placeMfdPages(placed), 0);

    cockpit.weaponsPageOn = true;
    cockpit.damagePageOn = true;
    ASSERT_EQ(cockpit.placeMfdPages(placed), 2);
    EXPECT_EQ(placed[0].page, Page::Weapons);
    // With a 40x30 frame the right slot is at y 170, that is 200 - 30, and x 279, one less than
    // 320 - 40; the left slot is at x 0.
    EXPECT_EQ(placed[0].position.x, 279);
    EXPECT_EQ(placed[0].position.y, 170);
    EXPECT_EQ(placed[1].page, Page::Damage);
    EXPECT_EQ(placed[1].position.x, 0);
    EXPECT_EQ(placed[1].position.y, 170);

    cockpit.radarPageOn = true;
    cockpit.targetCameraPageOn = true;
    // All four pages are placed in the order radar, weapons, damage, target camera, switching
    // between the right and left slots.
    ASSERT_EQ(cockpit.placeMfdPages(placed), 4);
    EXPECT_EQ(placed[0].page, Page::Radar);
    EXPECT_EQ(placed[0].position.x, 279);
    EXPECT_EQ(placed[3].page, Page::TargetCamera) << "the last page drawn in the left slot shows";
    EXPECT_EQ(placed[3].position.x, 0);

    // The empty page: the frame's box in colour 2, then the frame art.
    IndexedSurface surface(320, 200);
    surface.clear();
    // The art is drawn at (10, 20), covering columns 10 to 49 and rows 20 to 49. Column 50 gets
    // the colour 2 line, and row 50 below the art keeps the cleared 255.
    cockpit.drawMfdFrame({10, 20}, &surface);
    EXPECT_EQ(surface.pixels()[25 * 320 + 15], 7);
    EXPECT_EQ(surface.pixels()[20 * 320 + 50], 2) << "the background line reaches one pixel past the art";
    EXPECT_EQ(surface.pixels()[50 * 320 + 15], 255);
}
