/*
 * Exercises mission actors: their orders and the navigation objectives the player's orders create,
 * radio replies and messages, activation and placement, area and distance queries, and the
 * handling of hits, kills and the mission's random stream. The Actors fixture writes a five-actor
 * mission and its profiles with MissionWorld, then loads a real TKMission from them. The Hits
 * fixture loads a mission without a file and adds hand-made actors; a Recording subclass logs each
 * effect index instead of playing it. Guided hits go through the EventBus singleton: a weapon step
 * posts a MissionEventActorHit, and dispatch() delivers it to the target's handler. Tests
 * therefore call dispatch() both to flush stale events and to deliver their own.
 */
#include <gtest/gtest.h>

#include "audio/SoundBank.h"
#include "engine/EventBus.h"
#include "flight/MissionEventActorHit.h"
#include "flight/Explosion.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "formats/HXArea.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "mission/TKMissionActorsVantorBase.h"
#include "platform/Clock.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"
#include "support/ProfileWriter.h"

#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKMissionActors_test {

using namespace vftest;

namespace {

// Each id is also the cast position and the part id in the mission below, and actor() uses it to
// index mission->actors.
constexpr uint8_t kPlayer = 0, kAlly = 1, kBandit = 2, kBase = 3, kShy = 4;

// The player at (0, 1000, 0); an ally 1999 m east of the player; a bandit
// over an area; the home base; a wingman who never obeys. Area 1 centred at
// (10000, 0, -10000), a spot in it and a spot far away.
class Actors : public ::testing::Test {
protected:
    // Two profiles are written here: VANTBASE for the home base and SHY for the wingman who never
    // obeys. The mission's cast then ties the five ids to their profiles.
    void SetUp() override
    {
        // The area at index 0, which the bandit's part and spot 0 refer to. The tests measure its
        // centre as (10000, 0, -10000) and give its area id as 1.
        MissionAreaRecord zone{'S', "ZONE", 10000, 10000, 0, 4000, 0, {0}, 0};
        // Spot 0 lies in area 0. Activation places it at (10100, 50, -10000): the area's centre,
        // plus 100 in x, at altitude 50.
        MissionSpotRecord spot;
        spot.areaIndex = 0;
        spot.x = 100;
        spot.altitude = 50;
        // Spot 1 is in no area. The distance test measures it at (3000, 0, -4000).
        MissionSpotRecord far;
        far.x = 3000;
        far.y = 4000;
        // Setting the bandit's area index after construction puts it over area 0. The area tests
        // rely on this.
        MissionPartRecord bandit = missionPart(kBandit, "JET", 0, 0, 0, 255);
        bandit.areaIndex = 0;
        MissionWorld world;
        // Speech 9 selects the base's voice set in the voice test. Messages 20 and 21 are the
        // calls that drive the base radio flags.
        world.profile("VANTBASE", ProfileWriter()
                                      .version(1)
                                      .info(0, "BASE", "Vantor Base")
                                      .speech(9)
                                      .messages({{20, "RETURN TO BASE"}, {21, "CLEARED"}})
                                      .build());
        // Option letters i and j, and messages 0 (UNABLE) and 1 (WILCO), are what the
        // disloyal-wingman test hears. Its attributes make it refuse orders while it is unhurt and
        // busy.
        world.profile("SHY", ProfileWriter()
                                 .version(1)
                                 .info(0, "SHY", "SHY")
                                 .options({'i', 'j'})
                                 .messages({{0, "UNABLE"}, {1, "WILCO"}})
                                 .ai()
                                 .goals({4})
                                 .attributes({8, 8, 8, 0, 8, 8, 8, 8, 8})
                                 .build());
        // The order of the cast list fixes the actor ids. The two mission messages are indexes 0
        // and 1 for showMessage. The team holds the player and the ally.
        world.mission("ACTORS", MissionWriter()
                                    .world(MissionWorld::kWorldName)
                                    .areas({zone})
                                    .spots({spot, far})
                                    .messages({"FIRST OBJECTIVE", "Second Objective"})
                                    .cast({"PLAYER", "ALLY", "BANDIT", "VANTBASE", "SHY"})
                                    .parts({missionPart(kPlayer, "JET", 0, 0, 1000),
                                            missionPart(kAlly, "JET", 1999, 0, 1000),
                                            bandit,
                                            missionPart(kBase, "BOX"),
                                            missionPart(kShy, "JET", 0, 0, 1000)})
                                    .team({0, 1})
                                    .build());
        // The mounted files must stay alive while the mission uses them. `data` is declared before
        // `mission`, so it is destroyed after it.
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        // Output from loading is swallowed only while `quiet` is in scope.
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("ACTORS.IFF");
    }

    // No bounds check: the id must be one of the five cast ids.
    TKMissionActors& actor(uint8_t id) { return *mission->actors[id]; }

    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;
};

} // namespace

// setOrder returns true when the order is left in progress, with orderFinished cleared. It returns
// false when the same opcode and argument are given again after they finished, or when the order
// is refused.
TEST_F(Actors, SetOrderKeepsTheFinishedMarkOnlyForTheSameOrder)
{
    TKMissionActors& ally = actor(kAlly);
    // These fields are set by hand to stand for an order 165 with argument 1 that has already
    // completed.
    ally.order = 165;
    ally.orderArg = 1;
    ally.orderFinished = 1;
    EXPECT_FALSE(ally.setOrder(165, 1)) << "the same order, still finished";
    EXPECT_EQ(ally.orderFinished, 1);
    EXPECT_TRUE(ally.setOrder(165, 0)) << "another argument starts it again";
    EXPECT_EQ(ally.orderFinished, 0);
    ally.orderFinished = 1;
    EXPECT_TRUE(ally.setOrder(161, 0)) << "another opcode starts it again";
    EXPECT_EQ(ally.order, 161);

    // A refused order changes nothing: opcode, argument and the finished mark all stay as they
    // were.
    ally.orderFinished = 1;
    EXPECT_FALSE(ally.setOrder(166, 7)) << "fly to an area is refused";
    EXPECT_EQ(ally.order, 161);
    EXPECT_EQ(ally.orderArg, 0);
    EXPECT_EQ(ally.orderFinished, 1);
}

// A destroy or defend order looks up the argument as an actor id. It takes the first actor with
// that id that is not destroyed. If there is none, the previous target stays, but the call still
// reports the order in progress.
TEST_F(Actors, TargetOrdersTakeTheFirstLivingActorOfThatId)
{
    TKMissionActors& ally = actor(kAlly);
    EXPECT_TRUE(ally.setOrder(TKMissionActors::kOrderDestroyTarget, kBandit));
    EXPECT_EQ(ally.target, &actor(kBandit));
    actor(kShy).destroyed = 1;
    EXPECT_TRUE(ally.setOrder(TKMissionActors::kOrderDefendTarget, kShy));
    EXPECT_EQ(ally.target, &actor(kBandit)) << "a destroyed actor is not taken; the target stays";
    EXPECT_TRUE(ally.setOrder(TKMissionActors::kOrderDefendTarget, 99));
    EXPECT_EQ(ally.target, &actor(kBandit));
}

// For the player, take-off, landing and the two fly-to orders each add one navigation entry,
// labelled and pointing at the spot. The order is then finished at once, so setOrder returns
// false. A spot past the list, or an opcode without an objective, adds nothing and leaves the
// order in progress.
TEST_F(Actors, ThePlayersOrdersBecomeNavigationObjectives)
{
    TKMissionActors& player = actor(kPlayer);
    struct Case {
        int opcode;
        uint8_t spot;
        const char* label;  // null: no objective
        uint8_t finished;
    };
    const Case cases[] = {
        {161, 0, "take off", 1},
        {162, 1, "landing", 1},
        {165, 1, "Fly to\nWay Point", 1},
        {166, 0, "Fly to\nWay Area", 1},
        {165, 9, nullptr, 0},
        {161, 9, nullptr, 0},
        {170, 0, nullptr, 0},
    };
    // Counts the entries expected so far. It grows only for labelled cases, so the unlabelled ones
    // are checked against an unchanged list.
    size_t entries = 0;
    for (const Case& c : cases) {
        // Cleared before each case so that the finished mark read back comes from this call alone.
        player.orderFinished = 0;
        const bool inProgress = player.setOrder(c.opcode, c.spot);
        EXPECT_EQ(player.orderFinished, c.finished) << c.opcode << " " << int(c.spot);
        EXPECT_EQ(inProgress, c.finished == 0);
        EXPECT_EQ(player.order, c.opcode);
        EXPECT_EQ(player.orderArg, c.spot);
        if (!c.label) {
            EXPECT_EQ(mission->navEntries.size(), entries) << c.opcode << " " << int(c.spot);
            continue;
        }
        ASSERT_EQ(mission->navEntries.size(), ++entries);
        const NavEntry& entry = *mission->navEntries.back();
        EXPECT_EQ(entry.label, c.label);
        // Fly-to-area (166) also resolves its argument as a spot index, here spot 0 inside the
        // area.
        EXPECT_EQ(entry.spot, mission->missionData->spots[c.spot].get());
        EXPECT_EQ(entry.message, nullptr);
    }
}

// showMessage for the player lowercases the mission message in place, as the check on messages[0]
// shows. It then attaches the message to the objective of the latest order. It returns true even
// when no objective exists or the index is out of range.
TEST_F(Actors, ThePlayersMessageIsTheNewestObjectivesTextInLowerCase)
{
    TKMissionActors& player = actor(kPlayer);
    EXPECT_TRUE(player.showMessage(0)) << "without objectives the text still changes";
    EXPECT_EQ(mission->missionData->messages[0], "first objective");
    player.setOrder(161, 0);
    player.setOrder(165, 1);
    EXPECT_TRUE(player.showMessage(1));
    // Only the current objective carries the message; the earlier take-off entry keeps none.
    EXPECT_EQ(mission->navEntries[0]->message, nullptr);
    ASSERT_NE(mission->navEntries[1]->message, nullptr);
    EXPECT_EQ(*mission->navEntries[1]->message, "second objective");
    // Index 5 is past the two messages. The call changes nothing but still returns true.
    EXPECT_TRUE(player.showMessage(5)) << "past the messages: nothing";
    EXPECT_EQ(*mission->navEntries[1]->message, "second objective");
    EXPECT_TRUE(mission->radioMessages.empty()) << "the player does not talk on the radio";
}

// Scripts give their orders again every frame; one that goes back and forth
// between two objectives lists each once, and the message goes with the
// objective of the order given last.
TEST_F(Actors, AnObjectiveOrderedAgainIsListedOnce)
{
    // Each setOrder finishes immediately, so every frame returns false. Duplicate objectives are
    // recognised, so 200 calls add only two entries.
    TKMissionActors& player = actor(kPlayer);
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_FALSE(player.setOrder(161, 0));
        EXPECT_FALSE(player.setOrder(165, 1));
    }
    ASSERT_EQ(mission->navEntries.size(), 2u);
    EXPECT_EQ(mission->navEntries[0]->label, "take off");
    EXPECT_EQ(mission->navEntries[1]->label, "Fly to\nWay Point");

    // Going back to take-off makes its existing entry current again without listing it twice. The
    // message below then lands on entry 0, not on the last listed entry.
    player.setOrder(161, 0);
    EXPECT_EQ(player.orderFinished, 1) << "the objective stands, listed or not";
    player.showMessage(0);
    ASSERT_NE(mission->navEntries[0]->message, nullptr) << "the take-off objective is the current one";
    EXPECT_EQ(*mission->navEntries[0]->message, "first objective");
    EXPECT_EQ(mission->navEntries[1]->message, nullptr);

    // Opcode 162 with spot 0 differs from 161 with spot 0. The duplicate check compares opcode and
    // spot together.
    player.setOrder(162, 0);
    EXPECT_EQ(mission->navEntries.size(), 3u) << "landing at the same spot is another objective";
}

namespace {

// A weapon that does `damage`, guided or not.
std::unique_ptr<HXEntity> hittingWeapon(uint16_t damage)
{
    // Only the weapon record is filled in. Damage is read from it, and the entity has no explosion
    // of its own.
    auto weapon = std::make_unique<HXEntity>();
    weapon->weaponData = std::make_unique<WdatRecord>();
    weapon->weaponData->damage = damage;
    return weapon;
}

// An object released by `plane` at `where`, falling 20 m a step, owned by
// the plane as a fired store is.
TKSimulatedObject& release(TKPlane& plane, HXEntity& weapon, const Vector3& where, TKMissionActors* target,
                           TKMissionActors* shooter, TKMission& mission)
{
    // The object falls 20 m per simulation step. It is guided exactly when a target is given,
    // which is what makes its hit go through the event bus.
    auto object = std::make_unique<TKSimulatedObject>();
    object->weapon = &weapon;
    object->position = where;
    object->velocity = Vector3(0.0f, -20.0f, 0.0f);
    object->guided = target != nullptr;
    object->target = target;
    object->shooter = shooter;
    object->mission = &mission;
    // The plane's list owns the object. The returned reference stays valid until the plane erases
    // it, even if the vector grows, because the object lives on the heap.
    plane.weaponsInFlight.push_back(std::move(object));
    return *plane.weaponsInFlight.back();
}

} // namespace

// Two planes in flight: the ally's missile reaches the bandit and reports
// the hit; before the report is delivered the player's rocket kills the
// bandit and the ally's plane steps again. The missile must still be there
// for the bandit's own handler, which spends it; only then does the plane
// let it go.
TEST_F(Actors, AReportedHitKeepsItsWeaponUntilTheTargetsHandlerSpendsIt)
{
    // The bandit starts with 40 hit points. The ally's 10-damage missile and the player's
    // 100-damage rocket both begin 1 m above it, so one 20 m step reaches it.
    TKMissionActors& bandit = actor(kBandit);
    TKMissionActors& ally = actor(kAlly);
    TKMissionActors& player = actor(kPlayer);
    ASSERT_NE(ally.plane, nullptr);
    ASSERT_NE(player.plane, nullptr);
    const float ground = mission->area->groundHeight(0.0f, -2000.0f);
    bandit.part->position = Vector3(0.0f, ground, -2000.0f);
    const Vector3 above = bandit.part->position + Vector3(0.0f, 1.0f, 0.0f);
    const auto missileWeapon = hittingWeapon(10);
    const auto rocketWeapon = hittingWeapon(100);
    EventBus& bus = *EventBus::instance();
    // Flushes any events left from loading, so pendingCount below counts only this test's report.
    bus.dispatch();
    const size_t explosionsBefore = mission->explosions.size();

    TKSimulatedObject& missile = release(*ally.plane, *missileWeapon, above, &bandit, &ally, *mission);
    // The guided hit is only posted. Damage waits for dispatch, so hit points stay at 40.
    ally.plane->simulateWeaponsInFlight();
    ASSERT_EQ(bus.pendingCount(), 1u) << "the hit is reported";
    EXPECT_EQ(bandit.hitPoints, 40) << "not taken before its delivery";

    // The rocket has no target, so its hit is applied during the step itself. That kill makes the
    // explosion and takes the rocket off the player's list.
    release(*player.plane, *rocketWeapon, above, nullptr, &player, *mission);
    player.plane->simulateWeaponsInFlight();
    ASSERT_FALSE(bandit.part->alive) << "the rocket killed it";
    EXPECT_TRUE(player.plane->weaponsInFlight.empty());
    EXPECT_EQ(mission->explosions.size(), explosionsBefore + 1) << "the kill's explosion";

    // The missile's hit is still pending. Stepping again must neither move it, report it again,
    // nor drop it.
    ally.plane->simulateWeaponsInFlight();
    ASSERT_EQ(ally.plane->weaponsInFlight.size(), 1u) << "kept while its report waits";
    EXPECT_EQ(ally.plane->weaponsInFlight[0].get(), &missile);
    EXPECT_EQ(missile.position, above) << "it waits where it struck";
    EXPECT_EQ(bus.pendingCount(), 1u) << "reported once";

    // Delivery applies the missile's 10 damage to the already dead bandit: 40 - 100 - 10 = -70. No
    // second explosion follows. The target forgets the incoming missile and the weapon is marked
    // inactive.
    bus.dispatch();
    EXPECT_FALSE(missile.active) << "the bandit's handler spent it";
    EXPECT_EQ(bandit.hitPoints, 40 - 100 - 10) << "a dead target still takes the damage";
    EXPECT_EQ(mission->explosions.size(), explosionsBefore + 1) << "the dead are not blown up again";
    EXPECT_EQ(bandit.incomingMissile, nullptr);
    // The owner removes a weapon only after it is inactive and its report has been delivered.
    ally.plane->simulateWeaponsInFlight();
    EXPECT_TRUE(ally.plane->weaponsInFlight.empty()) << "spent: now let go";
}

// A guided weapon with nobody known to have fired it does no damage, but it
// has struck all the same: reported once, spent, and let go.
TEST_F(Actors, AGuidedHitWithoutAShooterIsSpentWithoutHarm)
{
    // The bandit is placed 500 m above the ground so the missile, released at its position,
    // strikes it without touching terrain.
    TKMissionActors& bandit = actor(kBandit);
    TKMissionActors& ally = actor(kAlly);
    const float ground = mission->area->groundHeight(0.0f, -2000.0f);
    bandit.part->position = Vector3(0.0f, ground + 500.0f, -2000.0f);
    const auto weapon = hittingWeapon(10);
    EventBus& bus = *EventBus::instance();
    bus.dispatch();

    TKSimulatedObject& missile =
        release(*ally.plane, *weapon, bandit.part->position, &bandit, nullptr, *mission);
    // Five steps still post a single report, because the weapon stays where it struck while its
    // hit is pending.
    for (int step = 0; step < 5; ++step) ally.plane->simulateWeaponsInFlight();
    EXPECT_EQ(bus.pendingCount(), 1u) << "one report, not one a step";
    ASSERT_EQ(ally.plane->weaponsInFlight.size(), 1u);
    // With no shooter the handler applies no damage; the bandit keeps all 40 points. It still
    // spends the missile, so the next step lets it go.
    bus.dispatch();
    EXPECT_FALSE(missile.active);
    EXPECT_EQ(bandit.hitPoints, 40);
    ally.plane->simulateWeaponsInFlight();
    EXPECT_TRUE(ally.plane->weaponsInFlight.empty());
    EXPECT_EQ(bus.pendingCount(), 0u);
}

// Distances are truncated to whole kilometres. For example, 1999 m gives 1. An unknown actor id, a
// missing spot, or an asker without an aircraft gives 0.
TEST_F(Actors, DistancesAreWholeKilometresRoundedDown)
{
    TKMissionActors& player = actor(kPlayer);
    ASSERT_NE(player.plane, nullptr);
    EXPECT_EQ(player.distanceToTarget(kAlly), 1u) << "1999 m";
    EXPECT_EQ(actor(kAlly).distanceToTarget(kPlayer), 1u);
    EXPECT_EQ(player.distanceToTarget(kPlayer), 0u);
    EXPECT_EQ(player.distanceToTarget(77), 0u) << "no actor has that id";
    EXPECT_EQ(player.distanceToSpot(1), 5u) << "from (0, 1000, 0) to (3000, 0, -4000): 5099 m";
    EXPECT_EQ(player.distanceToSpot(9), 0u) << "no such spot";
    EXPECT_EQ(actor(kBase).distanceToSpot(1), 0u) << "only aircraft measure to spots";
    // Moving the player's plane to (0, 0, 1000) puts it about 2449 m from the ally at (1999, 1000,
    // 0). This shows the plane's position is used, not the part's.
    player.plane->position = Vector3(0.0f, 0.0f, 1000.0f);
    EXPECT_EQ(player.distanceToTarget(kAlly), 2u) << "an aircraft is where its plane is";
}

// Activation adds the part's own position (10, 500, 20) to a base point chosen by area and mode.
// It also clears the wait timer. An actor without aircraft has its height replaced: here, 2 m over
// the ground.
TEST_F(Actors, ActivationPlacesThePartByItsAreaAndSpot)
{
    struct Case {
        uint8_t area;
        uint16_t mode;
        Vector3 offset;
        const char* why;
    };
    // The player's aircraft is at (0, 1000, 0); the spot in area 0 at
    // (10100, 50, -10000); the area's centre (10000, 0, -10000).
    const Case cases[] = {
        {255, 1, {0.0f, 1000.0f, 0.0f}, "relative to the player"},
        {0, 1, {0.0f, 1000.0f, 0.0f}, "an area with a placement word: relative to the player"},
        {0, 0, {10100.0f, 50.0f, -10000.0f}, "the area's first spot"},
        {255, 0, {0.0f, 0.0f, 0.0f}, "absolute"},
    };
    TKMissionActors& base = actor(kBase);
    ASSERT_EQ(base.plane, nullptr);
    // The actor is deactivated and reset before each case, so every case activates afresh from the
    // same position.
    for (const Case& c : cases) {
        base.active = 0;
        base.part->areaIndex = c.area;
        base.part->positionMode = c.mode;
        base.part->position = Vector3(10.0f, 500.0f, 20.0f);
        base.waitTimer = 3.0f;
        EXPECT_TRUE(base.activate(kBase)) << c.why;
        EXPECT_EQ(base.active, 1) << c.why;
        EXPECT_EQ(base.waitTimer, 0.0f) << c.why;
        const float ground = mission->area->groundHeight(10.0f + c.offset.x, 20.0f + c.offset.z);
        // For example, in the spot case x = 10 + 10100 = 10110 and z = 20 - 10000 = -9980. The
        // height comes from the ground there, not from the spot's altitude of 50.
        const Vector3 expected(10.0f + c.offset.x, ground + 2.0f, 20.0f + c.offset.z);
        EXPECT_EQ(base.part->position, expected) << c.why << ": an object without aircraft stands on the ground";
    }
    // An actor that is already active is refused, as is an id no actor has.
    EXPECT_FALSE(base.activate(kBase)) << "an active actor is not activated again";
    EXPECT_FALSE(base.activate(88));
}

// With no spots, area placement falls back to the area's centre. (5, -900, 6) becomes (10005, ?,
// -9994). A height below the ground is raised exactly to the ground, not to the 2 m above it that
// the previous test shows.
TEST_F(Actors, ActivationWithoutASpotUsesTheAreasCentreAndBelowGroundStaysOnIt)
{
    mission->missionData->spots.clear();
    TKMissionActors& base = actor(kBase);
    base.part->areaIndex = 0;
    base.part->positionMode = 0;
    base.part->position = Vector3(5.0f, -900.0f, 6.0f);
    // The actor called on need not be the one activated: the player activates the base by its id.
    EXPECT_TRUE(actor(kPlayer).activate(kBase)) << "one actor activates another";
    const float ground = mission->area->groundHeight(10005.0f, -9994.0f);
    EXPECT_EQ(base.part->position, Vector3(10005.0f, ground, -9994.0f));
}

// For an aircraft, a height above the ground is kept, with a forward body speed of -20. A height
// level with the ground also gets that speed, then is set down 10 m over the ground. A height
// below the ground is set down with no speed. In every case the plane takes the part's position.
TEST_F(Actors, AnActivatedAircraftFliesFromAboveTheGroundOrStandsTenMetresOverIt)
{
    TKMissionActors& ally = actor(kAlly);
    TKPlane& plane = *ally.plane;
    const float ground = mission->area->groundHeight(0.0f, 0.0f);
    struct Case {
        float y;
        float expectedY;
        int16_t onGround;
        float bodyZ;
    };
    const Case cases[] = {
        {800.0f, 800.0f, 0, -20.0f},
        {ground, ground + 10.0f, 1, -20.0f},  // not below the ground: given the speed, then set down
        {-300.0f, ground + 10.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        // Resetting the actor and the plane's velocity each time keeps one case's speed from
        // carrying into the next.
        ally.active = 0;
        ally.part->areaIndex = 255;
        ally.part->positionMode = 0;
        ally.part->position = Vector3(0.0f, c.y, 0.0f);
        plane.bodyVelocity = Vector3();
        ASSERT_TRUE(ally.activate(kAlly));
        EXPECT_FLOAT_EQ(ally.part->position.y, c.expectedY) << c.y;
        EXPECT_EQ(plane.onGround, c.onGround) << c.y;
        EXPECT_FLOAT_EQ(plane.bodyVelocity.z, c.bodyZ) << c.y;
        EXPECT_EQ(plane.position, ally.part->position) << c.y;
    }
}

// deactivate, called on any actor, clears the active mark of the actor with the given id. It
// returns false for an unknown id.
TEST_F(Actors, DeactivateActsOnTheActorOfThatId)
{
    actor(kAlly).active = 1;
    EXPECT_TRUE(actor(kPlayer).deactivate(kAlly));
    EXPECT_EQ(actor(kAlly).active, 0);
    EXPECT_FALSE(actor(kPlayer).deactivate(99));
}

// isInArea asks about the actor with the given id, not about the caller.
TEST_F(Actors, IsInAreaAsksTheActorOfThatId)
{
    TKMissionActors& base = actor(kBase);
    TKMissionActors& bandit = actor(kBandit);
    TKMissionActors& player = actor(kPlayer);
    // An actor without aircraft: its part's area byte against the asker's area id.
    base.part->areaIndex = 0;
    EXPECT_FALSE(player.isInArea(kBase)) << "the player is in no area, the part names area 0";
    // The player's plane is moved to the area's centre, so the asker is now inside area id 1.
    player.plane->position = Vector3(10000.0f, 0.0f, -10000.0f);
    EXPECT_FALSE(player.isInArea(kBase)) << "the area's id is 1, the part's area byte 0";
    base.part->areaIndex = 1;
    EXPECT_TRUE(player.isInArea(kBase));
    // An aircraft: where its plane is.
    bandit.plane->position = Vector3(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(player.isInArea(kBandit));
    // (11000, 0, -9000) is about 1414 m from the centre and counts as inside; the origin does not.
    bandit.plane->position = Vector3(11000.0f, 0.0f, -9000.0f);
    EXPECT_TRUE(player.isInArea(kBandit));
    bandit.plane->position = Vector3(0.0f, 0.0f, 0.0f);
    bandit.active = 1;
    EXPECT_TRUE(player.isInArea(kBandit)) << "an active actor is in the area wherever it is";
    // Being destroyed outweighs being active.
    bandit.destroyed = 1;
    EXPECT_FALSE(player.isInArea(kBandit));
    EXPECT_FALSE(player.isInArea(99));
}

// Each command is checked for the orders it queues, the radio state it leaves, and the single
// reply spoken. The status reply (command 1) depends on hit points: 40 and 31 give FINE, 30 and 21
// give HIT, 11 gives BAD, and 10 gives GOING DOWN.
TEST_F(Actors, RadioCommandsFollowTheProfilesReactionCodes)
{
    // The ally's reactions: d g h i j k l m x, loyalty 16 (always obeys).
    TKMissionActors& ally = actor(kAlly);
    TKMissionActors& player = actor(kPlayer);
    player.target = &actor(kBandit);
    struct Case {
        int command;
        int hitPoints;
        std::vector<uint32_t> orders;
        const char* message;  // null: none
        uint8_t radioOn;
    };
    // scriptWord packs an opcode and its argument into one queued order word. Pending orders are
    // compared word for word.
    const uint32_t defend = TKMissionActors::scriptWord(169, 255);
    const uint32_t attack = TKMissionActors::scriptWord(167, kBandit);
    const uint32_t home = TKMissionActors::scriptWord(162, 0);
    const uint32_t cover = TKMissionActors::scriptWord(168, kPlayer);
    // Pending orders are not cleared between cases. From command 7 on, each case expects the queue
    // that command 6 left. Command 7 turns the radio off silently and command 8 turns it back on
    // with ROGER.
    const Case cases[] = {
        {1, 40, {}, "ALLY: FINE", 1},
        {1, 31, {}, "ALLY: FINE", 1},
        {1, 30, {}, "ALLY: HIT", 1},
        {1, 21, {}, "ALLY: HIT", 1},
        {1, 11, {}, "ALLY: BAD", 1},
        {1, 10, {}, "ALLY: GOING DOWN", 1},
        {2, 40, {defend}, "ALLY: ROGER", 1},
        {3, 40, {}, "ALLY: ROGER", 1},
        {4, 40, {attack}, "ALLY: ROGER", 1},
        {5, 40, {home}, "ALLY: ROGER", 1},
        {6, 40, {cover}, "ALLY: ROGER", 1},
        {7, 40, {cover}, nullptr, 0},
        {8, 40, {cover}, "ALLY: ROGER", 1},
        {9, 40, {cover}, nullptr, 1},
        {10, 40, {cover}, nullptr, 1},
        {0, 40, {cover}, nullptr, 1},
    };
    for (const Case& c : cases) {
        mission->radioMessages.clear();
        ally.hitPoints = c.hitPoints;
        // react returns false for every command here, whatever it queues or says.
        EXPECT_FALSE(ally.react(c.command, mission.get(), &player));
        EXPECT_EQ(ally.pendingOrders, c.orders) << "command " << c.command;
        EXPECT_EQ(ally.radioOn, c.radioOn) << "command " << c.command;
        if (c.message) {
            ASSERT_EQ(mission->radioMessages.size(), 1u) << "command " << c.command;
            EXPECT_EQ(mission->radioMessages[0]->text, c.message) << "command " << c.command;
        } else {
            EXPECT_TRUE(mission->radioMessages.empty()) << "command " << c.command;
        }
    }
}

// The disloyal wingman says nothing when the player has no target. While it carries out its own
// destroy order, it answers UNABLE and queues nothing.
TEST_F(Actors, ADisloyalWingmanRefusesWhileOnATargetButBreaksOffWhenHurt)
{
    TKMissionActors& shy = actor(kShy);
    TKMissionActors& player = actor(kPlayer);
    shy.hitPoints = 40;
    EXPECT_FALSE(shy.react(1, mission.get(), &player));
    EXPECT_TRUE(mission->radioMessages.empty()) << "attack with no target of the player's: nothing";

    player.target = &actor(kBandit);
    shy.order = TKMissionActors::kOrderDestroyTarget;
    shy.react(1, mission.get(), &player);
    EXPECT_TRUE(shy.pendingOrders.empty());
    ASSERT_EQ(mission->radioMessages.size(), 1u);
    EXPECT_EQ(mission->radioMessages[0]->text, "SHY: UNABLE");

    shy.react(2, mission.get(), &player);
    EXPECT_TRUE(shy.pendingOrders.empty()) << "unhurt and busy: refuses to break off";
    // At 11 hit points it accepts the break-off command and queues a return home (162), whatever
    // its loyalty.
    shy.hitPoints = 11;
    shy.react(2, mission.get(), &player);
    EXPECT_EQ(shy.pendingOrders, (std::vector<uint32_t>{TKMissionActors::scriptWord(162, 0)})) << "hurt: always";
    EXPECT_EQ(mission->radioMessages.back()->text, "SHY: WILCO");
}

// A radio message needs the radio on and the message number in the profile. Text is the radio
// name, a colon, then the message.
TEST_F(Actors, RadioMessagesNeedTheRadioOnAndTheMessage)
{
    TKMissionActors& ally = actor(kAlly);
    EXPECT_TRUE(ally.showMessage(1));
    EXPECT_FALSE(ally.showMessage(42)) << "the profile has no such message";
    ally.radioOn = 0;
    EXPECT_FALSE(ally.showMessage(1));
    ASSERT_EQ(mission->radioMessages.size(), 1u);
    EXPECT_EQ(mission->radioMessages[0]->text, "ALLY: ROGER");
    // With no voice set for the speaker's speech id, the message carries no clip.
    EXPECT_EQ(mission->radioMessages[0]->voice, nullptr) << "the sound bank holds no voices";
}

// The base talks with its radio off and returns true even for numbers it lacks, posting an empty
// text. In this sequence message 20 sets both flags. Later messages keep the first flag and clear
// the second.
TEST_F(Actors, TheHomeBaseAlwaysTalksAndItsCallsChooseTheMusic)
{
    TKMissionActors& base = actor(kBase);
    base.radioOn = 0;
    struct Case {
        uint8_t number;
        const char* text;
        uint8_t flag, flag2;
    };
    const Case cases[] = {
        {5, "", 0, 0},
        {20, "RETURN TO BASE", 1, 1},
        {21, "CLEARED", 1, 0},
        {20, "RETURN TO BASE", 1, 1},
        {22, "", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(base.showMessage(c.number));
        EXPECT_EQ(mission->radioMessages.back()->text, c.text);
        EXPECT_EQ(mission->baseRadioFlag, c.flag) << int(c.number);
        EXPECT_EQ(mission->baseRadioFlag2, c.flag2) << int(c.number);
    }
    EXPECT_EQ(mission->radioMessages.size(), 5u);
}

TEST_F(Actors, CombatFlagMarksAFrameInWhichAnActorOnThePlayerRanItsOrders)
{
    // A stepped timer with fixed 0.04 s frames makes each update run one frame of the actors'
    // order programs.
    installSteppedTimer().nextDelta = 0.04f;
    TKMissionActors& bandit = actor(kBandit);
    bandit.active = 1;
    // Order 165 to spot 0 gives the bandit an orders program to run each frame.
    bandit.ordersProgram = {TKMissionActors::scriptWord(165, 0)};
    struct Case {
        TKMissionActors* target;
        bool pending;
        bool active;
        uint8_t flag;
        const char* why;
    };
    const Case cases[] = {
        {&actor(kPlayer), false, true, 1, "orders run while the target is the player"},
        {&actor(kAlly), false, true, 0, "another target"},
        {&actor(kPlayer), true, true, 0, "radio orders pending: the orders program waits"},
        {&actor(kPlayer), false, false, 0, "inactive"},
    };
    for (const Case& c : cases) {
        bandit.target = c.target;
        bandit.active = c.active ? 1 : 0;
        bandit.pendingOrders.clear();
        if (c.pending) bandit.pendingOrders.push_back(TKMissionActors::scriptWord(162, 0));
        // The flag is read after the second update, once the first has delivered whatever the
        // previous case's frame posted.
        mission->update();  // dispatches the previous frame's message
        mission->update();
        EXPECT_EQ(mission->combatFlag, c.flag) << c.why;
    }
    // The home base never sets it: its frame ends after its orders.
    TKMissionActors& base = actor(kBase);
    bandit.active = 0;
    base.active = 1;
    // The base gets the bandit's program and target, so only the kind of actor differs from the
    // first case.
    base.ordersProgram = bandit.ordersProgram;
    base.target = &actor(kPlayer);
    mission->update();
    mission->update();
    EXPECT_EQ(mission->combatFlag, 0);
}

// ---- Hits, kills and the calls that go with them ----------------------
//
// Actors made by hand over a mission without a file: a part placed at a
// known point, an object with an explosion, weapons of a chosen damage and
// kind. The kill sounds are recorded where the actor would play them.

namespace {

// Records each effect index instead of playing it. ownPart gives each actor a part of its own, so
// no mission file is needed.
template <class Base>
class Recording : public Base {
public:
    void playEffect(size_t index) override { effects.push_back(index); }
    std::vector<size_t> effects;
    MissionPart ownPart;
};

// The mission loads from a file that does not exist, then gets parts, weapons and sounds made by
// hand. Every added actor's part uses `object`, whose explosion is the one a kill makes. The 11
// clips give effect indexes 0 to 10.
class Hits : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            OutputCapture quiet;
            // Output from the failed load is captured and dropped.
            mission = std::make_unique<TKMission>("NOSUCH.IFF");
        }
        object.explosion = std::make_unique<ExplosionRef>();
        object.explosion->entity = std::make_unique<HXEntity>();
        for (int i = 0; i < 11; ++i) clips.push_back(std::make_unique<SoundClip>());
        for (auto& clip : clips) bank.effects.push_back(clip.get());
        mission->soundBank = &bank;
        // The clock stands still unless a test moves it: a kill's reseed
        // is then known.
        Clock::setManual(true);
    }
    // Actors are deleted before the mission they point to. The bus is cleared last, so a hit still
    // pending for a deleted actor cannot reach the next test.
    void TearDown() override
    {
        Clock::setManual(false);
        for (TKMissionActors* actor : owned) delete actor;
        mission.reset();
        EventBus::instance()->clear();
    }

    // Actors are heap-allocated and kept in `owned`. Their part points into the actor itself, so
    // the actor must not move. All are placed at (100, 20, -300).
    template <class Base = TKMissionActors>
    Recording<Base>& addActor(int32_t hitPoints)
    {
        auto* actor = new Recording<Base>;
        actor->ownPart.position = Vector3(100.0f, 20.0f, -300.0f);
        actor->ownPart.entity = &object;
        actor->part = &actor->ownPart;
        actor->mission = mission.get();
        actor->hitPoints = hitPoints;
        owned.push_back(actor);
        return *actor;
    }

    // A weapon object of `damage` and `kind`, kept by the fixture.
    TKSimulatedObject& weapon(int16_t damage, uint32_t kind = kEntityMissile)
    {
        auto entity = std::make_unique<HXEntity>();
        entity->kind = kind;
        entity->weaponData = std::make_unique<WdatRecord>();
        entity->weaponData->damage = damage;
        auto shot = std::make_unique<TKSimulatedObject>();
        shot->weapon = entity.get();
        weaponEntities.push_back(std::move(entity));
        shots.push_back(std::move(shot));
        return *shots.back();
    }

    // The caller owns the plane, but the actor keeps a raw pointer to it. Tests therefore clear
    // actor.plane before the returned pointer is destroyed.
    std::unique_ptr<TKJetpPlane> planeFor(TKMissionActors& actor)
    {
        OutputCapture quiet;  // the plane's smoke looks for a palette the mission has not got
        auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, actor.part->position);
        actor.plane = plane.get();
        return plane;
    }

    std::unique_ptr<TKMission> mission;
    HXEntity object;
    SoundBank bank;
    std::vector<std::unique_ptr<SoundClip>> clips;
    std::vector<std::unique_ptr<HXEntity>> weaponEntities;
    std::vector<std::unique_ptr<TKSimulatedObject>> shots;
    std::vector<TKMissionActors*> owned;
};

} // namespace

// Each case hits a 40-point target three times with 25 damage. The second hit takes it to -10 and
// kills it: one explosion at the part, 100 points to the shooter, and an air kill if the target
// has a plane, otherwise a ground kill. The third hit credits nothing more and makes no second
// explosion. An ordinary actor still drops to -35; the player does not.
TEST_F(Hits, TheHitThatTakesTheLastPointKillsOnceAndCreditsTheShooter)
{
    struct Case {
        bool player;
        bool flies;
        int32_t airKills, groundKills;
        int32_t hitPointsAfterThird;  // a dead player takes no more hits
    };
    const Case cases[] = {
        {false, false, 0, 1, -35},
        {false, true, 1, 0, -35},
        {true, true, 1, 0, -10},
        {true, false, 0, 1, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player ? "player" : "actor") + (c.flies ? " flying" : " on the ground"));
        mission->explosions.clear();
        TKMissionActors& target = c.player ? static_cast<TKMissionActors&>(addActor<TKMissionActorsPlayer>(40))
                                           : addActor(40);
        // The plane exists only for the flying cases, and is released at the end of each iteration
        // after target.plane is cleared.
        auto plane = c.flies ? planeFor(target) : nullptr;
        TKMissionActors& shooter = addActor(40);
        shooter.score = 7;
        TKSimulatedObject& shot = weapon(25);

        target.takeHit(&shot, &shooter);
        EXPECT_EQ(target.hitPoints, 15);
        EXPECT_TRUE(target.part->alive);
        EXPECT_TRUE(mission->explosions.empty());
        EXPECT_EQ(shooter.score, 7);

        target.takeHit(&shot, &shooter);
        EXPECT_EQ(target.hitPoints, -10);
        EXPECT_FALSE(target.part->alive);
        ASSERT_EQ(mission->explosions.size(), 1u);
        EXPECT_EQ(mission->explosions[0]->entity, object.explosion->entity.get());
        EXPECT_EQ(mission->explosions[0]->position, target.part->position);
        EXPECT_EQ(shooter.score, 107);
        EXPECT_EQ(shooter.airKills, c.airKills);
        EXPECT_EQ(shooter.groundKills, c.groundKills);
        EXPECT_EQ(target.destroyed, 0) << "the actor's next frame makes it destroyed";

        target.takeHit(&shot, &shooter);
        EXPECT_EQ(target.hitPoints, c.hitPointsAfterThird);
        EXPECT_EQ(mission->explosions.size(), 1u) << "killed once";
        EXPECT_EQ(shooter.score, 107);
        EXPECT_EQ(shooter.airKills + shooter.groundKills, 1);
        target.plane = nullptr;
    }
}

// Without a weapon record there is no damage. A target already at 0 points is still killed by the
// hit.
TEST_F(Hits, AKillWithoutAShooterOrAWeaponStillKills)
{
    TKMissionActors& target = addActor(0);
    target.takeHit(nullptr, nullptr);
    EXPECT_EQ(target.hitPoints, 0) << "no weapon record: no damage";
    EXPECT_FALSE(target.part->alive) << "no hit points left";
    EXPECT_EQ(mission->explosions.size(), 1u);

    // Without a part there is nothing to kill or blow up, so 10 - 25 leaves -15 and nothing else.
    TKMissionActors& unplaced = addActor(10);
    unplaced.part = nullptr;
    unplaced.takeHit(&weapon(25), nullptr);
    EXPECT_EQ(unplaced.hitPoints, -15) << "an actor without a part only loses points";
}

// System health is unsigned and stops at zero. For example, 30 - 50 gives 0, and 0 - 5 stays 0.
// Without underflow, 65535 - 1 gives 65534.
TEST_F(Hits, ASystemLosesTheDamageDownToZero)
{
    struct Case {
        uint16_t health;
        int16_t damage;
        uint16_t after;
    };
    const Case cases[] = {{30, 50, 0}, {30, 30, 0}, {30, 10, 20}, {65535, 1, 65534}, {0, 5, 0}};
    for (const Case& c : cases) {
        Recording<TKMissionActors>& target = addActor(1000);
        auto plane = planeFor(target);
        // One section with one system, so every hit lands on TURBINE.
        plane->damageState = {{"ENGINE", {{"TURBINE", c.health}}}};
        target.takeHit(&weapon(c.damage), nullptr);
        EXPECT_EQ(plane->damageState["ENGINE"]["TURBINE"], c.after) << c.health << " - " << c.damage;
        target.plane = nullptr;
    }
}

// Each hit takes its damage from one system picked at random, or from none when the section
// without systems is drawn. Hit points lose the full 3 every time: 1000 - 40 × 3 = 880.
TEST_F(Hits, EachHitDamagesOneSystemOfTheAircraft)
{
    Recording<TKMissionActors>& target = addActor(1000);
    auto plane = planeFor(target);
    plane->damageState = {{"ENGINE", {{"TURBINE", 500}, {"FUEL", 500}}},
                          {"WING", {{"FLAPS", 500}, {"AILERON", 500}, {"SLATS", 500}}},
                          {"EMPTY", {}}};
    // Seeding the mission's generator makes the sequence of systems hit the same on every run.
    mission->random.seed(3);
    int damaged = 0;
    for (int hit = 1; hit <= 40; ++hit) {
        target.takeHit(&weapon(3), nullptr);
        int lost = 0;
        // The total loss over all systems can rise by 3 or stay the same; it is compared with the
        // previous hit's total.
        for (const auto& section : plane->damageState)
            for (const auto& system : section.second) lost += 500 - system.second;
        // A hit that falls on the section without systems harms none.
        EXPECT_TRUE(lost == damaged || lost == damaged + 3) << "hit " << hit;
        damaged = lost;
    }
    EXPECT_GT(damaged, 0);
    int systemsHit = 0;
    for (const auto& section : plane->damageState)
        for (const auto& system : section.second) systemsHit += system.second < 500;
    EXPECT_GT(systemsHit, 1) << "the system is drawn at random";
    EXPECT_EQ(target.hitPoints, 1000 - 40 * 3);

    plane->damageState.clear();
    // With no sections left, only hit points drop: 880 - 3 = 877.
    target.takeHit(&weapon(3), nullptr);
    EXPECT_EQ(target.hitPoints, 1000 - 41 * 3) << "no systems at all: only the hit points";
    target.plane = nullptr;
}

// The section and the system a hit damages are drawn by their place in the
// aircraft file's damage table, first listed first: the same draws hit the
// same system whatever the standard library's hashing would order.
TEST_F(Hits, AHitDrawsItsSectionAndSystemByTheirPlaceInTheFile)
{
    // Damage entries are given points 100, 101 and so on, in the listed order. The same system
    // name in two sections, such as FLAPS, stays two separate systems.
    AircraftSpec spec;
    // Names fit the file's 8-byte fields.
    const std::vector<std::pair<std::string, std::vector<std::string>>> listed = {
        {"NOSE", {"RADAR", "GUN"}},
        {"FUSELAGE", {"ENGINE", "FUEL", "AVIONICS"}},
        {"RWING", {"FLAPS", "AILERON"}},
        {"LWING", {"SLATS", "FLAPS", "AILERON", "PYLON"}},
        {"TAIL", {"RUDDER", "ELEVATOR"}},
        {"COCKPIT", {"SEAT", "CANOPY", "HUD"}},
        {"GEAR", {"NOSEGEAR", "MAINGEAR"}},
        {"INTAKE", {"DUCT", "RAMP", "COMPRESS"}},
    };
    uint16_t points = 100;
    for (const auto& [section, systems] : listed)
        for (const std::string& system : systems) spec.damage.push_back({points++, system, section});
    std::unique_ptr<HXEntity> aircraft;
    {
        OutputCapture quiet;
        // aircraftEntity builds the entity through the file's own reader. Its report output is
        // dropped.
        aircraft = aircraftEntity(spec);
    }
    ASSERT_EQ(aircraft->systemDamage.size(), listed.size());
    size_t place = 0;
    // Walking systemDamage must give the sections and systems in file order. The draw below relies
    // on it.
    for (const auto& [section, systems] : aircraft->systemDamage) {
        EXPECT_EQ(section, listed[place].first) << "the sections as the file lists them";
        size_t at = 0;
        for (const auto& [system, full] : systems) EXPECT_EQ(system, listed[place].second[at++]) << section;
        ++place;
    }

    // For each seed, the section is the first draw modulo 8 and the system the second draw modulo
    // that section's size. Only that system loses 7. For example, k = 2 selects RWING, and j is
    // the second draw modulo 2.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Recording<TKMissionActors>& target = addActor(100000);
        auto plane = planeFor(target);
        plane->damageState = aircraft->systemDamage;  // as the mission loader copies it
        mission->random.seed(seed);
        // A separate generator with the same seed predicts the two draws takeHit will make.
        SimulationRandom draws(seed);
        const size_t k = static_cast<size_t>(draws.draw()) % listed.size();
        const size_t j = static_cast<size_t>(draws.draw()) % listed[k].second.size();
        target.takeHit(&weapon(7), nullptr);
        for (size_t s = 0; s < listed.size(); ++s) {
            for (size_t y = 0; y < listed[s].second.size(); ++y) {
                const std::string& section = listed[s].first;
                const std::string& system = listed[s].second[y];
                const uint16_t full = aircraft->systemDamage.at(section).at(system);
                EXPECT_EQ(plane->damageState.at(section).at(system), s == k && y == j ? full - 7 : full)
                    << "seed " << seed << ": " << section << " " << system;
            }
        }
        target.plane = nullptr;
    }
}

// The kill sound is effect 10 for a tracer and effect 2 for a missile or bomb. It plays only if
// the bank holds that index and the part's entity has an explosion. With 5 effects a tracer stays
// silent, while with 3 a missile plays 2.
TEST_F(Hits, TheKillSoundFollowsTheWeaponAndTheSoundList)
{
    struct Case {
        uint32_t kind;
        size_t effectCount;
        bool explosion;
        std::vector<size_t> played;
    };
    const Case cases[] = {
        {kEntityTracer, 11, true, {10}},
        {kEntityMissile, 11, true, {2}},
        {kEntityBomb, 11, true, {2}},
        {kEntityTracer, 5, true, {}},  // the list has no effect 10
        {kEntityMissile, 3, true, {2}},
        {kEntityMissile, 0, true, {}},
        {kEntityMissile, 11, false, {}},  // no explosion, no sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", " << c.effectCount << " effects");
        bank.effects.clear();
        // Only the first effectCount clips are offered, to test indexes beyond the list.
        for (size_t i = 0; i < c.effectCount; ++i) bank.effects.push_back(clips[i].get());
        HXEntity bare;
        Recording<TKMissionActors>& target = addActor(10);
        // A part entity without an explosion: the kill happens but makes neither explosion nor
        // sound.
        if (!c.explosion) target.ownPart.entity = &bare;
        mission->explosions.clear();
        target.takeHit(&weapon(10, c.kind), nullptr);
        EXPECT_FALSE(target.part->alive);
        EXPECT_EQ(target.effects, c.played);
        EXPECT_EQ(mission->explosions.size(), c.explosion ? 1u : 0u);
    }
}

// A killed pilot's last word takes two draws after the reseed. It speaks when the first, modulo
// 16, is at most the reluctance value and the radio is on. The message is 23 plus the second draw
// modulo 4. Over 64 seeds, 15 always speaks, 0 is expected about 4 times, and 7 about 32.
TEST_F(Hits, TheKilledPilotMaySayALastWordDependingOnHisReluctance)
{
    HXProf pilot;
    pilot.radioName = "RED 2";
    pilot.radioMessages = {{1, "ROGER"}, {23, "I'M HIT"}, {24, "MAYDAY"}, {25, "GOING DOWN"}, {26, "EJECTING"}};
    struct Case {
        uint8_t reluctance;
        uint8_t radioOn;
        int fewestCalls, mostCalls;  // of 64 kills
    };
    const Case cases[] = {{15, 1, 64, 64}, {0, 1, 1, 15}, {7, 1, 16, 48}, {15, 0, 0, 0}};
    for (const Case& c : cases) {
        pilot.attributes[TKMissionActors::kRadioReluctance] = c.reluctance;
        int calls = 0;
        for (uint32_t seed = 0; seed < 64; ++seed) {
            // The kill reseeds the mission's generator from the clock, which
            // has not moved since the seed was given: with the seed itself.
            SimulationRandom reseeded(seed);
            const bool talks = reseeded.draw() % 16 <= c.reluctance && c.radioOn;
            const uint8_t number = static_cast<uint8_t>(23 + reseeded.draw() % 4);

            mission->random.seed(seed);
            // An extra draw before the kill would change the outcome if the kill did not reseed.
            // The prediction above ignores it.
            mission->random.draw();  // draws before the kill do not count
            mission->radioMessages.clear();
            TKMissionActors& target = addActor(5);
            target.profile = &pilot;
            target.radioOn = c.radioOn;
            target.takeHit(&weapon(5), nullptr);
            ASSERT_FALSE(target.part->alive);
            ASSERT_EQ(mission->radioMessages.size(), talks ? 1u : 0u) << "seed " << seed;
            if (talks) {
                EXPECT_EQ(mission->radioMessages[0]->text, "RED 2: " + pilot.radioMessages[number]) << "seed " << seed;
                ++calls;
            }
        }
        EXPECT_GE(calls, c.fewestCalls) << "reluctance " << int(c.reluctance);
        EXPECT_LE(calls, c.mostCalls) << "reluctance " << int(c.reluctance);
    }

    // No last word from a pilot without messages, nor from the player.
    HXProf mute;
    mute.attributes[TKMissionActors::kRadioReluctance] = 15;
    TKMissionActors& silent = addActor(5);
    silent.profile = &mute;
    mission->radioMessages.clear();
    silent.takeHit(&weapon(5), nullptr);
    EXPECT_FALSE(silent.part->alive);
    EXPECT_TRUE(mission->radioMessages.empty());
    pilot.attributes[TKMissionActors::kRadioReluctance] = 15;
    TKMissionActors& player = addActor<TKMissionActorsPlayer>(5);
    player.profile = &pilot;
    mission->radioMessages.clear();
    player.takeHit(&weapon(5), nullptr);
    EXPECT_FALSE(player.part->alive);
    EXPECT_TRUE(mission->radioMessages.empty());
}

// A message's voice is the clip found in the voice set for the profile's speech id, under the
// message number. A missing set or clip leaves it null.
TEST_F(Hits, RadioCallsCarryTheVoiceOfTheSpeakersSet)
{
    SoundClip roger, base20;
    VoiceSet pilotVoice, baseVoice;
    pilotVoice.clips = {{1, &roger}};
    baseVoice.clips = {{20, &base20}};
    // The sets and clips are locals, so voiceSets is cleared before the test returns.
    bank.voiceSets = {{4, &pilotVoice}, {9, &baseVoice}};

    HXProf pilot;
    pilot.radioName = "RED 2";
    pilot.speechId = 4;
    pilot.radioMessages = {{1, "ROGER"}, {2, "NEGATIVE"}};
    TKMissionActors& wingman = addActor(5);
    wingman.profile = &pilot;
    EXPECT_TRUE(wingman.showMessage(1));
    EXPECT_TRUE(wingman.showMessage(2));
    pilot.speechId = 5;
    EXPECT_TRUE(wingman.showMessage(1));
    ASSERT_EQ(mission->radioMessages.size(), 3u);
    EXPECT_EQ(mission->radioMessages[0]->text, "RED 2: ROGER");
    EXPECT_EQ(mission->radioMessages[0]->voice, &roger);
    EXPECT_EQ(mission->radioMessages[1]->voice, nullptr) << "the set has no clip for it";
    EXPECT_EQ(mission->radioMessages[2]->voice, nullptr) << "no such voice set";

    HXProf baseProfile;
    baseProfile.radioMessages = {{20, "RETURN TO BASE"}};
    auto& base = addActor<TKMissionActorsVantorBase>(5);
    base.profile = &baseProfile;
    struct Case {
        uint16_t speech;
        uint8_t number;
        SoundClip* voice;
        const char* printed;
    };
    // The base prints a diagnostic when the message or the voice set is missing. It still posts
    // the message and returns true.
    const Case cases[] = {
        {9, 20, &base20, ""},
        {9, 21, nullptr, "No message found for 21\n"},
        {3, 20, nullptr, "No voice found for 3\n"},
    };
    for (const Case& c : cases) {
        baseProfile.speechId = c.speech;
        OutputCapture out;
        EXPECT_TRUE(base.showMessage(c.number));
        out.stop();
        EXPECT_EQ(out.out(), c.printed);
        EXPECT_EQ(mission->radioMessages.back()->voice, c.voice);
    }
    // The base's messages carry the text with no radio name in front. Message 21, missing from its
    // profile, gives an empty text.
    EXPECT_EQ(mission->radioMessages[3]->text, "RETURN TO BASE");
    EXPECT_EQ(mission->radioMessages[4]->text, "") << "the base's text alone, empty when it has none";
    bank.voiceSets.clear();
}

// Each case posts one hit report and delivers it. Only the actor the report names takes damage. A
// killing hit makes the actor's own explosion; a lesser hit sets off the weapon's explosion at the
// weapon's position. A weapon already spent is ignored. Every delivery clears hitPosted so the
// owner can let the weapon go.
TEST_F(Hits, AReportedHitReachesOnlyTheActorItNamesAndOnlyOnce)
{
    HXEntity weaponBlast;
    struct Case {
        bool shooter;
        bool named;       // the report names this actor
        bool spent;       // the weapon already spent itself
        int32_t hitPoints;
        int32_t after;
        int32_t otherAfter;  // the other actor, who has 40
        size_t explosions;
        const HXEntity* blast;  // whose explosion goes off
        std::vector<size_t> played;
        bool spentAfter;        // the weapon is spent once the report is delivered
        bool forgotten;         // the target no longer sees it coming
    };
    const Case cases[] = {
        {true, true, false, 40, 15, 40, 1, &weaponBlast, {2}, true, true},   // hurt: the weapon's blast where it is
        {true, true, false, 20, -5, 40, 1, nullptr, {2}, true, true},        // killed: the actor's own explosion
        {false, true, false, 40, 40, 40, 0, nullptr, {}, true, true},        // nobody fired it: spent, no harm
        {true, false, false, 40, 40, 15, 1, &weaponBlast, {}, true, false},  // meant for the other actor
        {true, true, true, 40, 40, 40, 0, nullptr, {}, true, false},         // reported twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shooter << c.named << c.spent << " " << c.hitPoints);
        mission->explosions.clear();
        Recording<TKMissionActors>& target = addActor(c.hitPoints);
        TKMissionActors& other = addActor(40);
        TKMissionActors& shooter = addActor(40);
        TKSimulatedObject& shot = weapon(25);
        HXEntity& weaponEntity = *weaponEntities.back();
        weaponEntity.explosion = std::make_unique<ExplosionRef>();
        // The unique_ptr is made to point at a stack object so that the weapon's explosion can be
        // compared by address. It is released right after delivery so it never deletes it.
        weaponEntity.explosion->entity.reset(&weaponBlast);
        weaponEntity.worldPosition = Vector3(5.0f, 6.0f, 7.0f);
        // A weapon not yet spent is active and has its hit posted, as the weapon's own step leaves
        // it.
        shot.active = !c.spent;
        shot.hitPosted = !c.spent;
        // The target expects this missile. The named cases check whether delivery makes it forget.
        target.incomingMissile = &shot;

        EventBus::instance()->post(std::make_unique<MissionEventActorHit>(
            c.shooter ? &shooter : nullptr, c.named ? &target : &other, &shot, mission.get()));
        EventBus::instance()->dispatch();
        weaponEntity.explosion->entity.release();

        EXPECT_EQ(target.hitPoints, c.after);
        EXPECT_EQ(other.hitPoints, c.otherAfter);
        EXPECT_EQ(shot.active, !c.spentAfter);
        EXPECT_FALSE(shot.hitPosted) << "its owner may let it go";
        EXPECT_EQ(target.incomingMissile, c.forgotten ? nullptr : &shot);
        ASSERT_EQ(mission->explosions.size(), c.explosions);
        if (c.blast) {
            EXPECT_EQ(mission->explosions[0]->entity, c.blast);
            EXPECT_EQ(mission->explosions[0]->position, Vector3(5.0f, 6.0f, 7.0f));
        } else if (c.explosions) {
            EXPECT_EQ(mission->explosions[0]->entity, object.explosion->entity.get());
        }
        EXPECT_EQ(target.effects, c.played);
    }
}

// ---- The flight's random numbers ------------------------------------------
//
// Every draw of the hits comes from the mission's generator: a flight given
// the same seed, through the same clock readings, replays exactly.

namespace {

std::vector<int> nextDraws(SimulationRandom& random, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random.draw());
    return out;
}

HXProf talkativePilot()
{
    HXProf pilot;
    pilot.radioName = "RED 2";
    pilot.radioMessages = {{23, "I'M HIT"}, {24, "MAYDAY"}, {25, "GOING DOWN"}, {26, "EJECTING"}};
    pilot.attributes[TKMissionActors::kRadioReluctance] = 15;  // always speaks
    return pilot;
}

} // namespace

// The same seed must reproduce the systems damaged, the last words spoken and the gun's draws. The
// reseed that each kill makes is matched too, because it depends on the seed and the time since
// the seed was given.
TEST_F(Hits, TheSameSeedReplaysTheDamageTheLastWordsAndTheGun)
{
    HXProf talker = talkativePilot();
    struct Flight {
        SystemDamage damage;
        std::vector<std::string> calls;
        std::vector<uint32_t> gun;
    };
    // Rounds of hits on one aircraft, each followed by a kill with a last
    // word a quarter of a second later.
    const auto fly = [&](uint32_t seed) {
        // Each flight starts from its own seed and an empty message list, so two flights can be
        // compared field by field.
        mission->random.seed(seed);
        mission->radioMessages.clear();
        Recording<TKMissionActors>& target = addActor(100000);
        auto plane = planeFor(target);
        plane->damageState = {{"ENGINE", {{"TURBINE", 5000}, {"FUEL", 5000}}},
                              {"WING", {{"FLAPS", 5000}, {"AILERON", 5000}, {"SLATS", 5000}}}};
        Flight flight;
        for (int round = 0; round < 4; ++round) {
            // Six hits of damage 1 to 6 in each round spread the damage over the five systems by
            // the generator's draws.
            for (int hit = 0; hit < 6; ++hit) target.takeHit(&weapon(static_cast<int16_t>(1 + hit)), nullptr);
            flight.gun.push_back(mission->random.gunDraw());
            // Advancing the clock before the kill gives its reseed a different reading each round.
            Clock::advanceMs(250.0);
            TKMissionActors& pilot = addActor(1);
            pilot.profile = &talker;
            pilot.takeHit(&weapon(5), nullptr);
        }
        flight.damage = plane->damageState;
        for (const auto& message : mission->radioMessages) flight.calls.push_back(message->text);
        target.plane = nullptr;
        return flight;
    };

    const Flight first = fly(99);
    const Flight again = fly(99);
    EXPECT_EQ(first.damage, again.damage);
    EXPECT_EQ(first.calls, again.calls);
    EXPECT_EQ(first.gun, again.gun);
    ASSERT_EQ(first.calls.size(), 4u);

    const Flight other = fly(100);
    EXPECT_NE(first.damage, other.damage) << "another seed, other systems hit";

    // The kills reseeded the library's stream only: the gun's went on as if
    // there had been none.
    SimulationRandom gun(99);
    for (uint32_t draw : first.gun) EXPECT_EQ(draw, gun.gunDraw());
}

// Kills that have nothing to say, and the player's kill, leave the generator as it was. A kill
// with a last word reseeds it with the seed plus the milliseconds since: 5 + 100 here.
TEST_F(Hits, OnlyAKillWithALastWordReseedsAndThenFromTheClock)
{
    HXProf mute;
    mute.attributes[TKMissionActors::kRadioReluctance] = 15;
    HXProf talker = talkativePilot();
    mission->random.seed(5);
    SimulationRandom untouched(5);
    // The 100 ms pass before any kill, so the speaker's reseed below sees them.
    Clock::advanceMs(100.0);

    // Kills with nothing to say, and the player's, draw nothing.
    TKMissionActors& silent = addActor(1);
    silent.profile = &mute;
    silent.takeHit(&weapon(5), nullptr);
    TKMissionActors& player = addActor<TKMissionActorsPlayer>(1);
    player.profile = &talker;
    player.takeHit(&weapon(5), nullptr);
    ASSERT_FALSE(silent.part->alive);
    ASSERT_FALSE(player.part->alive);
    EXPECT_EQ(nextDraws(mission->random, 5), nextDraws(untouched, 5));

    // A last word reseeds with the clock as the flight sees it: the seed and
    // the 100 ms since; the call takes two draws (whether, which).
    TKMissionActors& speaker = addActor(1);
    speaker.profile = &talker;
    speaker.takeHit(&weapon(5), nullptr);
    // The two draws the last word takes (whether it speaks, and which message) are skipped before
    // comparing the following five.
    SimulationRandom reseeded(5 + 100);
    reseeded.draw();
    reseeded.draw();
    EXPECT_EQ(nextDraws(mission->random, 5), nextDraws(reseeded, 5));
}

}  // namespace TKMissionActors_test
