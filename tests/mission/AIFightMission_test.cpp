#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/TKPlane.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIController.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/IntelWriter.h"
#include "support/MissionFixture.h"
#include "support/MissionWriter.h"
#include "support/ObjectWriter.h"
#include "support/FightMission.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

// Computer pilots fighting in running missions read from written files: the
// mission's own frame loop at 30 frames a second steps every aircraft on the
// real flight model, and the AI steps come from the mission's clock.

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

// A bandit behind the player's wingman closes in and shoots it down with
// its gun; the kill is the bandit's.
TEST(FightMission, BanditGunsDownTheWingman)
{
    Cast wingman = flyer("WINGMAN", "UNARMED", 0, 0, 3000, 1);
    Cast bandit = flyer("BANDIT", "GUNNER", 0, -2500, 3000, 255);
    bandit.goals = {4};
    bandit.attributes = kAce;
    FightMission m({wingman, bandit}, false);
    TKMissionActors* victim = m.actor("WINGMAN");
    TKMissionActors* killer = m.actor("BANDIT");
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(killer, nullptr);
    ASSERT_NE(killer->ai, nullptr);
    m.run(120.0f, [&] { return victim->destroyed != 0; });
    EXPECT_EQ(victim->destroyed, 1) << m.log.substr(0, 6000);
    EXPECT_EQ(killer->airKills, 1);
    EXPECT_GT(count(m.log, "AI BANDIT#2 fire weapon=0x800"), 0u);
    EXPECT_EQ(count(m.log, "fire weapon=0x3"), 0u) << "missiles are not allowed here";
    EXPECT_FALSE(m.nonFinite);
    EXPECT_GT(m.lowest, 0.0f);
}

// With missiles allowed and only AIM-9Ms aboard, the bandit tracks first,
// fires once the seeker holds the wingman, and the missile kills it.
TEST(FightMission, BanditShootsTheWingmanWithAMissileAfterTheSeekerTest)
{
    Cast wingman = flyer("WINGMAN", "UNARMED", 0, 0, 3000, 1);
    Cast bandit = flyer("BANDIT", "SHOOTER", 0, -3000, 3000, 255);
    bandit.goals = {4};
    bandit.attributes = kAce;
    FightMission m({wingman, bandit}, true);
    TKMissionActors* victim = m.actor("WINGMAN");
    TKMissionActors* killer = m.actor("BANDIT");
    m.run(120.0f, [&] { return victim->destroyed != 0; });
    EXPECT_EQ(victim->destroyed, 1) << m.log.substr(0, 4000);
    EXPECT_EQ(killer->airKills, 1);
    const size_t tracking = m.log.find("AI BANDIT#2 seeker tracking target=WINGMAN weapon_id=1");
    const size_t fired = m.log.find("AI BANDIT#2 fire weapon=0x3");
    ASSERT_NE(tracking, std::string::npos);
    ASSERT_NE(fired, std::string::npos);
    EXPECT_LT(tracking, fired) << "the seeker test comes before the launch";
    EXPECT_FALSE(m.nonFinite);
}

// A computer-flown attacker under a destroy-target order runs in on the tank
// and destroys it: with bombs through the ballistic prediction, and with a
// guided missile released inside its range.
TEST(FightMission, AttackerDestroysTheTankWithBombsAndWithAGuidedWeapon)
{
    struct Row {
        const char* object;
        const char* release;
        const char* dive;
    };
    // The dive starts inside 5 km with the wings level: the bombs go when
    // their predicted impact meets the tank, the missile at once, its 6 km
    // range already reaching the tank from 5 km out and 2 km up.
    const Row rows[] = {{"BOMBER", "bomb release requested weapon=6", "ground attack phase 1 -> 3\n"},
                        {"STRIKER", "guided weapon=3 fired", "ground attack phase 1 -> 4\n"}};
    for (const Row& row : rows) {
        Cast raider = flyer("RAIDER", row.object, 0, -15000, 3000, 1);
        raider.attributes = kAce;
        raider.orders = {{167, 2}};  // the first ground object: the tank
        FightMission m({raider}, false, {{"TANK", 0, 0, 0}});
        TKMissionActors* tank = m.groundTarget();
        TKMissionActors* attacker = m.actor("RAIDER");
        ASSERT_NE(tank, nullptr);
        ASSERT_EQ(tank->actorId, 2);
        m.run(400.0f, [&] { return tank->destroyed != 0; });
        EXPECT_EQ(tank->destroyed, 1) << row.object;
        EXPECT_EQ(attacker->groundKills, 1) << row.object;
        EXPECT_NE(m.log.find(row.release), std::string::npos) << row.object;
        EXPECT_NE(m.log.find(row.dive), std::string::npos) << row.object;
        EXPECT_FALSE(m.nonFinite) << row.object;
        EXPECT_GT(m.lowest, 0.0f) << row.object;
    }
}

// A computer pilot diving at 30 degrees 320 m over the ground pulls out
// without touching it, its ground-avoid reflex taking over.
TEST(FightMission, DivingPlanePullsOut)
{
    Cast diver = flyer("DIVER", "UNARMED", 0, 0, 320, 1);
    FightMission m({diver}, false);
    TKMissionActors* a = m.actor("DIVER");
    ASSERT_NE(a->plane, nullptr);
    // The dive is set up by the bus messages that move a plane: one frame
    // on the given motion, then back to the flight model.
    auto motion = [&](uint8_t mode) {
        EventBus::instance()->post(std::make_unique<PlaneKinematicEvent>(a->plane, mode, 0.0f, -125.0f, -216.0f, 0.0f,
                                                                          -300.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f));
    };
    motion(1);
    m.run(kFrame * 2.0f);
    motion(0);
    float climb = 0.0f;
    m.perFrame = [&] { climb = a->plane->velocity.y; };
    m.run(30.0f);
    EXPECT_EQ(a->destroyed, 0);
    EXPECT_LT(m.lowest, 300.0f) << "it did dive";
    EXPECT_GT(m.lowest, 0.0f);
    EXPECT_GE(climb, -5.0f) << "climbing or level again at the end";
    EXPECT_NE(m.log.find("AI DIVER#1 ground avoid reflex"), std::string::npos);
    EXPECT_FALSE(m.nonFinite);
}

// Two computer pilots meeting head on, 30 m apart sideways, turn away from
// each other and pass well clear.
TEST(FightMission, PlanesOnACollisionCourseMiss)
{
    Cast north = flyer("NORTHER", "UNARMED", 0, 0, 3000, 1);
    Cast south = flyer("SOUTHER", "UNARMED", 30, 2500, 3000, 1);
    south.heading = 180;
    FightMission m({north, south}, false);
    TKMissionActors* a = m.actor("NORTHER");
    TKMissionActors* b = m.actor("SOUTHER");
    float closest = 1e9f;
    m.perFrame = [&] { closest = std::min(closest, (a->plane->position - b->plane->position).length()); };
    m.run(40.0f);
    EXPECT_GT(closest, 80.0f);
    EXPECT_NE(m.log.find("collision avoidance with"), std::string::npos);
    EXPECT_FALSE(m.nonFinite);
    EXPECT_GT(m.lowest, 0.0f);
}

// Every dogfight maneuver flown in a running mission against a plane 3 km
// ahead (6 km for the extension), from its start to its end, on an agile
// airframe: the phases the text gives are gone through up to the last one,
// and the aircraft stays finite and in the air. Maneuvers 5 and 6 run out
// their 5 s before the pull-through from their usual start (phase 3), so
// they are also flown from phase 5 to their end.
TEST(FightMission, EachManeuverIsFlownToItsLastPhase)
{
    struct Row {
        int id;
        int startPhase;  // through the variant, as scoring sets it
        bool target;
        int distance;
        int lastPhase;  // -1: a maneuver without phases, it only has to end
        bool exact;     // false: at least this phase
    };
    const Row rows[] = {
        {1, 0, true, 3000, -1, true},  {3, 0, true, 3000, 6, true},  {4, 0, true, 3000, 1, true},
        {5, 3, true, 3000, 5, false},  {5, 5, true, 3000, 8, true},  {6, 3, true, 3000, 4, false},
        {6, 5, true, 3000, 8, true},   {7, 0, true, 3000, -1, true}, {13, 0, true, 6000, 4, true},
        {14, 0, false, 3000, -1, true}, {15, 0, false, 3000, -1, true}, {16, 0, true, 3000, -1, true},
    };
    for (const Row& row : rows) {
        Cast duelist = flyer("DUELIST", "AGILE", 0, 0, 5000, 1);
        duelist.goals = {4};
        duelist.attributes = kAce;
        Cast target = flyer("TARGET", "UNARMED", 0, row.distance, 5000, 255);
        FightMission m({duelist, target}, false);
        TKMissionActors* a = m.actor("DUELIST");
        TKMissionActors* t = m.actor("TARGET");
        m.run(kFrame * 3.0f);
        AIController& ai = *a->ai;
        // Unarmed and long past its last shot: the weapon step never takes
        // the stick from the maneuver.
        ai.lastFireTime = -100;
        ai.abortTopCommand();
        ai.maneuverVariant = row.startPhase;
        ai.maneuverFlags = 0;
        ai.startManeuver(row.id, row.target ? t : nullptr, 0);
        int highest = ai.maneuverPhase;
        bool ended = false;
        m.perFrame = [&] {
            if (ended) return;
            // The step that ends a maneuver leaves its last phase in place.
            highest = std::max(highest, ai.maneuverPhase);
            if (ai.maneuverId != row.id) ended = true;
        };
        m.run(30.0f, [&] { return ended; });
        const std::string at = std::to_string(row.id) + " from phase " + std::to_string(row.startPhase);
        EXPECT_TRUE(ended) << at;
        if (row.lastPhase >= 0 && row.exact) {
            EXPECT_EQ(highest, row.lastPhase) << at;
        } else if (row.lastPhase >= 0) {
            EXPECT_GE(highest, row.lastPhase) << at;
        }
        EXPECT_NE(m.log.find("AI DUELIST#1 maneuver " + std::to_string(row.id) + " ends"), std::string::npos) << at;
        EXPECT_FALSE(m.nonFinite) << at;
        EXPECT_GT(m.lowest, 0.0f) << at;
        EXPECT_EQ(a->destroyed, 0) << at;
    }
}

// Bad data and vanishing targets: intelligence distances and pilot
// attributes of zero, stores without weapon data, and a ground target
// removed or destroyed in the middle of the attack. Nothing crashes, nothing
// becomes NaN, nobody flies into the ground.
TEST(FightMission, BadNumbersAndVanishingTargetsLeaveTheFlightSound)
{
    const std::vector<uint8_t> zeros(9, 0);
    struct Row {
        const char* name;
        const char* object;
        std::vector<uint8_t> attributes;
        bool zeroIntel;
    };
    const Row dogfights[] = {
        {"zero intelligence, zero attributes", "GUNNER", zeros, true},
        {"zero intelligence", "SHOOTER", kAce, true},
        {"stores without weapon data", "NODATA", kAce, false},
    };
    for (const Row& row : dogfights) {
        Cast wingman = flyer("WINGMAN", "UNARMED", 0, 0, 3000, 1);
        wingman.goals = {4};
        Cast bandit = flyer("BANDIT", row.object, 0, -1500, 3000, 255);
        bandit.goals = {4};
        bandit.attributes = row.attributes;
        FightMission m({wingman, bandit}, true, {}, row.zeroIntel);
        m.run(60.0f);
        EXPECT_FALSE(m.nonFinite) << row.name;
        EXPECT_GT(m.lowest, 0.0f) << row.name;
    }

    for (bool destroyed : {false, true}) {
        Cast raider = flyer("RAIDER", "BOMBER", 0, -15000, 3000, 1);
        raider.orders = {{167, 2}};
        raider.attributes = kAce;
        FightMission m({raider}, false, {{"TANK", 0, 0, 0}});
        TKMissionActors* tank = m.groundTarget();
        TKMissionActors* attacker = m.actor("RAIDER");
        ASSERT_NE(tank, nullptr);
        m.run(200.0f, [&] { return attacker->ai->attackPhase == 3; });
        ASSERT_EQ(attacker->ai->attackPhase, 3u) << "in the dive";
        if (destroyed) tank->part->alive = false;  // dies at its next frame
        else tank->deactivate(tank->actorId);       // taken out of the flight
        m.run(60.0f);
        EXPECT_FALSE(m.nonFinite) << destroyed;
        EXPECT_GT(m.lowest, 0.0f) << destroyed;
        EXPECT_EQ(attacker->destroyed, 0) << destroyed;
        if (destroyed) {
            EXPECT_EQ(attacker->orderFinished, 1);
            EXPECT_EQ(attacker->ai->attackTarget, nullptr);
            EXPECT_EQ(attacker->currentTargetId, -1);
        }
    }
}

namespace {

// What became of the computer pilots of one fight.
struct FightTally {
    int groundImpacts = 0;  // flew into the ground neither shot down nor ejected
    int kills = 0;
    std::string impacts;  // who flew into the ground, and when
};

// N against N from 1,500 m over flat ground: the sides meet head on 8 km
// apart, gunners and missile shooters, plain pilots and aces by turns; the
// seed of the mission's generator decides the fight.
FightTally lowFight(int n, uint32_t seed, float seconds)
{
    std::vector<Cast> cast;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < n; ++i) {
            Cast c = flyer((side ? "RED" : "BLUE") + std::to_string(i), i % 2 ? "SHOOTER" : "GUNNER", i * 600,
                           side ? 8000 : 0, 1500, side ? 255 : 1);
            c.heading = side ? 180 : 0;
            c.goals = {4};
            c.attributes = (i + side) % 2 ? kAce : kPlain;
            cast.push_back(c);
        }
    }
    FightMission m(cast, true);
    m.mission->random.seed(seed);
    FightTally tally;
    std::vector<const TKMissionActors*> down;
    std::vector<const TKMissionActors*> crashed;
    auto seen = [](const std::vector<const TKMissionActors*>& list, const TKMissionActors* a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    int frame = 0;
    m.perFrame = [&] {
        ++frame;
        for (const TKMissionActors* a : m.mission->actors) {
            if (!a->ai || !a->plane || seen(crashed, a)) continue;
            if (a->plane->crashed) {
                crashed.push_back(a);
                if (seen(down, a)) continue;
                ++tally.groundImpacts;
                tally.impacts += " " + a->name + "@" + std::to_string(frame / 30) + "s";
            } else if (!a->part->alive || a->plane->ejected || a->destroyed) {
                if (!seen(down, a)) down.push_back(a);
            }
        }
    };
    m.run(seconds);
    for (const TKMissionActors* a : m.mission->actors) tally.kills += a->airKills;
    return tally;
}

// Twenty seeded fights of n against n from 1,500 m: no pilot flies into
// the ground unless it was shot down or bailed out, and the pilots still
// shoot each other down in most of them.
void flyLowFights(int n)
{
    int impacts = 0;
    int kills = 0;
    int fightsWithKills = 0;
    std::string who;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const FightTally t = lowFight(n, seed, 90.0f);
        impacts += t.groundImpacts;
        kills += t.kills;
        if (t.kills > 0) ++fightsWithKills;
        if (t.groundImpacts) who += " seed " + std::to_string(seed) + ":" + t.impacts;
    }
    std::printf("%d against %d: %d ground impacts, %d kills, %d of 20 fights with kills\n", n, n, impacts, kills,
                fightsWithKills);
    EXPECT_EQ(impacts, 0) << n << " against " << n << ":" << who;
    EXPECT_GE(fightsWithKills, 10) << n << " against " << n;
}

} // namespace

TEST(FightMission, LowThreeAgainstThreeKeepsThePilotsOffTheGround) { flyLowFights(3); }

TEST(FightMission, LowFourAgainstFourKeepsThePilotsOffTheGround) { flyLowFights(4); }
