/*
 * Tests the mission loader and its per-frame update by building mission files in memory with
 * MissionWriter, mounting them beside a generated world through MissionWorld and MountedMission,
 * and loading them as TKMission objects. Each test checks what a load makes (actors, ids,
 * positions, teams, profiles, planes, pilots) or what update posts on the process-wide EventBus,
 * which BusRecorder counts by message kind. The bus, the timer, the career GameState and the
 * Config are singletons shared by every test, so several tests undo what they set on them. Frame
 * time comes from installSteppedTimer: a test sets nextDelta, then tick makes that the time the
 * next update sees.
 */
#include <gtest/gtest.h>

#include "data/Config.h"
#include "engine/EventBus.h"
#include "mission/AIPilot.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "mission/AIRefreshEvent.h"
#include "mission/MissionEventSceneActivated.h"
#include "mission/MissionUpdateEvent.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "career/GameState.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/MeshWriter.h"
#include "support/IffWriter.h"
#include "support/MissionFixture.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace vftest;

namespace {

// Counts what a dispatch delivers, by kind, and the update messages' contents.
struct BusRecorder {
    // Number of MissionUpdateEvent deliveries; updateIds and updateAreas get one entry per such
    // message, in delivery order.
    int updates = 0;
    // AIRefreshEvent deliveries; the step test compares this with the number of 0.04 s AI steps a
    // frame's time yields.
    int aiSteps = 0;
    int sceneActivations = 0;
    std::vector<int> updateIds;
    std::vector<uint8_t> updateAreas;
    // The scene pointer each MissionEventSceneActivated carried, compared by address with the
    // mission data's scene list.
    std::vector<const MissionSceneDef*> scenes;
    // Handle returned by subscribe, needed to unsubscribe; the step test also unsubscribes early
    // with it.
    uint64_t id = 0;

    BusRecorder()
    {
        // The lambda keeps this, so the recorder must not move or be copied while subscribed. Each
        // dynamic_cast is tried on its own rather than as an else chain.
        id = EventBus::instance()->subscribe([this](const EventMessage& m) {
            if (const auto* u = dynamic_cast<const MissionUpdateEvent*>(&m)) {
                ++updates;
                updateIds.push_back(u->id);
                updateAreas.push_back(u->areaId);
            }
            if (dynamic_cast<const AIRefreshEvent*>(&m)) ++aiSteps;
            if (const auto* s = dynamic_cast<const MissionEventSceneActivated*>(&m)) {
                ++sceneActivations;
                scenes.push_back(s->scene);
            }
        });
    }
    // The bus is the process's: a recorder gone must not be called by the
    // next test's dispatch.
    ~BusRecorder() { EventBus::instance()->unsubscribe(id); }
    // A copy would share the one subscription, and both destructors would unsubscribe the same id.
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;
};

// Builds the mission while console output is captured, so load messages stay out of the test log.
// Capture stops before returning, so later output is not caught. When out is given it gets the
// captured standard output followed by standard error, joined rather than interleaved. A mission
// object comes back even for a file that does not exist or is refused; callers check isPlayable.
std::unique_ptr<TKMission> loadQuietly(const std::string& name, std::string* out = nullptr)
{
    OutputCapture capture;
    auto mission = std::make_unique<TKMission>(name);
    capture.stop();
    if (out) *out = capture.out() + capture.err();
    return mission;
}

// Actor names in list order, so a whole actor list can be compared in one EXPECT_EQ.
std::vector<std::string> names(const std::vector<TKMissionActors*>& actors)
{
    std::vector<std::string> result;
    for (const TKMissionActors* actor : actors) result.push_back(actor->name);
    return result;
}

// The cast: the player, an ally, a bandit and a cast index past the list.
std::vector<uint8_t> castMission()
{
    // Player part id 0 at (100, 200, 1000); its program bytes pick program 0 for init and program
    // 1 for orders, and 255 leaves the on-destroy program empty, as the first test checks.
    MissionPartRecord player = missionPart(0, "JET", 100, 200, 1000);
    player.programs = {0, 1, 255, 255};
    MissionPartRecord ally = missionPart(1, "JET", 300, 0, 1200);
    // The last argument 255 puts the bandit on team 255, outside the TEAM list.
    MissionPartRecord bandit = missionPart(2, "JET", 5000, 5000, 2000, 255);
    // Part id 7 matches no cast name, since the cast has three; the load makes no actor for it.
    MissionPartRecord stray = missionPart(7, "JET");
    // Program 0 holds one pair (1, 0), program 1 holds (2, 5) then (3, 6); team({0, 1}) puts parts
    // 0 and 1 on the player's team.
    return MissionWriter()
        .tune(2)
        .world(MissionWorld::kWorldName)
        .cast({"PLAYER", "ALLY", "BANDIT"})
        .programs({{{1, 0}}, {{2, 5}, {3, 6}}})
        .parts({player, ally, bandit, stray})
        .team({0, 1})
        .build();
}

} // namespace

// Cast actors come first in part order, then one actor per map placement whose object file exists.
TEST(TKMission, MakesTheCastInPartOrderThenTheGroundObjects)
{
    // NOPE has no object file in the world, so that placement is skipped; TANK and BOX follow the
    // cast.
    MissionWorld world({{"TANK", 2000, 3000, 0}, {"NOPE", 0, 0, 0}, {"BOX", -100, 50, 0}});
    world.mission("CAST", castMission());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("CAST.IFF");

    ASSERT_TRUE(mission->isPlayable());
    EXPECT_EQ(names(mission->actors), (std::vector<std::string>{"PLAYER", "ALLY", "BANDIT", "TANK", "BOX"}))
        << "the stray part and the placement without an object file get no actor";
    std::vector<int> ids;
    for (const TKMissionActors* actor : mission->actors) ids.push_back(actor->actorId);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4})) << "ground objects go on from the cast's count";

    const TKMissionActors& player = *mission->actors[0];
    EXPECT_EQ(mission->player, &player);
    EXPECT_EQ(player.navMapVisible, 1);
    EXPECT_EQ(player.hitPoints, 40);
    EXPECT_EQ(player.team, 1);
    EXPECT_EQ(player.active, 0) << "cast members wait for a script or a scene";
    EXPECT_EQ(player.initProgram, (std::vector<uint32_t>{TKMissionActors::scriptWord(1, 0)}));
    EXPECT_EQ(player.ordersProgram,
              (std::vector<uint32_t>{TKMissionActors::scriptWord(2, 5), TKMissionActors::scriptWord(3, 6)}));
    EXPECT_TRUE(player.onDestroyProgram.empty());
    ASSERT_NE(player.profile, nullptr);
    EXPECT_FALSE(player.profile->hasAi);
    EXPECT_EQ(mission->actors[2]->team, 255);

    // Ground objects start active, on team 255, with 20 hit points and no profile. The map's (x,
    // y, altitude) of (2000, 3000, 0) becomes the position (x, altitude, -y), here (2000, 0,
    // -3000).
    const TKMissionActors& tank = *mission->actors[3];
    EXPECT_EQ(tank.active, 1);
    EXPECT_EQ(tank.team, 255);
    EXPECT_EQ(tank.hitPoints, 20);
    EXPECT_EQ(tank.profile, nullptr);
    EXPECT_EQ(tank.part->position, Vector3(2000.0f, 0.0f, -3000.0f));
    EXPECT_EQ(tank.part->programs, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(tank.part->alive);

    // teamActors follows the TEAM entries; every other actor, cast or ground, goes to otherActors
    // in actor order.
    EXPECT_EQ(names(mission->teamActors), (std::vector<std::string>{"PLAYER", "ALLY"}));
    EXPECT_EQ(names(mission->otherActors), (std::vector<std::string>{"BANDIT", "TANK", "BOX"}));
}

TEST(TKMission, TeamZeroFliesUnderTheWingmansName)
{
    // Set on the process-wide career state before loading; cast slot 1 is named TEAM0 and the load
    // renames it to this call sign.
    GameState::instance()->wingmanCallSign = "ALLY";
    MissionWorld world;
    world.mission("WING", MissionWriter()
                              .world(MissionWorld::kWorldName)
                              .cast({"PLAYER", "TEAM0"})
                              .parts({missionPart(0, "JET"), missionPart(1, "JET")})
                              .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("WING.IFF");

    // The rename reaches the actor, the profile it loads, whose radio name is ALLY, and the
    // mission data's cast entry.
    const TKMissionActors& wingman = *mission->actors[1];
    EXPECT_EQ(wingman.name, "ALLY");
    ASSERT_NE(wingman.profile, nullptr) << "the wingman's own profile file";
    EXPECT_EQ(wingman.profile->radioName, "ALLY");
    EXPECT_EQ(mission->missionData->cast[1]->name, "ALLY");
}

TEST(TKMission, MissingProfileIsSaidAndLeavesTheActorWithoutOne)
{
    MissionWorld world;
    world.mission("GHOST", MissionWriter()
                               .world(MissionWorld::kWorldName)
                               .cast({"PLAYER", "GHOST"})
                               .parts({missionPart(0, "JET"), missionPart(1, "JET")})
                               .build());
    MountedMission data(world.files, world.looseFiles);
    std::string out;
    const auto mission = loadQuietly("GHOST.IFF", &out);
    // The world holds no GHOST profile: the load says so on its output and still makes the actor,
    // with a null profile.
    EXPECT_NE(out.find("Unable to load profile GHOST\n"), std::string::npos) << out;
    EXPECT_EQ(mission->actors[1]->profile, nullptr);
    EXPECT_EQ(mission->actors.size(), 2u);
}

TEST(TKMission, PlayerAndSpotsAreMovedByTheirArea)
{
    // Area 0 at x 1000, y 2000, altitude 300, size 4000; placing something in it adds these to its
    // own coordinates.
    MissionAreaRecord zone{'S', "ZONE", 1000, 2000, 300, 4000, 0, {0}, 0};
    MissionSpotRecord inZone;
    inZone.areaIndex = 0;
    inZone.x = 10;
    inZone.y = 20;
    inZone.altitude = 30;
    MissionSpotRecord absolute;
    absolute.x = 7;
    absolute.y = 8;
    absolute.altitude = 9;
    // A copy naming area index 5, which this mission does not have.
    MissionSpotRecord pastTheAreas = inZone;
    pastTheAreas.areaIndex = 5;
    MissionPartRecord player = missionPart(0, "JET", 50, 60, 70);
    player.areaIndex = 0;
    MissionWorld world;
    world.mission("ZONES", MissionWriter()
                               .world(MissionWorld::kWorldName)
                               .areas({zone})
                               .spots({inZone, absolute, pastTheAreas})
                               .cast({"PLAYER"})
                               .parts({player})
                               .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("ZONES.IFF");

    // Worked: player (50, 60, 70) in area (1000, 2000, 300) gives x 50 + 1000, height 70 + 300 and
    // z -(60 + 2000).
    EXPECT_EQ(mission->player->part->position, Vector3(1050.0f, 370.0f, -2060.0f));
    const auto& spots = mission->missionData->spots;
    EXPECT_EQ(spots[0]->position, Vector3(1010.0f, 330.0f, -2020.0f));
    // relativePosition keeps the spot's own offset, mapped the same way: (10, 30, -20).
    EXPECT_EQ(spots[0]->relativePosition, Vector3(10.0f, 30.0f, -20.0f));
    EXPECT_EQ(spots[1]->position, Vector3(7.0f, 9.0f, -8.0f));
    EXPECT_EQ(spots[2]->position, Vector3(10.0f, 30.0f, -20.0f)) << "an area the mission lacks moves nothing";
}

TEST(TKMission, AreaAtFindsTheSmallestSquareHoldingThePoint)
{
    // Areas 1 to 4: a big one, a small one inside it, one of the small
    // one's size later in the file, and an odd-sized one far away.
    MissionWorld world;
    world.mission("AREAS", MissionWriter()
                               .world(MissionWorld::kWorldName)
                               .areas({{'S', "BIG", 0, 0, 0, 10000, 0, {0}, 0},
                                       {'S', "SMALL", 1000, 0, 0, 2000, 0, {0}, 0},
                                       {'S', "TWIN", 1500, 0, 0, 2000, 0, {0}, 0},
                                       {'S', "ODD", 40000, 0, 0, 101, 0, {0}, 0}})
                               .cast({"PLAYER"})
                               .parts({missionPart(0, "JET")})
                               .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("AREAS.IFF");

    struct Case {
        float x, z;
        uint8_t area;
        const char* why;
    };
    // Area numbers here are one more than the area's index, and 255 means none. Worked: BIG, size
    // 10000 at the origin, reaches 5000 each way with the edge inside; SMALL spans x 0 to 2000 and
    // TWIN 500 to 2500, so 1200 lies in BIG, SMALL and TWIN and the later of the two equal ones
    // wins; ODD's half of 101 is 50, so 40050 is in and 40051 out.
    const Case cases[] = {
        {-4000.0f, 0.0f, 1, "inside the big area only"},
        {5000.0f, -5000.0f, 1, "the big area's corner is inside"},
        {5000.1f, 0.0f, 255, "just past the big area"},
        {100.0f, 0.0f, 2, "the small area inside the big one"},
        {0.0f, 1000.0f, 2, "the small area's border is inside"},
        {1200.0f, 0.0f, 3, "two areas of one size: the later one"},
        {40050.0f, 0.0f, 4, "an odd size reaches half of it, rounded down"},
        {40051.0f, 0.0f, 255, "one metre further is outside"},
    };
    for (const Case& c : cases) EXPECT_EQ(mission->areaAt(c.x, c.z), c.area) << c.why;
}

TEST(TKMission, MissionWithoutAreasHasNoArea)
{
    MissionWorld world;
    world.mission("NOAREA", MissionWriter().world(MissionWorld::kWorldName).cast({"PLAYER"}).parts({missionPart(0, "JET")}).build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("NOAREA.IFF");
    // With no areas every point gives kNoArea.
    EXPECT_EQ(mission->areaAt(0.0f, 0.0f), TKMission::kNoArea);
}

// Frame time accrues in aiAccumulator and is spent in 0.04 s steps, one AIRefreshEvent each, with
// at most one second of a frame counted.
TEST(TKMission, FrameTimeBecomesAiStepsOfFourHundredthsAtMostOneSecondAFrame)
{
    MissionWorld world;
    world.mission("STEPS", castMission());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("STEPS.IFF");
    // Installed after the load; each case sets the next frame's length and ticks it before
    // updating.
    SteppedFrameTimer& timer = installSteppedTimer();

    struct Case {
        float delta;
        int steps;
        float leftover;
        int fps;
    };
    // Worked: 0.5 s gives 12 steps of 0.04 (0.48), leaving 0.02, and 1/0.5 gives 2 fps; 0.03 s is
    // under one step, so it all stays, with 33 fps from 1/0.03; 3 s is cut to 1 s, giving 24 steps
    // and a float remainder just under 0.04, while fps 0 comes from 1/3; a zero delta gives no
    // steps and fps 0.
    const Case cases[] = {
        {0.5f, 12, 0.02f, 2},
        {0.03f, 0, 0.03f, 33},
        {3.0f, 24, 0.0399998f, 0},
        {0.0f, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Reset so each case starts empty instead of carrying the last case's leftover.
        mission->aiAccumulator = 0.0f;
        timer.nextDelta = c.delta;
        timer.tick();
        // A fresh recorder per case, subscribed only while this case's messages are dispatched.
        BusRecorder recorder;
        mission->update();
        EventBus::instance()->dispatch();
        EventBus::instance()->unsubscribe(recorder.id);
        EXPECT_EQ(recorder.aiSteps, c.steps) << "delta " << c.delta;
        EXPECT_NEAR(mission->aiAccumulator, c.leftover, 1e-5f) << "delta " << c.delta;
        EXPECT_EQ(mission->framesPerSecond, c.fps) << "delta " << c.delta;
    }
}

TEST(TKMission, UpdatePostsItsFrameWithThePlayersAreaAndArmedScenes)
{
    // One area around the origin; the player at (100, 100, 500) lies in it, so its area number is
    // 1.
    MissionAreaRecord zone{'S', "ZONE", 0, 0, 0, 4000, 0, {0}, 0};
    MissionSceneRecord everywhere;
    // Four scenes: armed with no area (-1), armed for area index 0, armed for index 1, which no
    // area has, and unarmed (sceneByte 0).
    everywhere.sceneByte = 1;
    everywhere.areaIndex = -1;
    MissionSceneRecord here = everywhere;
    here.areaIndex = 0;
    MissionSceneRecord elsewhere = everywhere;
    elsewhere.areaIndex = 1;
    MissionSceneRecord idle = everywhere;
    idle.sceneByte = 0;
    MissionWorld world;
    world.mission("SCENES", MissionWriter()
                                .world(MissionWorld::kWorldName)
                                .areas({zone})
                                .cast({"PLAYER"})
                                .parts({missionPart(0, "JET", 100, 100, 500)})
                                .scenes({everywhere, here, elsewhere, idle})
                                .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("SCENES.IFF");
    installSteppedTimer().nextDelta = 0.0f;

    BusRecorder recorder;
    // Set by hand to show that update clears it.
    mission->combatFlag = 1;
    mission->update();
    EXPECT_EQ(mission->combatFlag, 0) << "cleared at the start of every update";
    mission->update();
    EventBus::instance()->dispatch();

    // Update ids count frames from 1, and each update message carries the player's area.
    EXPECT_EQ(recorder.updateIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(recorder.updateAreas, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(mission->playerArea, 1);
    // The first update posts the two armed scenes of the player's area; the
    // second one's dispatch hands them to their scenes, which disarm, so it
    // posts none.
    const auto& scenes = mission->missionData->scenes;
    // Only the area-less scene and the scene for the player's area were activated; sceneByte back
    // at 0 shows the activated scene disarmed itself.
    EXPECT_EQ(recorder.scenes, (std::vector<const MissionSceneDef*>{scenes[0].get(), scenes[1].get()}));
    EXPECT_EQ(scenes[0]->sceneByte, 0);
    EXPECT_EQ(scenes[2]->sceneByte, 1) << "armed for an area the player is not in";

    // Re-armed, but with finished set update posts nothing at all, so neither count moves.
    scenes[0]->sceneByte = 1;
    mission->finished = 1;
    mission->update();
    EventBus::instance()->dispatch();
    EXPECT_EQ(recorder.updates, 2) << "a finished mission posts nothing more";
    EXPECT_EQ(recorder.sceneActivations, 2);
}

TEST(TKMission, ActorsRunTheirFrameAtTheNextUpdatesDispatch)
{
    MissionWorld world({{"TANK", 0, 0, 0}});
    world.mission("ORDER", castMission());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("ORDER.IFF");
    installSteppedTimer();
    // Only the three cast members get a TKPlane; the tank gets none.
    size_t planes = 0;
    for (const TKMissionActors* actor : mission->actors) planes += actor->plane ? 1 : 0;
    EXPECT_EQ(planes, 3u);
    EXPECT_EQ(EventBus::instance()->subscriberCount(), mission->actors.size() + planes + 2)
        << "the camera director, every actor, every aircraft and the mission itself";

    // The tank is the last actor, the one ground object. Its part marked not alive is seen by its
    // frame message, which runs only when the next update dispatches.
    TKMissionActors& tank = *mission->actors.back();
    HXEntity* alive = tank.part->entity;
    tank.part->alive = false;
    mission->update();
    EXPECT_EQ(tank.destroyed, 0) << "the frame's message waits for the next dispatch";
    mission->update();
    EXPECT_EQ(tank.destroyed, 1);
    // Destruction swaps the part's entity for the wreck object loaded from the path below.
    ASSERT_NE(tank.part->entity, alive) << "the wreck's own object replaces it";
    EXPECT_EQ(tank.part->entity->name, "..\\..\\DATA\\OBJECTS\\WRECK.IFF");
}

// The bus is the whole process's: a service that listened before the
// flight still hears it afterwards; what the mission made stops listening,
// and what it posted and nobody took is dropped with it.
TEST(TKMission, UnloadDropsTheMissionsListenersAndMessagesOnly)
{
    MissionWorld world({{"TANK", 0, 0, 0}});
    world.mission("EMPTY", castMission());
    MountedMission data(world.files, world.looseFiles);
    EventBus& bus = *EventBus::instance();
    int heard = 0;
    // Stands for a service subscribed before the flight; it counts every message it hears.
    bus.subscribe([&heard](const EventMessage&) { ++heard; });

    auto mission = loadQuietly("EMPTY.IFF");
    ASSERT_GT(bus.subscriberCount(), 1u);
    installSteppedTimer().nextDelta = 0.1f;
    // A 0.1 s frame so both updates have time to spend.
    Timer::instance()->tick();
    mission->update();
    // The second update dispatches the first one's messages, which the service hears, and leaves
    // its own pending.
    mission->update();
    EXPECT_GT(heard, 0) << "the service hears the flight";
    ASSERT_GT(bus.pendingCount(), 0u);

    // unload must drop the pending messages and the mission's subscribers while keeping the
    // earlier subscriber.
    mission->unload();
    EXPECT_EQ(bus.pendingCount(), 0u) << "the flight's messages point into it";
    EXPECT_EQ(bus.subscriberCount(), 1u) << "the service alone";
    EXPECT_TRUE(mission->actors.empty());
    EXPECT_EQ(mission->player, nullptr);
    // Destroying the unloaded mission unsubscribes nothing more.
    mission.reset();
    EXPECT_EQ(bus.subscriberCount(), 1u);

    heard = 0;
    // A message posted after the flight still reaches the service.
    bus.post(std::make_unique<AIRefreshEvent>());
    bus.dispatch();
    EXPECT_EQ(heard, 1) << "still listening after the flight";
}

// Actor ids are bytes, and the scripts name actors by them: a ground object
// never gets an id a cast member has (nor 255, which the scripts read as
// "this actor"). Past the last id the rest of the map is left out, said once.
TEST(TKMission, GroundObjectsNeverShareAnIdAndThoseBeyondTheIdsAreLeftOut)
{
    // Cast ids 0, 1 and 5: three cast actors, so the ground objects start at 3.
    const std::vector<uint8_t> bytes = MissionWriter()
                                           .world(MissionWorld::kWorldName)
                                           .cast({"PLAYER", "ALLY", "X", "Y", "Z", "BANDIT"})
                                           .parts({missionPart(0, "JET"), missionPart(1, "JET", 300, 0, 1200),
                                                   missionPart(5, "JET", 5000, 5000, 2000, 255)})
                                           .team({0, 1})
                                           .build();
    struct Case {
        int placements;
        std::vector<int> firstGroundIds;
        size_t groundActors;
        const char* said;  // null: nothing said
    };
    // Worked: ground ids run 3, 4, then skip 5, which the bandit holds, so 3 to 254 without 5
    // gives 252 - 1 = 251 ids; 300 placements leave 300 - 251 = 49 out.
    const Case cases[] = {
        {3, {3, 4, 6}, 3, nullptr},
        {251, {3, 4, 6, 7}, 251, nullptr},  // ids 3 to 254 but 5: exactly enough
        {300, {3, 4, 6, 7}, 251, "The map places more objects than there are actor ids: 49 left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placements);
        std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> placements;
        // All BOX placements on a grid 20 wide, 500 apart.
        for (int i = 0; i < c.placements; ++i) placements.emplace_back("BOX", (i % 20) * 500, (i / 20) * 500, 0);
        // Each case builds its own world, named from the placement count.
        MissionWorld world(placements, {}, "MANY" + std::to_string(c.placements));
        world.mission("MANY", bytes);
        MountedMission data(world.files, world.looseFiles);
        std::string out;
        const auto mission = loadQuietly("MANY.IFF", &out);

        ASSERT_EQ(mission->actors.size(), 3 + c.groundActors);
        std::vector<int> ids;
        for (const TKMissionActors* actor : mission->actors) ids.push_back(actor->actorId);
        // Cast ids follow the parts' ids, not the order of names in the cast.
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), (std::vector<int>{0, 1, 5}));
        EXPECT_EQ(std::vector<int>(ids.begin() + 3, ids.begin() + 3 + static_cast<ptrdiff_t>(c.firstGroundIds.size())),
                  c.firstGroundIds);
        // On the sorted copy, adjacent_find reaches the end only when every id is distinct.
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "every id names one actor";
        EXPECT_LE(sorted.back(), 254);
        EXPECT_EQ(names(mission->teamActors), (std::vector<std::string>{"PLAYER", "ALLY"}))
            << "no ground object joins the player's team";
        const std::string said = "The map places more objects";
        if (c.said) {
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
            // find and rfind agree only when the sentence occurs exactly once.
            EXPECT_EQ(out.find(said), out.rfind(said)) << "said once";
        } else {
            EXPECT_EQ(out.find(said), std::string::npos) << out;
        }
        // Unload and clear the bus so the next case starts without this case's subscribers or
        // pending messages.
        mission->unload();
        EventBus::instance()->clear();
    }
}

// Nothing animates the explosions yet; whatever adds them, the list keeps
// at most its cap: finished ones go first, then the oldest.
TEST(TKMission, ExplosionsStayBoundedDroppingTheFinishedThenTheOldest)
{
    // A name with no file still yields a mission whose explosion and radio lists work.
    const auto mission = loadQuietly("NOSUCH.IFF");
    HXEntity blast;
    const size_t cap = TKMission::kMaxExplosions;
    // cap + 10 explosions at x 0 to cap + 9; with none finished, each add past the cap drops the
    // oldest.
    for (size_t i = 0; i < cap + 10; ++i) mission->addExplosion(&blast, Vector3(static_cast<float>(i), 0.0f, 0.0f));
    ASSERT_EQ(mission->explosions.size(), cap);
    EXPECT_EQ(mission->explosions.front()->position.x, 10.0f) << "the ten oldest made room";
    EXPECT_EQ(mission->explosions.back()->position.x, static_cast<float>(cap + 9));
    EXPECT_EQ(mission->explosions.back()->entity, &blast);

    // Two finished ones: the next add removes both and then appends, so the size becomes cap - 2 +
    // 1 and the oldest live one stays at the front.
    mission->explosions[3]->done = true;
    mission->explosions[7]->done = true;
    mission->addExplosion(&blast, Vector3(-1.0f, 0.0f, 0.0f));
    ASSERT_EQ(mission->explosions.size(), cap - 1) << "the two finished went, no live one";
    EXPECT_EQ(mission->explosions.front()->position.x, 10.0f);
    for (const auto& explosion : mission->explosions) EXPECT_FALSE(explosion->done);

    // A null entity adds nothing.
    mission->addExplosion(nullptr, Vector3());
    EXPECT_EQ(mission->explosions.size(), cap - 1) << "no object, nothing to show";
}

TEST(TKMission, RadioMessagesWaitingKeepTheNewest)
{
    const auto mission = loadQuietly("NOSUCH.IFF");
    const size_t cap = TKMission::kMaxRadioMessages;
    // cap + 5 messages named 0 to cap + 4; each add past the cap drops the oldest, so the front is
    // 5.
    for (size_t i = 0; i < cap + 5; ++i) {
        auto message = std::make_unique<RadioMessage>();
        message->text = std::to_string(i);
        mission->addRadioMessage(std::move(message));
    }
    ASSERT_EQ(mission->radioMessages.size(), cap);
    EXPECT_EQ(mission->radioMessages.front()->text, "5");
    EXPECT_EQ(mission->radioMessages.back()->text, std::to_string(cap + 4));
    // A null message is ignored.
    mission->addRadioMessage(nullptr);
    EXPECT_EQ(mission->radioMessages.size(), cap);
}

// The career's loadout replaces the aircraft's weapon list before the plane
// is built: the stations point into the list the aircraft keeps.
TEST(TKMission, ThePlayerIsArmedFromTheCareerBeforeItsPlaneLoadsItsStations)
{
    MissionWorld world;
    // Gives the world a DURANDAL object file so the loadout entry can resolve to an object.
    world.files.push_back({objfile::objectPath("DURANDAL"),
                           objfile::realFile(objfile::polyAppr(objfile::cubePoly(40)), objfile::missileObjt("BOX"))});
    world.mission("ARMED", castMission());
    MountedMission data(world.files, world.looseFiles);
    // The career is the process's: the loadout goes with the test.
    struct LoadoutCleared {
        // Clears the process-wide loadout on scope exit, even when an ASSERT below returns early.
        ~LoadoutCleared() { GameState::instance()->loadout.clear(); }
    } loadoutCleared;
    GameState::instance()->loadout = {{1, 32}, {32, 4}};  // slot 1: DURANDAL, four of them
    const auto mission = loadQuietly("ARMED.IFF");

    ASSERT_NE(mission->player, nullptr);
    ASSERT_NE(mission->player->plane, nullptr);
    const HXEntity& aircraft = *mission->player->part->entity;
    std::vector<std::string> listed;
    for (const auto& weapon : aircraft.weapons) listed.push_back(weapon->name);
    EXPECT_EQ(listed, (std::vector<std::string>{"20MM", "DURANDAL", ""})) << "the gun, then slot 1, then the empty code";

    const TKPlane& plane = *mission->player->plane;
    size_t loaded = 0;
    // Empty stations are skipped; exactly one station is loaded, with DURANDAL from the aircraft's
    // own list entry.
    for (const auto& station : plane.hardpoints) {
        if (!station) continue;
        ++loaded;
        EXPECT_EQ(station->name, "DURANDAL");
        EXPECT_EQ(station->weapon, aircraft.weapons[1]->entity.get()) << "into the list the aircraft keeps";
    }
    EXPECT_EQ(loaded, 1u);
}

TEST(TKMission, RunwayLiesAlongTheStripUnderIt)
{
    // A flat strip mesh 2000 long and 100 wide: two triangles over four corners.
    MeshWriter strip;
    strip.vertex(-1000, -50, 0).vertex(1000, -50, 0).vertex(1000, 50, 0).vertex(-1000, 50, 0);
    strip.triangle(0, 1, 2).triangle(0, 2, 3).indexList({0, 1}).grid(1, {0});
    // Two STRIP placements with the strip passed to the world as a mesh; only the one at (200, 10)
    // is over it.
    MissionWorld world({{"STRIP", 200, 10, 0}, {"STRIP", 5000, 5000, 0}}, {strip.build()});
    world.mission("RUNWAY", castMission());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("RUNWAY.IFF");

    // Three cast actors plus the two strip placements.
    ASSERT_EQ(mission->actors.size(), 5u);
    const MissionPart& onStrip = *mission->actors[3]->part;
    const BoundingBox& box = onStrip.entity->boundingBox();
    // The placed strip's box spans the mesh's extent, with a height of plus or minus 5.
    EXPECT_FLOAT_EQ(box.minX, -1000.0f);
    EXPECT_FLOAT_EQ(box.maxX, 1000.0f);
    EXPECT_FLOAT_EQ(box.minZ, -50.0f);
    EXPECT_FLOAT_EQ(box.maxZ, 50.0f);
    EXPECT_FLOAT_EQ(box.minY, -5.0f);
    EXPECT_FLOAT_EQ(box.maxY, 5.0f);
    // atan2(-100, -2000) is -177.1 degrees: kept as the same direction in 0..359.
    EXPECT_EQ(onStrip.heading, 183);
    EXPECT_EQ(mission->actors[4]->part->heading, 0) << "off the strip nothing changes";
}

TEST(TKMission, MissionsThatCannotBeFlownAreRefusedWithoutHarm)
{
    MissionWorld world({{"TANK", 0, 0, 0}});
    // NOPLAYER casts no PLAYER, NOWORLD names a world that is not mounted, GARBAGE is a few bytes
    // that make no valid mission, and NOOBJECT's player part names an object with no file.
    world.mission("NOPLAYER", MissionWriter().world(MissionWorld::kWorldName).cast({"ALLY"}).parts({missionPart(0, "JET")}).build());
    world.mission("NOWORLD", MissionWriter().world("ELSEWHERE").cast({"PLAYER"}).parts({missionPart(0, "JET")}).build());
    world.mission("GARBAGE", std::vector<uint8_t>{'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 'M', 'I', 'S'});
    world.mission("NOOBJECT", MissionWriter().world(MissionWorld::kWorldName).cast({"PLAYER"}).parts({missionPart(0, "GONE")}).build());
    MountedMission data(world.files, world.looseFiles);
    // A ticked 0.05 s frame so the updates below have time to step.
    installSteppedTimer().nextDelta = 0.05f;
    Timer::instance()->tick();

    struct Case {
        const char* file;
        bool playable;
    };
    const Case cases[] = {
        {"MISSING.IFF", false},
        {"NOPLAYER.IFF", false},
        {"GARBAGE.IFF", false},
        {"NOWORLD.IFF", true},
        // The player's part names an object that is not there: no aircraft to fly.
        {"NOOBJECT.IFF", false},
    };
    for (const Case& c : cases) {
        const auto mission = loadQuietly(c.file);
        EXPECT_EQ(mission->isPlayable(), c.playable) << c.file;
        // Every mission, refused or not, is still updated twice, the second update dispatching the
        // first one's messages.
        mission->update();
        mission->update();
    }
    // NOWORLD loads with an empty terrain whose ground height is 0.
    const auto noWorld = loadQuietly("NOWORLD.IFF");
    EXPECT_TRUE(noWorld->area->objects.empty()) << "an empty terrain";
    EXPECT_EQ(noWorld->area->groundHeight(0.0f, 0.0f), 0.0f);
    const auto noObject = loadQuietly("NOOBJECT.IFF");
    // With no object the player has no entity and 0 hit points.
    EXPECT_EQ(noObject->player->part->entity, nullptr);
    EXPECT_EQ(noObject->player->hitPoints, 0);
}

TEST(TKMission, RegistersReadZeroUntilWritten)
{
    MissionWorld world;
    world.mission("REGS", castMission());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("REGS.IFF");
    // Registers start at 0, and an index out of range such as -1 reads 0.
    EXPECT_EQ(mission->registerValue(0), 0);
    mission->registers[0] = 3;
    EXPECT_EQ(mission->registerValue(0), 3);
    EXPECT_EQ(mission->registerValue(-1), 0);
}

TEST(TKMission, NumbersPastTheirListsInTheFileAreIgnored)
{
    // A program id past the programs, TEAM entries past the parts, the
    // player's area past the areas, a scene area that no area has.
    MissionPartRecord player = missionPart(0, "JET", 10, 20, 30);
    // Program 9 is past the single program, 0 is real and 254 is past, so only the orders get a
    // program.
    player.programs = {9, 0, 254, 255};
    player.areaIndex = 7;
    MissionSceneRecord scene;
    scene.sceneByte = 1;
    scene.areaIndex = 300;
    MissionWorld world;
    // TEAM entries 4 and -3 name no part; 0 appears twice.
    world.mission("INDEXES", MissionWriter()
                                 .world(MissionWorld::kWorldName)
                                 .cast({"PLAYER"})
                                 .programs({{{5, 5}}})
                                 .parts({player})
                                 .team({4, -3, 0, 0})
                                 .scenes({scene})
                                 .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("INDEXES.IFF");
    installSteppedTimer().nextDelta = 0.05f;
    Timer::instance()->tick();

    ASSERT_TRUE(mission->isPlayable());
    const TKMissionActors& actor = *mission->player;
    EXPECT_TRUE(actor.initProgram.empty());
    EXPECT_EQ(actor.ordersProgram, (std::vector<uint32_t>{TKMissionActors::scriptWord(5, 5)}));
    EXPECT_TRUE(actor.onDestroyProgram.empty());
    EXPECT_EQ(actor.part->position, Vector3(10.0f, 30.0f, -20.0f)) << "no area 7 to move it by";
    EXPECT_EQ(mission->teamActors.size(), 2u) << "an entry given twice adds the actor twice; the others none";
    // The only actor is on the team, so otherActors stays empty.
    EXPECT_TRUE(mission->otherActors.empty());
    BusRecorder recorder;
    // Two updates so the second dispatches whatever the first posted; the scene for area 300 is
    // never activated.
    mission->update();
    mission->update();
    EXPECT_EQ(recorder.sceneActivations, 0);
}

TEST(TKMission, ComputerFlownCastMembersGetAnAircraftPlacedForTheirStart)
{
    // The ally starts 4 m over the flat ground (on it), the bandit at 2000 m
    // heading 90 degrees with a loadout of its own, the player in the air.
    MissionPartRecord ally = missionPart(1, "JET", 300, 0, 4);
    MissionPartRecord bandit = missionPart(2, "JET", 5000, 5000, 2000, 255);
    bandit.heading = 90;
    bandit.loadoutName = "BANDLOAD";
    MissionPartRecord player = missionPart(0, "JET", 0, 0, 1000);
    MissionWorld world({{"TANK", 0, 0, 0}});
    // A loadout file: a WEAP form whose WPNS chunk lists six of BOX, named by the bandit's
    // loadoutName.
    world.files.push_back({"..\\..\\DATA\\OBJECTS\\BANDLOAD.IFF",
                           IffWriter().form("WEAP", IffWriter().chunk("WPNS", objfile::wpns({{6, "BOX"}}))).take()});
    world.mission("PLANES", MissionWriter()
                                .world(MissionWorld::kWorldName)
                                .cast({"PLAYER", "ALLY", "BANDIT"})
                                .parts({player, ally, bandit})
                                .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = loadQuietly("PLANES.IFF");
    // Ground height under the ally's start, compared with where its part is set down.
    const float ground = mission->area->groundHeight(300.0f, 0.0f);

    const TKMissionActors& allyActor = *mission->actors[1];
    ASSERT_NE(allyActor.plane, nullptr);
    const TKPlane& allyPlane = *allyActor.plane;
    EXPECT_EQ(allyPlane.onGround, 1);
    EXPECT_EQ(allyPlane.throttle, 0);
    EXPECT_FLOAT_EQ(allyActor.part->position.y, ground) << "set down on the ground";
    EXPECT_FLOAT_EQ(allyPlane.position.y, 4.0f) << "the aircraft keeps the place it was built at";
    EXPECT_FLOAT_EQ(allyPlane.yaw, 0.0f) << "heading 0";
    EXPECT_EQ(allyPlane.missionPart, allyActor.part);
    EXPECT_EQ(allyPlane.actor, &allyActor);
    // The new plane's damage state maps FUSELAGE's ENGINE entry to 30.
    EXPECT_EQ(allyPlane.damageState.at("FUSELAGE").at("ENGINE"), 30);

    const TKMissionActors& banditActor = *mission->actors[2];
    ASSERT_NE(banditActor.plane, nullptr);
    const TKPlane& banditPlane = *banditActor.plane;
    EXPECT_EQ(banditPlane.onGround, 0);
    EXPECT_EQ(banditPlane.throttle, 100);
    // Airborne at start: body velocity z of -20, and heading 90 becomes yaw 2700.
    EXPECT_FLOAT_EQ(banditPlane.bodyVelocity.z, -20.0f);
    EXPECT_FLOAT_EQ(banditPlane.yaw, 2700.0f);
    // Yaw 270 degrees: flying towards +x at the object's start speed (351 m/s).
    EXPECT_NEAR(banditPlane.velocity.x, 351.0f, 0.01f);
    EXPECT_NEAR(banditPlane.velocity.z, 0.0f, 0.01f);
    ASSERT_EQ(banditActor.part->entity->weapons.size(), 1u) << "the loadout file replaces the weapons";
    EXPECT_EQ(banditActor.part->entity->weapons[0]->count, 6);

    const TKMissionActors& playerActor = *mission->player;
    ASSERT_NE(playerActor.plane, nullptr);
    EXPECT_EQ(playerActor.plane->throttle, 0) << "the flight places the player's aircraft";
    EXPECT_EQ(playerActor.part->entity->weapons.size(), 1u);
    EXPECT_EQ(mission->actors[3]->plane, nullptr) << "ground objects do not fly";

    // Each computer-flown plane gets its autopilot: cruising at its start
    // height when airborne, waiting for an order on the ground.
    ASSERT_NE(banditActor.pilot, nullptr);
    EXPECT_EQ(banditActor.pilot->plane, banditActor.plane);
    EXPECT_EQ(banditActor.pilot->actor, &banditActor);
    // The airborne bandit cruises at its part's start height with throttle threshold -20; the
    // grounded ally gets 0 for both.
    EXPECT_EQ(banditActor.pilot->cruiseAltitude, static_cast<int32_t>(banditActor.part->position.y));
    EXPECT_GT(banditActor.pilot->cruiseAltitude, 0);
    EXPECT_EQ(banditActor.pilot->throttleThreshold, -20);
    ASSERT_NE(allyActor.pilot, nullptr);
    EXPECT_EQ(allyActor.pilot->cruiseAltitude, 0);
    EXPECT_EQ(allyActor.pilot->throttleThreshold, 0);
    EXPECT_EQ(playerActor.pilot, nullptr) << "the player flies without one";
}

TEST(TKMission, DifficultyScalesTheEnemysSkillsOnly)
{
    struct Case {
        const char* setting;
        uint8_t skill, bombing, gunnery;
    };
    // The profiles' file values: skill, bombing and gunnery 12.
    const Case cases[] = {
        {"-1", 12, 12, 12},
        {"0", 12, 12, 12},
        {"1", 6, 6, 6},
        {"2", 3, 3, 3},
        {"7", 3, 3, 3},
    };
    // Worked: difficulty 1 halves 12 to 6 and 2 quarters it to 3; 7 gives the same as 2, and -1
    // the same as 0, which leaves 12.
    for (const Case& c : cases) {
        // Each case sets the difficulty through the process-wide Config from in-memory INI text
        // before loading.
        const std::string text = std::string("[Gameplay]\ndifficulty=") + c.setting + "\n";
        Config::instance()->loadFromMemory(text.data(), text.size());
        MissionWorld world;
        world.mission("LEVEL", MissionWriter()
                                   .world(MissionWorld::kWorldName)
                                   .cast({"PLAYER", "ALLY", "BANDIT"})
                                   .parts({missionPart(0, "JET"), missionPart(1, "JET", 0, 0, 900),
                                           missionPart(2, "JET", 0, 0, 900, 255)})
                                   .build());
        MountedMission data(world.files, world.looseFiles);
        const auto mission = loadQuietly("LEVEL.IFF");
        // The bandit is on team 255; only its attributes 4, 5 and 6 scale, while the ally's stay
        // at the file's 12.
        const HXProf& bandit = *mission->actors[2]->profile;
        EXPECT_EQ(bandit.attributes[4], c.skill) << c.setting;
        EXPECT_EQ(bandit.attributes[5], c.bombing) << c.setting;
        EXPECT_EQ(bandit.attributes[6], c.gunnery) << c.setting;
        EXPECT_EQ(bandit.attributes[3], 16) << "loyalty is not scaled";
        EXPECT_EQ(mission->actors[1]->profile->attributes[4], 12) << "an ally keeps its skill";
    }
}

TEST(TKMission, DamagedMissionFilesLoadAndRunWithoutHarm)
{
    // A mission that uses every record, then copies of it cut short or with
    // bytes overwritten at random (a fixed seed).
    MissionSceneRecord scene;
    scene.sceneByte = 1;
    scene.parts = {0, 1, 40};
    MissionSpotRecord spot;
    spot.areaIndex = 0;
    MissionPartRecord player = missionPart(0, "JET", 100, 200, 1000);
    player.areaIndex = 0;
    player.programs = {0, 1, 2, 3};
    const std::vector<uint8_t> whole = MissionWriter()
                                           .tune(3)
                                           .world(MissionWorld::kWorldName)
                                           .areas({{'S', "ZONE", 0, 0, 0, 4000, 0, {0}, 0}})
                                           .spots({spot})
                                           .messages({"ONE", "TWO"})
                                           .flags({0, 1})
                                           .cast({"PLAYER", "ALLY", "BANDIT", "TEAM0"})
                                           .programs({{{1, 0}}, {{2, 1}}})
                                           .parts({player, missionPart(1, "JET", 0, 0, 900),
                                                   missionPart(2, "JET", 0, 0, 900, 255), missionPart(3, "TANK")})
                                           .team({0, 1, 3})
                                           .scenes({scene})
                                           .build();
    // A fixed seed keeps the damaged copies the same on every run.
    std::mt19937 random(20261214);
    MissionWorld world({{"TANK", 0, 0, 0}, {"STRIP", 10, 10, 0}});
    constexpr int kVariants = 120;
    for (int i = 0; i < kVariants; ++i) {
        std::vector<uint8_t> bytes = whole;
        if (i % 3 == 0) {
            // Every third copy is cut to a random length from 0 to one byte short of the whole
            // file.
            bytes.resize(random() % bytes.size());
        } else {
            // The others get 1 to 8 bytes overwritten with random values at random places.
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        world.mission("BAD" + std::to_string(i), bytes);
    }
    MountedMission data(world.files, world.looseFiles);
    installSteppedTimer().nextDelta = 0.3f;
    Timer::instance()->tick();

    int playable = 0;
    for (int i = 0; i < kVariants; ++i) {
        // Each copy is loaded, updated for three frames, its actors queried, updated once more and
        // destroyed.
        auto mission = loadQuietly("BAD" + std::to_string(i) + ".IFF");
        playable += mission->isPlayable() ? 1 : 0;
        for (int frame = 0; frame < 3; ++frame) mission->update();
        for (TKMissionActors* actor : mission->actors) {
            // Spot 0, and each actor's own id as the area and activate argument, whatever those
            // values mean for that actor.
            actor->distanceToSpot(0);
            actor->isInArea(actor->actorId);
            actor->activate(actor->actorId);
        }
        mission->update();
        mission.reset();
        // Destroying a mission, even one loaded from damaged bytes, leaves no subscriber on the
        // bus.
        EXPECT_EQ(EventBus::instance()->subscriberCount(), 0u) << "variant " << i;
    }
    // At least one damaged copy must still load as playable, so the run is not all refusals.
    EXPECT_GT(playable, 0) << "some damaged copies still fly";
}
