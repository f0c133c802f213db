// The player's fighting commands run through the flight's own frame: the
// activity's runFrame reads the buttons pressed through SDL's queue, steps
// the plane and the mission, and the weapons fly, hit and are credited by
// the mission's own dispatch.
#include <gtest/gtest.h>

#include "career/GameState.h"
#include "cockpit/CockpitDisplay.h"
#include "engine/EventBus.h"
#include "flight/DumbSimulatedObject.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "input/Keyboard.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "sortie/TKVantor.h"
#include "support/KeptBindings.h"
#include "support/MissionFixture.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"
#include "support/SyntheticGameFiles.h"
#include "support/WeaponRig.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantorFight_test {

using namespace vftest;

namespace {

constexpr int kFire = SDL_BUTTON_LEFT;
constexpr int kWeapon = SDL_BUTTON_RIGHT;
constexpr int kTarget = SDL_BUTTON_MIDDLE;

// A flight of the synthetic data set's training mission, its buttons bound
// to fire, weapon choice and target.
class SyntheticFight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The test's own files replace the data set's of the same name.
        std::vector<MountedMission::File> files = extraFiles();
        for (auto& file : syntheticFlightFiles()) {
            bool replaced = false;
            for (const auto& own : files) replaced = replaced || own.first == file.first;
            if (!replaced) files.push_back(file);
        }
        mounted = std::make_unique<MountedMission>(
            files, std::vector<MountedMission::File>{{std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
        GameState::instance()->loadout = loadout();
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(std::string(kSyntheticTrainingMissionName) + ".IFF");
        quiet.stop();
        flight->keyboard = &keyboard;
        // The input map is the process's: what earlier tests bound goes,
        // and whatever they left held is let go.
        clearInput(keyboard);
        keyboard.bindMouseButton(2022, kFire);
        keyboard.bindMouseButton(2030, kWeapon);
        keyboard.bindMouseButton(2027, kTarget);
        ASSERT_NE(flight->playerPlane, nullptr);
    }
    void TearDown() override
    {
        flight.reset();
        GameState::instance()->loadout.clear();
    }
    virtual std::vector<MountedMission::File> extraFiles() { return {}; }
    virtual std::unordered_map<uint8_t, uint8_t> loadout() { return {}; }

    // One whole frame of the flight with these buttons going down or up.
    void frame(std::initializer_list<std::pair<int, bool>> buttons = {})
    {
        for (const auto& [button, down] : buttons) pushMouseButton(button, down);
        keyboard.update();
        timer->tick();
        flight->runFrame();
    }
    void press(int button)
    {
        frame({{button, true}});
        frame({{button, false}});
    }
    TKPlane& plane() { return *flight->playerPlane; }
    int32_t roundsAt(size_t station) const
    {
        const auto& hardpoints = flight->playerPlane->hardpoints;
        return station < hardpoints.size() && hardpoints[station] ? hardpoints[station]->rounds : -1;
    }

    KeptBindings keptBindings;  // what SetUp clears and the tests bind, put back
    std::unique_ptr<MountedMission> mounted;
    SteppedFrameTimer* timer = nullptr;
    Keyboard keyboard;
    std::unique_ptr<TKVantor> flight;
};

} // namespace

TEST_F(SyntheticFight, GunThenMissileByButtonsDestroyTheTankAndCreditThePlayer)
{
    ASSERT_EQ(plane().hardpoints.size(), 3u);
    ASSERT_EQ(roundsAt(0), 500) << "the gun";
    ASSERT_EQ(roundsAt(1) + roundsAt(2), 2) << "a missile on each of the pair";
    EXPECT_EQ(plane().selectedHardpoint, 0);

    OutputCapture out;
    // The target key goes through what is near, nearest first (the jet
    // parked beside the runway before the tank); at most a few presses.
    const auto isTank = [](const TKMissionActors* actor) {
        return actor && actor->part && actor->part->entity &&
               actor->part->entity->name.find("SYNTANK") != std::string::npos;
    };
    int presses = 0;
    do {
        press(kTarget);
        ++presses;
    } while (!isTank(flight->target) && presses < 6);
    EXPECT_GE(presses, 2) << "the parked jet is nearer";
    TKMissionActors* tank = flight->target;
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->part, nullptr);
    EXPECT_NE(tank->part->entity->name.find("SYNTANK"), std::string::npos) << tank->part->entity->name;
    ASSERT_NE(flight->area, nullptr);
    EXPECT_NEAR(tank->part->position.y, flight->area->groundHeight(tank->part->position.x, tank->part->position.z),
                10.0f)
        << "the tank stands on the ground, not inside a hill";

    // The gun, held: a round every reload time, each one in flight.
    frame({{kFire, true}});
    EXPECT_TRUE(flight->cockpit->gunFiring);
    for (int i = 0; i < 29; ++i) frame();
    frame({{kFire, false}});
    EXPECT_FALSE(flight->cockpit->gunFiring);
    const int32_t fired = 500 - roundsAt(0);
    EXPECT_GE(fired, 8) << "about ten a second for a second";
    EXPECT_LE(fired, 11);

    // The weapon key: the page, the strafe sight, then the missiles.
    press(kWeapon);
    EXPECT_TRUE(flight->cockpit->weaponsPageOn);
    EXPECT_EQ(plane().selectedHardpoint, 0);
    EXPECT_EQ(flight->cockpit->hudMode, 0);
    press(kWeapon);
    EXPECT_EQ(plane().selectedHardpoint, 0);
    EXPECT_EQ(flight->cockpit->hudMode, 1) << "the gun's strafe sight";
    press(kWeapon);
    EXPECT_EQ(plane().selectedHardpoint, 1);
    EXPECT_EQ(flight->cockpit->hudMode, 2) << "short-range missile sight";

    const size_t before = plane().weaponsInFlight.size();
    press(kFire);
    EXPECT_EQ(roundsAt(1) + roundsAt(2), 0) << "the pair leaves together";
    std::vector<TKSimulatedObject*> missiles;
    for (size_t i = before; i < plane().weaponsInFlight.size(); ++i) missiles.push_back(plane().weaponsInFlight[i].get());
    ASSERT_EQ(missiles.size(), 2u);
    EXPECT_EQ(missiles[0]->target, tank) << "the seeker saw the tank";

    int frames = 0;
    while (tank->part->alive && frames < 900) {
        frame();
        ++frames;
    }
    out.stop();
    // What the failures written meanwhile said went into the capture.
    if (HasFailure()) std::fputs(out.out().c_str(), stdout);
    EXPECT_EQ(tank->part->alive, 0) << "after " << frames << " frames";
    frame();
    EXPECT_EQ(tank->destroyed, 1);
    EXPECT_EQ(flight->mission->player->groundKills, 1);
    EXPECT_EQ(flight->mission->player->score, 100);
    EXPECT_NE(out.out().find("Fired SYNGUN at "), std::string::npos) << out.out();
    EXPECT_NE(out.out().find("Fired SYNMSL at "), std::string::npos) << out.out();
    EXPECT_NE(out.out().find("Kill credited to PLAYER: 0 air, 1 ground"), std::string::npos) << out.out();
}

TEST_F(SyntheticFight, FireDoesNothingWithoutATarget)
{
    flight->target = nullptr;
    frame({{kFire, true}});
    frame();
    frame({{kFire, false}});
    EXPECT_EQ(roundsAt(0), 500);
    EXPECT_FALSE(flight->cockpit->gunFiring);
}

namespace {

// The career's loadout names weapons the aircraft does not have (unknown
// codes, and weapons without any object in the archives); the gun every
// career's flight mounts is there as an object without weapon data, so that
// nothing at all can be loaded.
class UnknownLoadout : public SyntheticFight {
protected:
    std::unordered_map<uint8_t, uint8_t> loadout() override { return {{1, 200}, {2, 201}, {200, 4}, {201, 2}}; }
    std::vector<MountedMission::File> extraFiles() override
    {
        return {{objfile::objectPath("20MM"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(12)), {})}};
    }
};

// The missile's object has no weapon data at all.
class MissileWithoutData : public SyntheticFight {
protected:
    std::vector<MountedMission::File> extraFiles() override
    {
        return {{objfile::objectPath(kSyntheticMissileName),
                 objfile::realFile(objfile::polyAppr(objfile::cubePoly(12)), {})}};
    }
};

} // namespace

TEST_F(UnknownLoadout, FireAndWeaponChoiceDoNothingForWeaponsTheAircraftLacks)
{
    for (const auto& station : plane().hardpoints) EXPECT_EQ(station, nullptr) << "nothing could be loaded";
    for (int i = 0; i < 4; ++i) press(kWeapon);
    EXPECT_EQ(flight->cockpit->hudMode, 7) << "an empty position shows no sight";
    frame({{kFire, true}});
    frame({{kFire, false}});
    EXPECT_TRUE(plane().weaponsInFlight.empty());
}

TEST_F(MissileWithoutData, TheMissileIsNotLoadedAndFiringItsPositionReleasesNothing)
{
    EXPECT_EQ(roundsAt(0), 500) << "the gun is";
    EXPECT_EQ(roundsAt(1), -1);
    EXPECT_EQ(roundsAt(2), -1);
    for (int i = 0; i < 3; ++i) press(kWeapon);
    EXPECT_EQ(plane().selectedHardpoint, 1);
    press(kFire);
    EXPECT_TRUE(plane().weaponsInFlight.empty());
}

// The weapon key over nine stations (the gun and four mirrored pairs):
// which position it moves to and the sight that follows, with and without
// the air-to-air filter.
TEST_F(SyntheticFight, WeaponChoiceStepsThroughPositionsAndSetsTheSight)
{
    std::unique_ptr<HXEntity> aircraft = stationsEntity(kNineStations);
    HXEntity* const own = plane().missionPart->entity;
    plane().missionPart->entity = aircraft.get();
    std::vector<std::unique_ptr<HXEntity>> weapons;
    const auto station = [&](uint8_t id, uint8_t weaponClass) {
        WeaponSpec spec;
        spec.id = id;
        spec.releaseClass = weaponClass;
        weapons.push_back(weaponEntity(spec));
        auto loaded = std::make_unique<LoadedHardpoint>();
        loaded->weapon = weapons.back().get();
        loaded->rounds = 1;
        return loaded;
    };
    // Positions 0..4 (n = 9 / 2 + 1 = 5): gun, MK-82, empty, AIM-120, AGM-65.
    plane().hardpoints.clear();
    plane().hardpoints.resize(9);
    plane().hardpoints[0] = station(12, 8);
    plane().hardpoints[1] = station(6, 13);
    plane().hardpoints[3] = station(9, 9);
    plane().hardpoints[4] = station(3, 9);

    struct Case {
        bool airToAir;
        int from;
        int hudBefore;
        int expectedPosition;
        int expectedHud;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 1},  // the gun in the dogfight sight: its strafe sight first
        {false, 0, 1, 1, 3},  // then on to the bombs (CCIP)
        {false, 1, 3, 2, 7},  // an empty position
        {false, 2, 7, 3, 5},  // AIM-120: MRM
        {false, 3, 5, 4, 6},  // AGM-65: IR
        {false, 4, 6, 0, 0},  // round to the gun's dogfight sight
        {true, 0, 0, 3, 5},   // the filter skips the bombs and the empty position
        {true, 3, 5, 0, 0},   // and stops at the gun
        {true, 1, 3, 3, 5},
    };
    press(kWeapon);  // the page shows
    for (const Case& c : cases) {
        flight->airToAirOnly = c.airToAir;
        plane().selectedHardpoint = c.from;
        flight->cockpit->hudMode = c.hudBefore;
        flight->cockpit->weaponsPageOn = true;
        OutputCapture quiet;
        press(kWeapon);
        quiet.stop();
        EXPECT_EQ(plane().selectedHardpoint, c.expectedPosition) << c.from << " filter " << c.airToAir;
        EXPECT_EQ(flight->cockpit->hudMode, c.expectedHud) << c.from << " filter " << c.airToAir;
    }
    // A filter with no air-to-air missile and no gun comes back to where it was.
    plane().hardpoints[0].reset();
    plane().hardpoints[3].reset();
    flight->airToAirOnly = true;
    plane().selectedHardpoint = 1;
    flight->cockpit->weaponsPageOn = true;
    press(kWeapon);
    EXPECT_EQ(plane().selectedHardpoint, 1);
    plane().hardpoints.clear();
    plane().missionPart->entity = own;
}

namespace {

// The synthetic set with the decoys' objects in the archives.
class DecoyFight : public SyntheticFight {
protected:
    std::vector<MountedMission::File> extraFiles() override
    {
        return {{"..\\..\\DATA\\OBJECTS\\CHAFF.IFF", objfile::realFile(objfile::polyAppr(objfile::cubePoly(20)), {})},
                {"..\\..\\DATA\\OBJECTS\\FLARE.IFF", objfile::realFile(objfile::polyAppr(objfile::cubePoly(21)), {})}};
    }
};

} // namespace

TEST_F(DecoyFight, ChaffAndFlaresAreLeftInTheAirForFiveSecondsAndRunTheirTimers)
{
    constexpr int kChaff = SDL_BUTTON_X1;
    constexpr int kFlare = SDL_BUTTON_X2;
    keyboard.bindMouseButton(2032, kChaff);
    keyboard.bindMouseButton(2033, kFlare);
    const Vector3 at = plane().position;
    press(kChaff);
    ASSERT_EQ(plane().weaponsInFlight.size(), 1u);
    EXPECT_NE(dynamic_cast<DumbSimulatedObject*>(plane().weaponsInFlight[0].get()), nullptr);
    EXPECT_NEAR((plane().weaponsInFlight[0]->position - at).length(), 0.0f, 100.0f);
    EXPECT_EQ(plane().chaffCount, 29);
    EXPECT_GT(plane().chaffTimer, 4.8f);
    press(kFlare);
    EXPECT_EQ(plane().flareCount, 29);
    EXPECT_GT(plane().flareTimer, 4.8f);
    ASSERT_EQ(plane().weaponsInFlight.size(), 2u);
    EXPECT_NE(plane().weaponsInFlight[0]->weapon, plane().weaponsInFlight[1]->weapon) << "chaff, then a flare";
    const Vector3 left = plane().weaponsInFlight[0]->position;
    for (int i = 0; i < 60; ++i) frame();
    ASSERT_EQ(plane().weaponsInFlight.size(), 2u);
    EXPECT_EQ(plane().weaponsInFlight[0]->position, left) << "a decoy stays where it was left";
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_TRUE(plane().weaponsInFlight.empty()) << "gone after five seconds";
    EXPECT_LE(plane().chaffTimer, 0.0f);

    plane().chaffCount = 0;
    press(kChaff);
    EXPECT_EQ(plane().chaffCount, 0) << "none left: nothing happens";
    EXPECT_TRUE(plane().weaponsInFlight.empty());
}

TEST_F(SyntheticFight, DecoysWithoutTheirObjectsStillCountAndRunTheTimer)
{
    keyboard.bindMouseButton(2032, SDL_BUTTON_X1);
    press(SDL_BUTTON_X1);
    EXPECT_EQ(plane().chaffCount, 29);
    EXPECT_GT(plane().chaffTimer, 4.8f);
    EXPECT_TRUE(plane().weaponsInFlight.empty());
}

// A heat-seeker launched at the player from the tank: a flare makes it lose
// the player for good, a chaff cartridge does not.
TEST_F(DecoyFight, AFlareDrawsAHeatSeekerOffThePlayerAndChaffDoesNot)
{
    keyboard.bindMouseButton(2032, SDL_BUTTON_X1);
    keyboard.bindMouseButton(2033, SDL_BUTTON_X2);
    TKMission& mission = *flight->mission;
    TKMissionActors* player = mission.player;
    TKMissionActors* launcher = nullptr;
    for (TKMissionActors* actor : mission.otherActors)
        if (actor->active && !actor->plane && actor->part) launcher = actor;
    ASSERT_NE(launcher, nullptr);
    WeaponSpec spec;
    spec.range = 20000;
    std::unique_ptr<HXEntity> seeker = weaponEntity(spec);
    seeker->weaponData->decoyKind = 2;  // infrared
    const auto launch = [&] {
        auto missile = std::make_unique<TKSimulatedObject>();
        missile->weapon = seeker.get();
        missile->position = plane().position + Vector3(0.0f, 0.0f, -3000.0f);
        missile->velocity = Vector3(0.0f, 0.0f, 1.0f);
        missile->target = player;
        missile->shooter = launcher;
        missile->mission = &mission;
        launcher->weaponsInFlight.push_back(std::move(missile));
        return launcher->weaponsInFlight.back().get();
    };

    TKSimulatedObject* first = launch();
    press(SDL_BUTTON_X1);  // chaff: a radar seeker's decoy
    EXPECT_EQ(first->target, player) << "chaff does not fool a heat-seeker";
    press(SDL_BUTTON_X2);  // a flare
    frame();
    EXPECT_EQ(first->target, nullptr) << "the flare drew it off";
    EXPECT_EQ(player->incomingMissile, nullptr);
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_LE(plane().flareTimer, 0.0f) << "the flare's time is over";
    TKSimulatedObject* second = launch();
    frame();
    frame();
    EXPECT_EQ(second->target, player) << "a missile launched after the flare has burnt out keeps its target";
    launcher->weaponsInFlight.clear();
    player->incomingMissile = nullptr;
}

namespace {

// A shot of the career's heat seekers at the enemy's fighter, which comes
// at the player head-on: the missile (its weapon code and name, a pair on
// the aircraft's missile stations) fired from `metres` off its nose.
struct HeadOnCase {
    const char* name;
    uint8_t code;
    double metres;
    bool locks;
};

void PrintTo(const HeadOnCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeadOnShot : public SyntheticFight, public ::testing::WithParamInterface<HeadOnCase> {
protected:
    std::unordered_map<uint8_t, uint8_t> loadout() override
    {
        return {{1, GetParam().code}, {GetParam().code, 2}};
    }
};

} // namespace

// The AIM-9M sees the fighter from any side within its 9 km: fired at it
// head-on from 8 km, both missiles lock and fly to it. Beyond the seeker's
// reach it goes at nothing, and the older AIM-9J, which sees a plane only
// from behind, goes at nothing head-on.
TEST_P(HeadOnShot, TheSeekerLocksHeadOnOnlyAsItsRecordSays)
{
    const HeadOnCase& c = GetParam();
    TKMission& mission = *flight->mission;
    TKMissionActors* enemy = nullptr;
    for (TKMissionActors* actor : mission.actors)
        if (actor->name == kSyntheticEnemyName) enemy = actor;
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->plane, nullptr);
    ASSERT_TRUE(enemy->active) << "the player's first program brought it in";
    ASSERT_EQ(roundsAt(1) + roundsAt(2), 2) << c.name << ": the pair on the missile stations";

    // The player is put on the fighter's course, `metres` ahead of it and at
    // its height, nose to nose: each flies towards the other.
    TKPlane& fighter = *enemy->plane;
    const Vector3 along = fighter.velocity * (1.0f / fighter.velocity.length());
    ASSERT_LT(along.dot(plane().velocity), 0.0f) << "the fighter comes at the player";
    plane().placeAt(fighter.position + along * static_cast<float>(c.metres));

    OutputCapture out;
    // The target key goes through what is near, nearest first; at most a
    // few presses reach the fighter.
    for (int presses = 0; flight->target != enemy && presses < 6; ++presses) press(kTarget);
    ASSERT_EQ(flight->target, enemy);
    for (int i = 0; i < 3; ++i) press(kWeapon);
    ASSERT_EQ(plane().selectedHardpoint, 1) << "the missiles";
    const float range = (fighter.position - plane().position).length();
    EXPECT_NEAR(range, c.metres, 400.0) << "the fighter closed in while the keys were pressed";
    EXPECT_LT(fighter.velocity.dot(plane().velocity), 0.0f) << "still head-on";

    const size_t before = plane().weaponsInFlight.size();
    press(kFire);
    std::vector<TKSimulatedObject*> missiles;
    for (size_t i = before; i < plane().weaponsInFlight.size(); ++i) missiles.push_back(plane().weaponsInFlight[i].get());
    ASSERT_EQ(missiles.size(), 2u) << c.name;
    for (const TKSimulatedObject* missile : missiles)
        EXPECT_EQ(missile->target, c.locks ? enemy : nullptr) << c.name << " from " << range << " m";
    const std::string said = out.out();
    const std::string named = TKMission::weaponCodeNames().at(c.code);
    EXPECT_NE(said.find("Fired " + named + " at " + (c.locks ? std::string(kSyntheticEnemyName) : "nothing")),
              std::string::npos)
        << said;
    if (!c.locks) return;

    // Guided: the missiles fly to the fighter and bring it down.
    int frames = 0;
    while (enemy->part->alive && frames < 600) {
        frame();
        ++frames;
    }
    out.stop();
    EXPECT_FALSE(enemy->part->alive) << c.name << ": still flying after " << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(CareerMissiles, HeadOnShot,
                         ::testing::Values(HeadOnCase{"AIM9M", 30, 8000.0, true},
                                           HeadOnCase{"AIM9MBeyondItsReach", 30, 10900.0, false},
                                           HeadOnCase{"AIM9J", 29, 8000.0, false}),
                         [](const ::testing::TestParamInfo<HeadOnCase>& info) { return std::string(info.param.name); });

}  // namespace TKVantorFight_test
