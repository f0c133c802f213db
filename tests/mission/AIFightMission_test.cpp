#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/TKPlane.h"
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

constexpr float kFrame = 1.0f / 30.0f;
constexpr double kGunRange = 1200.0;

// A weapon data record (22 bytes) with every field given.
struct Wdat {
    int16_t damage = 10;
    int16_t radius = 5;
    uint8_t releaseClass = 8;
    uint8_t id = 12;
    uint8_t decoy = 0;
    uint8_t launch = 0;
    uint8_t seeker = 0;
    int32_t reach = 200;  // the motor-out distance (tracers: a tenth of their life)
    uint8_t cone = 0;
    int32_t guidedRange = 0;
    double reload = 0.0;
};

Bytes wdatBytes(const Wdat& w)
{
    return ByteWriter()
        .i16le(w.damage)
        .i16le(w.radius)
        .u8(w.releaseClass)
        .u8(w.id)
        .u8(w.decoy)
        .u8(w.launch)
        .u8(w.seeker)
        .i32le(w.reach)
        .u8(w.cone)
        .i32le(w.guidedRange)
        .i32le(fixed24_8(w.reload))
        .take();
}

Bytes weaponFile(const std::string& form, const Wdat& w, int32_t mass, const Bytes& extra = {})
{
    using namespace objfile;
    IffWriter body;
    body.chunk("WDAT", wdatBytes(w));
    if (!extra.empty()) body.chunk("DATA", extra);
    IffWriter dynamics;
    dynamics.chunk("DYNM", dynm(mass));
    if (form == "MISS") dynamics.chunk("MISS", missData(700, 40));
    body.form("DYNM", dynamics);
    return realFile(polyAppr(cubePoly(40)), IffWriter().form(form, body).take());
}

// The fighter of these missions: the flight model of the mission kit's
// flying jet (the armed ones with half as much thrust again), class 8, nine stations (the gun, then mirrored pairs), and
// the given loadout (count, weapon object name).
Bytes fighter(const std::vector<objfile::Weapon>& loadout, int32_t thrust = 100000, uint8_t pitchRate = 15)
{
    using namespace objfile;
    JdynValues jdyn;
    jdyn.pitchRateLimit = pitchRate;
    if (pitchRate > 15) {
        jdyn.rateLimit = 180.0;
        jdyn.maxTurnRate = 180.0;
        jdyn.liftGain = 6.0;
    }
    if (pitchRate <= 15) jdyn.liftGain = 1.0;
    jdyn.fuelFlow = 0.0;
    jdyn.maxSpeed = 300;
    jdyn.minSpeed = 60;
    jdyn.cornerSpeed = 200;
    IffWriter dynamics;
    dynamics.chunk("DYNM", dynm(9000))
        .chunk("STBL", fixedValue(2.0))
        .chunk("ATMO", fixedValue(3.0))
        .chunk("THRS", thrsShort(thrust, 179, 128, 231))
        .chunk("JDYN", jdynValues(jdyn));
    std::vector<Point> points;
    const uint8_t kinds[] = {0, 4, 1, 2, 3, 3, 2, 1, 4};
    for (int i = 0; i < 9; ++i) points.push_back({kinds[i], 100 * i, -20, 7});
    IffWriter weap;
    weap.chunk("WPNS", wpns(loadout))
        .chunk("HPTS", hpts(points))
        .form("DAMG", damageTable({sysm(100, {{30, "ENGINE", "FUSELAGE"}, {12, "FLAPS", "RWING"}})}));
    IffWriter jetp;
    jetp.chunk("EXPL", expl("BOX", 5, 6))
        .chunk("DEST", dest("WRECK"))
        .chunk("JINF", jinf(8))
        .chunk("DAMG", Bytes{40})
        .chunk("SIGN", Bytes{100, 100, 100})
        .chunk("TRGT", Bytes{1})
        .form("DYNM", dynamics)
        .form("WEAP", weap);
    return realFile(polyAppr(cubePoly(21)), IffWriter().form("JETP", jetp).take());
}

Bytes profile(const std::string& name, const std::vector<uint8_t>& goals, const std::vector<uint8_t>& attributes)
{
    return ProfileWriter().version(1).info(1, "PILOT", name).speech(4).ai().goals(goals).attributes(attributes).build();
}

// fireDiscipline, courage, radio, loyalty, skill, bombing, gunnery, -, judgement
const std::vector<uint8_t> kAce{12, 15, 15, 8, 14, 15, 15, 8, 8};
const std::vector<uint8_t> kPlain{8, 8, 15, 8, 8, 8, 8, 8, 8};

struct Cast {
    std::string name;
    std::string object;
    int32_t x = 0, y = 0;
    int16_t altitude = 0;
    uint8_t team = 1;
    uint16_t heading = 0;
    std::vector<uint8_t> goals{2};
    std::vector<uint8_t> attributes = kPlain;
    MissionScriptPairs orders;
};

Cast flyer(const std::string& name, const std::string& object, int32_t x, int32_t y, int16_t altitude, uint8_t team)
{
    Cast c;
    c.name = name;
    c.object = object;
    c.x = x;
    c.y = y;
    c.altitude = altitude;
    c.team = team;
    return c;
}

// A mission of these cast members (the player first, parked on the ground
// far away unless placed otherwise) over flat ground, with the ground
// objects `placements` and missiles allowed or not.
class FightMission {
    // The asset manager keeps an area file it has read for the whole run:
    // each mission of the process flies over an area of its own name.
    static std::string nextAreaName()
    {
        static int made = 0;
        return "FIGHT" + std::to_string(made++);
    }

public:
    FightMission(const std::vector<Cast>& cast, bool missiles,
                 const std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>>& placements = {},
                 bool zeroIntel = false)
        : world(placements, {}, nextAreaName())
    {
        EventBus::instance()->clear();
        timer = &installSteppedTimer();
        timer->nextDelta = kFrame;
        IntelNumbers n;
        n.scaleValue = fixed24_8(kGunRange);
        n.integerValues = {5000, 20000, 300, 4000, 8000, 3000};
        n.flagByte = missiles ? 1 : 0;
        if (zeroIntel) n = IntelNumbers{};
        for (auto& file : world.files)
            if (file.first == "..\\..\\DATA\\INTEL\\INTEL.IFF") file.second = intelFile(n);

        using objfile::objectPath;
        Wdat gun;
        world.files.push_back({objectPath("GUN"), weaponFile("TRCR", gun, 1)});
        Wdat aim9;
        aim9.damage = 60;
        aim9.radius = 10;
        aim9.releaseClass = 13;
        aim9.id = 1;
        aim9.decoy = 2;
        aim9.launch = 1;
        aim9.seeker = 2;
        aim9.reach = 6000;
        aim9.cone = 30;
        aim9.guidedRange = 8000;
        world.files.push_back({objectPath("AIM9M"), weaponFile("MISS", aim9, 85)});
        Wdat mk82;
        mk82.damage = 100;
        mk82.radius = 60;
        mk82.releaseClass = 13;
        mk82.id = 6;
        mk82.reach = 0;
        world.files.push_back({objectPath("MK82"), weaponFile("BOMB", mk82, 230, objfile::bombData(0, 0))});
        Wdat agm;
        agm.damage = 100;
        agm.radius = 20;
        agm.releaseClass = 13;
        agm.id = 3;
        agm.launch = 0;
        agm.seeker = 5;
        agm.reach = 12000;
        agm.cone = 60;
        agm.guidedRange = 6000;
        world.files.push_back({objectPath("AGM65"), weaponFile("MISS", agm, 200)});
        world.files.push_back({objectPath("GUNNER"), fighter({{500, "GUN"}}, 150000)});
        world.files.push_back({objectPath("SHOOTER"), fighter({{4, "AIM9M"}}, 150000)});
        world.files.push_back({objectPath("BOMBER"), fighter({{4, "MK82"}}, 150000)});
        world.files.push_back({objectPath("STRIKER"), fighter({{2, "AGM65"}}, 150000)});
        world.files.push_back({objectPath("UNARMED"), fighter({})});
        // Stores whose objects carry no weapon data, or do not exist.
        world.files.push_back({objectPath("BLANK"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(41)),
                                                                      IffWriter().form("MISS", IffWriter()).take())});
        world.files.push_back({objectPath("NODATA"), fighter({{4, "BLANK"}, {2, "NOFILE"}}, 150000)});
        world.files.push_back({objectPath("AGILE"), fighter({}, 150000, 60)});

        std::vector<std::string> names{"PLAYER"};
        std::vector<MissionPartRecord> parts{missionPart(0, "UNARMED", 60000, 60000, 0, 1)};
        std::vector<MissionScriptPairs> programs;
        for (const Cast& c : cast) {
            const uint8_t index = static_cast<uint8_t>(names.size());
            names.push_back(c.name);
            MissionPartRecord part = missionPart(index, c.object, c.x, c.y, c.altitude, c.team);
            part.heading = c.heading;
            if (!c.orders.empty()) {
                part.programs[1] = static_cast<uint16_t>(programs.size());
                programs.push_back(c.orders);
            }
            parts.push_back(part);
            const std::string path = intelFilePath(c.name);
            world.files.erase(std::remove_if(world.files.begin(), world.files.end(),
                                             [&](const MountedMission::File& f) { return f.first == path; }),
                              world.files.end());
            world.profile(c.name, profile(c.name, c.goals, c.attributes));
        }
        // The player's start-up brings every cast member into the flight.
        MissionScriptPairs activation;
        for (size_t i = 1; i < names.size(); ++i) activation.push_back({144, static_cast<uint8_t>(i)});
        parts[0].programs[0] = static_cast<uint16_t>(programs.size());
        programs.push_back(activation);
        MissionWriter writer;
        writer.world(MissionWorld::kWorldName).cast(names).parts(parts);
        writer.programs(programs);
        world.mission("FIGHT", writer.build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("FIGHT.IFF");
        mission->random.seed(1234);
    }
    ~FightMission()
    {
        mission.reset();
        EventBus::instance()->clear();
        Timer::instance().reset();
    }

    TKMissionActors* actor(const std::string& name) const
    {
        for (TKMissionActors* a : mission->actors)
            if (a->name == name) return a;
        return nullptr;
    }
    TKMissionActors* groundTarget() const
    {
        for (TKMissionActors* a : mission->actors)
            if (!a->plane && a->part && a->part->entity && a->part->entity->targetByte == 2) return a;
        return nullptr;
    }

    // Runs frames until `done` answers true or the time is up; every frame
    // every aircraft must be finite and the flying ones above the ground.
    // Returns the frames run.
    int run(float seconds, const std::function<bool()>& done = {})
    {
        const int frames = static_cast<int>(seconds * 30.0f);
        OutputCapture capture;
        int i = 0;
        for (; i < frames; ++i) {
            timer->tick();
            mission->update();
            for (TKMissionActors* a : mission->actors) {
                if (!a->plane) continue;
                const TKPlane& p = *a->plane;
                if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
                    !std::isfinite(p.velocity.x) || !std::isfinite(p.velocity.y) || !std::isfinite(p.velocity.z))
                    nonFinite = true;
                if (a->ai && !a->destroyed && !p.onGround) lowest = std::min(lowest, p.position.y - p.groundHeight);
            }
            if (perFrame) perFrame();
            if (done && done()) break;
        }
        capture.stop();
        log += capture.out();
        return i;
    }

    MissionWorld world;
    std::unique_ptr<MountedMission> data;
    SteppedFrameTimer* timer = nullptr;
    std::unique_ptr<TKMission> mission;
    std::string log;
    std::function<void()> perFrame;
    bool nonFinite = false;
    float lowest = 1e9f;
};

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
