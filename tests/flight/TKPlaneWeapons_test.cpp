/*
 * Checks the weapon handling of the jet plane: how loadout entries are spread over mirrored
 * hardpoints, and how key presses, fire messages, plain releases and aimed releases turn loaded
 * stations into objects in flight. Each test builds an aircraft through the rig helpers
 * (stationsEntity, loadoutEntry, weaponEntity, ArmedPlane), calls loadHardpoints, and then fires
 * or releases and inspects hardpoints, reloadTimers and weaponsInFlight. Later groups cover the
 * signed random draw and cone scatter, the shared mission generator, seeker signature, cone,
 * aspect and target choice, aimed releases through GunTrajectoryPredictor, and launch sounds on
 * SDL's dummy audio driver. WeaponsTest clears the global EventBus after every test so that
 * nothing registered by one test reaches the next.
 */
#include <gtest/gtest.h>

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "engine/EventBus.h"
#include "flight/GunSimulatedObject.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"
#include "support/VocWriter.h"
#include "support/WeaponRig.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <map>
#include <numbers>

using namespace vftest;

namespace {

// Specs of the stores used throughout. releaseClass picks the firing rule and the reload timer, as
// the tests below show: class 8 uses timer 0, class 9 uses timer 1, class 10 uses timer 2 and
// class 13 uses timer 3. reload is the value that timer restarts at after a shot.
WeaponSpec aim9m() { return {.id = 1, .releaseClass = 9, .seeker = 1, .reload = 2.0f}; }
WeaponSpec aim120() { return {.id = 9, .releaseClass = 9, .seeker = 2, .reload = 3.0f}; }
// An MK-82 is class 8 and is released one store per press; its mass of 230 is carried onto the
// released object.
WeaponSpec mk82() { return {.id = 6, .releaseClass = 8, .reload = 0.5f, .hitRadius = 20, .kind = kEntityBomb, .mass = 230}; }
WeaponSpec gbu15() { return {.id = 8, .releaseClass = 9, .seeker = 5, .reload = 4.0f, .kind = kEntityBomb}; }
// With a reload of 0.1 the gun's timer blocks the next round, so loops that fire it repeatedly
// reset timer 3 first.
WeaponSpec gun() { return {.id = 12, .releaseClass = 13, .reload = 0.1f, .kind = kEntityTracer, .mass = 1}; }
WeaponSpec pod() { return {.id = 4, .releaseClass = 10, .reload = 1.0f, .kind = kEntityRocketPod, .mass = 100}; }

// A pod entity whose own list holds its rockets, `rockets` of them shared by
// every pod of that entity.
std::unique_ptr<HXEntity> podEntity(int32_t rockets)
{
    // The rig gives the pod a rocket entry of its own; firing decrements that one count once per
    // rocket, whichever pod or station the rocket comes from.
    auto p = weaponEntity(pod());
    // The rockets carry mass 10 and no reload; each released rocket object carries this entity and
    // this mass, not the pod's.
    p->weapons.push_back(loadoutEntry("HYDRA", rockets, weaponEntity({.id = 4, .releaseClass = 10, .mass = 10})));
    return p;
}

// One loadout line for loaded(): the entry name, how many stores it asks for, and the spec its
// weapon entity is built from.
struct Entry {
    std::string name;
    int32_t count;
    WeaponSpec spec;
};

// The rounds on each filled slot after loading `entries` on `kinds`.
std::map<int, int32_t> loaded(const std::vector<uint8_t>& kinds, const std::vector<Entry>& entries)
{
    // Entries are appended in order, and loadHardpoints places them in that same order, so earlier
    // entries take their stations first.
    auto aircraft = stationsEntity(kinds);
    for (const Entry& e : entries) aircraft->weapons.push_back(loadoutEntry(e.name, e.count, weaponEntity(e.spec)));
    ArmedPlane rig(std::move(aircraft));
    rig.plane->loadHardpoints();
    std::map<int, int32_t> rounds;
    // The hardpoint vector has one slot per station kind even when nothing loads, so a test of an
    // empty loadout still sees a sized but all-null vector.
    EXPECT_EQ(rig.plane->hardpoints.size(), kinds.size());
    for (size_t i = 0; i < rig.plane->hardpoints.size(); ++i)
        if (rig.plane->hardpoints[i]) rounds[static_cast<int>(i)] = rig.plane->hardpoints[i]->rounds;
    return rounds;
}

// A mission with no file behind it, whose actors the test gives.
struct SeekerMission {
    // Gives the tests a TKMission object whose actors, random generator and sound bank they then
    // set by hand.
    SeekerMission() : mission("NOFILE.IFF") {}
    TKMission mission;
};


// Releases flown on the ballistic path are GunSimulatedObject instances; missiles, guided bombs
// and rockets are some other TKSimulatedObject and fail this cast.
bool ballistic(const TKSimulatedObject* object)
{
    return dynamic_cast<const GunSimulatedObject*>(object) != nullptr;
}

class WeaponsTest : public ::testing::Test {
protected:
    // EventBus is a singleton, so without this the planes and objects of one test could stay
    // subscribed into the next.
    void TearDown() override { EventBus::instance()->clear(); }
};

} // namespace

// Shows the order stations fill on the nine-station aircraft: the gun goes on 0, missiles on the
// pair 1/8 then 2/7, and bombs on 3/6 then 4/5. A count is split evenly across a mirrored pair.
TEST_F(WeaponsTest, LoadoutsSpreadOverMirroredStations)
{
    // Id 11 matches no station kind, so the entry finds nowhere to go.
    const WeaponSpec unknownId{.id = 11};
    // Same missile as aim9m() but built without weapon data, which loadHardpoints refuses.
    WeaponSpec noData = aim9m();
    noData.withData = false;
    struct Case {
        const char* what;
        std::vector<uint8_t> kinds;
        std::vector<Entry> entries;
        std::map<int, int32_t> expected;
    };
    // Each expected map lists slot to rounds; any slot missing from the map must be null after
    // loading.
    const std::vector<Case> cases = {
        {"4 AIM-9M: one per station, outer pair then inner pair", kNineStations, {{"AIM9M", 4, aim9m()}},
         {{1, 1}, {8, 1}, {2, 1}, {7, 1}}},
        {"10 MK-82: five on each of the first bomb pair", kNineStations, {{"MK82", 10, mk82()}}, {{3, 5}, {6, 5}}},
        {"500 gun rounds all on station 0", kNineStations, {{"20MM", 500, gun()}}, {{0, 500}}},
        {"2 AIM-120 on the kind-1 pair", kNineStations, {{"AMRAAM", 2, aim120()}}, {{2, 1}, {7, 1}}},
        {"an odd count never makes a store: 5 MK-82 give 5", kNineStations, {{"MK82", 5, mk82()}},
         {{3, 2}, {6, 2}, {4, 0}, {5, 1}}},
        {"a station that is its own mirror uses its rounds twice", {0, 3, 2, 3}, {{"AIM9M", 4, aim9m()}}, {{2, 2}}},
        {"entries in order, each on its own stations", kNineStations,
         {{"20MM", 1000, gun()}, {"AIM9M", 2, aim9m()}, {"MK82", 12, mk82()}},
         {{0, 1000}, {1, 1}, {8, 1}, {3, 6}, {6, 6}}},
        {"more stores than stations: the rest is dropped", kNineStations, {{"AIM9M", 20, aim9m()}},
         {{1, 1}, {8, 1}, {2, 1}, {7, 1}, {3, 2}, {6, 2}}},
        {"a weapon without data is not loaded", kNineStations, {{"AIM9M", 4, noData}}, {}},
        {"an unknown weapon id finds no station", kNineStations, {{"X", 4, unknownId}}, {}},
        {"zero and negative counts load nothing", kNineStations, {{"AIM9M", 0, aim9m()}, {"MK82", -6, mk82()}}, {}},
        {"an aircraft without hardpoints", {}, {{"AIM9M", 4, aim9m()}}, {}},
    };
    // The case label follows the failure message so a failing row can be named.
    for (const Case& c : cases) EXPECT_EQ(loaded(c.kinds, c.entries), c.expected) << c.what;
}

TEST_F(WeaponsTest, LoadedStationKeepsWeaponKindOffsetAndName)
{
    auto aircraft = stationsEntity(kNineStations);
    aircraft->weapons.push_back(loadoutEntry("MK82", 10, weaponEntity(mk82())));
    // The raw pointer is taken before the aircraft is moved into the rig. Moving the owning
    // unique_ptr does not move the pointee, so the pointer stays valid for the comparison below.
    HXEntity* bomb = aircraft->weapons.back()->entity.get();
    ArmedPlane rig(std::move(aircraft));
    rig.plane->loadHardpoints();
    // Station 6 is the mirror of station 3, so it holds half of the ten bombs and the same weapon
    // entity.
    const LoadedHardpoint& station = *rig.plane->hardpoints[6];
    EXPECT_EQ(station.weapon, bomb);
    EXPECT_EQ(station.kind, 2);
    EXPECT_EQ(station.offset, (Vector3{600.0f, -20.0f, 7.0f}));
    EXPECT_EQ(station.name, "MK82");

    // A second load starts from empty stations.
    rig.entity->weapons.clear();
    // With the loadout list cleared, a second load leaves every slot null. This shows that
    // loadHardpoints resets the stations instead of adding to what was already there.
    rig.plane->loadHardpoints();
    for (const auto& slot : rig.plane->hardpoints) EXPECT_EQ(slot, nullptr);
}

// Without a mission part the plane loads no stations at all. The fire calls that follow must then
// return without touching the empty vector; the test passes only if they do not crash.
TEST_F(WeaponsTest, PlaneWithoutPartOrEntityLoadsNothing)
{
    ArmedPlane rig(stationsEntity(kNineStations));
    rig.plane->missionPart = nullptr;
    rig.plane->loadHardpoints();
    EXPECT_TRUE(rig.plane->hardpoints.empty());
    rig.plane->fireWeapon(0, nullptr, nullptr);
    rig.plane->fireWeaponFromEvent(3, nullptr, nullptr);
}

namespace {

// A plane with these loadout entries on the nine stations, at rest.
struct Armed {
    // The aircraft is built inside the initializer so the entries are moved into it before
    // ArmedPlane takes ownership; loadHardpoints then runs on the finished rig.
    explicit Armed(std::vector<std::unique_ptr<EntityWeapon>> entries)
        : rig([&] {
              auto aircraft = stationsEntity(kNineStations);
              for (auto& e : entries) aircraft->weapons.push_back(std::move(e));
              return aircraft;
          }())
    {
        rig.plane->loadHardpoints();
    }
    TKJetpPlane& plane() { return *rig.plane; }
    // Returns -1 for a null slot so callers can tell "no store here" from a loaded station that
    // has run down to 0.
    int32_t rounds(int slot) { return plane().hardpoints[slot] ? plane().hardpoints[slot]->rounds : -1; }
    // The live list of objects the plane has released; tests read its size to count releases.
    std::vector<std::unique_ptr<TKSimulatedObject>>& flying() { return plane().weaponsInFlight; }
    ArmedPlane rig;
};

// Builds the list by hand because an initializer_list holds const elements, and unique_ptr cannot
// be moved out of those; a null second entry is left out.
std::vector<std::unique_ptr<EntityWeapon>> entries(std::unique_ptr<EntityWeapon> a,
                                                   std::unique_ptr<EntityWeapon> b = nullptr)
{
    std::vector<std::unique_ptr<EntityWeapon>> list;
    list.push_back(std::move(a));
    if (b) list.push_back(std::move(b));
    return list;
}

} // namespace

// Two AIM-9M go one each on stations 1 and 8. A class 9 missile fired by key leaves from the
// pressed station and from its mirror together, and restarts timer 1 at the missile's reload of
// 2.0.
TEST_F(WeaponsTest, ClassNineMissilesLeaveInPairsAndRestartTheirTimer)
{
    Armed a(entries(loadoutEntry("AIM9M", 2, weaponEntity(aim9m()))));
    ASSERT_EQ(a.rounds(1), 1);
    ASSERT_EQ(a.rounds(8), 1);
    a.plane().fireWeapon(1, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 2u) << "one key press fires both";
    EXPECT_EQ(a.rounds(1), 0);
    EXPECT_EQ(a.rounds(8), 0);
    EXPECT_FLOAT_EQ(a.plane().reloadTimers[1], 2.0f);

    // While the timer runs nothing fires; once it has run out the empty
    // pair fires nothing but still restarts it.
    a.plane().reloadTimers[1] = 0.5f;
    a.plane().fireWeapon(1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(a.plane().reloadTimers[1], 0.5f);
    // A tick of 1.0 on a timer at 0.5 ends at exactly 0, not at -0.5, so the timer stops at zero.
    a.plane().tickReloadTimers(1.0f);
    EXPECT_EQ(a.plane().reloadTimers[1], 0.0f);
    // Once the timer has run out, the fire message on the now empty pair releases nothing new but
    // still restarts the timer at 2.0.
    a.plane().fireWeaponFromEvent(1, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 2u);
    EXPECT_FLOAT_EQ(a.plane().reloadTimers[1], 2.0f);
}

// A GBU-15 is class 9 like the missiles but is a bomb, so one press releases only from station 3;
// its mirror 6 keeps its store. It is flagged guided and takes the non-ballistic path.
TEST_F(WeaponsTest, GuidedBombOfClassNineLeavesAlone)
{
    Armed a(entries(loadoutEntry("GBU15", 2, weaponEntity(gbu15()))));
    ASSERT_EQ(a.rounds(3), 1);
    ASSERT_EQ(a.rounds(6), 1);
    a.plane().fireWeapon(3, nullptr, nullptr);
    ASSERT_EQ(a.flying().size(), 1u);
    EXPECT_TRUE(a.flying()[0]->guided);
    EXPECT_FALSE(ballistic(a.flying()[0].get())) << "a guided bomb flies as a missile";
    EXPECT_EQ(a.rounds(3), 0);
    EXPECT_EQ(a.rounds(6), 1);
}

// Firing station 2 takes its own missile first. The second missile does not come from mirror 7; it
// comes from the station with the most left, and of the tied stations 3 and 6 (two each) the first
// one is used.
TEST_F(WeaponsTest, SecondMissileComesFromTheFullestStation)
{
    Armed a(entries(loadoutEntry("AMRAAM", 6, weaponEntity(aim120()))));
    // Kind-1 pair 2/7 take one each, kind-2 pair 3/6 two each.
    ASSERT_EQ(a.rounds(2), 1);
    ASSERT_EQ(a.rounds(3), 2);
    ASSERT_EQ(a.rounds(6), 2);
    a.plane().fireWeapon(2, nullptr, nullptr);
    EXPECT_EQ(a.rounds(2), 0);
    EXPECT_EQ(a.rounds(3), 1) << "the first of the fullest";
    EXPECT_EQ(a.rounds(6), 2);
}

// Fires each class once and checks that only that class's timer starts, at the spec's reload:
// MK-82 on timer 0 at 0.5, AIM-9M on timer 1 at 2.0, gun on timer 3 at 0.1. All other timers stay
// 0.
TEST_F(WeaponsTest, ReloadTimerPerClass)
{
    struct Case {
        WeaponSpec spec;
        int slot;
        int timer;
    };
    for (const Case& c : {Case{mk82(), 3, 0}, Case{aim9m(), 1, 1}, Case{gun(), 0, 3}}) {
        Armed a(entries(loadoutEntry("W", 40, weaponEntity(c.spec))));
        a.plane().fireWeapon(c.slot, nullptr, nullptr);
        for (int t = 0; t < 4; ++t)
            EXPECT_FLOAT_EQ(a.plane().reloadTimers[t], t == c.timer ? c.spec.reload : 0.0f)
                << "weapon " << int(c.spec.id) << " timer " << t;
    }
}

TEST_F(WeaponsTest, StationsThatCannotFireDoNothing)
{
    // Class 7 is loaded like any bomb (six on station 3) but no firing rule handles it.
    WeaponSpec oddClass = mk82();
    oddClass.releaseClass = 7;
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(oddClass)), loadoutEntry("AIM9M", 2, weaponEntity(aim9m()))));
    // Station 3 holds a weapon of a class that does not fire.
    a.plane().fireWeapon(3, nullptr, nullptr);
    a.plane().fireWeaponFromEvent(3, nullptr, nullptr);
    // Station 2 is empty; the others are no stations at all.
    for (int32_t index : {2, -1, 9, 1000, INT32_MIN, INT32_MAX}) {
        a.plane().fireWeapon(index, nullptr, nullptr);
        a.plane().fireWeaponFromEvent(index, nullptr, nullptr);
        a.plane().releaseStore(index, nullptr, nullptr);
        a.plane().releaseAimed(index, nullptr, nullptr);
        // aimRelease returns the zero vector when there is nothing it can aim.
        EXPECT_EQ(a.plane().aimRelease(index, nullptr), Vector3{}) << index;
    }
    EXPECT_TRUE(a.flying().empty());
    // No timer starts, so refused presses cost no reload time.
    for (float t : a.plane().reloadTimers) EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(a.rounds(3), 6);
}

// Four pods load two each on stations 3 and 6. Firing station 6 releases one rocket from every pod
// on both stations, four in all, so the shared rocket count drops from 19 to 15.
TEST_F(WeaponsTest, PodsFireOneRocketFromEveryPod)
{
    Armed a(entries(loadoutEntry("POD", 4, podEntity(19))));
    ASSERT_EQ(a.rounds(3), 2);
    ASSERT_EQ(a.rounds(6), 2);
    HXEntity* pods = a.plane().hardpoints[3]->weapon;
    a.plane().fireWeapon(6, nullptr, nullptr);
    ASSERT_EQ(a.flying().size(), 4u);
    EXPECT_EQ(pods->weapons[0]->count, 15) << "the rockets are counted on the pod's own list";
    EXPECT_EQ(a.rounds(3), 2) << "pods stay until their rockets are gone";
    // Each released object is the rocket entity with the rocket's mass of 10: unguided, off the
    // ballistic path, and without a target even where one could be given.
    for (const auto& l : a.flying()) {
        EXPECT_EQ(l->weapon, pods->weapons[0]->entity.get()) << "the rocket flies, not the pod";
        EXPECT_FALSE(l->guided);
        EXPECT_FALSE(ballistic(l.get()));
        EXPECT_EQ(l->target, nullptr);
        EXPECT_FLOAT_EQ(l->mass, 10.0f);
    }
    // Pods are class 10 and restart timer 2 at the pod's reload of 1.0.
    EXPECT_FLOAT_EQ(a.plane().reloadTimers[2], 1.0f);
}

TEST_F(WeaponsTest, PodsAreSpentWhenTheirRocketsRunOut)
{
    Armed a(entries(loadoutEntry("POD", 4, podEntity(3))));
    a.plane().fireWeapon(3, nullptr, nullptr);
    // Rocket counts 2, 1, 0, -1: the last two releases each spend a pod.
    EXPECT_EQ(a.flying().size(), 4u);
    EXPECT_EQ(a.rounds(3), 2);
    EXPECT_EQ(a.rounds(6), 0);
    // With no rockets left nothing fires and the timer is left alone.
    a.plane().reloadTimers[2] = 0.0f;
    a.plane().fireWeapon(3, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 4u);
    EXPECT_EQ(a.plane().reloadTimers[2], 0.0f);
}

// The bomb and the missile are each released with one plain releaseStore call. Each call takes a
// single store, unlike the paired key press, so the list grows by exactly two.
TEST_F(WeaponsTest, LaunchParametersByWeapon)
{
    TargetActor target({0.0f, 1000.0f, -3000.0f});
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82())), loadoutEntry("AIM9M", 2, weaponEntity(aim9m()))));
    TKJetpPlane& p = a.plane();
    // Flying 200 m/s along -z (the last tick moved it 200/30 m), 60 ticks a second.
    p.ticksPerSecond = 60;
    // previousPosition sits 200/60 m behind on +z, so one tick moved the plane 200/60 m along -z;
    // at 60 ticks a second that is 200 m/s.
    p.previousPosition = p.position - Vector3{0.0f, 0.0f, -200.0f / 60.0f};
    p.yaw = 1234.0f;
    p.pitch = -56.0f;

    p.releaseStore(3, target.actor.get(), nullptr);
    p.releaseStore(1, target.actor.get(), nullptr);
    ASSERT_EQ(a.flying().size(), 2u);

    const TKSimulatedObject& bomb = *a.flying()[0];
    EXPECT_TRUE(ballistic(&bomb));
    // The bomb's velocity is in metres per second: 200 from the plane plus 1 along the nose gives
    // -201.
    EXPECT_NEAR(bomb.velocity.z, -201.0f, 1e-3f) << "metres per second: the plane's speed and 1 along the nose";
    EXPECT_EQ(bomb.target, nullptr);
    EXPECT_FLOAT_EQ(bomb.mass, 230.0f);

    const TKSimulatedObject& missile = *a.flying()[1];
    EXPECT_FALSE(ballistic(&missile));
    // The missile gets the same 201 m/s but in metres per tick: -201 / 60.
    EXPECT_NEAR(missile.velocity.z, -201.0f / 60.0f, 1e-4f) << "metres per tick";
    EXPECT_EQ(missile.target, target.actor.get());
    // Only the missile takes the target passed in; the bomb's target stays null.
    EXPECT_TRUE(missile.guided);
    EXPECT_EQ(missile.position, p.position);
    EXPECT_EQ(missile.heading, 1234.0f) << "the plane's attitude in tenths";
    EXPECT_EQ(missile.pitch, -56.0f);
    // A plain release is a real object, not a predictor copy: prediction is false and active is
    // true.
    EXPECT_FALSE(missile.prediction);
    EXPECT_TRUE(missile.active);
    EXPECT_EQ(a.rounds(3), 5);
    EXPECT_EQ(a.rounds(1), 0);
}

// Two hundred rounds are fired with timer 3 zeroed before each press, since the 0.1 reload would
// otherwise block the next one; 1000 rounds drop to 800.
TEST_F(WeaponsTest, GunRoundLeavesAtAThousandWithinItsCone)
{
    Armed a(entries(loadoutEntry("20MM", 1000, weaponEntity(gun()))));
    for (int i = 0; i < 200; ++i) {
        a.plane().reloadTimers[3] = 0.0f;
        a.plane().fireWeapon(0, nullptr, nullptr);
    }
    ASSERT_EQ(a.flying().size(), 200u);
    EXPECT_EQ(a.rounds(0), 800);
    float widest = 0.0f;
    for (const auto& l : a.flying()) {
        EXPECT_TRUE(ballistic(l.get()));
        // The plane is at rest, so each round's speed is only the 1000 m/s it leaves at.
        EXPECT_NEAR(l->velocity.length(), 1000.0f, 0.01f);
        widest = std::max(widest, TKPlane::angleBetween(l->velocity, Vector3{0.0f, 0.0f, -1.0f}));
    }
    // The scatter is bounded by a 0.4 degree cone around -z. The lower bound of 0.3 checks that
    // rounds are really spread over that cone and not all sent straight.
    EXPECT_LE(widest, 0.4f + 1e-3f);
    EXPECT_GT(widest, 0.3f) << "the rounds do scatter";
}

// Station 3 is emptied by hand; a release on it takes a bomb from its mirror 6, which drops from 6
// to 5. Once both are at 0, nothing is released.
TEST_F(WeaponsTest, EmptyStationFallsBackOnItsMirror)
{
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82()))));
    a.plane().hardpoints[3]->rounds = 0;
    a.plane().releaseStore(3, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 1u);
    EXPECT_EQ(a.rounds(6), 5);
    a.plane().hardpoints[6]->rounds = 0;
    a.plane().releaseStore(3, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 1u) << "both empty: nothing leaves";
    EXPECT_EQ(a.rounds(3), 0);
}

TEST_F(WeaponsTest, UnlimitedStoresAreNeverUsedUp)
{
    // With unlimitedStores set, ten releases each add an object in flight while station 3 keeps
    // its six bombs.
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82()))));
    a.plane().unlimitedStores = 1;
    for (int i = 0; i < 10; ++i) a.plane().releaseStore(3, nullptr, nullptr);
    EXPECT_EQ(a.flying().size(), 10u);
    EXPECT_EQ(a.rounds(3), 6);
}

TEST_F(WeaponsTest, ReleasedObjectsKnowTheirShooterAndMission)
{
    SeekerMission m;
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82()))));
    TKMissionActors pilot;
    a.plane().actor = &pilot;
    a.plane().releaseStore(3, nullptr, &m.mission);
    a.plane().releaseStore(6, nullptr, &m.mission);
    ASSERT_EQ(a.flying().size(), 2u);
    for (const auto& o : a.flying()) {
        EXPECT_EQ(o->shooter, &pilot);
        EXPECT_EQ(o->mission, &m.mission);
        // Both releases, one from station 3 and one from its mirror, carry the one weapon entity
        // the pair shares.
        EXPECT_EQ(o->weapon, a.plane().hardpoints[3]->weapon);
    }
}

TEST_F(WeaponsTest, RandomSignedFollowsItsGenerator)
{
    // The generator, worked out independently: s = s * 1103515245 + 12345
    // from 1; a draw keeps (s & 0x7fffffff) >> (31 - k) when it is at most
    // n, then the next state's bit 30 gives the sign.
    ArmedPlane rig(stationsEntity(kNineStations));
    // A traced example: for n = 38, k becomes 6 because 2^5 = 32 < 38 <= 64. Each try keeps the
    // top six of the 31 low bits, which is 0..63, and retries while the value is above 38.
    uint32_t s = 1;
    auto next = [&] { return s = s * 1103515245u + 12345u; };
    for (int i = 0; i < 2000; ++i) {
        // n runs over 1..1500 in steps of 37 so that many bit widths k are exercised, including n
        // = 1.
        const int32_t n = 1 + (i * 37) % 1500;
        int k = 1;
        while ((1u << k) < static_cast<uint32_t>(n)) ++k;
        int32_t c;
        do c = static_cast<int32_t>((next() & 0x7fffffffu) >> (31 - k));
        while (c > n);
        // The sign uses one more step of the generator after the accepted value, so each draw uses
        // at least two states.
        const int32_t expected = (next() & 0x40000000u) ? c : -c;
        const int32_t got = rig.plane->randomSigned(n);
        ASSERT_EQ(got, expected) << "draw " << i;
        ASSERT_LE(std::abs(got), n);
    }
}

// Over 20000 draws of 1000 the values reach both ends, past -990 and +990, without ever leaving
// -1000..1000; a range of 0 gives 0.
TEST_F(WeaponsTest, RandomSignedCoversItsRange)
{
    ArmedPlane rig(stationsEntity(kNineStations));
    int32_t low = 0, high = 0;
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = rig.plane->randomSigned(1000);
        ASSERT_GE(v, -1000);
        ASSERT_LE(v, 1000);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, -990);
    EXPECT_GT(high, 990);
    EXPECT_EQ(rig.plane->randomSigned(0), 0);
}

TEST_F(WeaponsTest, RandomConeKeepsLengthAndStaysInside)
{
    ArmedPlane rig(stationsEntity(kNineStations));
    TKPlane& p = *rig.plane;
    // The test vectors are along -z, along +y, and the 3, -4, 12 vector, whose length is 13. The
    // result's length must match to 1e-5 relative, and its angle from v must stay within the 2
    // degree cone.
    for (const Vector3& v : {Vector3{0.0f, 0.0f, -1000.0f}, Vector3{0.0f, 250.0f, 0.0f}, Vector3{3.0f, -4.0f, 12.0f}}) {
        for (int i = 0; i < 500; ++i) {
            const Vector3 r = p.randomCone(v, 2.0f);
            ASSERT_NEAR(r.length(), v.length(), v.length() * 1e-5f);
            ASSERT_LE(TKPlane::angleBetween(r, v), 2.0f + 1e-2f);
        }
    }
    // A vector too short to rotate is returned exactly as given.
    EXPECT_EQ(p.randomCone(Vector3{0.0f, 1e-5f, 0.0f}, 2.0f), (Vector3{0.0f, 1e-5f, 0.0f}));
}

// The planes of a mission draw from its one generator: two planes firing in
// turn continue one sequence, which its seed replays; a plane outside any
// mission keeps a stream of its own.
TEST_F(WeaponsTest, ThePlanesOfAMissionShareItsGenerator)
{
    SeekerMission m;
    ArmedPlane first(stationsEntity(kNineStations));
    ArmedPlane second(stationsEntity(kNineStations));
    ArmedPlane alone(stationsEntity(kNineStations));
    TKMissionActors firstPilot, secondPilot;
    // Both pilots point at the one mission; the third plane has no actor, so it has no mission to
    // draw from.
    firstPilot.mission = &m.mission;
    secondPilot.mission = &m.mission;
    first.plane->actor = &firstPilot;
    second.plane->actor = &secondPilot;

    m.mission.random.seed(7);
    std::vector<int32_t> one;
    for (int i = 0; i < 20; ++i) one.push_back(first.plane->randomSigned(1000));
    // Reseeding with the same value replays the stream. The planes take turns while the lone plane
    // draws in between; if it drew from the mission generator, turns would not equal one.
    m.mission.random.seed(7);
    std::vector<int32_t> turns;
    for (int i = 0; i < 20; ++i) {
        turns.push_back((i % 2 ? second : first).plane->randomSigned(1000));
        alone.plane->randomSigned(1000);
    }
    EXPECT_EQ(turns, one);
    // randomSource returns the mission's own generator object, and a separate one for a plane that
    // is outside any mission.
    EXPECT_EQ(&first.plane->randomSource(), &m.mission.random);
    EXPECT_NE(&alone.plane->randomSource(), &m.mission.random);
}

// ---- Seekers ----

namespace {

// Builds a class 9 seeker of the given kind. range is the farthest distance accepted, inclusive,
// and cone is the largest angle off the nose in degrees, as the cone test below shows with 29 in
// and 31 out.
WeaponSpec seeker(uint8_t kind, int32_t range = 5000, uint8_t cone = 30)
{
    return {.id = 1, .releaseClass = 9, .seeker = kind, .range = range, .cone = cone};
}

} // namespace

TEST_F(WeaponsTest, SignatureBySeekerAndTarget)
{
    ArmedPlane shooter(stationsEntity(kNineStations));
    TKPlane& p = *shooter.plane;
    const Vector3 chasing{0.0f, 0.0f, -100.0f};
    const Vector3 facing{0.0f, 0.0f, 100.0f};

    // The second TargetActor argument of 2 makes a ground target; its three signature bytes give
    // each seeker kind a different value to read.
    TargetActor ground({0.0f, 0.0f, -1000.0f}, 2);
    ground.entity->signature = std::make_unique<SignatureBytes>(SignatureBytes{{7, 88, 199}});
    TargetActor plain({0.0f, 0.0f, -1000.0f}, 2);

    struct Case {
        const char* what;
        uint8_t seekerKind;
        const TKMissionActors* target;
        Vector3 shooterVelocity;
        uint8_t expected;
    };
    // On a ground target, kind 3 reads byte 2, kind 4 reads byte 1, and any other kind reads byte
    // 0. A target without signature bytes, or no target at all, gives 0.
    const std::vector<Case> ground_cases = {
        {"kind 3 reads byte 2", 3, ground.actor.get(), chasing, 199},
        {"kind 4 reads byte 1", 4, ground.actor.get(), chasing, 88},
        {"a ground target gives byte 0", 1, ground.actor.get(), chasing, 7},
        {"no signature bytes", 3, plain.actor.get(), chasing, 0},
        {"no signature bytes, ground", 1, plain.actor.get(), chasing, 0},
        {"no target", 1, nullptr, chasing, 0},
    };
    for (const Case& c : ground_cases) {
        auto w = weaponEntity(seeker(c.seekerKind));
        EXPECT_EQ(p.targetSignature(w.get(), c.target, c.shooterVelocity), c.expected) << c.what;
    }

    struct PlaneCase {
        const char* what;
        float speed;  // along -z
        int32_t throttle;
        Vector3 shooterVelocity;
        uint8_t expected;
    };
    // On a flying target, kind 1 derives the value from its speed: speed / 602 * 100 + 10 from the
    // tail, half of that speed term head-on. Throttle above 50 counts as afterburner, adding 100
    // from the tail (60 becomes 160) and 50 head-on (35 becomes 85).
    const std::vector<PlaneCase> plane_cases = {
        {"tail view: 301/602 * 100 + 10", 301.0f, 50, chasing, 60},
        {"tail view with afterburner", 301.0f, 51, chasing, 160},
        {"head-on: 301/602 * 50 + 10", 301.0f, 0, facing, 35},
        {"head-on with afterburner", 301.0f, 100, facing, 85},
        {"a standing target is seen head-on", 0.0f, 0, chasing, 10},
        {"the byte wraps: 1806 m/s with afterburner gives 410", 1806.0f, 100, chasing, 410 & 0xff},
    };
    for (const PlaneCase& c : plane_cases) {
        TargetActor t({0.0f, 1000.0f, -1000.0f});
        // The plane targets also carry signature bytes, yet kind 1's expected values follow the
        // speed formula alone.
        t.entity->signature = std::make_unique<SignatureBytes>(SignatureBytes{{7, 88, 199}});
        t.fly({0.0f, 0.0f, -c.speed}, c.throttle);
        auto w = weaponEntity(seeker(1));
        EXPECT_EQ(p.targetSignature(w.get(), t.actor.get(), c.shooterVelocity), c.expected) << c.what;
    }
}

TEST_F(WeaponsTest, SeekerConeAndRange)
{
    // The shooter stands at 1000 m height with its nose along -z, so cases are placed along -z at
    // that height.
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    auto w = weaponEntity(seeker(2, 5000, 30));
    auto deg = [](float d) { return d * std::numbers::pi_v<float> / 180.0f; };
    struct Case {
        const char* what;
        Vector3 at;
        bool inCone;
    };
    // Range is inclusive, 5000 in and 5001 out. 29 degrees off the nose is inside a cone of 30 and
    // 31 is outside. A target behind or at the shooter's own point is refused.
    const std::vector<Case> cases = {
        {"dead ahead", {0.0f, 1000.0f, -1000.0f}, true},
        {"at the range", {0.0f, 1000.0f, -5000.0f}, true},
        {"beyond the range", {0.0f, 1000.0f, -5001.0f}, false},
        {"29 degrees off", {1000.0f * std::sin(deg(29)), 1000.0f, -1000.0f * std::cos(deg(29))}, true},
        {"31 degrees off", {1000.0f * std::sin(deg(31)), 1000.0f, -1000.0f * std::cos(deg(31))}, false},
        {"behind", {0.0f, 1000.0f, 1000.0f}, false},
        {"on top of the shooter", {0.0f, 1000.0f, 0.0f}, false},
    };
    // Each position is tried on a ground target and on a flying one, which must give the same
    // answer.
    for (const Case& c : cases) {
        TargetActor ground(c.at, 2);
        EXPECT_EQ(p.isTargetInSeekerCone(w.get(), ground.actor.get()), c.inCone) << c.what << " (ground)";
        TargetActor air(c.at);
        air.fly({});
        EXPECT_EQ(p.isTargetInSeekerCone(w.get(), air.actor.get()), c.inCone) << c.what << " (plane)";
    }
    // A plane is seen where it was placed, not where its part started.
    TargetActor moved({0.0f, 1000.0f, 1000.0f});
    moved.fly({}).placeAt({0.0f, 1000.0f, -1000.0f});
    EXPECT_TRUE(p.isTargetInSeekerCone(w.get(), moved.actor.get()));

    // A seeker built without weapon data, or a null weapon, sees nothing even dead ahead, and
    // canLockTarget refuses a null target.
    WeaponSpec noData = seeker(2);
    noData.withData = false;
    TargetActor ahead({0.0f, 1000.0f, -1000.0f});
    EXPECT_FALSE(p.isTargetInSeekerCone(weaponEntity(noData).get(), ahead.actor.get()));
    EXPECT_FALSE(p.isTargetInSeekerCone(nullptr, ahead.actor.get()));
    EXPECT_FALSE(p.canLockTarget(w.get(), nullptr));
}

TEST_F(WeaponsTest, RearAspectSeekersLockOnlyFromBehind)
{
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    // The shooter flies along -z at 200 m/s; the target's velocity relative to that decides the
    // aspect.
    p.velocity = {0.0f, 0.0f, -200.0f};
    struct Case {
        const char* what;
        uint8_t kind;
        Vector3 targetVelocity;
        bool allowed;
    };
    // Kind 1 locks a target flying the same way or crossing, but not one coming straight at the
    // shooter; kinds 2 and 5 lock head-on as well. canLockTarget agrees here because the target
    // sits 2000 m ahead, inside the default 5000 range and the cone.
    const std::vector<Case> cases = {
        {"rear aspect, same way", 1, {0.0f, 0.0f, -150.0f}, true},
        {"rear aspect, crossing", 1, {150.0f, 0.0f, 0.0f}, true},
        {"rear aspect, head-on", 1, {0.0f, 0.0f, 150.0f}, false},
        {"all aspect, head-on", 2, {0.0f, 0.0f, 150.0f}, true},
        {"designated, head-on", 5, {0.0f, 0.0f, 150.0f}, true},
    };
    for (const Case& c : cases) {
        TargetActor t({0.0f, 1000.0f, -2000.0f});
        t.fly(c.targetVelocity);
        auto w = weaponEntity(seeker(c.kind));
        EXPECT_EQ(p.aspectAllowsLock(w.get(), t.actor.get()), c.allowed) << c.what;
        EXPECT_EQ(p.canLockTarget(w.get(), t.actor.get()), c.allowed) << c.what;
    }
    TargetActor ground({0.0f, 0.0f, -2000.0f}, 2);
    // A ground target has no direction of flight, so even a rear-aspect seeker may lock it.
    EXPECT_TRUE(p.aspectAllowsLock(weaponEntity(seeker(1)).get(), ground.actor.get())) << "ground targets have no aspect";
}


TEST_F(WeaponsTest, SeekerChoosesTheBrightestLockableTarget)
{
    SeekerMission m;
    // The target is chosen from mission.actors, so each test sets that list to the candidates it
    // wants.
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    p.velocity = {0.0f, 0.0f, -200.0f};
    auto w = weaponEntity(seeker(1, 8000, 30));

    // 602 m/s away from the shooter with afterburner: exactly 210.
    TargetActor bright({0.0f, 1000.0f, -3000.0f});
    bright.fly({0.0f, 0.0f, -602.0f}, 100);
    TargetActor dim({0.0f, 1000.0f, -2000.0f});
    dim.fly({0.0f, 0.0f, -100.0f});
    TargetActor outside({0.0f, 1000.0f, 3000.0f});
    // Its 1204 m/s gives 200 + 10 + 100 = 310, brighter than the others, but it sits 3000 m behind
    // and fails the cone.
    outside.fly({0.0f, 0.0f, -1204.0f}, 100);  // brighter still, but behind
    m.mission.actors = {dim.actor.get(), outside.actor.get(), bright.actor.get()};

    // With these three actors the bright one is chosen whether the current target is null, the dim
    // one, or bright itself.
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), nullptr, &m.mission), bright.actor.get()) << "210 draws the seeker";
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), dim.actor.get(), &m.mission), bright.actor.get());
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), bright.actor.get(), &m.mission), bright.actor.get());

    // Left out: destroyed actors, dead planes, objects that are no targets.
    struct Drop {
        const char* what;
        std::function<void()> apply;
    };
    // Each drop leaves bright unselectable in one way; after each, all four fields are restored so
    // the next drop tests only its own condition.
    const std::vector<Drop> drops = {
        {"destroyed", [&] { bright.actor->destroyed = 1; }},
        {"dead plane", [&] { bright.part.alive = false; }},
        {"not a target", [&] { bright.entity->targetByte = 2; }},
        {"no part", [&] { bright.actor->part = nullptr; }},
    };
    for (const Drop& d : drops) {
        d.apply();
        EXPECT_EQ(p.chooseWeaponTarget(w.get(), dim.actor.get(), &m.mission), dim.actor.get()) << d.what;
        // With bright gone and no current target nothing is chosen: dim, at 100 / 602 * 100 + 10,
        // about 26, is too faint to be picked up from nothing.
        EXPECT_EQ(p.chooseWeaponTarget(w.get(), nullptr, &m.mission), nullptr) << d.what << ": dim is not bright enough";
        bright.actor->destroyed = 0;
        bright.part.alive = true;
        bright.entity->targetByte = 1;
        bright.actor->part = &bright.part;
    }
    // Besides the usual target byte 1, a target byte of 4 also marks a valid target.
    bright.entity->targetByte = 4;
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), nullptr, &m.mission), bright.actor.get()) << "target type 4 counts too";

    // A head-on current target is dropped by a rear-aspect seeker.
    TargetActor headOn({0.0f, 1000.0f, -1000.0f});
    headOn.fly({0.0f, 0.0f, 100.0f});
    m.mission.actors = {headOn.actor.get()};
    // A rear-aspect seeker gives up a current target coming head-on rather than keeping it, and
    // with no mission it has nothing to choose from.
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), headOn.actor.get(), &m.mission), nullptr);
    EXPECT_EQ(p.chooseWeaponTarget(w.get(), nullptr, nullptr), nullptr);
}

TEST_F(WeaponsTest, BrightTargetsDrawTheSeekerByChance)
{
    SeekerMission m;
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    p.velocity = {0.0f, 0.0f, -200.0f};

    TargetActor current({0.0f, 1000.0f, -2000.0f});
    current.fly({0.0f, 0.0f, -100.0f});
    // The same bright plane, flown by a computer pilot and by the player.
    TargetActor brightBandit({0.0f, 1000.0f, -3000.0f});
    // The third argument makes this bright target the player's plane, which changes the chance of
    // switching to it.
    TargetActor brightPlayer({0.0f, 1000.0f, -3000.0f}, 1, true);
    for (TargetActor* bright : {&brightBandit, &brightPlayer}) {
        bright->fly({0.0f, 0.0f, -850.0f}, 100);  // 850/602*100 + 110 = 251
        // Kind 4 reads byte 1 (250) and kind 3 reads byte 2 (255) from these bytes; kinds 1 and 2
        // use the speed formula, which gives 251.
        bright->entity->signature = std::make_unique<SignatureBytes>(SignatureBytes{{0, 250, 255}});  // kinds 4 and 3
    }

    struct Case {
        uint8_t kind;
        bool player;
    };
    for (const Case& c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{4, true}, Case{3, false}}) {
        TargetActor& bright = c.player ? brightPlayer : brightBandit;
        m.mission.actors = {current.actor.get(), bright.actor.get()};
        auto w = weaponEntity(seeker(c.kind, 8000, 30));
        int switched = 0;
        // Each seed is tried on a fresh SimulationRandom and on the reseeded mission generator, so
        // the chooser's first draw is the one expected.draw() gave.
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            // The draw comes from the mission's generator.
            SimulationRandom expected(seed);
            // The switch happens when draw % 10 is under 3, or under 5 when the bright target is
            // the player's, so roughly 3 or 5 seeds in 10. Kind 3 never switches for any seed.
            const bool draws = c.kind != 3 && expected.draw() % 10 < (c.player ? 5 : 3);
            m.mission.random.seed(seed);
            TKMissionActors* chosen = p.chooseWeaponTarget(w.get(), current.actor.get(), &m.mission);
            ASSERT_EQ(chosen, draws ? bright.actor.get() : current.actor.get())
                << "kind " << int(c.kind) << " seed " << seed << " bright " << bright.actor.get() << " signature "
                << int(p.targetSignature(w.get(), bright.actor.get(), p.velocity));
            switched += chosen == bright.actor.get();
        }
        // For every kind that can switch, at least one seed out of 200 must actually switch, so
        // the check above does not pass on the current-target side alone.
        if (c.kind != 3) {
            EXPECT_GT(switched, 0);
        }
    }
}

// Kinds 5 and 6 keep the tank handed to them, 1500 m off inside their 5000 range, even with a very
// bright plane in the mission. One 9000 m off is dropped, and with no current target they pick
// nothing.
TEST_F(WeaponsTest, DesignatedSeekersHoldTheirTarget)
{
    SeekerMission m;
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    TargetActor tank({0.0f, 0.0f, -1500.0f}, 2);
    TargetActor far({0.0f, 0.0f, -9000.0f}, 2);
    TargetActor bright({0.0f, 1000.0f, -1000.0f});
    bright.fly({0.0f, 0.0f, -1204.0f}, 100);
    m.mission.actors = {bright.actor.get()};
    for (uint8_t kind : {5, 6}) {
        auto w = weaponEntity(seeker(kind, 5000, 60));
        EXPECT_EQ(p.chooseWeaponTarget(w.get(), tank.actor.get(), &m.mission), tank.actor.get());
        EXPECT_EQ(p.chooseWeaponTarget(w.get(), far.actor.get(), &m.mission), nullptr) << "out of range";
        EXPECT_EQ(p.chooseWeaponTarget(w.get(), nullptr, &m.mission), nullptr);
    }
}

// The seekers and the trajectory predictor see a target where it was last
// placed, not where its part started.
TEST_F(WeaponsTest, SeekerAndPredictorSeeTheTargetInTheSamePlace)
{
    ArmedPlane shooter(stationsEntity(kNineStations), {0.0f, 1000.0f, 0.0f});
    TKPlane& p = *shooter.plane;
    // The part starts 3000 m behind the shooter and is then placed 1000 m ahead, so anything still
    // reading the part's start position would see it behind.
    TargetActor target({0.0f, 1000.0f, 3000.0f});  // its part: behind the shooter
    target.fly({}).placeAt({0.0f, 1000.0f, -1000.0f});
    EXPECT_EQ(target.actor->currentPosition(), (Vector3{0.0f, 1000.0f, -1000.0f}));

    const auto missile = weaponEntity(seeker(2, 5000, 30));
    EXPECT_TRUE(p.isTargetInSeekerCone(missile.get(), target.actor.get()));

    // A round flown straight at the placed plane passes through it.
    const auto round = weaponEntity({.id = 12, .releaseClass = 13, .hitRadius = 30, .kind = kEntityTracer, .mass = 1});
    GunTrajectoryPredictor predictor;
    const Vector3 d =
        predictor.predict(round.get(), nullptr, target.actor.get(), p.position, {0.0f, 0.0f, -1000.0f}, nullptr);
    // A quality of 0.9 is what the predictor reports for a hit.
    EXPECT_FLOAT_EQ(predictor.quality, 0.9f) << "a hit";
    EXPECT_EQ(d, (Vector3{0.0f, 0.0f, -1.0f}));
}

// ---- Aimed releases ----

TEST_F(WeaponsTest, PlayersKeyNeverAims)
{
    SeekerMission m;
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82()))));
    TKMissionActorsPlayer player;
    HXProf profile;
    // attributes[4] is the skill byte the aiming draw is compared against.
    profile.attributes[4] = 15;
    player.profile = &profile;
    a.plane().actor = &player;
    a.plane().fireWeapon(3, nullptr, &m.mission);
    ASSERT_EQ(a.flying().size(), 1u);
    EXPECT_EQ(a.plane().predictionMade, 0);
    EXPECT_EQ(a.plane().predictor, nullptr);
}

TEST_F(WeaponsTest, ComputerFlownReleasesAreAimedOnTheKeyAndTheMessage)
{
    SeekerMission m;
    Armed a(entries(loadoutEntry("MK82", 12, weaponEntity(mk82()))));
    TKJetpPlane& p = a.plane();
    TKMissionActors pilot;
    pilot.name = "BANDIT";
    pilot.mission = &m.mission;
    HXProf profile;
    pilot.profile = &profile;
    p.actor = &pilot;
    // previousPosition 10 m behind on +z means 10 m per tick along -z, which is 300 m/s at the
    // default 30 ticks a second.
    p.previousPosition = p.position - Vector3{0.0f, 0.0f, -10.0f};  // 300 m/s at 30 ticks

    p.fireWeapon(3, nullptr, &m.mission);
    ASSERT_EQ(a.flying().size(), 1u);
    const TKSimulatedObject& l = *a.flying()[0];
    EXPECT_EQ(p.predictionMade, 1);
    ASSERT_NE(p.predictor, nullptr);
    EXPECT_EQ(a.rounds(3), 5) << "an aimed release uses a store";
    EXPECT_TRUE(ballistic(&l));
    // No target: the direction is the launch velocity's, (0, 0, -1); the
    // speed the predictor flew it at, that of a plain release: 300 m/s of
    // the aircraft and 1 of the nose.
    EXPECT_NEAR(l.velocity.z, -301.0f, 1e-3f);
    EXPECT_NEAR(l.velocity.x, 0.0f, 1e-4f);
    // An aimed store's attitude is set from its direction in radians: for direction (0, 0, -1)
    // this is atan2(0, -1) - pi/2 = pi/2. A plain release copies the plane's attitude in tenths
    // instead.
    EXPECT_NEAR(l.heading, std::atan2(0.0f, -1.0f) - std::numbers::pi_v<float> / 2.0f, 1e-5f) << "radians";
    EXPECT_NEAR(l.pitch, 0.0f, 1e-5f);
    // The predictor flew a copy: 301 m/s along the nose (300 and 1).
    ASSERT_NE(p.predictor->probe, nullptr);
    EXPECT_TRUE(p.predictor->probe->prediction);
    ASSERT_GE(p.predictor->path.size(), 2u);
    // The copy's first step along z is -301 / 30, about -10.03 m at 30 ticks a second.
    EXPECT_NEAR(p.predictor->path[1].z - p.predictor->path[0].z, -301.0f / 30.0f, 0.01f);
    const size_t predictedPath = p.predictor->path.size();

    // The fire message, the path a computer pilot's fire takes, aims the
    // same way.
    p.fireWeaponFromEvent(3, nullptr, &m.mission);  // timer runs: nothing
    ASSERT_EQ(a.flying().size(), 1u);
    p.reloadTimers[0] = 0.0f;
    // The path is emptied so its refilled length shows that the second release ran the predictor
    // again.
    p.predictor->path.clear();
    p.fireWeaponFromEvent(3, nullptr, &m.mission);
    ASSERT_EQ(a.flying().size(), 2u);
    EXPECT_EQ(p.predictor->path.size(), predictedPath) << "predicted again";
    EXPECT_EQ(a.rounds(3), 4) << "an aimed release uses a store";
    EXPECT_NEAR(a.flying()[1]->velocity.z, -301.0f, 1e-3f);
}

// Which of a pilot's releases on the fire message are aimed: a computer
// pilot's when his skill byte is at least a draw of 0..15 from the mission's
// generator, so about (skill + 1) in 16, and every MK-20 and MK-82 whatever
// his skill; never the player's. Counted over 1600 releases by whether the
// release ran the predictor, which only an aimed release does. The bounds
// are five standard deviations either side of the expected count.
TEST_F(WeaponsTest, AimedReleasesFollowTheSkillDraw)
{
    struct Row {
        const char* name;
        WeaponSpec weapon;
        int skill;
        bool player;
        int expected;  // aimed releases out of 1600
        int spread;
    };
    // An MK-20 is another class 8 bomb, with id 5 and mass 100; like the MK-82 it is aimed at any
    // skill.
    const WeaponSpec mk20{.id = 5, .releaseClass = 8, .reload = 0.5f, .hitRadius = 20, .kind = kEntityBomb, .mass = 100};
    // Spreads are five standard deviations. At p = 1/2 over 1600 releases that is 5 * 20 = 100. At
    // p = 1/16 it is 5 * sqrt(1600 * 1/16 * 15/16), about 48, rounded to 50; certain rows get 0.
    const Row rows[] = {
        {"gun, skill 15: every draw", gun(), 15, false, 1600, 0},
        {"gun, skill 7: half the draws", gun(), 7, false, 800, 100},
        {"gun, skill 0: one draw in 16", gun(), 0, false, 100, 50},
        {"MK-82, skill 0: always", mk82(), 0, false, 1600, 0},
        {"MK-20, skill 0: always", mk20, 0, false, 1600, 0},
        {"gun, the player with skill 15: never", gun(), 15, true, 0, 0},
        {"MK-82, the player: never", mk82(), 15, true, 0, 0},
    };
    constexpr int kReleases = 1600;
    for (const Row& row : rows) {
        SeekerMission m;
        // A fixed seed makes the count the same on every run, so the bounds cannot fail at random.
        m.mission.random.seed(99);
        Armed a(entries(loadoutEntry("STORE", 12, weaponEntity(row.weapon))));
        TKJetpPlane& p = a.plane();
        TKMissionActors pilot;
        TKMissionActorsPlayer player;
        // The static_cast lets one reference bind to either the player object or the computer
        // pilot.
        TKMissionActors& shooter = row.player ? static_cast<TKMissionActors&>(player) : pilot;
        shooter.mission = &m.mission;
        HXProf profile;
        profile.attributes[4] = static_cast<uint8_t>(row.skill);
        shooter.profile = &profile;
        p.actor = &shooter;
        p.unlimitedStores = 1;  // the station never runs dry
        p.previousPosition = p.position - Vector3{0.0f, 0.0f, -8.0f};
        // The gun loads on station 0 and the bombs on station 3.
        const int station = row.weapon.id == 12 ? 0 : 3;
        ASSERT_NE(p.hardpoints[station], nullptr) << row.name;
        int aimed = 0;
        for (int k = 0; k < kReleases; ++k) {
            // All timers are zeroed and predictionMade reset before each release, so every message
            // fires and each release is counted on its own.
            std::fill(std::begin(p.reloadTimers), std::end(p.reloadTimers), 0.0f);
            p.predictionMade = 0;
            const size_t before = p.weaponsInFlight.size();
            p.fireWeaponFromEvent(station, nullptr, &m.mission);
            ASSERT_EQ(p.weaponsInFlight.size(), before + 1) << row.name << ": every release flies";
            if (p.predictionMade) ++aimed;
            // The list is cleared so the next size check counts exactly one new object.
            p.weaponsInFlight.clear();
        }
        EXPECT_NEAR(aimed, row.expected, row.spread) << row.name;
    }
}

// An aimed store leaves at the speed of a plain release of the same store,
// in its own units, so that it flies the path the predictor flew: rounds
// at the aircraft's speed and 1000 m/s more, bombs at the aircraft's speed
// (both per second), missiles at the aircraft's speed per step. From a
// plane at 300 m/s along -z, without a target, both leave along -z.
TEST_F(WeaponsTest, AimedStoresLeaveAtThePlainReleaseSpeed)
{
    struct Row {
        const char* name;
        WeaponSpec weapon;
        int station;
        float speed;
    };
    // Gun: 300 m/s of aircraft plus 1000 gives 1300. MK-82: 300 plus 1 along the nose gives 301
    // per second. AIM-9M: the same 301, divided by 30 ticks to give metres per step.
    const Row rows[] = {
        {"gun", gun(), 0, 1300.0f},
        {"MK-82", mk82(), 3, 301.0f},
        {"AIM-9M, per step", aim9m(), 1, 301.0f / 30.0f},
    };
    for (const Row& row : rows) {
        // Both the computer pilot (aimed) and the player (plain) must give the same speed, so
        // aiming never changes the launch speed.
        for (const bool computerPilot : {true, false}) {
            SeekerMission m;
            Armed a(entries(loadoutEntry("STORE", 4, weaponEntity(row.weapon))));
            TKJetpPlane& p = a.plane();
            TKMissionActors pilot;
            TKMissionActorsPlayer player;
            TKMissionActors& shooter = computerPilot ? pilot : static_cast<TKMissionActors&>(player);
            shooter.mission = &m.mission;
            HXProf profile;
            profile.attributes[4] = 15;
            shooter.profile = &profile;
            p.actor = &shooter;
            p.previousPosition = p.position - Vector3{0.0f, 0.0f, -10.0f};
            p.fireWeaponFromEvent(row.station, nullptr, &m.mission);
            ASSERT_FALSE(a.flying().empty()) << row.name;
            EXPECT_EQ(p.predictionMade, computerPilot ? 1 : 0) << row.name;
            for (const auto& object : a.flying()) {
                EXPECT_NEAR(object->velocity.length(), row.speed, row.speed * 1e-4f) << row.name << computerPilot;
                // The gun's plain rounds spread by up to 0.4 degrees.
                EXPECT_GT(-object->velocity.z / object->velocity.length(), 0.9999f) << row.name << computerPilot;
            }
        }
    }
}

// Where a weapon's id and its object disagree (a missile's id on the
// object of a bomb, a bomb's id on the object of a missile), the aimed store
// is flown by the class of the predictor's copy and in its units: its first
// step lands where the copy's first step did. Unguided bombs and rounds are
// ballistic; a bomb whose bomb record sets the guidance byte is steered down
// as a missile is.
TEST_F(WeaponsTest, AnAimedStoreFliesAsThePredictorsCopyWhateverItsId)
{
    struct Row {
        const char* name;
        WeaponSpec weapon;
        uint8_t guidance;  // the bomb record's guidance byte
        bool ballistic;
    };
    // The expected ballistic flag follows the object's kind and guidance byte, never the id: a
    // bomb is ballistic unless its guidance byte is set, and a missile object never is.
    const Row rows[] = {
        {"AGM-65 id on an unguided bomb", {.id = 3, .releaseClass = 9, .seeker = 5, .kind = kEntityBomb, .mass = 200}, 0,
         true},
        {"GBU-15 id on an unguided bomb", gbu15(), 0, true},
        {"AGM-65 id on a guided bomb", {.id = 3, .releaseClass = 9, .seeker = 5, .kind = kEntityBomb, .mass = 200}, 1,
         false},
        {"MK-82 id on a missile", {.id = 6, .releaseClass = 8, .kind = kEntityMissile, .mass = 230}, 0, false},
        {"MK-82 on its bomb", mk82(), 0, true},
        {"AIM-9M on its missile", aim9m(), 0, false},
        {"gun on its tracer", gun(), 0, true},
    };
    for (const Row& row : rows) {
        SeekerMission m;
        auto weapon = weaponEntity(row.weapon);
        // The guidance byte is set before the entity is moved into the loadout, while this code
        // still owns it.
        weapon->bombDataByte = row.guidance;
        Armed a(entries(loadoutEntry("STORE", 4, std::move(weapon))));
        TKJetpPlane& p = a.plane();
        TKMissionActors pilot;
        pilot.mission = &m.mission;
        p.actor = &pilot;
        // Climbing along -z at 200 m/s.
        p.previousPosition = p.position - Vector3{0.0f, 2.0f, -200.0f / 30.0f};
        // Which station loads depends on the row's id, so the first station holding stores is
        // found instead of naming one.
        const auto loaded = std::find_if(p.hardpoints.begin(), p.hardpoints.end(),
                                         [](const auto& station) { return station && station->rounds > 0; });
        ASSERT_NE(loaded, p.hardpoints.end()) << row.name;
        const int32_t station = static_cast<int32_t>(loaded - p.hardpoints.begin());

        p.releaseAimed(station, nullptr, &m.mission);
        ASSERT_EQ(a.flying().size(), 1u) << row.name;
        ASSERT_NE(p.predictor, nullptr) << row.name;
        ASSERT_GE(p.predictor->path.size(), 2u) << row.name;
        TKSimulatedObject& store = *a.flying().front();
        EXPECT_EQ(ballistic(p.predictor->probe.get()), row.ballistic) << row.name;
        EXPECT_EQ(ballistic(&store), row.ballistic) << row.name;

        // One step at the predictor's own tick rate must land within 1e-3 of the copy's first path
        // point, showing both were flown by the same rules.
        store.simulate(GunTrajectoryPredictor::kTicksPerSecond);
        const Vector3 predicted = p.predictor->path[1];
        EXPECT_NEAR(store.position.x, predicted.x, 1e-3f) << row.name;
        EXPECT_NEAR(store.position.y, predicted.y, 1e-3f) << row.name;
        EXPECT_NEAR(store.position.z, predicted.z, 1e-3f) << row.name;
        // Without this, a store that never moved could still match a path point lying at the
        // launch position.
        EXPECT_GT((store.position - p.position).length(), 1.0f) << row.name << ": the store moved";
    }
}

// The unlimited-stores switch keeps an aimed release's store on its station
// as it does a plain release's; without it the station gives one up.
TEST_F(WeaponsTest, AimedReleasesHonourUnlimitedStores)
{
    // Run once without and once with the unlimited-stores switch; five bombs sit on station 3
    // before the aimed release.
    for (const uint8_t unlimited : {uint8_t{0}, uint8_t{1}}) {
        SeekerMission m;
        Armed a(entries(loadoutEntry("MK82", 10, weaponEntity(mk82()))));
        TKJetpPlane& p = a.plane();
        TKMissionActors pilot;
        pilot.mission = &m.mission;
        p.actor = &pilot;
        p.unlimitedStores = unlimited;
        ASSERT_EQ(a.rounds(3), 5);
        p.releaseAimed(3, nullptr, &m.mission);
        EXPECT_EQ(a.flying().size(), 1u) << int(unlimited);
        EXPECT_EQ(a.rounds(3), unlimited ? 5 : 4) << int(unlimited);
    }
}

TEST_F(WeaponsTest, AimingLeadsAMovingTarget)
{
    SeekerMission m;
    // A range of 100000 keeps range from limiting the aim, leaving only the lead to be measured.
    Armed a(entries(loadoutEntry("20MM", 1000, weaponEntity({.id = 12, .releaseClass = 13, .range = 100000, .kind = kEntityTracer, .mass = 1}))));
    TKJetpPlane& p = a.plane();
    TKMissionActors pilot;
    pilot.name = "BANDIT";
    pilot.mission = &m.mission;
    p.actor = &pilot;

    // A target 1000 m ahead crossing to the right at 100 m/s (10/3 m a tick).
    TargetActor crossing({0.0f, 1000.0f, -1000.0f});
    TKJetpPlane& t = crossing.fly({100.0f, 0.0f, 0.0f});
    // previousPosition 100/30 m to the left makes the target's last tick a move of 100/30 m to the
    // right, which is 100 m/s at 30 ticks a second.
    t.previousPosition = t.position - Vector3{100.0f / 30.0f, 0.0f, 0.0f};

    const Vector3 d = p.aimRelease(0, crossing.actor.get());
    ASSERT_GE(p.predictor->path.size(), 2u);
    const Vector3 v = p.predictor->path[1] - p.predictor->path[0];
    // The round takes about a second: the lead is about 100 m to the right.
    EXPECT_NEAR(v.x / -v.z, 100.5f / 1000.0f, 0.002f);
    EXPECT_NEAR(v.length(), 1000.0f / 30.0f, 0.05f) << "the lead keeps the speed";
    // aimRelease returns a unit direction; its positive x shows the lead to the right.
    EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
    EXPECT_GT(d.x, 0.05f);

    // The player's own aiming does not lead.
    TKMissionActorsPlayer player;
    player.mission = &m.mission;
    p.actor = &player;
    p.aimRelease(0, crossing.actor.get());
    // With the player as actor, aimRelease still runs the predictor, but its first path point has
    // no sideways offset.
    EXPECT_NEAR(p.predictor->path[1].x, 0.0f, 1e-4f);
}

// ---- Launch sounds, on SDL's dummy audio driver ----

namespace {

// Adds a real HXMixer on SDL's dummy driver and a sound bank hung on the mission, so a release
// passed &m.mission can look up and play its launch effect.
class LaunchSoundTest : public WeaponsTest {
protected:
    void SetUp() override
    {
        // Output is captured only while the mixer opens. It is stopped before the assert so a
        // failure message is still shown.
        vftest::OutputCapture quiet;  // no music data is mounted
        mixer.init();
        quiet.stop();
        ASSERT_TRUE(mixer.isOpen());
        // The plane reaches the effects through the mission, so only fire calls that pass
        // &m.mission can make a sound.
        m.mission.soundBank = &bank;
    }
    void TearDown() override
    {
        // Sounds are stopped before the base TearDown clears the event bus, so nothing is left
        // playing into the next test.
        mixer.stopAllSounds();
        WeaponsTest::TearDown();
    }
    bool anyPlaying()
    {
        // The test looks at eight channels; any one of them playing counts as a sound.
        for (int c = 0; c < 8; ++c)
            if (mixer.isChannelPlaying(c)) return true;
        return false;
    }
    // The effect list holds a clip at `entry` only, or everywhere but there.
    void effectsOnlyAt(int entry, bool only)
    {
        // Example: effectsOnlyAt(6, true) fills only entry 6. effectsOnlyAt(6, false) fills the
        // other nine. An entry of -1 with only true fills none, and with only false fills all ten.
        bank.effects.assign(10, nullptr);
        for (int i = 0; i < 10; ++i)
            if ((i == entry) == only) bank.effects[i] = &clipRecord;
    }

    // Members are built in the order they are declared, so the driver variable is set before the
    // mixer exists and is restored only after the mixer is destroyed.
    vftest::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    HXMixer mixer;
    SoundBank bank;
    SeekerMission m;
    // Two seconds of a square wave: still playing when the test looks.
    const std::vector<uint8_t> clip = vftest::vocFile(vftest::squareWave(20000, 20));
    // clipRecord points into clip's buffer, so clip must be declared first and must not be resized
    // afterwards.
    SoundClip clipRecord{clip.data(), clip.size(), 0};
};

} // namespace

TEST_F(LaunchSoundTest, EachWeaponPlaysItsOwnEffect)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<EntityWeapon>()> entry;
        int slot;
        int effect;  // -1: silent
    };
    // Bombs and guided bombs use effect 0, missiles effect 6 and rocket pods effect 8; the gun
    // plays nothing.
    const std::vector<Case> cases = {
        {"bomb", [] { return loadoutEntry("MK82", 12, weaponEntity(mk82())); }, 3, 0},
        {"guided bomb", [] { return loadoutEntry("GBU15", 2, weaponEntity(gbu15())); }, 3, 0},
        {"missile", [] { return loadoutEntry("AIM9M", 2, weaponEntity(aim9m())); }, 1, 6},
        {"rockets", [] { return loadoutEntry("POD", 2, podEntity(19)); }, 3, 8},
        {"gun", [] { return loadoutEntry("20MM", 100, weaponEntity(gun())); }, 0, -1},
    };
    for (const Case& c : cases) {
        for (bool only : {true, false}) {
            Armed a(entries(c.entry()));
            a.plane().mixer = &mixer;
            effectsOnlyAt(c.effect, only);
            a.plane().fireWeapon(c.slot, nullptr, &m.mission);
            EXPECT_FALSE(a.flying().empty()) << c.what;
            // A sound must play only when its own effect is present. With every other effect
            // filled and its own left out, silence shows no other entry is used in its place.
            const bool expected = only && c.effect >= 0;
            EXPECT_EQ(anyPlaying(), expected) << c.what << (only ? ": its effect alone" : ": every effect but its own");
            mixer.stopAllSounds();
        }
    }
}

// Both missiles are removed by hand, yet the key press still plays effect 6 and restarts timer 1
// at 2.0, although nothing flies.
TEST_F(LaunchSoundTest, EmptyPairStillSoundsAndRestartsItsTimer)
{
    Armed a(entries(loadoutEntry("AIM9M", 2, weaponEntity(aim9m()))));
    a.plane().mixer = &mixer;
    a.plane().hardpoints[1]->rounds = 0;
    a.plane().hardpoints[8]->rounds = 0;
    effectsOnlyAt(6, true);
    a.plane().fireWeapon(1, nullptr, &m.mission);
    EXPECT_TRUE(a.flying().empty());
    EXPECT_TRUE(anyPlaying()) << "the launch sound comes before the stores are counted";
    EXPECT_FLOAT_EQ(a.plane().reloadTimers[1], 2.0f);
}

// Covers pods whose rocket records are missing, from no rocket list at all to a counted rocket
// entry without an entity.
TEST_F(WeaponsTest, PodsWithBadRocketRecordsFireNothingAndDoNotCrash)
{
    {
        // No rocket list at all.
        Armed a(entries(loadoutEntry("POD", 4, weaponEntity(pod()))));
        a.plane().fireWeapon(3, nullptr, nullptr);
        EXPECT_TRUE(a.flying().empty());
        // Without a rocket list the press releases nothing and timer 2 does not start.
        EXPECT_EQ(a.plane().reloadTimers[2], 0.0f);
        a.plane().releaseStore(3, nullptr, nullptr);
        EXPECT_TRUE(a.flying().empty());
        // A plain release still uses the pod as one store, so station 3 goes from its two pods to
        // 1, even though nothing flies.
        EXPECT_EQ(a.rounds(3), 1) << "a pod without rockets is used up as a store";
    }
    {
        // Rockets counted, but their object file missing.
        auto p = weaponEntity(pod());
        p->weapons.push_back(loadoutEntry("HYDRA", 5, nullptr));
        Armed a(entries(loadoutEntry("POD", 4, std::move(p))));
        a.plane().fireWeapon(3, nullptr, nullptr);
        EXPECT_TRUE(a.flying().empty()) << "nothing to fly";
        // The four pods each still decrement the rocket count, from 5 to 1, and timer 2 starts at
        // the pod's 1.0, although no rocket object could be made.
        EXPECT_EQ(a.plane().hardpoints[3]->weapon->weapons[0]->count, 1) << "the rockets are still counted";
        EXPECT_FLOAT_EQ(a.plane().reloadTimers[2], 1.0f);
    }
}
