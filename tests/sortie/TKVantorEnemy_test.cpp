// The synthetic data set's enemy fights the player in the running flight:
// the activity's own frames step the player's plane and the mission, whose
// computer pilot finds the player, turns on it and fires its gun.
#include <gtest/gtest.h>

#include "career/GameState.h"
#include "engine/EventBus.h"
#include "flight/TKPlane.h"
#include "formats/MissionPart.h"
#include "mission/AIController.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "sortie/TKVantor.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SyntheticGameFiles.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace vftest;

namespace {

class SyntheticEnemy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        mounted = std::make_unique<MountedMission>(
            syntheticFlightFiles(),
            std::vector<MountedMission::File>{{std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(std::string(kSyntheticMissionName) + ".IFF");
        quiet.stop();
        ASSERT_NE(flight->mission, nullptr);
        ASSERT_NE(flight->playerPlane, nullptr);
        for (TKMissionActors* actor : flight->mission->actors)
            if (actor->name == kSyntheticEnemyName) enemy = actor;
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(enemy->plane, nullptr) << "computer-flown";
        ASSERT_NE(enemy->ai, nullptr);
    }
    void TearDown() override { flight.reset(); }

    // One frame of the flight, the player holding the stick and throttle
    // as a pilot would who gathers speed at 800 m over the sea level (clear
    // of the hills), then climbs to 2500 m and cruises at about 150 m/s:
    // the stick back when below his height or sinking, forward when above
    // it or climbing.
    void frame()
    {
        TKPlane& own = *flight->playerPlane;
        const float speed = own.velocity.length();
        own.setThrottle(speed < 150.0f ? 100 : 0);
        const float height = speed < 150.0f && own.position.y < 1000.0f ? 800.0f : 2500.0f;
        const float climb = std::clamp((height - own.position.y) * 0.1f, -30.0f, 30.0f);
        own.stickY = std::clamp(static_cast<int32_t>(kStickSign * (own.velocity.y - climb) * 15.0f), -150, 150);
        timer->tick();
        flight->runFrame();
    }
    // A stick below zero pulls the nose up.
    static constexpr float kStickSign = -1.0f;

    std::unique_ptr<MountedMission> mounted;
    SteppedFrameTimer* timer = nullptr;
    std::unique_ptr<TKVantor> flight;
    TKMissionActors* enemy = nullptr;
};

// Angle in degrees between the enemy's nose and the line to the player.
float noseOffPlayer(const TKPlane& enemy, const TKPlane& player)
{
    Vector3 line = player.position - enemy.position;
    const float length = line.length();
    if (length <= 0.0f) return 0.0f;
    line = line * (1.0f / length);
    return std::acos(std::clamp(enemy.nose.dot(line), -1.0f, 1.0f)) * 57.29578f;
}

} // namespace

// The player flies on without turning or firing; the enemy picks him as its
// target, brings its nose round onto him, fires its gun (rounds in flight)
// and, within some minutes, hits him.
TEST_F(SyntheticEnemy, EnemyTurnsOnThePlayerAndShootsAtIt)
{
    TKMissionActors* player = flight->mission->player;
    ASSERT_NE(player, nullptr);
    const TKPlane& own = *flight->playerPlane;
    const int32_t playerHitPointsAtStart = player->hitPoints;
    const int32_t gunRoundsAtStart = enemy->plane->hardpoints.empty() || !enemy->plane->hardpoints[0]
                                         ? -1
                                         : enemy->plane->hardpoints[0]->rounds;
    ASSERT_EQ(gunRoundsAtStart, 500) << "the enemy's jet carries its gun";

    OutputCapture out;
    bool targeted = false, aimed = false, fired = false;
    size_t mostRoundsInFlight = 0;
    int frames = 0;
    const int limit = 30 * 600;  // ten minutes
    for (; frames < limit && player->hitPoints == playerHitPointsAtStart && !player->destroyed; ++frames) {
        frame();
        if (enemy->ai->targets().airTarget == player) targeted = true;
        const float offNose = noseOffPlayer(*enemy->plane, own);
        const float distance = (own.position - enemy->plane->position).length();
        if (targeted && offNose < 15.0f && distance < 1500.0f) aimed = true;
        mostRoundsInFlight = std::max(mostRoundsInFlight, enemy->plane->weaponsInFlight.size());
        if (!enemy->plane->weaponsInFlight.empty()) fired = true;
    }
    out.stop();
    const std::string log = out.out();
    EXPECT_TRUE(targeted) << "the enemy chose the player";
    EXPECT_TRUE(aimed) << "its nose came round onto the player within gun reach";
    EXPECT_TRUE(fired);
    EXPECT_GT(mostRoundsInFlight, 0u);
    EXPECT_LT(enemy->plane->hardpoints[0]->rounds, gunRoundsAtStart) << "rounds left the gun";
    EXPECT_NE(log.find(std::string("AI ") + kSyntheticEnemyName + "#3 fire weapon=0x800"), std::string::npos)
        << "the gun";
    // The player does not fire and the wingman is unarmed: the hit is the enemy's.
    EXPECT_LT(player->hitPoints, playerHitPointsAtStart) << "the player was hit within " << frames / 30 << " s";
    EXPECT_FALSE(enemy->destroyed);
    EXPECT_GT(enemy->plane->position.y - enemy->plane->groundHeight, 0.0f) << "it fought in the air";
    std::printf("first hit on the player after %d frames (%.1f s)\n", frames, frames / 30.0);
}

// The wingman is unarmed and keeps its orders: it still follows the player
// while the enemy closes in, and never fires.
TEST_F(SyntheticEnemy, WingmanKeepsFollowingWhileTheEnemyAttacks)
{
    TKMissionActors* wingman = nullptr;
    for (TKMissionActors* actor : flight->mission->actors)
        if (actor->name == kSyntheticWingmanName) wingman = actor;
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(wingman->plane, nullptr);
    EXPECT_TRUE(wingman->plane->hardpoints.empty() || !wingman->plane->hardpoints[0]) << "no gun on the wingman";
    OutputCapture quiet;
    bool fired = false;
    for (int i = 0; i < 30 * 30; ++i) {
        frame();
        fired = fired || !wingman->plane->weaponsInFlight.empty();
    }
    quiet.stop();
    EXPECT_EQ(wingman->order, 170) << "following the player";
    EXPECT_FALSE(fired);
    EXPECT_EQ(quiet.out().find(std::string("AI ") + kSyntheticWingmanName + "#2 fire"), std::string::npos);
}

// A career's flight mounts the game's own gun whatever the loadout (the
// loadout screen clears the four stations before the player mounts
// anything): the set carries it, so the campaign's flights can shoot.
TEST(SyntheticCareerFlight, TheGunIsMountedAndFiresWithAnEmptyLoadout)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const MountedMission mounted(syntheticFlightFiles(), std::vector<MountedMission::File>{
                                                             {std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    GameState::instance()->loadout = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    OutputCapture quiet;
    auto flight = std::make_unique<TKVantor>();
    flight->init();
    flight->setMission(std::string(kSyntheticMissionName) + ".IFF");
    quiet.stop();
    GameState::instance()->loadout.clear();
    ASSERT_NE(flight->playerPlane, nullptr);
    TKPlane& plane = *flight->playerPlane;
    const auto gun = std::find_if(plane.hardpoints.begin(), plane.hardpoints.end(),
                                  [](const auto& h) { return h && h->name == "20MM"; });
    ASSERT_NE(gun, plane.hardpoints.end()) << "the career's gun is on a station";
    ASSERT_NE((*gun)->weapon, nullptr) << "its object is in the set";
    EXPECT_GT((*gun)->rounds, 0);
    TKMissionActors* tank = nullptr;
    for (TKMissionActors* actor : flight->mission->actors)
        if (!tank && !actor->plane && actor->part && actor->part->entity) tank = actor;
    ASSERT_NE(tank, nullptr);
    const size_t before = plane.weaponsInFlight.size();
    const int32_t rounds = (*gun)->rounds;
    plane.fireWeapon(static_cast<int32_t>(gun - plane.hardpoints.begin()), tank, flight->mission.get());
    EXPECT_LT((*gun)->rounds, rounds);
    EXPECT_GT(plane.weaponsInFlight.size(), before);
}
