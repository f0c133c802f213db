#include <gtest/gtest.h>

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/TKPlane.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIController.h"
#include "support/AIControllerAccess.h"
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
#include <cstring>
#include <iterator>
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

// The ground watch looks along the flight path, over the time the pilot
// needs to roll its wings level and pull out at its plane's own rates:
// a steep bank, a steep fast dive, and a gentle climb toward a rising
// slope each start the ground-avoid reflex before a watch of the ground
// straight below would, and nobody touches the ground. Each plane flies north (toward -z), set on its motion for a
// frame, then left to its pilot.
TEST(FightMission, GroundWatchLooksAlongTheFlightPath)
{
    struct Row {
        const char* name;
        float height;       // over the ground where it starts
        float speed;        // m/s
        float pathDegrees;  // of the flight path, and of the nose
        float bankDegrees;  // banked right
        bool slope;         // a slope ahead: flat for 2 km, then up at 17 degrees to 1,000 m
    };
    const Row rows[] = {
        {"banked 87 degrees, diving at 92 m/s", 1600.0f, 92.0f, -60.0f, 87.0f, false},
        {"pitched down 52 degrees at 212 m/s", 1000.0f, 212.0f, -52.0f, 0.0f, false},
        {"climbing gently toward a slope 2 km ahead", 150.0f, 200.0f, 3.0f, 0.0f, true},
    };
    const GroundShape slope = [](float, float z) { return std::clamp((-z - 2000.0f) * 0.3057f, 0.0f, 1000.0f); };
    for (const Row& row : rows) {
        Cast pilot = flyer("PILOT", "UNARMED", 0, 0, static_cast<int16_t>(row.height), 1);
        FightMission m({pilot}, false, {}, false, {}, row.slope ? slope : GroundShape());
        TKMissionActors* a = m.actor("PILOT");
        ASSERT_NE(a->plane, nullptr) << row.name;
        const float path = degToRad(row.pathDegrees);
        EventBus::instance()->post(std::make_unique<PlaneKinematicEvent>(
            a->plane, 1, 0.0f, row.speed * std::sin(path), -row.speed * std::cos(path), 0.0f, row.pathDegrees * 10.0f,
            -row.bankDegrees * 10.0f, 0, 0.0f, 0.0f, 0.0f));
        m.run(kFrame * 2.0f);
        EventBus::instance()->post(std::make_unique<PlaneKinematicEvent>(a->plane, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                         0.0f, 0, 0.0f, 0.0f, 0.0f));
        // Where the reflex first took over: the height over the ground, the
        // ground's own height there, and the sink rate.
        float reflexHeight = -1.0f, reflexGround = 0.0f, reflexSink = 0.0f;
        m.perFrame = [&] {
            const TKPlane& p = *a->plane;
            if (reflexHeight >= 0.0f || a->ai->maneuver().maneuverId != 14) return;
            reflexHeight = p.position.y - p.groundHeight;
            reflexGround = p.groundHeight;
            reflexSink = -p.velocity.y;
        };
        m.run(40.0f);
        EXPECT_EQ(a->plane->crashed, 0) << row.name;
        EXPECT_EQ(a->destroyed, 0) << row.name;
        EXPECT_GT(m.lowest, 0.0f) << row.name;
        EXPECT_NE(m.log.find("AI PILOT#1 ground avoid reflex"), std::string::npos) << row.name;
        // Sooner than the watch straight down: above its floor of 200 m and
        // four seconds of sinking, and on the slope's row while the ground
        // below was still flat.
        EXPECT_GT(reflexHeight, 200.0f + 4.0f * std::max(reflexSink, 0.0f)) << row.name;
        if (row.slope) {
            EXPECT_LT(reflexGround, 10.0f) << row.name;
        }
        EXPECT_FALSE(m.nonFinite) << row.name;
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
        AIControllerAccess::weapons(ai).lastFireTime = -100;
        ai.abortTopCommand();
        AIControllerAccess::maneuver(ai).maneuverVariant = row.startPhase;
        AIControllerAccess::maneuver(ai).maneuverFlags = 0;
        ai.startManeuver(row.id, row.target ? t : nullptr, 0);
        int highest = ai.maneuver().maneuverPhase;
        bool ended = false;
        m.perFrame = [&] {
            if (ended) return;
            // The step that ends a maneuver leaves its last phase in place.
            highest = std::max(highest, ai.maneuver().maneuverPhase);
            if (ai.maneuver().maneuverId != row.id) ended = true;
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
        m.run(200.0f, [&] { return attacker->ai->groundAttack().attackPhase == 3; });
        ASSERT_EQ(attacker->ai->groundAttack().attackPhase, 3u) << "in the dive";
        if (destroyed) tank->part->alive = false;  // dies at its next frame
        else tank->deactivate(tank->actorId);       // taken out of the flight
        m.run(60.0f);
        EXPECT_FALSE(m.nonFinite) << destroyed;
        EXPECT_GT(m.lowest, 0.0f) << destroyed;
        EXPECT_EQ(attacker->destroyed, 0) << destroyed;
        if (destroyed) {
            EXPECT_EQ(attacker->orderFinished, 1);
            EXPECT_EQ(attacker->ai->groundAttack().attackTarget, nullptr);
            EXPECT_EQ(attacker->currentTargetId, -1);
        }
    }
}

namespace {

// A site's missile that weighs 50 t and steers slowly, guided out to
// `guidedRange`.
Wdat heavyMissile(int guidedRange)
{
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
    heavy.guidedRange = guidedRange;
    return heavy;
}

} // namespace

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
    const Wdat heavy = heavyMissile(8000);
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
        if (row.fromSite) {
            Cast sam = flyer("SAM", "SAMSITE", 3000, 0, 2500, 1);
            sam.goals = {};
            cast.push_back(sam);
        } else {
            cast.push_back(flyer("PLAYER", "DIVER", 3000, 0, 2500, 1));
        }
        FightMission m(cast, true, {}, false, objects);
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
            if (pilot->ai->targets().missileThreat &&
                pilot->ai->orders().reaction == AIController::kReactionEvadeMissile)
                evaded = true;
        };
        // Until the missile has come and gone.
        m.run(60.0f, [&] { return launched && missiles().empty(); });
        EXPECT_TRUE(launched) << row.name << ": a missile was fired";
        EXPECT_TRUE(missiles().empty()) << row.name << ": it ended";
        EXPECT_TRUE(evaded) << row.name << ": the pilot evaded it";
        EXPECT_EQ(pilot->hitPoints, hitPoints) << row.name << ": a miss";
        EXPECT_EQ(pilot->ai->targets().missileThreat, nullptr) << row.name << ": forgotten with the missile";
        EXPECT_EQ(pilot->incomingMissile, nullptr) << row.name;

        // A minute on: both pilots step on.
        m.run(60.0f);
        EXPECT_FALSE(pilot->destroyed) << row.name;
        EXPECT_FALSE(m.nonFinite) << row.name;
    }
}

// Two missile sites of one object, whose missile's second range is 0, fire
// at a pilot flying past: the weapon records they loaded stay as read (the
// second range still 0, the reach as written), both while and after they
// fire.
TEST(FightMission, MissileSitesLeaveTheirLoadedWeaponRecordsAsRead)
{
    using namespace objfile;
    const Wdat heavy = heavyMissile(0);
    const IffWriter site =
        IffWriter().chunk("DAMG", Bytes{20}).chunk("TRGT", Bytes{2}).chunk("DATA", swpnData(3, "HEAVY0"));
    const std::vector<MountedMission::File> objects = {
        {objectPath("HEAVY0"), weaponFile("MISS", heavy, 50000)},
        {objectPath("SAMSITE0"), realFile(polyAppr(cubePoly(41)), IffWriter().form("SWPN", site).take())},
    };
    Cast pilot = flyer("EVADER", "UNARMED", 0, 0, 800, 255);
    Cast first = flyer("SAM1", "SAMSITE0", 3000, 0, 2500, 1);
    first.goals = {};
    Cast second = flyer("SAM2", "SAMSITE0", -3000, 0, 2500, 1);
    second.goals = {};
    FightMission m({pilot, first, second}, true, {}, false, objects);
    TKMissionActors* sites[] = {m.actor("SAM1"), m.actor("SAM2")};
    std::vector<const WdatRecord*> records;
    for (TKMissionActors* a : sites) {
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->part, nullptr);
        ASSERT_NE(a->part->entity, nullptr);
        ASSERT_NE(a->part->entity->swpnData, nullptr);
        const HXEntity* missile = a->part->entity->swpnData->entity.get();
        ASSERT_NE(missile, nullptr);
        ASSERT_NE(missile->weaponData, nullptr);
        records.push_back(missile->weaponData.get());
    }
    bool asRead = true;
    int fired[2] = {};
    m.perFrame = [&] {
        for (int i = 0; i < 2; ++i)
            if (!sites[i]->weaponsInFlight.empty()) ++fired[i];
        for (const WdatRecord* record : records)
            asRead = asRead && record->range == 0 && record->reach() == 6000 && record->seekerCone() == 30;
    };
    m.run(90.0f, [&] { return fired[0] > 0 && fired[1] > 0; });
    EXPECT_GT(fired[0], 0) << "the first site fired";
    EXPECT_GT(fired[1], 0) << "the second site fired";
    EXPECT_TRUE(asRead) << "the records stayed as read while the sites fired";
    for (const WdatRecord* record : records) EXPECT_EQ(record->range, 0);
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
    FightMission m({flyer("PLAYER", "UNARMED", 60000, 60000, 0, 255), target, bandit}, false,
                   {{"TANK", 20000, 20000, 0}});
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

namespace {

// What became of the computer pilots of one fight.
struct FightTally {
    int groundImpacts = 0;  // flew into the ground neither hit, shot down nor ejected
    int hitImpacts = 0;     // flew into the ground hit, but neither shot down nor ejected
    int kills = 0;
    std::string impacts;  // who flew into the ground, and when
};

// A low fight: N against N, `height` metres over the ground under each
// starting point, over flat ground or the rolling hills.
struct LowFight {
    int n;
    int16_t height;
    bool hills;
};

// The sides meet head on 8 km apart, gunners and missile shooters, plain
// pilots and aces by turns.
std::vector<Cast> lowFightCast(const LowFight& f)
{
    std::vector<Cast> cast;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < f.n; ++i) {
            const int32_t x = i * 600;
            const int32_t y = side ? 8000 : 0;
            // The file's y runs north, the world's z south.
            const float ground = f.hills ? rollingHills(static_cast<float>(x), static_cast<float>(-y)) : 0.0f;
            Cast c = flyer((side ? "RED" : "BLUE") + std::to_string(i), i % 2 ? "SHOOTER" : "GUNNER", x, y,
                           static_cast<int16_t>(std::lround(ground) + f.height), side ? 255 : 1);
            c.heading = side ? 180 : 0;
            c.goals = {4};
            c.attributes = (i + side) % 2 ? kAce : kPlain;
            cast.push_back(c);
        }
    }
    return cast;
}

std::vector<Cast> lowFightCast(int n)
{
    return lowFightCast({n, 1500, false});
}

// The fight of `seed`: the seed of the mission's generator decides it.
FightTally lowFight(const LowFight& f, uint32_t seed, float seconds)
{
    FightMission m(lowFightCast(f), true, {}, false, {}, f.hills ? GroundShape(rollingHills) : GroundShape());
    m.mission->random.seed(seed);
    FightTally tally;
    std::vector<const TKMissionActors*> down;
    std::vector<const TKMissionActors*> crashed;
    auto seen = [](const std::vector<const TKMissionActors*>& list, const TKMissionActors* a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    // The most hit points each pilot has had: fewer later, it was shot.
    std::vector<std::pair<const TKMissionActors*, int32_t>> whole;
    auto shot = [&](const TKMissionActors* a) {
        for (auto& [who, points] : whole) {
            if (who != a) continue;
            points = std::max(points, a->hitPoints);
            return a->hitPoints < points;
        }
        whole.push_back({a, a->hitPoints});
        return false;
    };
    int frame = 0;
    m.perFrame = [&] {
        ++frame;
        for (const TKMissionActors* a : m.mission->actors) {
            if (!a->ai || !a->plane || seen(crashed, a)) continue;
            if (a->plane->crashed) {
                crashed.push_back(a);
                if (a->hitPoints > 0 && !a->plane->ejected && shot(a)) ++tally.hitImpacts;
                if (seen(down, a)) continue;
                ++tally.groundImpacts;
                tally.impacts += " " + a->name + "@" + std::to_string(frame / 30) + "s";
            } else if (!a->part->alive || a->plane->ejected || a->destroyed || shot(a)) {
                if (!seen(down, a)) down.push_back(a);
            }
        }
    };
    m.run(seconds);
    for (const TKMissionActors* a : m.mission->actors) tally.kills += a->airKills;
    return tally;
}

// Seeded fights: no pilot flies into the ground unless it was hit, shot
// down or bailed out, and the pilots still shoot each other down in at least
// `withKills` of them.
void flyLowFights(const LowFight& f, uint32_t seeds, float seconds, uint32_t withKills)
{
    int impacts = 0;
    int hitImpacts = 0;
    int kills = 0;
    uint32_t fightsWithKills = 0;
    std::string who;
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        const FightTally t = lowFight(f, seed, seconds);
        impacts += t.groundImpacts;
        hitImpacts += t.hitImpacts;
        kills += t.kills;
        if (t.kills > 0) ++fightsWithKills;
        if (t.groundImpacts) who += " seed " + std::to_string(seed) + ":" + t.impacts;
    }
    const std::string what = std::to_string(f.n) + " against " + std::to_string(f.n) + " from " +
                             std::to_string(f.height) + " m" + (f.hills ? " over hills" : "");
    std::printf("%s: %d ground impacts (and %d of hit pilots), %d kills, %u of %u fights with kills\n", what.c_str(),
                impacts, hitImpacts, kills, fightsWithKills, seeds);
    EXPECT_EQ(impacts, 0) << what << ":" << who;
    EXPECT_GE(fightsWithKills, withKills) << what;
}

} // namespace

// The hills of the low fights, as the mission's ground query answers them
// around the fights (20 km a side): from near 0 to near 900 m, the ground
// between neighbouring vertices (1 km apart) sloping at up to 17 degrees.
TEST(FightMission, TheHillsRiseAndFallAsSteeplyAsTheFightsNeed)
{
    FightMission m({}, false, {}, false, {}, rollingHills);
    const HXArea& area = *m.mission->area;
    float lowest = 1e9f, highest = -1e9f, steepest = 0.0f;
    for (float x = -10000.0f; x <= 10000.0f; x += 1000.0f) {
        for (float z = -10000.0f; z <= 10000.0f; z += 1000.0f) {
            const float h = area.groundHeight(x, z) - HXArea::kGroundClearance;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
            for (const auto& [dx, dz] : {std::pair{1000.0f, 0.0f}, std::pair{0.0f, 1000.0f}}) {
                const float rise = std::fabs(area.groundHeight(x + dx, z + dz) - HXArea::kGroundClearance - h);
                steepest = std::max(steepest, radToDeg(std::atan(rise / 1000.0f)));
            }
        }
    }
    EXPECT_LT(lowest, 60.0f);
    EXPECT_GT(highest, 840.0f);
    EXPECT_LE(highest, 900.0f);
    EXPECT_GT(steepest, 15.0f);
    EXPECT_LE(steepest, 17.5f);
    // The bound the ground watch trusts holds them all, and no more than
    // the highest of the whole area.
    EXPECT_GE(area.highestGround, highest + HXArea::kGroundClearance);
    EXPECT_LE(area.highestGround, 900.0f + HXArea::kGroundClearance);
}

// Low fights over the hills and over flat ground, 20 seeds of 240 s each:
// the pilots keep off the ground unless they were hit.
TEST(FightMission, TwoAgainstTwoFrom300MetresOverHillsKeepsThePilotsOffTheGround)
{
    flyLowFights({2, 300, true}, 20, 240.0f, 15);
}

TEST(FightMission, FourAgainstFourFrom600MetresOverHillsKeepsThePilotsOffTheGround)
{
    flyLowFights({4, 600, true}, 20, 240.0f, 15);
}

TEST(FightMission, LowFlatFightsKeepThePilotsOffTheGround)
{
    const LowFight rows[] = {{2, 600, false}, {2, 900, false}, {6, 1000, false}};
    for (const LowFight& f : rows) flyLowFights(f, 20, 240.0f, 15);
}

TEST(FightMission, LowThreeAgainstThreeKeepsThePilotsOffTheGround) { flyLowFights({3, 1500, false}, 20, 90.0f, 10); }

TEST(FightMission, LowFourAgainstFourKeepsThePilotsOffTheGround) { flyLowFights({4, 1500, false}, 20, 90.0f, 10); }

namespace {

// One frame of a fight as the computer pilots left it: every plane's
// position, velocity and orientation, exactly, with its running maneuver
// and the depth of its command stack.
struct FightFrame {
    std::vector<float> planes;
    std::vector<int> controllers;
    bool operator==(const FightFrame& o) const
    {
        // Compared bit for bit: the same draws must give the same numbers.
        return planes.size() == o.planes.size() &&
               std::memcmp(planes.data(), o.planes.data(), planes.size() * sizeof(float)) == 0 &&
               controllers == o.controllers;
    }
};

std::vector<FightFrame> recordFight(uint32_t seed, float seconds)
{
    FightMission m(lowFightCast(3), true);
    m.mission->random.seed(seed);
    std::vector<FightFrame> frames;
    m.perFrame = [&] {
        FightFrame f;
        for (const TKMissionActors* a : m.mission->actors) {
            if (!a->plane) continue;
            const TKPlane& p = *a->plane;
            for (const Vector3& v : {p.position, p.velocity}) f.planes.insert(f.planes.end(), {v.x, v.y, v.z});
            f.planes.insert(f.planes.end(), std::begin(p.orientation.e), std::end(p.orientation.e));
            if (a->ai) {
                f.controllers.push_back(a->ai->maneuver().maneuverId);
                f.controllers.push_back(static_cast<int>(a->ai->commandStack().commands.size()));
            }
        }
        frames.push_back(std::move(f));
    };
    m.run(seconds);
    return frames;
}

} // namespace

// The same seed flies the same fight: a three-against-three fight flown
// twice through the mission's frames leaves every plane in the same place,
// at the same speed and attitude, flying the same maneuver, frame by frame.
TEST(FightMission, TheSameSeedFightsTheSameFight)
{
    const std::vector<FightFrame> first = recordFight(5, 60.0f);
    const std::vector<FightFrame> second = recordFight(5, 60.0f);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == second[i]) << "frame " << i;
    bool maneuvered = false;
    for (const FightFrame& f : first)
        for (size_t i = 0; i < f.controllers.size(); i += 2) maneuvered = maneuvered || f.controllers[i] != 0;
    EXPECT_TRUE(maneuvered) << "the pilots fought with their maneuvers";
}

namespace {

// An AI step has run since `tick` was noted.
struct StepWatch {
    int32_t last = -1;
    bool stepped(const AIController& ai)
    {
        if (ai.timing().tickCount == last) return false;
        last = ai.timing().tickCount;
        return true;
    }
};

Vector3 horizontalUnit(const Vector3& v)
{
    const float l = std::hypot(v.x, v.z);
    return l > 0.0f ? Vector3(v.x / l, 0.0f, v.z / l) : Vector3();
}

} // namespace

// A bandit 3 km behind and 600 m east of the evader fires an AIM-9M (its
// other one is then taken away, so that no second launch makes the evader
// look again).
// The evader, an ace, takes up the threat in the step after the launch and
// evades: 3 km out the missile is in its middle band (IR 300..4000 m), so it
// turns across the missile's line, onto the side nearer its nose (east: the
// missile is east of it), and dives toward 200 m over the ground at full
// speed. Once no selection confirms the threat any more, the hold lets it
// evade for 25 steps in all (1 s) and no more.
TEST(FightMission, MissileEvasionBandTurnAndHold)
{
    Cast evader = flyer("EVADER", "UNARMED", 0, 0, 3000, 1);
    evader.goals = {2};  // no orders: it flies straight until the threat
    evader.attributes = kAce;
    Cast bandit = flyer("BANDIT", "TWOSHOT", 600, -3000, 3000, 255);
    bandit.goals = {4};
    bandit.attributes = kAce;
    FightMission m({evader, bandit}, true);
    TKMissionActors* a = m.actor("EVADER");
    TKMissionActors* shooter = m.actor("BANDIT");
    AIController& ai = *a->ai;
    StepWatch watch;
    int evading = 0;        // steps evaded since the threat was last confirmed
    int firstEvasion = -1;  // tickCount of the first evading step
    bool ended = false;
    float startVelocityX = 0.0f;
    float startVelocityY = 0.0f;
    float side = 0.0f;  // the sign of the east part of the way across
    bool missileEast = false;
    struct Logged {
        int band;
        float distance;
        int hold;
    };
    std::vector<Logged> expected;
    TKSimulatedObject* missile = nullptr;
    m.perFrame = [&] {
        if (ended || !watch.stepped(ai)) return;
        if (ai.orders().reaction != AIController::kReactionEvadeMissile) {
            if (firstEvasion >= 0) ended = true;
            return;
        }
        if (firstEvasion < 0) {
            firstEvasion = ai.timing().tickCount;
            missile = ai.targets().missileThreat;
            startVelocityX = a->plane->velocity.x;
            startVelocityY = a->plane->velocity.y;
            EXPECT_EQ(ai.targets().threatState, 2) << "confirmed by the selection after the launch";
            EXPECT_EQ(ai.evasion().evadeHold, 24);
            // From here on no selection confirms it again.
            AIControllerAccess::targets(ai).threatState = 0;
            for (auto& station : shooter->plane->hardpoints)
                if (station) station->rounds = 0;
        }
        ++evading;
        ASSERT_NE(missile, nullptr);
        ASSERT_TRUE(missile->active) << "the missile still flies at the evader";
        const Vector3 own = a->plane->positionVector();
        const Vector3 rel = missile->currentPosition() - own;
        const float e = rel.length();
        const int band = e < 300.0f ? 1 : e < 4000.0f ? 2 : 3;
        EXPECT_EQ(band, 2) << "3 km and closing";
        // Of the two ways across the line, the one nearer the nose: east,
        // toward the side the missile comes from.
        const Vector3 left(rel.z, 0.0f, -rel.x);
        const Vector3 across = left.dot(a->plane->nose) >= (left * -1.0f).dot(a->plane->nose) ? left : left * -1.0f;
        if (side == 0.0f) {
            side = across.x > 0.0f ? 1.0f : -1.0f;
            missileEast = rel.x > 0.0f;
        }
        EXPECT_GT(across.x * side, 0.0f) << "the same side at every step";
        EXPECT_EQ(ai.evasion().evadeHold, 25 - evading);
        EXPECT_EQ(a->pilot->targetSpeed, 300.0f) << "the aircraft's top speed";
        if (ai.timing().tickCount % 25 == 0) {
            const float h = a->plane->groundHeight + 200.0f;  // down toward 200 m over the ground
            const float dy = (own.y < h ? 2.0f * h : h) - own.y;
            expected.push_back({band, std::sqrt(rel.x * rel.x + dy * dy + rel.z * rel.z), ai.evasion().evadeHold});
        }
    };
    m.run(30.0f, [&] { return ended; });
    ASSERT_GE(firstEvasion, 0) << m.log.substr(0, 4000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(evading, 25) << "one second of hold";
    EXPECT_EQ(ai.evasion().evadeHold, 0);
    EXPECT_EQ(side, missileEast ? 1.0f : -1.0f) << "toward the missile's side";
    EXPECT_GT(a->pilot->bankDegrees() * side, 20.0f) << "banked into the turn across the missile's line";
    EXPECT_GT((a->plane->velocity.x - startVelocityX) * side, 0.0f) << "turning that way";
    EXPECT_LT(a->plane->velocity.y, startVelocityY) << "going down";
    ASSERT_EQ(expected.size(), 1u);
    char line[128];
    std::snprintf(line, sizeof line, "AI EVADER#1 evade band=%d missile_d=%.0f hold=%d\n", expected[0].band,
                  expected[0].distance, expected[0].hold);
    const size_t logged = m.log.find("AI EVADER#1 evade");
    EXPECT_NE(m.log.find(line), std::string::npos)
        << line << (logged != std::string::npos ? m.log.substr(logged, 120) : std::string("none"));
}

// The morale step of GOAL 5, acted on in the first AI step, case by case
// from the morale value: 100 undamaged, +1 for full fuel, -8 per enemy
// alive, + the courage term (75 for 15, 0 for 0), at most 79 with enemies
// alive, exactly 0 for courage 0; state 3 below 80, 5 below 25. A pilot of
// loyalty 0 is never loyal (0 + 4, 0 - 5 are not above 7).
TEST(FightMission, MoraleStepEngagesTurnsLeavesAndFlees)
{
    struct Row {
        const char* name;
        uint8_t team;
        uint8_t courage;
        bool enemy;         // a bandit 10 km off
        bool hitByPlayer;   // the player's shot was the last to hit it
        const char* line;
        uint8_t followState;
    };
    const Row rows[] = {
        {"wingman, state 3, enemy near", 1, 15, true, false, "AI PILOT#1 morale=3 engages on its own\n", 1},
        {"wingman, state 5, hit by the player", 1, 0, false, true, "AI PILOT#1 morale=5 turns on the player\n", 1},
        {"wingman, state 5", 1, 0, false, false, "AI PILOT#1 morale=5 leaves the fight\n", 2},
        {"enemy, state 5", 255, 0, false, false, "AI PILOT#1 morale=5 flees\n", 0},
    };
    for (const Row& row : rows) {
        Cast pilot = flyer("PILOT", "UNARMED", 0, 0, 3000, row.team);
        pilot.goals = {5, 2};
        pilot.attributes = {8, row.courage, 15, 0, 8, 8, 8, 8, 8};
        if (row.team == 1) pilot.orders = {{170, 0}};  // follow the player
        std::vector<Cast> cast{pilot};
        if (row.enemy) {
            Cast bandit = flyer("BANDIT", "UNARMED", 0, 10000, 3000, 255);
            bandit.goals = {2};
            cast.push_back(bandit);
        }
        FightMission m(cast, false);
        TKMissionActors* a = m.actor("PILOT");
        TKMissionActors* player = m.actor("PLAYER");
        AIController& ai = *a->ai;
        if (row.hitByPlayer) AIControllerAccess::targets(ai).lastAttacker = player;
        m.run(kFrame * 4.0f, [&] { return ai.timing().tickCount >= 1; });
        ASSERT_GE(ai.timing().tickCount, 1) << row.name;
        const Vector3 home = ai.morale().startPosition + Vector3(0.0f, 1000.0f, 0.0f);
        EXPECT_NE(m.log.find(row.line), std::string::npos) << row.name << "\n" << m.log.substr(0, 3000);
        EXPECT_EQ(ai.formation().followState, row.followState) << row.name;
        EXPECT_EQ(ai.orders().ordersLocked, 1) << row.name;
        EXPECT_EQ(ai.morale().loyal, 0) << row.name;
        if (row.hitByPlayer) {
            EXPECT_EQ(ai.morale().onPlayer, 1) << row.name;
            m.run(2.0f);
            EXPECT_EQ(ai.targets().airTarget, player) << "kept on the player at every step";
        } else if (row.followState == 2 || row.team == 255) {
            EXPECT_EQ(ai.morale().homePoint, home) << row.name;
            ASSERT_FALSE(ai.commandStack().commands.empty()) << row.name;
            EXPECT_EQ(ai.commandStack().commands.back(), AIController::kCommandFlyTo) << row.name;
            EXPECT_EQ(ai.flyTo().flyToPoint, home) << row.name;
            EXPECT_EQ(ai.flyTo().flyToVelocity,
                      row.team == 255 ? Vector3(250.0f, 0.0f, -100.0f) : Vector3(250.0f, 0.0f, 0.0f))
                << row.name;
            EXPECT_EQ(ai.morale().fleeing, row.team == 255 ? 1 : 0) << row.name;
        }
        EXPECT_EQ(count(m.log, "morale="), 1u) << "acted on once: " << row.name;
    }
}

// The player stands on the ground facing north with a bandit coming at it
// from behind, 1500 m up; the player's loyal wingman (loyalty 8 + 4 at
// morale state 3) is 2 km to the east. The step after the one in which the
// bandit had the player in its sights (less than 30 degrees off its nose,
// the player facing away within 30 degrees, closer than 4000 m), the
// wingman takes the bandit on.
TEST(FightMission, WingmanTakesOnTheBanditOnThePlayersTail)
{
    Cast player = flyer("PLAYER", "UNARMED", 0, 0, 0, 1);
    Cast wingman = flyer("WINGMAN", "UNARMED", 2000, 0, 1500, 1);
    wingman.orders = {{170, 0}};
    Cast bandit = flyer("BANDIT", "GUNNER", 0, -5000, 1500, 255);
    bandit.goals = {4};
    bandit.attributes = kAce;
    FightMission m({player, wingman, bandit}, false);
    TKMissionActors* lead = m.actor("PLAYER");
    TKMissionActors* wing = m.actor("WINGMAN");
    TKMissionActors* threat = m.actor("BANDIT");
    ASSERT_NE(lead->plane, nullptr);
    AIController& ai = *wing->ai;
    int threatTick = -1;
    bool checked = false;
    m.perFrame = [&] {
        if (threatTick < 0) {
            if (m.mission->playerThreatenedByBefore != threat) return;
            threatTick = ai.timing().tickCount;
            EXPECT_EQ(ai.formation().followState, 0) << "not before the bandit had the player in its sights";
            const Vector3 rel = lead->plane->position - threat->plane->position;
            EXPECT_LT(TKPlane::angleBetween(threat->plane->nose, rel), 30.0f);
            EXPECT_LT(TKPlane::angleBetween(lead->plane->nose, rel), 30.0f);
            EXPECT_LT(rel.length(), 4000.0f);
        } else if (!checked && ai.timing().tickCount > threatTick) {
            checked = true;
            EXPECT_EQ(ai.formation().followState, 3);
            EXPECT_EQ(wing->target, threat);
            EXPECT_EQ(ai.targets().airTarget, threat);
            EXPECT_EQ(ai.targets().sharedTarget, threat);
            EXPECT_EQ(ai.orders().ordersLocked, 1);
        }
    };
    m.run(60.0f, [&] { return checked; });
    ASSERT_GE(threatTick, 0) << m.log.substr(0, 4000);
    EXPECT_TRUE(checked);
    EXPECT_NE(m.log.find("AI WINGMAN#1 switching threat engage target from none#-1 to BANDIT#2\n"), std::string::npos);
}

// A rocket-pod attack: the pod aims for 3 s of its dive, counted in 0.04 s
// steps, and 75 of them add up to just under 3 s, so the rockets leave on
// the 76th step of the dive (the step that starts it counts); the rockets
// are then seen leaving the plane.
TEST(FightMission, RocketPodFiresOnTheSeventySixthStepOfTheDive)
{
    Cast raider = flyer("RAIDER", "PODDER", 0, -15000, 3000, 1);
    raider.attributes = kAce;
    raider.orders = {{167, 2}};
    FightMission m({raider}, false, {{"TANK", 0, 0, 0}});
    AIController& ai = *m.actor("RAIDER")->ai;
    StepWatch watch;
    uint32_t phase = 0;
    int diveStart = -1;
    int release = -1;
    m.perFrame = [&] {
        if (!watch.stepped(ai)) return;
        if (ai.groundAttack().attackPhase == 3 && phase != 3) diveStart = ai.timing().tickCount;
        if (ai.groundAttack().attackPhase == 4 && phase == 3) release = ai.timing().tickCount;
        phase = ai.groundAttack().attackPhase;
    };
    m.run(400.0f, [&] { return release >= 0; });
    ASSERT_GE(release, 0) << m.log.substr(0, 4000);
    EXPECT_EQ(release - diveStart + 1, 76);
    EXPECT_NE(m.log.find("AI RAIDER#1 rockets fired"), std::string::npos);
    m.run(1.0f);
    EXPECT_NE(m.log.find("AI RAIDER#1 bomb released weapon=4\n"), std::string::npos) << "any new object of a pod";
    EXPECT_FALSE(m.nonFinite);
}

// A Durandal leaves when the point 2500 m ahead of the plane along its
// horizontal path, at its height, lies within the tolerance of the target:
// speed x 0.04 + 20 m (an ace bomber never gets the extra 150 m). Worked
// from the plane's positions at each step of the dive (the speed is the
// distance flown since the last step, per second): not before, and at the
// release step.
TEST(FightMission, DurandalGoesWhenThePointAheadMeetsTheTarget)
{
    Cast raider = flyer("RAIDER", "DURANDER", 0, -15000, 3000, 1);
    raider.attributes = kAce;
    raider.orders = {{167, 2}};
    FightMission m({raider}, false, {{"TANK", 0, 0, 0}});
    TKMissionActors* attacker = m.actor("RAIDER");
    TKMissionActors* tank = m.groundTarget();
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(attacker && attacker->plane && attacker->ai);
    const Vector3 target = tank->part->position;
    AIController& ai = *attacker->ai;
    StepWatch watch;
    Vector3 last;
    int lastTick = -10;
    uint32_t phase = 0;
    int diveSteps = 0;
    bool released = false;
    float releaseDistance = 0.0f;
    float releaseTolerance = 0.0f;
    m.perFrame = [&] {
        if (released || !watch.stepped(ai)) return;
        const Vector3 here = attacker->plane->position;
        const bool consecutive = ai.timing().tickCount == lastTick + 1;
        const Vector3 v = (here - last) * 25.0f;
        last = here;
        lastTick = ai.timing().tickCount;
        const uint32_t before = phase;
        phase = ai.groundAttack().attackPhase;
        // The steps that ran the release decision: those of the dive, the
        // one that starts it, the one that gives up a run, the release.
        const bool released4 = phase == 4 && before != 4;
        if (!consecutive || !(phase == 3 || released4 || (before == 3 && phase == 0))) return;
        const Vector3 impact = here + horizontalUnit(v) * 2500.0f;
        const float miss = std::hypot(impact.x - target.x, impact.z - target.z);
        const float tolerance = v.length() * 0.04f + 20.0f;
        if (released4) {
            released = true;
            EXPECT_LE(miss, tolerance + 0.5f);
            releaseDistance = std::hypot(here.x - target.x, here.z - target.z);
            releaseTolerance = tolerance;
        } else {
            ++diveSteps;
            EXPECT_GT(miss, tolerance - 0.5f) << "no release while the point ahead misses";
        }
    };
    m.run(400.0f, [&] { return released; });
    ASSERT_TRUE(released) << m.log.substr(0, 4000);
    EXPECT_GT(diveSteps, 0);
    EXPECT_NEAR(releaseDistance, 2500.0f, releaseTolerance + 1.0f);
    EXPECT_NE(m.log.find("AI RAIDER#1 bomb release requested weapon=7"), std::string::npos);
}
