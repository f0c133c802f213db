#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/TKPlane.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIController.h"
#include "support/AIControllerAccess.h"
#include "mission/AIPilot.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/EntityRecords.h"
#include "mission/SimulationRandom.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/IffWriter.h"
#include "support/MeshWriter.h"
#include "support/MissionFixture.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"


#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AIControllerFlight_test {

using namespace vftest;

// Computer pilots carrying out their orders in a running mission read from
// written files: the mission's own frames (TKMission::update at 30 frames a
// second) step the planes on the real flight model, the AI steps come from
// the mission's own AI messages. The player only starts the others (its
// start program activates them) and stays where it is.

namespace {

constexpr uint8_t kPlayer = 0;
constexpr uint8_t kFirst = 1;
constexpr uint8_t kSecond = 2;
constexpr int kFps = 30;

// A runway 200 m wide along z, from z = -4000 to z = 4000, at height 0.
std::vector<uint8_t> runway()
{
    MeshWriter strip;
    strip.vertex(-100, -4000, 0).vertex(100, -4000, 0).vertex(100, 4000, 0).vertex(-100, 4000, 0);
    strip.triangle(0, 1, 2).triangle(0, 2, 3).indexList({0, 1}).grid(1, {0});
    return strip.build();
}

MissionSpotRecord spot(int32_t x, int32_t y, int16_t altitude)
{
    MissionSpotRecord record;
    record.x = x;
    record.y = y;
    record.altitude = altitude;
    return record;
}

// A computer pilot that carries out its orders, then wanders.
std::vector<uint8_t> pilotProfile()
{
    return ProfileWriter()
        .version(1)
        .info(1, "PILOT", "PILOT")
        .speech(4)
        .options({'d', 'g', 'h', 'i', 'j', 'k', 'l', 'm'})
        .messages({{1, "ROGER"}})
        .ai()
        .goals({2, 3})
        .attributes({8, 8, 8, 8, 10, 10, 10, 8, 8})
        .build();
}

// A mission of the player (far away, high, never stepped) and one or two
// computer pilots flying FLYER, each with its orders program; the player's
// start program activates them.
struct FlightSetup {
    std::vector<MissionPartRecord> pilots;
    // Cast members after the pilots (name, part, orders), and objects.
    std::vector<std::tuple<std::string, MissionPartRecord, std::vector<std::pair<uint8_t, uint8_t>>>> others;
    std::vector<MountedMission::File> objects;
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> orders;
    std::vector<MissionSpotRecord> spots;
};

class AIControllerFlight : public ::testing::Test {
protected:
    void SetUp() override { EventBus::instance()->clear(); }
    void TearDown() override
    {
        mission.reset();
        data.reset();
        EventBus::instance()->clear();
        Timer::instance().reset();
    }

    void start(const FlightSetup& setup)
    {
        MissionPartRecord player = missionPart(kPlayer, "JET", 90000, 90000, 5000);
        player.programs = {255, 255, 255, 0};
        std::vector<MissionPartRecord> parts = {player};
        std::vector<std::vector<std::pair<uint8_t, uint8_t>>> programs = {{{128, 0}}};
        std::vector<std::string> cast = {"PLAYER"};
        for (size_t i = 0; i < setup.pilots.size(); ++i) {
            MissionPartRecord part = setup.pilots[i];
            part.programs = {255, static_cast<uint8_t>(programs.size()), 255, 255};
            programs.front().push_back({144, static_cast<uint8_t>(part.castWord)});
            programs.push_back(setup.orders[i]);
            parts.push_back(part);
            cast.push_back(i == 0 ? "WING" : "LEAD");
        }
        for (const auto& [name, other, orders] : setup.others) {
            MissionPartRecord part = other;
            part.programs = {255, static_cast<uint8_t>(programs.size()), 255, 255};
            programs.front().push_back({144, static_cast<uint8_t>(part.castWord)});
            programs.push_back(orders);
            parts.push_back(part);
            cast.push_back(name);
        }
        MissionWorld world({}, {runway()});
        world.profile("WING", pilotProfile()).profile("LEAD", pilotProfile());
        for (const MountedMission::File& object : setup.objects) world.files.push_back(object);
        world.mission("FLY", MissionWriter()
                                 .world(MissionWorld::kWorldName)
                                 .spots(setup.spots)
                                 .cast(cast)
                                 .programs(programs)
                                 .parts(parts)
                                 .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        installSteppedTimer().nextDelta = 1.0f / kFps;
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("FLY.IFF");
        mission->random.seed(7);
    }

    // Frames of the running mission; false as soon as a plane is no longer
    // finite (the rest is then meaningless).
    bool fly(int frameCount)
    {
        OutputCapture quiet;
        for (int i = 0; i < frameCount; ++i) {
            Timer::instance()->tick();
            mission->update();
            for (const TKMissionActors* actor : mission->actors) {
                if (!actor->plane || !actor->pilot) continue;
                const Vector3 p = actor->plane->positionVector();
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
            }
        }
        return true;
    }
    bool flySeconds(float seconds) { return fly(static_cast<int>(seconds * kFps)); }

    TKMissionActors& actor(uint8_t id) { return *mission->actors[id]; }
    TKPlane& plane(uint8_t id) { return *actor(id).plane; }
    float height(uint8_t id) { return plane(id).positionVector().y - plane(id).groundHeight; }
    float speed(uint8_t id) { return plane(id).velocityVector().length(); }

    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;
};

float horizontal(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace

// Ordered to take off from the runway's south end, the pilot rolls north
// along it, lifts off past its rotation speed and climbs away, and reports
// the order done.
TEST_F(AIControllerFlight, TakeOffRollsLiftsOffAndClimbs)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, -3500, 0)};
    setup.orders = {{{161, 0}}};
    start(setup);
    ASSERT_NE(actor(kFirst).ai, nullptr);
    ASSERT_EQ(plane(kFirst).onGround, 1);
    const Vector3 startAt = plane(kFirst).positionVector();

    ASSERT_TRUE(flySeconds(4.0f));
    EXPECT_EQ(actor(kFirst).ai->runway().runwayMode, 1) << "taking off";
    EXPECT_LT(height(kFirst), 15.0f) << "still rolling";
    const Vector3 rolled = plane(kFirst).positionVector() - startAt;
    EXPECT_LT(rolled.z, -50.0f) << "along the runway, nose first";
    EXPECT_NEAR(rolled.x, 0.0f, 1.0f) << "on its centre line";

    float highest = 0.0f;
    for (int second = 0; second < 60 && !actor(kFirst).takeoffDone; ++second) {
        ASSERT_TRUE(flySeconds(1.0f));
        highest = std::max(highest, height(kFirst));
    }
    EXPECT_EQ(actor(kFirst).takeoffDone, 1);
    EXPECT_EQ(actor(kFirst).orderFinished, 1);
    EXPECT_GT(height(kFirst), 300.0f) << "climbed out past the rotation height";
    EXPECT_FALSE(actor(kFirst).destroyed);

    const float afterTakeoff = height(kFirst);
    ASSERT_TRUE(flySeconds(10.0f));
    EXPECT_GT(height(kFirst), 100.0f) << "flies on after the take-off, well clear of the ground";
    EXPECT_GT(speed(kFirst), 60.0f) << "above its stall speed";
    EXPECT_FALSE(actor(kFirst).destroyed) << afterTakeoff;
}

// Ordered to a way point 12 km away, the pilot turns there and reports the
// order done within 500 m of it (horizontally), whether the order names a
// second spot for the direction or none (no direction: straight there).
TEST_F(AIControllerFlight, FlyToWayPointArrivesWithinTheArrivalDistance)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> orders;
    };
    const Case cases[] = {
        {"with a direction spot", {{165, 0}, {9, 1}}},
        {"without one", {{165, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightSetup setup;
        setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000)};
        setup.orders = {c.orders};
        // The way point lies east-north-east; the second spot is the velocity
        // along which to arrive: east at 250 m/s.
        setup.spots = {spot(11000, 5000, 2000), spot(250, 0, 0)};
        start(setup);
        const Vector3 wayPoint = mission->missionData->spots[0]->position;

        bool arrived = false;
        float nearest = 1e9f;
        for (int second = 0; second < 240 && !arrived; ++second) {
            ASSERT_TRUE(flySeconds(1.0f)) << second;
            nearest = std::min(nearest, horizontal(plane(kFirst).positionVector(), wayPoint));
            arrived = actor(kFirst).orderFinished == 1;
        }
        EXPECT_TRUE(arrived) << "nearest " << nearest;
        EXPECT_LE(horizontal(plane(kFirst).positionVector(), wayPoint), 500.0f + 300.0f / kFps)
            << "the last frame's flight past the line";
        EXPECT_GT(height(kFirst), 500.0f);
        EXPECT_FALSE(actor(kFirst).destroyed);
        mission.reset();
        data.reset();
        EventBus::instance()->clear();
    }
}

// A landing order brings the pilot down the approach from spot 0 to the
// touchdown spot 1 on the runway; it rolls out along the runway and stops
// on it, and stays stopped.
TEST_F(AIControllerFlight, LandingStopsOnTheRunway)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 3000, 3000, 1500)};
    setup.orders = {{{162, 0}, {9, 1}}};
    // Approach from the south, 300 m up, touchdown 1500 m further on, at the
    // runway's south end.
    setup.spots = {spot(0, -5000, 300), spot(0, -3500, 0)};
    start(setup);

    bool landed = false;
    for (int second = 0; second < 120 && !landed; ++second) {
        ASSERT_TRUE(flySeconds(1.0f));
        landed = actor(kFirst).ai->runway().landed == 1;
        if (!landed) {
            EXPECT_FALSE(actor(kFirst).destroyed) << second;
        }
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(actor(kFirst).orderFinished, 1);
    ASSERT_TRUE(flySeconds(5.0f));
    const Vector3 at = plane(kFirst).positionVector();
    EXPECT_LT(std::fabs(at.x), 100.0f) << "on the runway";
    EXPECT_GT(at.z, -4000.0f);
    EXPECT_LT(at.z, 4000.0f);
    EXPECT_LT(height(kFirst), 15.0f);
    EXPECT_LT(speed(kFirst), 1.0f) << "stopped";
    EXPECT_FALSE(actor(kFirst).destroyed);
    ASSERT_TRUE(flySeconds(10.0f));
    EXPECT_LT((plane(kFirst).positionVector() - at).length(), 10.0f) << "and stays where it stopped";
    EXPECT_EQ(actor(kFirst).orderFinished, 1);
}

// A wingman told to follow another pilot joins its slot (300 m to the side,
// 200 m behind, 50 m up) and flies it for a whole minute while the leader
// heads for a way point 60 km away.
TEST_F(AIControllerFlight, WingFliesInFormationBehindItsLeaderForAMinute)
{
    FlightSetup setup;
    MissionPartRecord leader = missionPart(kSecond, kFlyingJet, 0, 0, 2000);
    MissionPartRecord wingman = missionPart(kFirst, kFlyingJet, 320, -190, 2040);
    setup.pilots = {wingman, leader};
    setup.orders = {{{170, kSecond}}, {{165, 0}, {9, 1}}};
    setup.spots = {spot(8000, 60000, 2000), spot(0, 200, 0)};
    start(setup);

    ASSERT_TRUE(flySeconds(1.0f));
    ASSERT_EQ(actor(kFirst).ai->formation().inFormation, 1) << "near its slot from the start";
    // It closes on its slot at up to 20 m/s more than the leader flies.
    ASSERT_TRUE(flySeconds(20.0f));
    for (int second = 0; second < 60; ++second) {
        ASSERT_TRUE(flySeconds(1.0f));
        const TKPlane& lead = plane(kSecond);
        const Vector3 offset = plane(kFirst).positionVector() - lead.positionVector();
        const Vector3 nose = lead.nose * (1.0f / lead.nose.length());
        const Vector3 slot = actor(kFirst).ai->formationSlot(&actor(kSecond));
        EXPECT_LT((offset - slot).length(), 60.0f) << second;
        EXPECT_LT(offset.dot(nose), -150.0f) << "behind the leader " << second;
        EXPECT_EQ(actor(kFirst).ai->formation().inFormation, 1) << second;
    }
    EXPECT_GT(speed(kSecond), 100.0f) << "the leader flew on";
    EXPECT_FALSE(actor(kFirst).destroyed);
    EXPECT_FALSE(actor(kSecond).destroyed);
}

// The draws of a wander leg can both give a zero offset, which is no
// direction at all: the leg still goes somewhere, 30 km away, and the plane
// flies on.
TEST_F(AIControllerFlight, AWanderLegOfTwoZeroOffsetsStillGoesSomewhere)
{
    // The first two draws of this seed are 30000 and 10000: both offsets 0.
    constexpr uint32_t kZeroLegSeed = 45655482;
    SimulationRandom probe(kZeroLegSeed);
    ASSERT_EQ(probe.draw() % 20000 - 10000, 0);
    ASSERT_EQ(probe.draw() % 20000 - 10000, 0);

    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000)};
    setup.orders = {{}};
    start(setup);
    mission->random.seed(kZeroLegSeed);
    ASSERT_TRUE(flySeconds(0.1f));
    const AIController& ai = *actor(kFirst).ai;
    ASSERT_EQ(ai.commandStack().lastCommandCode, 0) << "the first leg is the one drawn now";
    const Vector3 leg = ai.flyTo().flyToPoint - plane(kFirst).positionVector();
    ASSERT_TRUE(std::isfinite(leg.x) && std::isfinite(leg.y) && std::isfinite(leg.z));
    EXPECT_NEAR(std::hypot(leg.x, leg.z), 30000.0f, 500.0f);
    EXPECT_NEAR(ai.flyTo().flyToVelocity.length(), ai.orders().cruiseSpeed, 1.0f);
    ASSERT_TRUE(flySeconds(20.0f));
    EXPECT_GT(speed(kFirst), 100.0f);
    EXPECT_GT(height(kFirst), 1000.0f);
}

// A friendly missile site fires at an enemy pilot (the player, on the
// site's side, is far out of its reach); the missile's hit takes 15 of its 40
// hit points and damages one of its systems. The pilot's morale, 100 (nothing
// damaged) + 1 (full tanks) + 30 (courage 8) = 131, state 2, falls to
// 0 + 1 + 30 = 31, state 4, with the hit; the controller knows who fired.
TEST_F(AIControllerFlight, AHardHitLowersMorale)
{
    using namespace objfile;
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000, 255)};
    setup.orders = {{}};
    const IffWriter missile = IffWriter()
                                  .chunk("WDAT", wdat(15, 1, 3, 12000))
                                  .form("DYNM", IffWriter().chunk("DYNM", dynm(85)).chunk("MISS", missData(900, 40)));
    const IffWriter site =
        IffWriter().chunk("DAMG", Bytes{20}).chunk("TRGT", Bytes{2}).chunk("DATA", swpnData(1, "SAMMISS"));
    setup.objects = {
        {objectPath("SAMMISS"), realFile(polyAppr(cubePoly(40)), IffWriter().form("MISS", missile).take())},
        {objectPath("SAMSITE"), realFile(polyAppr(cubePoly(41)), IffWriter().form("SWPN", site).take())},
    };
    // 3 km ahead of the wingman, in the missile's reach.
    setup.others = {{"SITE", missionPart(kSecond, "SAMSITE", 0, 3000, 0, 1), {}}};
    start(setup);
    TKMissionActors& wing = actor(kFirst);
    TKMissionActors& sam = actor(kSecond);

    ASSERT_TRUE(flySeconds(0.1f));
    EXPECT_EQ(wing.ai->morale().moraleState, 2) << "undamaged";
    EXPECT_EQ(wing.ai->computeMoraleState(), 2);
    bool hit = false;
    for (int frame = 0; frame < 30 * kFps && !hit; ++frame) {
        ASSERT_TRUE(fly(1));
        hit = wing.hitPoints < 40;
        if (hit) {
            EXPECT_EQ(wing.ai->targets().lastAttacker, &sam) << "told by the hit";
        }
    }
    ASSERT_TRUE(hit) << "the site's missile reached the wingman";
    EXPECT_EQ(wing.hitPoints, 25);
    EXPECT_FALSE(wing.destroyed);
    ASSERT_TRUE(flySeconds(0.1f));
    EXPECT_EQ(wing.ai->morale().moraleState, 4) << "a damaged system";
    EXPECT_EQ(wing.ai->morale().enemiesAlive, 0) << "the player is not flying yet";
    EXPECT_EQ(wing.ai->targets().wasHit, 0) << "cleared by the step after";
    EXPECT_TRUE(sam.weaponsInFlight.empty()) << "the missile, kept until its hit was taken, is gone";
}

// The controllers of one mission start their clocks 25/256 s apart, so that
// their whole-second reselections fall on different steps.
TEST_F(AIControllerFlight, ControllersStartTheirClocksStaggered)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000), missionPart(kSecond, kFlyingJet, 900, 0, 2000)};
    setup.orders = {{}, {}};
    start(setup);
    EXPECT_FLOAT_EQ(actor(kSecond).ai->timing().clock - actor(kFirst).ai->timing().clock, 0.09765625f);
    EXPECT_EQ(actor(kFirst).ai->targets().reselectMask, 7) << "skill 10";
}

// The command stack: no id twice on top; removing one entry keeps the rest
// and the plane's mode; removing the last frees the plane; dropping the
// stack through a lower entry clears it all; each removal records the code
// of the command it removed.
TEST_F(AIControllerFlight, CommandStackPushesAndPops)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000)};
    setup.orders = {{}};
    start(setup);
    AIController& ai = *actor(kFirst).ai;
    using Stack = std::vector<uint8_t>;
    ai.pushCommand(1);
    ai.pushCommand(1);
    EXPECT_EQ(ai.commandStack().commands, Stack{1});
    ai.pushCommand(0);
    EXPECT_EQ(ai.commandStack().commands, (Stack{1, 0}));
    ai.popCommand(1, true);
    EXPECT_EQ(ai.commandStack().commands, Stack{0});
    EXPECT_EQ(ai.commandStack().lastCommandCode, 21);
    ai.popCommand(0, true);
    EXPECT_TRUE(ai.commandStack().commands.empty());
    EXPECT_EQ(ai.commandStack().lastCommandCode, 21) << "a maneuver's end records its own code";
    ai.pushCommand(1);
    ai.pushCommand(2);
    ai.popCommand(2, false);
    EXPECT_TRUE(ai.commandStack().commands.empty());
    EXPECT_EQ(ai.commandStack().lastCommandCode, 19);
    ai.popCommand(3, false);
    EXPECT_EQ(ai.commandStack().lastCommandCode, 19) << "an id not on the stack changes nothing";
}

// Runway directions snap to the world axis they lie on; others are taken as
// they are, flattened, and said so; one with no horizontal part at all
// takes the nose's.
TEST_F(AIControllerFlight, RunwayAxisSnapsToTheAxisItLiesOn)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000)};
    setup.orders = {{}};
    start(setup);
    const AIController& ai = *actor(kFirst).ai;
    struct Case {
        Vector3 direction;
        Vector3 axis;
        bool said;
    };
    const Case cases[] = {
        {{0.002f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, false},
        {{0.0f, 3.0f, -2.0f}, {0.0f, 0.0f, -1.0f}, false},
        {{-7.0f, 1.0f, 0.001f}, {-1.0f, 0.0f, 0.0f}, false},
        {{3.0f, 9.0f, 4.0f}, {0.6f, 0.0f, 0.8f}, true},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, true},  // the nose points north
    };
    for (const Case& c : cases) {
        OutputCapture said;
        const Vector3 axis = ai.runwayAxisOf(c.direction);
        said.stop();
        EXPECT_NEAR(axis.x, c.axis.x, 1e-3f) << c.direction.x << " " << c.direction.z;
        EXPECT_NEAR(axis.y, c.axis.y, 1e-3f);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-3f) << c.direction.x << " " << c.direction.z;
        EXPECT_EQ(said.out().find("runway not axial") != std::string::npos, c.said) << said.out();
    }
}

// Morale from damage, fuel, enemies, reaction and courage: 2 best, 5 worst.
TEST_F(AIControllerFlight, MoraleStatesFromCourageDamageAndEnemies)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000), missionPart(kSecond, kFlyingJet, 900, 0, 2000)};
    setup.orders = {{}, {}};
    start(setup);
    ASSERT_TRUE(flySeconds(0.1f));
    AIController& ai = *actor(kFirst).ai;
    TKMissionActors& other = actor(kSecond);
    const auto fullSystems = plane(kFirst).damageState;
    struct Case {
        const char* name;
        uint8_t courage;
        bool damaged;
        bool enemy;
        uint8_t reaction;
        int state;
    };
    const Case cases[] = {
        {"100 + 1 + 75 = 176", 15, false, false, 0, 2},
        {"capped at 79 with an enemy flying", 15, false, true, 0, 3},
        {"1 + 15 - 8 = 8", 4, true, true, 0, 5},
        {"raised to 25 for courage 10", 10, true, true, 0, 4},
        {"100 + 1 + 30 - 50 for a reaction = 81", 8, false, false, 1, 2},
        {"100 + 1 + 15 - 50 = 66", 5, false, false, 2, 3},
        {"courage 0", 0, false, false, 0, 5},
    };
    for (const Case& c : cases) {
        actor(kFirst).profile->attributes[AIController::kCourage] = c.courage;
        plane(kFirst).damageState = fullSystems;
        if (c.damaged) plane(kFirst).damageState["RWING"]["FLAPS"] = 1;
        other.team = c.enemy ? 255 : actor(kFirst).team;
        AIControllerAccess::orders(ai).reaction = c.reaction;
        EXPECT_EQ(ai.computeMoraleState(), c.state) << c.name;
        EXPECT_EQ(ai.morale().enemiesAlive, c.enemy ? 1 : 0) << c.name;
    }
}

// The player's radio call "cover me" (the pilot's sixth answer) becomes an
// order to defend the player at the pilot's next AI step; the player being
// far beyond the guard radius, the pilot heads for it once its wander leg
// under way is over.
TEST_F(AIControllerFlight, ARadioCallToCoverThePlayerSendsThePilotToIt)
{
    FlightSetup setup;
    setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000)};
    setup.orders = {{}};
    start(setup);
    ASSERT_TRUE(flySeconds(0.5f));
    TKMissionActors& wing = actor(kFirst);
    TKMissionActors& player = *mission->player;
    const auto playerDistance = [&] { return horizontal(plane(kFirst).positionVector(), player.currentPosition()); };
    const float before = playerDistance();

    OutputCapture quiet;
    wing.react(6, mission.get(), &player);
    quiet.stop();
    ASSERT_EQ(wing.pendingOrders.size(), 1u);
    EXPECT_EQ(wing.order, 0) << "not before the next AI step";
    ASSERT_TRUE(flySeconds(0.1f));
    EXPECT_EQ(wing.order, TKMissionActors::kOrderDefendTarget);
    EXPECT_EQ(wing.orderArg, player.actorId);
    EXPECT_EQ(wing.ai->orders().guardActor, &player);

    // The wander leg under way runs out first (at most 30 s), then the
    // pilot goes for the point it guards.
    ASSERT_TRUE(flySeconds(40.0f));
    EXPECT_LT(horizontal(wing.ai->flyTo().flyToPoint, player.currentPosition()), 1.0f) << "flying to the player";
    const float underWay = playerDistance();
    ASSERT_TRUE(flySeconds(20.0f));
    EXPECT_LT(playerDistance(), underWay - 3000.0f) << "closing on the player from " << before;
}

// Two flights of the same mission from the same seed are the same flight:
// the pilots' wander legs come from the mission's one generator.
TEST_F(AIControllerFlight, TheSameSeedFliesTheSameFlight)
{
    std::vector<Vector3> ends[2];
    for (std::vector<Vector3>& end : ends) {
        FlightSetup setup;
        setup.pilots = {missionPart(kFirst, kFlyingJet, 0, 0, 2000), missionPart(kSecond, kFlyingJet, 900, 0, 2500)};
        setup.orders = {{}, {}};
        start(setup);
        mission->random.seed(99);
        ASSERT_TRUE(flySeconds(70.0f));
        end = {plane(kFirst).positionVector(), plane(kSecond).positionVector(), actor(kFirst).ai->flyTo().flyToPoint};
        mission.reset();
        data.reset();
        EventBus::instance()->clear();
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_GT(horizontal(ends[0][2], Vector3()), 10000.0f) << "a wander leg drawn";
}

}  // namespace AIControllerFlight_test
