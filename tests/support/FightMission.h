#pragma once
// Missions in which computer pilots fight, written as files and loaded by
// the running mission: armed fighters (gun, AIM-9M, MK-82, AGM-65), pilot
// profiles, the intelligence distances, and a frame loop at 30 frames a
// second that watches every aircraft stay finite and in the air. Used by
// the fight scenarios and the furball benchmark.
#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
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
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vftest {

inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr double kGunRange = 1200.0;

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

inline Bytes wdatBytes(const Wdat& w)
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

inline Bytes weaponFile(const std::string& form, const Wdat& w, int32_t mass, const Bytes& extra = {})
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
inline Bytes fighter(const std::vector<objfile::Weapon>& loadout, int32_t thrust = 100000, uint8_t pitchRate = 15)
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

inline Bytes profile(const std::string& name, const std::vector<uint8_t>& goals, const std::vector<uint8_t>& attributes)
{
    return ProfileWriter().version(1).info(1, "PILOT", name).speech(4).ai().goals(goals).attributes(attributes).build();
}

// fireDiscipline, courage, radio, loyalty, skill, bombing, gunnery, -, judgement
inline const std::vector<uint8_t> kAce{12, 15, 15, 8, 14, 15, 15, 8, 8};
inline const std::vector<uint8_t> kPlain{8, 8, 15, 8, 8, 8, 8, 8, 8};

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

inline Cast flyer(const std::string& name, const std::string& object, int32_t x, int32_t y, int16_t altitude, uint8_t team)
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

// The player of these missions unless the cast names one: unarmed, parked
// on the ground far away.
inline Cast parkedPlayer()
{
    return flyer("PLAYER", "UNARMED", 60000, 60000, 0, 1);
}

// Rolling hills: ridges and valleys from 0 to 900 m whose sides slope at
// up to 17 degrees between the area's vertices (1 km apart), in every
// direction, with no two ridges alike along a line.
inline float rollingHills(float x, float z)
{
    const float a = std::sin(x / 760.0f + 0.7f * std::sin(z / 4100.0f));
    const float b = std::sin(z / 860.0f + 0.6f * std::sin(x / 3700.0f));
    return 450.0f + 225.0f * (a + b);
}

// A mission of these cast members (the player first: a cast member named
// PLAYER places its aircraft, else it is the parked player) over flat
// ground unless `ground` shapes it, with the ground objects `placements`,
// missiles allowed or not, and object files of the test's own (`objects`,
// archive path and bytes) beside the standard ones.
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
                 bool zeroIntel = false, const std::vector<MountedMission::File>& objects = {},
                 const GroundShape& ground = {})
        : world(placements, {}, nextAreaName(), ground)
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
        // A rocket pod (its rockets on its own list) and a runway bomb.
        Wdat rocket;
        rocket.damage = 40;
        rocket.radius = 10;
        rocket.releaseClass = 13;
        rocket.id = 13;
        rocket.reach = 4000;
        world.files.push_back({objectPath("ROCKET"), weaponFile("MISS", rocket, 10)});
        Wdat pod;
        pod.releaseClass = 10;
        pod.id = 4;
        pod.reach = 0;
        world.files.push_back({objectPath("POD"), weaponFile("PODR", pod, 300, objfile::podData("ROCKET", 19))});
        Wdat durandal = mk82;
        durandal.id = 7;
        world.files.push_back(
            {objectPath("DURANDAL"), weaponFile("BOMB", durandal, 200, objfile::bombData(0, 0))});
        world.files.push_back({objectPath("GUNNER"), fighter({{500, "GUN"}}, 150000)});
        world.files.push_back({objectPath("PODDER"), fighter({{2, "POD"}}, 150000)});
        world.files.push_back({objectPath("DURANDER"), fighter({{4, "DURANDAL"}}, 150000)});
        world.files.push_back({objectPath("SHOOTER"), fighter({{4, "AIM9M"}}, 150000)});
        world.files.push_back({objectPath("TWOSHOT"), fighter({{2, "AIM9M"}}, 150000)});
        world.files.push_back({objectPath("BOMBER"), fighter({{4, "MK82"}}, 150000)});
        world.files.push_back({objectPath("STRIKER"), fighter({{2, "AGM65"}}, 150000)});
        world.files.push_back({objectPath("UNARMED"), fighter({})});
        // Stores whose objects carry no weapon data, or do not exist.
        world.files.push_back({objectPath("BLANK"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(41)),
                                                                      IffWriter().form("MISS", IffWriter()).take())});
        world.files.push_back({objectPath("NODATA"), fighter({{4, "BLANK"}, {2, "NOFILE"}}, 150000)});
        world.files.push_back({objectPath("AGILE"), fighter({}, 150000, 60)});
        for (const MountedMission::File& object : objects) world.files.push_back(object);

        std::vector<std::string> names{"PLAYER"};
        const Cast player = parkedPlayer();
        MissionPartRecord playerPart = missionPart(0, player.object, player.x, player.y, player.altitude, player.team);
        playerPart.heading = player.heading;
        std::vector<MissionPartRecord> parts{playerPart};
        std::vector<MissionScriptPairs> programs;
        for (const Cast& c : cast) {
            // A cast member named PLAYER places the player's aircraft.
            if (c.name == "PLAYER") {
                parts[0] = missionPart(0, c.object, c.x, c.y, c.altitude, c.team);
                parts[0].heading = c.heading;
                continue;
            }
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


} // namespace vftest
