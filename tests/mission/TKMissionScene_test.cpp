#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "mission/MissionEventSceneActivated.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "formats/HXMission.h"
#include "formats/TerrainBlock.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionScene.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"
#include "data/AssetManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKMissionScene_test {

using namespace vftest;

namespace {

constexpr uint8_t kPlayer = 0, kAlly = 1, kBandit = 2;
constexpr int16_t kNone = -1;

// Area 1 ("ZONE", index 0): the square of side 4000 around (10000, 0, -10000)
// over flat ground at height 0.
MissionAreaRecord zone()
{
    return MissionAreaRecord{'S', "ZONE", 10000, 10000, 0, 4000, 0, {0}, 0};
}

// A scene record: programs given as (activation, idle 1, idle 2), written in
// the file's order (activation, idle 2, idle 1).
MissionSceneRecord scene(int16_t area, int16_t activation, int16_t idle1, int16_t idle2,
                         const std::vector<uint16_t>& cast = {}, uint8_t armed = 0)
{
    MissionSceneRecord record;
    record.sceneByte = armed;
    record.areaIndex = area;
    record.programs = {static_cast<uint16_t>(activation), static_cast<uint16_t>(idle2), static_cast<uint16_t>(idle1)};
    record.parts = cast;
    return record;
}

std::unique_ptr<TKMission> load(const std::string& name)
{
    OutputCapture quiet;
    return std::make_unique<TKMission>(name);
}

// One frame as the flight makes it: the mission's update, whose dispatch
// delivers what the previous frame posted.
void frames(TKMission& mission, int count)
{
    for (int i = 0; i < count; ++i) mission.update();
}

void movePlayer(TKMission& mission, const Vector3& to)
{
    mission.player->plane->position = to;
}

const Vector3 kInZone{10000.0f, 1000.0f, -10000.0f};
const Vector3 kOutside{0.0f, 1000.0f, 0.0f};

} // namespace

TEST(TKMissionScene, IdleScriptsRunEveryFrameWhileTheSceneIsNotArmedAndThePlayerIsInItsArea)
{
    MissionWorld world;
    world.mission("IDLE", MissionWriter()
                              .world(MissionWorld::kWorldName)
                              .areas({zone()})
                              .flags({0, 0, 0, 0})
                              .cast({"PLAYER"})
                              .parts({missionPart(kPlayer, "JET", 0, 0, 1000)})
                              .programs({{{85, 1}}, {{17, 1}, {80, 2}}, {{85, 3}}})
                              .scenes({scene(kNone, kNone, 0, 1), scene(0, kNone, 2, kNone), scene(0, 99, kNone, 99)})
                              .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = load("IDLE.IFF");
    ASSERT_EQ(mission->scenes.size(), 3u);
    std::vector<int16_t>& flags = mission->missionData->flags;

    movePlayer(*mission, kOutside);
    frames(*mission, 4);
    EXPECT_EQ(flags[1], 3) << "three frames delivered; a scene of any area runs everywhere";
    EXPECT_EQ(flags[2], 3) << "idle script 1 runs before idle script 2";
    EXPECT_EQ(flags[3], 0) << "the player is not in the zone";

    movePlayer(*mission, kInZone);
    frames(*mission, 3);
    EXPECT_EQ(flags[1], 6);
    EXPECT_EQ(flags[3], 2) << "the frame posted outside the zone still counts as outside";

    // Armed, the scene stops idling; its activation (of any area) disarms it
    // in the same dispatch, after the frame's update.
    mission->missionData->scenes[0]->sceneByte = 1;
    frames(*mission, 2);
    EXPECT_EQ(flags[1], 6) << "the update of the armed frame ran no idle script";
    EXPECT_EQ(mission->missionData->scenes[0]->sceneByte, 0);
    frames(*mission, 1);
    EXPECT_EQ(flags[1], 7);
}

// The player over the zone; an ally placed at the zone, a bandit by the
// player and a second bandit where its part says, each computer-flown; a
// scene of the zone armed in the file whose cast names them, the player's
// part and a part past the list.
class SceneActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        MissionPartRecord player = missionPart(kPlayer, "JET", 10000, 10000, 1000);
        MissionPartRecord ally = missionPart(kAlly, "JET", 100, 0, 500);
        ally.areaIndex = 0;
        ally.programs = {1, 255, 255, 255};
        MissionPartRecord byPlayer = missionPart(kBandit, "JET", 50, 0, 3, 255);
        byPlayer.areaIndex = 0;
        byPlayer.positionMode = 1;
        MissionPartRecord fixed = missionPart(kBandit, "JET", -300, 0, 5, 255);
        MissionWorld world;
        world.mission("ACT", MissionWriter()
                                 .world(MissionWorld::kWorldName)
                                 .areas({zone()})
                                 .flags({0, 0, 0, 0, 0, 0, 0})
                                 .cast({"PLAYER", "ALLY", "BANDIT"})
                                 .parts({player, ally, byPlayer, fixed})
                                 .programs({{{85, 5}}, {{85, 6}}})
                                 .scenes({scene(0, 0, kNone, kNone, {1, 0, 2, 3, 7}, 1)})
                                 .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        mission = load("ACT.IFF");
        ASSERT_EQ(mission->actors.size(), 4u);
        for (TKMissionActors* actor : mission->actors) ASSERT_NE(actor->plane, nullptr) << actor->name;
    }

    TKMissionActors& actor(size_t index) { return *mission->actors[index]; }
    int16_t flag(size_t index) { return mission->missionData->flags[index]; }
    MissionSceneDef& definition() { return *mission->missionData->scenes[0]; }

    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;
};

TEST_F(SceneActivation, BringsInItsCastPlacedByTheirPartsAndRunsItsScriptOnce)
{
    frames(*mission, 1);
    EXPECT_EQ(actor(1).active, 0) << "the activation waits for the next dispatch";
    frames(*mission, 1);

    EXPECT_EQ(definition().sceneByte, 0);
    EXPECT_TRUE(definition().activated);
    EXPECT_EQ(flag(5), 1) << "activation script";
    EXPECT_EQ(actor(kPlayer).active, 0) << "the player is never brought in";

    TKMissionActors& ally = actor(1);
    EXPECT_EQ(ally.active, 1);
    EXPECT_EQ(ally.part->position, Vector3(10100.0f, 500.0f, -10000.0f)) << "moved to the scene's area";
    EXPECT_EQ(ally.plane->position, ally.part->position);
    EXPECT_EQ(ally.plane->onGround, 0);
    EXPECT_EQ(flag(6), 1) << "its init program";

    // Both bandits start within 10 m of the ground, so the load set their
    // parts on it.
    TKMissionActors& byPlayer = actor(2);
    EXPECT_EQ(byPlayer.active, 1);
    const float groundAtStart = mission->area->groundHeight(50.0f, 0.0f);
    EXPECT_EQ(byPlayer.part->position, Vector3(10050.0f, 1000.0f + groundAtStart, -10000.0f))
        << "moved by the player's aircraft";
    EXPECT_EQ(byPlayer.plane->onGround, 0);

    TKMissionActors& fixed = actor(3);
    EXPECT_EQ(fixed.active, 1) << "the second byte of the same cast member takes the next actor";
    const float ground = mission->area->groundHeight(-300.0f, 0.0f);
    EXPECT_EQ(fixed.part->position, Vector3(-300.0f, ground, 0.0f)) << "no area byte: no offset; set on the ground";
    EXPECT_EQ(fixed.plane->onGround, 1);
}

// A part brought in under high ground stands its height above it, and the
// plane is placed there whole: the next integration step starts from it and
// every reader sees it there.
TEST_F(SceneActivation, PlacedPlanesStayWhereTheSceneSetThemAfterTheNextStep)
{
    for (TerrainBlock& block : mission->area->blocks[0])
        for (TerrainVertex& vertex : block.vertices) vertex.y += 800.0f;
    frames(*mission, 2);
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    Timer::instance()->tick();

    for (size_t index : {size_t{1}, size_t{3}}) {
        TKMissionActors& placed = actor(index);
        SCOPED_TRACE(index);
        ASSERT_EQ(placed.active, 1);
        const Vector3 part = placed.part->position;
        const float ground = mission->area->groundHeight(part.x, part.z);
        ASSERT_GT(ground, part.y + 10.0f) << "the part lies under the raised ground";
        const Vector3 expected{part.x, part.y + ground, part.z};
        TKPlane& plane = *placed.plane;
        EXPECT_EQ(plane.position, expected);
        EXPECT_EQ(plane.integrationPosition, expected);
        EXPECT_EQ(plane.previousPosition, expected);
        EXPECT_EQ(placed.currentPosition(), expected);

        // One step of a thirtieth of a second moves it on from there by its
        // own motion, a few metres at most, not back under the ground.
        const Vector3 motion = plane.velocity * (1.0f / 30.0f);
        {
            OutputCapture quiet;  // the first step reports the aircraft's data
            plane.simulate();
        }
        EXPECT_LT((plane.position - (expected + motion)).length(), 1.0f);
        EXPECT_EQ(plane.integrationPosition, plane.position);
        EXPECT_GT(plane.position.y, mission->area->groundHeight(plane.position.x, plane.position.z));
        EXPECT_EQ(plane.crashed, 0);
        EXPECT_EQ(placed.currentPosition(), plane.position);
    }
}

TEST_F(SceneActivation, ReArmedItBringsBackWhoIsInactiveButRunsItsScriptNoMore)
{
    frames(*mission, 2);
    ASSERT_EQ(flag(5), 1);
    actor(1).active = 0;
    actor(2).active = 0;
    actor(2).destroyed = 1;
    actor(1).waitTimer = 4.0f;

    definition().sceneByte = 1;
    frames(*mission, 2);
    EXPECT_EQ(definition().sceneByte, 0);
    EXPECT_EQ(flag(5), 1) << "the activation script ran once";
    EXPECT_EQ(actor(1).active, 1);
    EXPECT_EQ(actor(1).waitTimer, 0.0f);
    EXPECT_EQ(flag(6), 2) << "the init program runs at every bring-in";
    EXPECT_EQ(actor(2).active, 1) << "a destroyed actor is brought back too";
    EXPECT_EQ(actor(3).active, 1);
}

TEST_F(SceneActivation, WaitsForThePlayerToEnterItsArea)
{
    movePlayer(*mission, kOutside);
    frames(*mission, 3);
    EXPECT_EQ(definition().sceneByte, 1);
    EXPECT_EQ(actor(1).active, 0);
    movePlayer(*mission, kInZone);
    frames(*mission, 2);
    EXPECT_EQ(definition().sceneByte, 0);
    EXPECT_EQ(actor(1).active, 1);
}

TEST_F(SceneActivation, AnAreaOrScriptTheMissionDoesNotHaveIsLeftOut)
{
    definition().areaIndex = 5;
    definition().activationProgram = 99;
    EventBus::instance()->post(std::make_unique<MissionEventSceneActivated>(&definition(), mission.get()));
    EventBus::instance()->dispatch();
    EXPECT_EQ(actor(1).active, 1);
    EXPECT_EQ(actor(1).part->position, Vector3(100.0f, 500.0f, 0.0f)) << "no area, no offset";
    EXPECT_FALSE(definition().activated);
    EXPECT_EQ(definition().sceneByte, 0);
    EXPECT_EQ(flag(5), 0);

    // Another scene's activation is not this scene's.
    MissionSceneDef other;
    other.partList = {1, 2};
    actor(1).active = 0;
    EventBus::instance()->post(std::make_unique<MissionEventSceneActivated>(&other, mission.get()));
    EventBus::instance()->dispatch();
    EXPECT_EQ(actor(1).active, 0);
}

TEST(TKMissionScene, AScriptedMissionDestroysItsTargetAndRecordsTheResult)
{
    // The player's start program arms the scene of the zone and activates
    // the ally. The scene brings in the bandit when the player reaches the
    // zone. The ally's orders wait 5 s, destroy the bandit and, once it is
    // dead, write 1 into register 0.
    MissionPartRecord player = missionPart(kPlayer, "JET", 0, 0, 1000);
    player.programs = {255, 255, 255, 0};
    MissionPartRecord ally = missionPart(kAlly, kFlyingJet, 0, 0, 1000);
    ally.programs = {255, 1, 255, 255};
    MissionPartRecord bandit = missionPart(kBandit, "JET", 0, 0, 800, 255);
    bandit.areaIndex = 0;
    MissionWorld world;
    world.mission("S9", MissionWriter()
                            .world(MissionWorld::kWorldName)
                            .areas({zone()})
                            .flags({0, 0})
                            .cast({"PLAYER", "ALLY", "BANDIT"})
                            .parts({player, ally, bandit})
                            .programs({{{128, 0}, {144, kAlly}},
                                       {{160, 5}, {70, 9}, {148, kBandit}, {147, kBandit}, {73, 9}, {16, 1}, {20, 0}, {8, 9}},
                                       {{82, 1}}})
                            .scenes({scene(0, 2, kNone, kNone, {2})})
                            .build());
    MountedMission data(world.files, world.looseFiles);
    const auto mission = load("S9.IFF");
    ASSERT_TRUE(mission->isPlayable());
    EXPECT_EQ(mission->player->startDone, 1);
    EXPECT_EQ(mission->missionData->scenes[0]->sceneByte, 1) << "armed by the start program";
    TKMissionActors& allyActor = *mission->actors[kAlly];
    TKMissionActors& banditActor = *mission->actors[kBandit];
    EXPECT_EQ(allyActor.active, 1);

    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 0.1f;
    movePlayer(*mission, kOutside);
    int frame = 0;
    for (; frame < 20; ++frame) {
        timer.tick();
        mission->update();
    }
    EXPECT_EQ(banditActor.active, 0) << "the player is not in the zone yet";
    movePlayer(*mission, kInZone);
    for (; frame < 200 && mission->registerValue(0) == 0; ++frame) {
        timer.tick();
        mission->update();
        if (frame == 22) {
            EXPECT_EQ(banditActor.active, 1) << "brought in by the scene";
            // Where the scene put it, flown on for the frame since.
            EXPECT_LT((banditActor.part->position - Vector3(10000.0f, 800.0f, -10000.0f)).length(), 50.0f);
            EXPECT_EQ(mission->missionData->flags[1], 1) << "the scene's activation script";
        }
    }
    EXPECT_EQ(mission->registerValue(0), 1);
    // 5 s of 0.1 s frames after the first run armed the wait, then one more
    // frame to see the bandit dead.
    EXPECT_GE(frame, 50);
    EXPECT_LE(frame, 54);
    EXPECT_FALSE(banditActor.part->alive);
    EXPECT_EQ(banditActor.destroyed, 1) << "its frame carried out the death";
}

TEST(TKMissionScene, TheSyntheticMissionArmsItsSceneWhichBringsInTheTankAndWritesARegister)
{
    TempDir dir;
    mountSyntheticDataSet(dir.path() / "assets");
    OutputCapture quiet;
    TKMission mission(std::string(kSyntheticMissionName) + ".IFF");
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    for (int frame = 0; frame < 3; ++frame) {
        Timer::instance()->tick();
        mission.update();
    }
    quiet.stop();

    ASSERT_TRUE(mission.isPlayable());
    const auto found = std::find_if(mission.actors.begin(), mission.actors.end(),
                                    [](const TKMissionActors* actor) { return actor->name == "TANK1"; });
    ASSERT_NE(found, mission.actors.end());
    const TKMissionActors& tank = **found;
    EXPECT_EQ(mission.missionData->scenes[0]->sceneByte, 0) << "armed at load, activated since";
    EXPECT_EQ(tank.active, 1);
    const float ground = mission.area->groundHeight(2000.0f, -3000.0f);
    EXPECT_EQ(tank.part->position, Vector3(2000.0f, ground, -3000.0f)) << "a scene of every area moves nobody; on the ground";
    EXPECT_EQ(mission.registerValue(2), 1);
    EXPECT_EQ(mission.registerValue(0), 0);
}

}  // namespace TKMissionScene_test
