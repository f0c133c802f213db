#include <gtest/gtest.h>

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "engine/EventMessage.h"
#include "flight/GunSimulatedObject.h"
#include "flight/LoadedHardpoint.h"
#include "flight/PlaneAttitudeEvent.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIController.h"
#include "support/AIControllerAccess.h"
#include "mission/AIPilot.h"
#include "mission/PlaneFireEvent.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/OutputCapture.h"
#include "support/WeaponRig.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

// The fight decisions of a computer pilot measured against hand-worked
// values: the own plane flies level along -z (identity attitude, nose
// (0, 0, -1), up (0, 1, 0)) at 3000 m, and the others are placed around it.

namespace {

constexpr float kGunRange = 1000.0f;
constexpr int kRadarMin = 5000;
constexpr int kRadarMax = 20000;
constexpr int kIrMin = 500;
constexpr int kIrMax = 4000;
constexpr int kGroundRange = 8000;
constexpr int kCombatAltitude = 3000;
const Vector3 kHome{0.0f, 3000.0f, 0.0f};

// One actor with its aircraft, autopilot and, for computer pilots, its AI.
struct Flyer {
    std::unique_ptr<HXEntity> entity = std::make_unique<HXEntity>();
    MissionPart part;
    std::unique_ptr<TKMissionActors> actor = std::make_unique<TKMissionActors>();
    std::unique_ptr<TKJetpPlane> plane;
    AIPilot pilot;
    HXProf profile;
    std::vector<std::unique_ptr<HXEntity>> weapons;

    Flyer(TKMission& mission, const std::string& name, int team, const Vector3& at, const Vector3& velocity,
          uint8_t jetClass = 8)
    {
        entity->kind = kEntityJet;
        entity->targetByte = 1;
        entity->jetInfoByte = jetClass;
        entity->jetDynamics = std::make_unique<JetDynamics>();
        entity->jetDynamics->words[0] = 600;
        entity->jetDynamics->words[1] = 60;
        entity->jetDynamics->words[2] = 200;
        entity->jetDynamics->tailBytes[0] = 3;
        entity->jetDynamics->fixed67 = 15000.0f;
        entity->jetDynamics->max_turn_rate_dps = 30.0f;
        part.entity = entity.get();
        part.position = at;
        plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, at);
        plane->missionPart = &part;
        plane->actor = actor.get();
        plane->onGround = 0;
        plane->previousPosition = at;
        plane->velocity = velocity;
        plane->nose = {0.0f, 0.0f, -1.0f};
        plane->orientation.setIdentity();
        profile.hasAi = true;
        profile.goals = {4};
        profile.attributes = {8, 8, 8, 8, 12, 8, 8, 8, 8};
        actor->name = name;
        actor->team = team;
        actor->active = 1;
        actor->part = &part;
        actor->plane = plane.get();
        actor->pilot = &pilot;
        actor->profile = &profile;
        actor->mission = &mission;
        pilot.plane = plane.get();
        pilot.actor = actor.get();
        mission.actors.push_back(actor.get());
    }
    void think() { actor->ai = std::make_unique<AIController>(actor.get()); }
    AIController& ai() { return *actor->ai; }
    void load(uint8_t id, uint32_t kind = kEntityMissile, int rounds = 2)
    {
        WeaponSpec spec;
        spec.id = id;
        spec.kind = kind;
        spec.seeker = 2;
        spec.range = 5000;
        spec.cone = 30;
        weapons.push_back(weaponEntity(spec));
        auto station = std::make_unique<LoadedHardpoint>();
        station->weapon = weapons.back().get();
        station->rounds = rounds;
        plane->hardpoints.push_back(std::move(station));
    }
    void skill(uint8_t value) { profile.attributes[AIController::kSkill] = value; }
};

// A weapon-less mission whose actors the test places.
class Fight : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventBus::instance()->clear();
        mission.intel.scaleValue = kGunRange;
        mission.intel.integerValues = {kRadarMin, kRadarMax, kIrMin, kIrMax, kGroundRange, kCombatAltitude};
        mission.intel.enabledFlag = true;
        mission.random.seed(7);
    }
    void TearDown() override
    {
        mission.actors.clear();
        flyers.clear();
        EventBus::instance()->clear();
    }
    Flyer& own(const Vector3& velocity = {0.0f, 0.0f, -200.0f})
    {
        flyers.push_back(std::make_unique<Flyer>(mission, "HUNTER", 1, kHome, velocity));
        return *flyers.back();
    }
    Flyer& other(const Vector3& rel, const Vector3& nose, float speed = 200.0f, int team = 255, uint8_t jetClass = 8)
    {
        flyers.push_back(std::make_unique<Flyer>(mission, "OTHER" + std::to_string(flyers.size()), team,
                                                 kHome + rel, nose * speed, jetClass));
        flyers.back()->plane->nose = nose;
        flyers.back()->actor->actorId = static_cast<uint8_t>(flyers.size());
        return *flyers.back();
    }
    TKMission mission{"NOFILE.IFF"};
    std::vector<std::unique_ptr<Flyer>> flyers;
};

const Vector3 kNorth{0.0f, 0.0f, -1.0f};
const Vector3 kSouth{0.0f, 0.0f, 1.0f};
const Vector3 kEast{1.0f, 0.0f, 0.0f};

Vector3 bearing(float degrees, float distance)
{
    const float a = degToRad(degrees);
    return {std::sin(a) * distance, 0.0f, -std::cos(a) * distance};
}

// Counts the fire and attitude messages posted.
struct Posted {
    int fires = 0;
    int attitudes = 0;
    uint64_t id = 0;
    Posted()
    {
        id = EventBus::instance()->subscribe([this](const EventMessage& m) {
            if (dynamic_cast<const PlaneFireEvent*>(&m)) ++fires;
            if (dynamic_cast<const PlaneAttitudeEvent*>(&m)) ++attitudes;
        });
    }
    ~Posted() { EventBus::instance()->unsubscribe(id); }
};

} // namespace

// Each row worked out from the rules: the band of the angle off the nose,
// the candidate's aim, the crossing angle, the distance bands with what is
// loaded, the bonuses of targets and attackers, and the class difference
// (both class 8 gives k = 8 - 6 = 2 unless a row says otherwise).
TEST_F(Fight, AirCandidateScoresFollowTheRules)
{
    struct Row {
        const char* name;
        Vector3 rel;
        Vector3 nose;
        uint8_t ownClass, theirClass;
        std::vector<uint8_t> loaded;
        bool lastAttacker;
        int a, b, si;
    };
    const Row rows[] = {
        // ahead 0, aims 180, heading 0: A 8 + 2, si 4 + 2.
        {"dead ahead flying away", {0, 0, -2000}, kNorth, 8, 8, {}, false, 10, 0, 6},
        // ahead 180, aims 0: A -4 + 2, B 8, si -4 + 2; the attacker adds si 3, B 5.
        {"on the six", {0, 0, 1500}, kNorth, 8, 8, {}, false, -2, 8, -2},
        {"on the six, the attacker", {0, 0, 1500}, kNorth, 8, 8, {}, true, -2, 13, 1},
        // ahead 45, aims 135, heading 90: A 2 - 5 + 2, si 2 + 2.
        {"crossing", {1000, 0, -1000}, kEast, 8, 8, {}, false, -1, 0, 4},
        // ahead 87, far below: si 2 - 4 + 2, A 2 + 2.
        {"far below", {0, -2000, -100}, kNorth, 8, 8, {}, false, 4, 0, 0},
        // beyond the radar-missile maximum: A 8 - 5 + 2, si 4 - 3 + 2.
        {"beyond radar range", {0, 0, -25000}, kNorth, 8, 8, {}, false, 5, 0, 3},
        // class 6 candidate: B is wiped, no class term.
        {"weak class", {0, 0, 1500}, kNorth, 8, 6, {}, false, -4, 0, -4},
        // own class 4 against 8: k = 4 - 8.
        {"outclassed", {0, 0, -2000}, kNorth, 4, 8, {}, false, 4, 0, 0},
        // radar missile loaded, 8 km: A 8 + 3 + 2, si 4 - 1 + 2.
        {"radar band", {0, 0, -8000}, kNorth, 8, 8, {9}, false, 13, 0, 5},
        // head on at 300 m with only AIM-9J: B 4 + 4, A 4 - 1 - 3 + 2, si 4 + 2.
        {"head on inside the IR minimum", {0, 0, -300}, kSouth, 8, 8, {2}, false, 2, 8, 6},
    };
    for (const Row& row : rows) {
        SetUp();
        Flyer& hunter = own();
        hunter.entity->jetInfoByte = row.ownClass;
        for (uint8_t id : row.loaded) hunter.load(id);
        Flyer& them = other(row.rel, row.nose, 200.0f, 255, row.theirClass);
        hunter.think();
        if (row.lastAttacker) AIControllerAccess::targets(hunter.ai()).lastAttacker = them.actor.get();
        const AIController::CandidateScore s = hunter.ai().scoreAirCandidate(them.actor.get(), row.rel);
        EXPECT_EQ(s.offence, row.a) << row.name;
        EXPECT_EQ(s.defence, row.b) << row.name;
        EXPECT_EQ(s.skillBonus, row.si) << row.name;
        TearDown();
    }
}

// B = 24 + trunc(16 (1 - g / L)) with L the IR or radar maximum; si =
// skill^2 / 16 - 8; a missile flying away or out of its band scores nothing.
TEST_F(Fight, IncomingMissileScoresByItsDistanceInItsBand)
{
    struct Row {
        const char* name;
        uint8_t id;
        float distance;
        bool approaching;
        int b, si;
    };
    const Row rows[] = {
        {"IR at a quarter of its band", 1, 1000.0f, true, 36, 1},
        {"radar at half its band", 9, 10000.0f, true, 32, 1},
        {"IR beyond the IR maximum", 1, 6000.0f, true, 0, 0},
        {"flying away", 1, 1000.0f, false, 0, 0},
    };
    for (const Row& row : rows) {
        SetUp();
        Flyer& hunter = own();
        hunter.think();
        WeaponSpec spec;
        spec.id = row.id;
        const auto weapon = weaponEntity(spec);
        TKSimulatedObject missile;
        missile.weapon = weapon.get();
        missile.position = kHome + Vector3{0.0f, 0.0f, -row.distance};
        missile.velocity = row.approaching ? kSouth * 600.0f : kNorth * 600.0f;
        const AIController::CandidateScore s = hunter.ai().scoreMissileThreat(&missile);
        EXPECT_EQ(s.offence, 0) << row.name;
        EXPECT_EQ(s.defence, row.b) << row.name;
        EXPECT_EQ(s.skillBonus, row.si) << row.name;
        TearDown();
    }
}

// Weapon class from distance, angle and what is loaded.
TEST_F(Fight, WeaponMaskFromDistanceAngleAndLoad)
{
    struct Row {
        const char* name;
        Vector3 rel;
        Vector3 nose;
        std::vector<uint8_t> loaded;
        bool allowed;
        uint16_t mask;
    };
    const Row rows[] = {
        {"beside the nose", {3000, 0, 0}, kNorth, {12, 1}, true, 0},
        {"in gun range", {0, 0, -800}, kNorth, {12, 1}, true, 0x800},
        {"radar band", {0, 0, -8000}, kNorth, {9, 1}, true, 0x700},
        {"IR, tail on", {0, 0, -3000}, kNorth, {1}, true, 0x3},
        {"IR, on the beam with the AIM-9J", {0, 0, -3000}, kEast, {2}, true, 0x1},
        {"missiles not allowed", {0, 0, -3000}, kNorth, {1}, false, 0},
        {"past the IR maximum", {0, 0, -4500}, kNorth, {1}, true, 0},
    };
    for (const Row& row : rows) {
        SetUp();
        mission.intel.enabledFlag = row.allowed;
        Flyer& hunter = own();
        for (uint8_t id : row.loaded) hunter.load(id, id == 12 ? kEntityTracer : kEntityMissile, 100);
        Flyer& them = other(row.rel, row.nose);
        hunter.think();
        AIControllerAccess::targets(hunter.ai()).airTarget = them.actor.get();
        EXPECT_EQ(hunter.ai().chooseWeaponMask(), row.mask) << row.name;
        TearDown();
    }
}

// Quality 0..10. Missiles: 10 - trunc(ahead x 10 / 35), -4 on the beam, -10
// past the maximum, under the minimum -10 on the beam else -3. Gun, with the
// target's speed making a lead angle G of 10 degrees at 500 m: D = E - G,
// x4 (x2 when negative), q = floor(8 - D / G), -4 on the beam; a target
// that hardly moves gives G near 0 and the lowest quality.
TEST_F(Fight, ShotQualityFromTheFiringSolution)
{
    const float leadSpeed = 500.0f * std::tan(degToRad(10.0f));
    struct Row {
        const char* name;
        uint16_t mask;
        float bearingDegrees, distance, speed;
        Vector3 nose;
        int quality;
    };
    const Row rows[] = {
        {"IR dead astern", 0x3, 0.0f, 3000.0f, 200.0f, kNorth, 10},
        {"IR 20 degrees off", 0x3, 20.0f, 3000.0f, 200.0f, kNorth, 5},
        {"IR inside its minimum", 0x3, 0.0f, 300.0f, 200.0f, kNorth, 7},
        {"IR inside its minimum on the beam", 0x3, 0.0f, 300.0f, 200.0f, kEast, 0},
        {"radar past its maximum", 0x700, 0.0f, 25000.0f, 200.0f, kNorth, 0},
        {"gun 4 degrees off", 0x800, 4.0f, 500.0f, leadSpeed, kNorth, 9},
        {"gun 4 degrees off, target on the beam", 0x800, 4.0f, 500.0f, leadSpeed, kEast, 5},
        {"gun 12 degrees off", 0x800, 12.0f, 500.0f, leadSpeed, kNorth, 7},
        {"gun 22 degrees off", 0x800, 22.0f, 500.0f, leadSpeed, kNorth, 3},
        {"gun 4 degrees left", 0x800, -4.0f, 500.0f, leadSpeed, kNorth, 9},
        {"gun out of range", 0x800, 0.0f, 1200.0f, leadSpeed, kNorth, 0},
        // Almost no lead angle: D / G is about -1e11, far past any int.
        {"gun at a nearly still target", 0x800, 4.0f, 500.0f, 1e-9f, kNorth, 0},
        {"no weapon", 0x0, 0.0f, 500.0f, leadSpeed, kNorth, 0},
        {"behind the wing", 0x3, 95.0f, 3000.0f, 200.0f, kNorth, 0},
    };
    for (const Row& row : rows) {
        SetUp();
        Flyer& hunter = own();
        Flyer& them = other(bearing(row.bearingDegrees, row.distance), row.nose, row.speed);
        hunter.think();
        AIControllerAccess::targets(hunter.ai()).airTarget = them.actor.get();
        AIControllerAccess::weapons(hunter.ai()).weaponMask = row.mask;
        EXPECT_EQ(hunter.ai().computeShotQuality(), row.quality) << row.name;
        TearDown();
    }
}

// Maneuver scores in a tail chase: the target 500 m behind, flying our
// way but slower (150 against 200 m/s), so it neither closes nor is a
// threat in 3 s; skill 15 (no rolls). Own airspeed at 3000 m is about
// 172 m/s, below the corner speed of 200.
TEST_F(Fight, ManeuverScoresInATailChase)
{
    Flyer& hunter = own();
    hunter.skill(15);
    Flyer& them = other({0, 0, 500}, kNorth, 150.0f);
    hunter.think();
    AIController& ai = hunter.ai();
    struct Row {
        int id;
        int score;
    };
    const Row rows[] = {
        {1, 2},   // 5 + 2 + 2 (behind, inside gun range) - 15 / 2
        {2, 0},   // never
        {3, 5},   // 5 + 3 - 15 / 4
        {4, 7},   // 9 (behind, inside gun range) - 2 (under the corner speed)
        {5, 0},   // needs the corner speed
        {6, 0},   // needs 4200 m of height
        {7, 6},   // 2 (angle off over 110) + 4 (level)
        {13, 0},  // 1 - 5 - 5 + 4, clamped
        {14, 0},  // a target is given
        {15, 0},
        {16, 0},  // skill 12 or more
        {19, 0},  // no ground target
        {20, 0},
        {21, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(ai.scoreManeuver(row.id, them.actor.get()), row.score) << row.id;
    ai.scoreManeuver(7, them.actor.get());
    EXPECT_EQ(ai.maneuver().maneuverFlags, 1) << "the short start";
    EXPECT_EQ(ai.geometry().threatBehind, 0);
    EXPECT_EQ(ai.geometry().headOn, 0);
    hunter.skill(11);
    EXPECT_EQ(ai.scoreManeuver(16, nullptr), 1);
}

// The vertical rating of the aircraft's byte and the throttle law.
TEST_F(Fight, VerticalRatingAndThrottleLaw)
{
    Flyer& hunter = own();
    hunter.think();
    const int ratings[] = {-6, -4, 3, 4, 6, 7, 9};
    for (uint8_t r = 0; r < 7; ++r) {
        hunter.entity->jetDynamics->tailBytes[0] = r;
        EXPECT_EQ(hunter.ai().verticalRating(), ratings[r]) << int(r);
    }
    struct Row {
        float goal;
        int tenths;
    };
    // Own speed 200: floor((goal - 200) / 5 + 5.5) within 0..10.
    const Row rows[] = {{200.0f, 5}, {222.5f, 10}, {300.0f, 10}, {190.0f, 3}, {177.0f, 0}, {100.0f, 0}, {207.0f, 6}};
    for (const Row& row : rows) {
        hunter.ai().throttleForSpeed(row.goal);
        EXPECT_EQ(hunter.pilot.throttleTarget, row.tenths * 10) << row.goal;  // kept in percent
    }
}

// Avoidance acts when the other passes within 80 m inside 4 s; inside 80 m
// it acts whatever the motion.
TEST_F(Fight, CollisionRuleMissDistanceAndTime)
{
    struct Row {
        const char* name;
        Vector3 rel;
        Vector3 nose;
        float speed;
        bool acts;
    };
    const Row rows[] = {
        {"head on, 30 m off, 1000 m", {30, 0, -1000}, kSouth, 200.0f, true},
        {"head on, 30 m off, 2000 m (5 s)", {30, 0, -2000}, kSouth, 200.0f, false},
        {"head on, 100 m off", {100, 0, -1000}, kSouth, 200.0f, false},
        {"80 m away, parting", {0, 0, -80}, kNorth, 300.0f, false},
        {"79 m away, parting", {0, 0, -79}, kNorth, 300.0f, true},
    };
    for (const Row& row : rows) {
        SetUp();
        Flyer& hunter = own();
        Flyer& them = other(row.rel, row.nose, row.speed, 1);
        hunter.think();
        OutputCapture quiet;
        EXPECT_EQ(hunter.ai().tryCollisionAvoidance(them.actor.get()), row.acts) << row.name;
        if (row.acts) {
            EXPECT_EQ(hunter.ai().maneuver().maneuverId, 20) << row.name;
            EXPECT_EQ(hunter.ai().orders().reaction, AIController::kReactionCollision) << row.name;
            EXPECT_EQ(hunter.ai().commandStack().commands, std::vector<uint8_t>{0}) << row.name;
        }
        TearDown();
    }
}

// Met head on, the two planes turn apart: their escape directions leave
// each other's line on opposite sides, and never both downward, whatever the
// sideways offset: none, under a metre (each breaks to its own right), or
// 30 m to either side (each leaves on its own side of the other's line;
// with the other 30 m to the east the shared cross product points down).
TEST_F(Fight, HeadOnPlanesEscapeToOppositeSides)
{
    struct Row {
        float offset;  // the other plane's east offset, metres
        float ownSide;  // the sign of the own escape's east part
    };
    const Row rows[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {30.0f, -1.0f}, {-30.0f, 1.0f}};
    for (const Row& row : rows) {
        SetUp();
        Flyer& a = own();
        Flyer& b = other({row.offset, 0, -1000}, kSouth, 200.0f, 1);
        a.think();
        b.think();
        OutputCapture quiet;
        ASSERT_TRUE(a.ai().tryCollisionAvoidance(b.actor.get())) << row.offset;
        ASSERT_TRUE(b.ai().tryCollisionAvoidance(a.actor.get())) << row.offset;
        const Vector3 ea = a.ai().maneuver().legVector;
        const Vector3 eb = b.ai().maneuver().legVector;
        EXPECT_GT(ea.x * row.ownSide, 0.0f) << row.offset;
        EXPECT_LT(eb.x * row.ownSide, 0.0f) << "the other way, offset " << row.offset;
        EXPECT_FALSE(ea.y < 0.0f && eb.y < 0.0f) << "both dive, offset " << row.offset;
        TearDown();
    }
}

// An attacker is on the six from 151 whole degrees off the nose (and
// within 30 degrees of the own heading, inside the short missile range):
// 150.5 degrees still counts as 150.
TEST_F(Fight, AttackerOnTheSixCountsWholeDegrees)
{
    struct Row {
        float bearing;
        bool six;
    };
    const Row rows[] = {{150.5f, false}, {150.9f, false}, {151.2f, true}, {179.0f, true}};
    for (const Row& row : rows) {
        SetUp();
        Flyer& hunter = own();
        Flyer& them = other(bearing(row.bearing, 400.0f), kNorth);
        hunter.think();
        AIControllerAccess::targets(hunter.ai()).airTarget = them.actor.get();
        AIControllerAccess::targets(hunter.ai()).attackerReselectDone = 1;  // no timed reselection in this step
        OutputCapture quiet;
        hunter.ai().engageAttacker();
        EXPECT_EQ(hunter.ai().orders().reaction,
                  row.six ? AIController::kReactionEngageAttacker : AIController::kReactionNone)
            << row.bearing;
        TearDown();
    }
}

// Under a destroy-target order on a plane the scored choice still decides
// whom to fight; the ordered plane only gains its bonus. Weights 12 (offence)
// and 20 (defence): the bandit 3 km dead ahead and flying away scores
// A = 8 + 2 = 10, B = 0: 120; the ordered plane 15 km behind, flying away,
// scores A = -4 + 2 + 2 = 0, B = 2: 40. Both pass their rolls often enough,
// and the bandit ahead wins whenever it passes (skill 12 + si 6 >= 16).
TEST_F(Fight, DestroyTargetOrderLeavesTheChoiceToTheScores)
{
    Flyer& hunter = own();
    Flyer& ordered = other(bearing(170.0f, 15000.0f), kSouth);
    Flyer& ahead = other(bearing(0.0f, 3000.0f), kNorth);
    hunter.think();
    hunter.actor->order = TKMissionActors::kOrderDestroyTarget;
    hunter.actor->target = ordered.actor.get();
    OutputCapture quiet;
    EXPECT_TRUE(hunter.ai().destroytargetorder());
    EXPECT_EQ(hunter.ai().targets().airTarget, ahead.actor.get());
    EXPECT_EQ(hunter.actor->currentTargetId, ahead.actor->actorId);
    EXPECT_EQ(hunter.ai().targets().destroyTarget, ordered.actor.get()) << "the order is still the one carried out";
}

// The take-off rotation aims the climb while the plane is 300 m or less
// above the ground; the step that finds it higher leaves the rotation with
// the last pitch command it flew. TOFF pitch 10, gain 8, nose level: the
// aimed command is floor(clamp(10 x 8 / 8, -8, 8)) = 8.
TEST_F(Fight, TakeoffRotationAimsOnlyUpTo300Metres)
{
    struct Row {
        float height;
        float pitch;
        int phase;
        int throttle;
    };
    const Row rows[] = {{300.0f, 8.0f, 1, 100}, {301.0f, 3.0f, 2, 50}};
    for (const Row& row : rows) {
        SetUp();
        Flyer& lifter = own();
        lifter.think();
        lifter.entity->takeoff[2] = 10;
        lifter.entity->takeoff[3] = 8;
        lifter.plane->position.y = row.height;
        AIController& ai = lifter.ai();
        AIControllerAccess::runway(ai).runwayMode = 1;
        AIControllerAccess::runway(ai).runwayPhase = 1;
        AIControllerAccess::runway(ai).takeoffPitch = 3.0f;  // the last aimed command
        EXPECT_FALSE(ai.takeoffStep()) << row.height;
        EXPECT_EQ(ai.runway().takeoffPitch, row.pitch) << row.height;
        EXPECT_EQ(lifter.pilot.manualPitch, row.pitch) << row.height;
        EXPECT_EQ(lifter.pilot.manualThrottle, row.throttle) << row.height;
        EXPECT_EQ(ai.runway().runwayPhase, row.phase) << row.height;
        TearDown();
    }
}

// The gun snap: never with gunnery 0 (the roll is at least 1); with the nose
// exactly on the target it answers true even out of range.
TEST_F(Fight, GunSnapNeedsGunneryAndAnswersForANoseOnTarget)
{
    Flyer& hunter = own();
    Flyer& near = other({5, 0, -600}, kNorth);
    hunter.think();
    Posted posted;
    hunter.profile.attributes[AIController::kGunnery] = 0;
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(hunter.ai().gunSnap(near.actor.get()));
    hunter.profile.attributes[AIController::kGunnery] = 16;
    EXPECT_TRUE(hunter.ai().gunSnap(near.actor.get())) << "gunnery above every roll";
    EventBus::instance()->dispatch();
    EXPECT_EQ(posted.attitudes, 1);

    Flyer& far = other({0, 0, -5000}, kNorth);
    EXPECT_TRUE(hunter.ai().gunSnap(far.actor.get())) << "nose exactly on the target";
    EventBus::instance()->dispatch();
    EXPECT_EQ(posted.attitudes, 1) << "but nothing snapped";
}

// Eject above 80 % damage, whatever the kind; not with full health.
TEST_F(Fight, EjectAboveEightyPercentDamage)
{
    Flyer& hunter = own();
    hunter.entity->systemDamage["FUSELAGE"]["ENGINE"] = 100;
    hunter.entity->systemDamage["RWING"]["FLAPS"] = 100;
    hunter.think();
    OutputCapture quiet;
    for (int kind : {1, 2}) {
        hunter.plane->damageState = hunter.entity->systemDamage;
        EXPECT_FALSE(hunter.ai().checkEject(kind)) << kind;
        hunter.plane->damageState["FUSELAGE"]["ENGINE"] = 0;
        hunter.plane->damageState["RWING"]["FLAPS"] = 38;  // 81 % gone
        EXPECT_TRUE(hunter.ai().checkEject(kind)) << kind;
        EXPECT_EQ(hunter.plane->ejected, 1);
        EXPECT_FALSE(hunter.part.alive);
        hunter.plane->ejected = 0;
        hunter.part.alive = true;
    }
}

// The threat warning: only pilots of skill 13 or more turn away from an
// enemy that aims at them inside gun range and closes.
TEST_F(Fight, ThreatWarningOnlyForSkilledPilots)
{
    for (uint8_t skill : {12, 16}) {
        SetUp();
        Flyer& hunter = own();
        hunter.skill(skill);
        Flyer& them = other({0, 0, 600}, kNorth, 300.0f);
        hunter.think();
        them.think();
        AIControllerAccess::targets(them.ai()).airTarget = hunter.actor.get();
        OutputCapture quiet;
        hunter.ai().threatWarning();
        EXPECT_EQ(hunter.ai().maneuver().maneuverId, skill >= 13 ? 4 : 0) << int(skill);
        if (skill >= 13) {
            EXPECT_EQ(hunter.ai().evasion().defensiveTurnLatched, 1);
            EXPECT_EQ(hunter.ai().maneuver().maneuverTarget, them.actor.get());
        }
        TearDown();
    }
}

// With only the AIM-9J aboard the beam shot asks for the AIM-9M: no station
// holds it, so there is neither a shot nor a seeker log, and no crash.
TEST_F(Fight, MaskNamingNoLoadedMissileGivesNoShot)
{
    Flyer& hunter = own();
    hunter.load(2);
    Flyer& them = other({0, 0, -3000}, kEast);
    hunter.think();
    AIControllerAccess::targets(hunter.ai()).airTarget = them.actor.get();
    AIControllerAccess::weapons(hunter.ai()).lastFiredMask = 0x800;
    AIControllerAccess::weapons(hunter.ai()).lastFireTime = -100;
    Posted posted;
    OutputCapture capture;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(hunter.ai().weaponsStep());
    capture.stop();
    EventBus::instance()->dispatch();
    EXPECT_EQ(hunter.ai().weapons().weaponMask, 1);
    EXPECT_EQ(posted.fires, 0);
    EXPECT_EQ(capture.out().find("seeker tracking"), std::string::npos);
}

// A first missile solution only starts tracking; the shot comes at the
// earliest one step later, once the seeker holds the target.
TEST_F(Fight, FirstMissileSolutionOnlyTracks)
{
    Flyer& hunter = own();
    hunter.load(1);
    Flyer& them = other({0, 0, -3000}, kNorth);
    hunter.think();
    AIControllerAccess::targets(hunter.ai()).airTarget = them.actor.get();
    AIControllerAccess::weapons(hunter.ai()).lastFiredMask = 0x800;
    AIControllerAccess::weapons(hunter.ai()).lastFireTime = -100;
    Posted posted;
    OutputCapture capture;
    EXPECT_TRUE(hunter.ai().weaponsStep());
    EventBus::instance()->dispatch();
    EXPECT_EQ(posted.fires, 0);
    EXPECT_EQ(hunter.ai().weapons().seekerTarget, them.actor.get());
    EXPECT_TRUE(hunter.ai().weaponsStep());
    capture.stop();
    EventBus::instance()->dispatch();
    EXPECT_EQ(posted.fires, 1);
    EXPECT_NE(capture.out().find("seeker tracking target=OTHER1 weapon_id=1"), std::string::npos);
    EXPECT_NE(capture.out().find("fire weapon=0x3"), std::string::npos);
}

// Selection: no candidate leaves the targets alone; a candidate whose roll
// can never pass (skill 0 and a negative bonus) is never chosen; an enemy
// of its own team is no candidate.
TEST_F(Fight, SelectionRollsAndCandidates)
{
    Flyer& hunter = own();
    hunter.think();
    OutputCapture quiet;
    EXPECT_FALSE(hunter.ai().selectTarget(false));
    EXPECT_EQ(hunter.ai().targets().airTarget, nullptr);

    Flyer& friendly = other({0, 0, -2000}, kNorth, 200.0f, 1);
    EXPECT_FALSE(hunter.ai().selectTarget(false));
    Flyer& behind = other({0, 0, 1500}, kNorth);
    hunter.skill(0);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(hunter.ai().selectTarget(false));
    hunter.skill(12);  // 12 - 2 passes 10 rolls in 16
    bool chosen = false;
    for (int i = 0; i < 20 && !chosen; ++i) chosen = hunter.ai().selectTarget(false);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(hunter.ai().targets().airTarget, behind.actor.get());
    (void)friendly;
}

// Bad numbers: an intelligence record of zeros and an aircraft without a
// flight-model record leave every decision finite and quiet.
TEST_F(Fight, ZeroRangesAndMissingRecordsNeverDivideByZero)
{
    mission.intel = HXIntel{};
    Flyer& hunter = own();
    hunter.entity->jetDynamics.reset();
    hunter.load(12, kEntityTracer, 100);
    hunter.load(1);
    Flyer& them = other({0, 0, -400}, kSouth);
    hunter.think();
    OutputCapture quiet;
    AIController& ai = hunter.ai();
    AIControllerAccess::targets(ai).airTarget = them.actor.get();
    for (int id = 0; id < 32; ++id) ai.scoreManeuver(id, them.actor.get());
    AIControllerAccess::weapons(ai).weaponMask = 0x800;
    EXPECT_EQ(ai.computeShotQuality(), 0);
    AIControllerAccess::weapons(ai).weaponMask = 0x3;
    EXPECT_GE(ai.computeShotQuality(), 0);
    WeaponSpec spec;
    const auto weapon = weaponEntity(spec);
    TKSimulatedObject missile;
    missile.weapon = weapon.get();
    missile.position = kHome;
    missile.velocity = kSouth;
    ai.scoreMissileThreat(&missile);
    for (int id : {1, 3, 4, 5, 6, 7, 13, 14, 15, 16}) {
        AIControllerAccess::maneuver(ai).maneuverFlags = 0;
        ai.startManeuver(id, them.actor.get(), 0);
        for (int step = 0; step < 10 && ai.maneuver().maneuverId; ++step) ai.runManeuver();
        ai.endManeuver(0);
    }
    ai.pursuitStep(them.actor.get());
    ai.weaponsStep();
    EXPECT_TRUE(std::isfinite(ai.maneuver().legVector.x) && std::isfinite(ai.maneuver().aimVector.y));
    EXPECT_TRUE(std::isfinite(hunter.pilot.rollCommand) && std::isfinite(hunter.pilot.pitchCommand));
    EXPECT_TRUE(std::isfinite(hunter.pilot.flyVector.x));
}

// What a computer pilot keeps only to know an object in flight again is the
// object's serial number, never its address: an object that ended and a
// new one made at the very address it left (as the allocator may well do)
// are two objects. Here the new one is made at that address on purpose.
// A friendly pilot evading the player's missile calls it out once per
// missile: a second missile of the player's is called out again.
TEST_F(Fight, ANewMissileWhereAnEndedOneWasIsCalledOutAgain)
{
    Flyer& wing = own();
    Flyer& player = other({0.0f, 0.0f, 3000.0f}, kNorth, 200.0f, 1);
    player.actor->name = "PLAYER";
    wing.profile.radioMessages[14] = "MISSILE";
    wing.think();
    AIController& ai = wing.ai();
    WeaponSpec spec;
    spec.id = 1;
    spec.kind = kEntityMissile;
    const auto weapon = weaponEntity(spec);
    auto missile = std::make_unique<TKSimulatedObject>();
    auto aim = [&] {
        missile->weapon = weapon.get();
        missile->shooter = player.actor.get();
        missile->target = wing.actor.get();
        missile->position = kHome + Vector3{0.0f, 0.0f, 2000.0f};
        AIControllerAccess::targets(ai).missileThreat = missile.get();
        AIControllerAccess::targets(ai).threatState = 2;
    };
    OutputCapture quiet;
    aim();
    ASSERT_TRUE(ai.evadeMissile());
    ASSERT_TRUE(ai.evadeMissile());
    EXPECT_EQ(mission.radioMessages.size(), 1u) << "called out once";

    // It ends; the player's next missile is made where it was.
    std::destroy_at(missile.get());
    std::construct_at(missile.get());
    aim();
    ASSERT_TRUE(ai.evadeMissile());
    EXPECT_EQ(mission.radioMessages.size(), 2u) << "a new missile, called out again";
}

// The ground attack watches the store it released until it ends: a store
// that ended, and another object made where it was, end the attack.
TEST_F(Fight, AGroundAttackIsNotFooledByANewObjectWhereItsStoreWas)
{
    Flyer& raider = own();
    raider.load(6, kEntityBomb, 4);
    Flyer& tank = other({0.0f, -3000.0f, -2000.0f}, kNorth, 0.0f, 255);
    tank.entity->targetByte = 2;
    raider.think();
    AIController& ai = raider.ai();
    OutputCapture quiet;
    ai.groundAttackStep(tank.actor.get());
    ASSERT_EQ(ai.groundAttack().attackTarget, tank.actor.get());

    // The release was asked for; the bomb leaves.
    AIControllerAccess::groundAttack(ai).attackPhase = 4;
    AIControllerAccess::groundAttack(ai).attackWeapon = raider.weapons.front().get();
    AIControllerAccess::groundAttack(ai).weaponsBeforeRelease.clear();
    AIControllerAccess::groundAttack(ai).releasedWeapon = 0;
    AIControllerAccess::groundAttack(ai).releaseWatch = 10;
    auto bomb = std::make_unique<GunSimulatedObject>();
    bomb->weapon = raider.weapons.front().get();
    GunSimulatedObject* at = bomb.get();
    raider.plane->weaponsInFlight.push_back(std::move(bomb));
    ai.groundAttackStep(tank.actor.get());
    ASSERT_EQ(ai.groundAttack().attackPhase, 4u) << "the bomb is seen leaving";
    ai.groundAttackStep(tank.actor.get());
    ASSERT_EQ(ai.groundAttack().attackPhase, 4u) << "and is still falling";

    // It ends, and another object (a round of nobody's weapon) is made where
    // it was.
    std::destroy_at(at);
    std::construct_at(at);
    ai.groundAttackStep(tank.actor.get());
    EXPECT_EQ(ai.groundAttack().attackPhase, 0u) << "the released bomb is gone: the attack ends";
    EXPECT_EQ(ai.groundAttack().attackTarget, nullptr);
}
