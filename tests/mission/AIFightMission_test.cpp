#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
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

// A missile that misses the computer pilot evading it and ends in the ground
// is deleted by its owner; the pilot, who held it as the missile to evade,
// and its wingman, who looks at what its leader evades, fly on for a minute
// after. Under AddressSanitizer this shows that nobody reads the deleted
// missile. Two owners: a missile site on a height 3 km to the side of a
// pilot flying at 800 m, and the player diving from the same place at a
// pilot flying at 300 m. The missile weighs 50 t and steers slowly: it
// passes where the pilot was when it left, and goes into the ground before
// it can turn back.
TEST(FightMission, AMissileThatMissesAnEvadingPilotIsForgottenByAll)
{
    using namespace objfile;
    Wdat heavy;
    heavy.damage = 10;
    heavy.radius = 10;
    heavy.releaseClass = 13;
    heavy.id = 1;
    heavy.decoy = 2;
    heavy.launch = 1;
    heavy.seeker = 2;
    heavy.reach = 6000;
    heavy.cone = 30;
    heavy.guidedRange = 8000;
    const IffWriter site =
        IffWriter().chunk("DAMG", Bytes{20}).chunk("TRGT", Bytes{2}).chunk("DATA", swpnData(1, "HEAVY9"));
    const std::vector<MountedMission::File> objects = {
        {objectPath("HEAVY9"), weaponFile("MISS", heavy, 50000)},
        {objectPath("SAMSITE"), realFile(polyAppr(cubePoly(41)), IffWriter().form("SWPN", site).take())},
        {objectPath("DIVER"), fighter({{2, "HEAVY9"}}, 150000)},
    };

    struct Row {
        const char* name;
        bool fromSite;
        int16_t altitude;  // of the pilot
    };
    for (const Row row : {Row{"a site's missile", true, 800}, Row{"the player's missile", false, 300}}) {
        Cast evader = flyer("EVADER", "UNARMED", 0, 0, row.altitude, 255);
        evader.attributes = kAce;
        Cast wingman = flyer("WINGMAN", "UNARMED", 300, -200, static_cast<int16_t>(row.altitude + 50), 255);
        wingman.orders = {{170, 1}};  // follow the evader
        std::vector<Cast> cast{evader, wingman};
        Cast player = parkedPlayer();
        if (row.fromSite) {
            Cast sam = flyer("SAM", "SAMSITE", 3000, 0, 2500, 1);
            sam.goals = {};
            cast.push_back(sam);
        } else {
            player = flyer("PLAYER", "DIVER", 3000, 0, 2500, 1);
        }
        FightMission m(cast, true, {}, false, player, objects);
        TKMissionActors* pilot = m.actor("EVADER");
        TKMissionActors* shooter = m.actor(row.fromSite ? "SAM" : "PLAYER");
        ASSERT_NE(pilot, nullptr) << row.name;
        ASSERT_NE(shooter, nullptr) << row.name;
        ASSERT_NE(pilot->ai, nullptr) << row.name;
        const int hitPoints = pilot->hitPoints;

        // The player's aircraft is stepped by the flight, not the mission:
        // here the test steps it; it fires once, on the first frame, along
        // a last step's motion of 250 m/s straight at the pilot.
        TKPlane* diver = row.fromSite ? nullptr : shooter->plane;
        bool fired = row.fromSite;
        auto missiles = [&]() -> std::vector<std::unique_ptr<TKSimulatedObject>>& {
            return diver ? diver->weaponsInFlight : shooter->weaponsInFlight;
        };
        if (!row.fromSite) {
            ASSERT_NE(diver, nullptr) << row.name;
        }
        bool evaded = false;
        bool launched = false;
        m.perFrame = [&] {
            if (diver) {
                diver->simulate();
                if (!fired) {
                    const Vector3 line = pilot->plane->position - diver->position;
                    diver->previousPosition = diver->position - line * (250.0f / 30.0f / line.length());
                    diver->fireWeapon(1, pilot, m.mission.get());
                    fired = true;
                }
            }
            if (!missiles().empty()) launched = true;
            if (pilot->ai->missileThreat && pilot->ai->reaction == AIController::kReactionEvadeMissile) evaded = true;
        };
        // Until the missile has come and gone.
        m.run(60.0f, [&] { return launched && missiles().empty(); });
        EXPECT_TRUE(launched) << row.name << ": a missile was fired";
        EXPECT_TRUE(missiles().empty()) << row.name << ": it ended";
        EXPECT_TRUE(evaded) << row.name << ": the pilot evaded it";
        EXPECT_EQ(pilot->hitPoints, hitPoints) << row.name << ": a miss";
        EXPECT_EQ(pilot->ai->missileThreat, nullptr) << row.name << ": forgotten with the missile";
        EXPECT_EQ(pilot->incomingMissile, nullptr) << row.name;

        // A minute on: both pilots step on.
        m.run(60.0f);
        EXPECT_FALSE(pilot->destroyed) << row.name;
        EXPECT_FALSE(m.nonFinite) << row.name;
    }
}

// A skilled computer pilot's bursts at a target crossing ahead of it are
// aimed: every round it fires goes through the trajectory predictor (its
// skill byte, 15, is at least any draw of 0..15), which flies a copy of the
// round at the target it fires at. Then the same predictor, in the same
// mission (its ground, its actors, the weapons of its files), on the cases
// that bound it: a copy that ends at once, a 20 m miss turned toward the
// target by the tracer's factor 0.05, a target inside the hit radius, and no
// target at all.
TEST(FightMission, SkilledPilotsBurstsGoThroughTheTrajectoryPredictor)
{
    Cast target = flyer("CROSSER", "UNARMED", -1500, 1500, 3000, 1);
    target.heading = 90;
    Cast bandit = flyer("BANDIT", "GUNNER", 0, -1000, 3000, 255);
    bandit.goals = {4};
    bandit.attributes = {12, 15, 15, 8, 15, 15, 15, 8, 8};
    // The player, parked far away, is on the bandit's side: the crosser is
    // the only enemy.
    FightMission m({target, bandit}, false, {{"TANK", 20000, 20000, 0}}, false,
                   flyer("PLAYER", "UNARMED", 60000, 60000, 0, 255));
    TKMissionActors* crosser = m.actor("CROSSER");
    TKMissionActors* shooter = m.actor("BANDIT");
    TKMissionActors* tank = m.groundTarget();
    ASSERT_NE(crosser, nullptr);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(tank, nullptr);
    TKPlane& gunner = *shooter->plane;
    ASSERT_FALSE(gunner.hardpoints.empty());
    ASSERT_NE(gunner.hardpoints[0], nullptr);
    const int32_t loaded = gunner.hardpoints[0]->rounds;

    // Every prediction flies a copy of the gun's round from where the
    // aircraft is, at the target of the burst.
    int predictions = 0;
    int strays = 0;
    uint64_t lastProbe = 0;
    m.perFrame = [&] {
        const GunTrajectoryPredictor* p = gunner.predictor.get();
        if (!p || !p->probe || p->path.empty() || p->probe->serial == lastProbe) return;
        lastProbe = p->probe->serial;
        ++predictions;
        if (p->probe->target != crosser || p->probe->shooter != shooter ||
            p->probe->weapon != gunner.hardpoints[0]->weapon || !p->probe->prediction)
            ++strays;
    };
    m.run(90.0f, [&] { return crosser->destroyed != 0; });
    const int32_t fired = loaded - gunner.hardpoints[0]->rounds;
    EXPECT_GT(count(m.log, "AI BANDIT#2 fire weapon=0x800"), 0u) << m.log.substr(0, 4000);
    EXPECT_GT(fired, 0) << "an aimed round always uses a store";
    EXPECT_EQ(gunner.predictionMade, 1);
    ASSERT_NE(gunner.predictor, nullptr);
    EXPECT_GT(predictions, 0);
    EXPECT_EQ(strays, 0);
    EXPECT_FALSE(m.nonFinite);

    // The edge cases, flown by the same predictor over the mission's flat
    // ground at height 0.
    GunTrajectoryPredictor& predictor = *gunner.predictor;
    HXEntity* round = gunner.hardpoints[0]->weapon;  // a tracer of hit radius 5, factor 0.05
    const std::unique_ptr<HXEntity> bomb = TKSimulatedObject::readEntity(objfile::objectPath("MK82"));
    ASSERT_NE(bomb, nullptr);
    ASSERT_EQ(bomb->kind, kEntityBomb);
    const Vector3 high{0.0f, 2000.0f, 0.0f};
    const Vector3 level{0.0f, 0.0f, -1000.0f};
    // The free flight of the round, to place targets on.
    GunTrajectoryPredictor free;
    free.predict(round, shooter, nullptr, high, level, m.mission.get());
    const size_t flown = free.path.size();  // the tracer burns out after 2000 m
    ASSERT_GT(flown, 51u);
    const Vector3 p50 = free.path[50];
    const Vector3 aside{1.0f, 0.0f, 0.0f};
    const Vector3 u{0.0f, 0.0f, -1.0f};
    auto unit = [](const Vector3& v) { return v * (1.0f / v.length()); };

    struct Row {
        const char* name;
        HXEntity* weapon;
        Vector3 start, velocity;
        TKMissionActors* target;
        Vector3 targetAt;
        size_t pathSize;
        Vector3 direction;
        // The quality after (the quality before is 0.3); below 0: the
        // bomb's, from how far from the target it ended (hit radius 60 x
        // 1.5 = 90 m).
        float quality;
    };
    const Vector3 onGround{30.0f, 0.5f, 0.0f};
    const Row rows[] = {
        {"a bomb that ends on its first tick rates where it ended", bomb.get(), onGround, {0.0f, -300.0f, 0.0f}, tank,
         {0.0f, 0.0f, 0.0f}, 2, {0.0f, -1.0f, 0.0f}, -1.0f},
        {"a round that ends on its first tick never came near", round, onGround, {0.0f, -1000.0f, 0.0f}, tank,
         {0.0f, 0.0f, 0.0f}, 2, {0.0f, -1.0f, 0.0f}, 0.0f},
        {"a 20 m miss is turned toward the target", round, high, level, tank, p50 + aside * 20.0f, flown,
         unit(u + aside * ((1.0f - 20.0f / 50.0f) * 0.05f)), 1.0f - 20.0f / 50.0f},
        {"a target inside the hit radius is hit", round, high, level, tank, free.path[1] + aside * 2.0f, 2, u, 0.9f},
        {"no target: the launch direction", round, high, level, nullptr, {}, flown, u, 0.3f},
    };
    for (const Row& row : rows) {
        if (row.target) row.target->part->position = row.targetAt;
        predictor.quality = 0.3f;
        const Vector3 d = predictor.predict(row.weapon, shooter, row.target, row.start, row.velocity, m.mission.get());
        EXPECT_EQ(predictor.path.size(), row.pathSize) << row.name;
        EXPECT_NEAR(d.x, row.direction.x, 1e-4f) << row.name;
        EXPECT_NEAR(d.y, row.direction.y, 1e-4f) << row.name;
        EXPECT_NEAR(d.z, row.direction.z, 1e-4f) << row.name;
        if (row.quality >= 0.0f) {
            EXPECT_NEAR(predictor.quality, row.quality, 2e-3f) << row.name;
        } else {
            const Vector3 end = predictor.path.back();
            EXPECT_NEAR(end.x, onGround.x, 1e-3f) << row.name << ": straight down";
            EXPECT_LT(end.y, 0.0f) << row.name;
            const float miss = (row.targetAt - end).length();
            EXPECT_NEAR(predictor.quality, 1.0f - miss / 90.0f, 1e-5f) << row.name;
            EXPECT_GT(predictor.quality, 0.5f) << row.name;
        }
    }
    EXPECT_FALSE(tank->destroyed) << "a prediction touches nothing";
}
