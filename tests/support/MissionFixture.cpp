/*
 * Builds mission test worlds. MissionWorld collects the archive files (objects, pilot profiles,
 * the intelligence file, the world and missions) and a loose area PAK. MountedMission writes those
 * to a temporary directory, mounts the TRE archive, and sets the asset manager's folders to the
 * prefixes that missionFilePath and intelFilePath use. installSteppedTimer swaps the process-wide
 * timer for one whose frame length the test sets.
 */
#include "support/MissionFixture.h"

#include "data/AssetManager.h"
#include "support/AreaWriter.h"
#include "support/IffWriter.h"
#include "support/IntelWriter.h"
#include "support/MeshWriter.h"
#include "support/MountedData.h"
#include "support/ObjectWriter.h"
#include "support/ProfileWriter.h"
#include "support/TreWriter.h"
#include "support/WorldWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vftest {

SteppedFrameTimer& installSteppedTimer()
{
    auto timer = std::make_unique<SteppedFrameTimer>();
    SteppedFrameTimer& held = *timer;
    // The global Timer slot now owns the timer. The returned reference is valid only while that
    // slot keeps it.
    Timer::instance() = std::move(timer);
    return held;
}

std::string missionFilePath(const std::string& name)
{
    // A name "M1" gives ..\..\DATA\MISSIONS\M1.IFF, the same prefix missionsFolder is set to
    // below.
    return "..\\..\\DATA\\MISSIONS\\" + name + ".IFF";
}

std::string intelFilePath(const std::string& name)
{
    return "..\\..\\DATA\\INTEL\\" + name + ".IFF";
}

MountedMission::MountedMission(const std::vector<File>& files, const std::vector<File>& looseFiles)
{
    TreWriter tre;
    for (const File& file : files) tre.file(file.first, file.second);
    for (const File& file : looseFiles) dir.write(file.first, file.second);
    // The loose files are written into `dir` before the archive is mounted there under the name
    // "MISSION".
    mountArchive(dir, tre, "MISSION");
    AssetManager* assets = AssetManager::instance();
    // The folders are set on the process-wide manager, so they stay set for every later test in
    // the process.
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    assets->missionsFolder = "..\\..\\DATA\\MISSIONS\\";
    assets->intelFolder = "..\\..\\DATA\\INTEL\\";
}

namespace {

using objfile::objectPath;

Bytes cube(int colour, const Bytes& objt = {})
{
    return objfile::realFile(objfile::polyAppr(objfile::cubePoly(static_cast<uint8_t>(colour))), objt);
}

Bytes tank()
{
    // The tank's GRND form holds three chunks: DEST naming WRECK, DAMG 20 and TRGT 2.
    const Bytes grnd = IffWriter()
                           .chunk("DEST", objfile::dest("WRECK"))
                           .chunk("DAMG", Bytes{20})
                           .chunk("TRGT", Bytes{2})
                           .take();
    return cube(30, IffWriter().form("GRND", grnd).take());
}

Bytes pilot(const std::string& radioName, bool withAi)
{
    ProfileWriter writer;
    writer.version(1).info(1, "PILOT", radioName).speech(4).options({'d', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'x'});
    writer.messages({{0, "NEGATIVE"}, {1, "ROGER"}, {2, "FINE"}, {3, "HIT"}, {4, "BAD"}, {5, "GOING DOWN"}});
    // Only AI pilots get the ai block, the goal list {4} and the nine attribute bytes.
    if (withAi) writer.ai().goals({4}).attributes({8, 8, 8, 16, 12, 12, 12, 8, 8});
    return writer.build();
}

} // namespace

std::vector<uint8_t> flyingJetObject()
{
    return objfile::realFile(objfile::polyAppr(objfile::cubePoly(21)), objfile::flyingAircraftObjt("BOX", "WRECK"));
}

MissionWorld::MissionWorld(const std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>>& placements,
                           const std::vector<std::vector<uint8_t>>& meshes, const std::string& areaName,
                           const GroundShape& ground)
{
    // Each object is a cube of its own colour (JET 20, FLYER 21, TANK 30, WRECK 31, BOX 32, STRIP
    // 33). STRIP carries an empty RNWY form.
    files = {
        {objectPath("JET"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(20)),
                                              objfile::aircraftObjt("BOX", "WRECK", "BOX", {{-1, "BOX"}}))},
        {objectPath(kFlyingJet), flyingJetObject()},
        {objectPath("TANK"), tank()},
        {objectPath("WRECK"), cube(31)},
        {objectPath("BOX"), cube(32)},
        {objectPath("STRIP"), cube(33, IffWriter().form("RNWY", Bytes{}).take())},
        {intelFilePath("PLAYER"), pilot("PLAYER", false)},
        {intelFilePath("ALLY"), pilot("ALLY", true)},
        {intelFilePath("BANDIT"), pilot("BANDIT", true)},
        {"..\\..\\DATA\\INTEL\\INTEL.IFF", intelFile(IntelNumbers{})},
        {missionFilePath(kWorldName), WorldWriter().area(areaName).start("CHASE").build()},
    };
    std::vector<PlacementRecord> records;
    // Only the name and position are set from each tuple; every other record field keeps its zero
    // default.
    for (const auto& [object, x, y, altitude] : placements) {
        PlacementRecord record;
        record.name = object;
        record.x = x;
        record.y = y;
        record.altitude = altitude;
        records.push_back(record);
    }
    AreaWriter area;
    area.placements({placementList(records)});
    // With no meshes, area.meshes is never called and AreaWriter keeps its default.
    if (!meshes.empty()) area.meshes(meshes);
    if (ground) {
        // Where the area reader puts a vertex: block b in column b mod 18
        // and row b div 18 from (-180000, -180000), 20000 / side apart.
        area.vertices([ground](int level, int block, int row, int column) {
            // With a side of 20 the spacing is 1000. Block 19 is then column 1, row 1, so row 2,
            // column 3 lies at x = 20000 + 3000 - 180000 = -157000 and z = 20000 + 2000 - 180000 =
            // -158000.
            const float spacing = 20000.0f / static_cast<float>(AreaWriter::kSides[level]);
            const float x = static_cast<float>(20000 * (block % 18)) + static_cast<float>(column) * spacing - 180000.0f;
            const float z = static_cast<float>(20000 * (block / 18)) + static_cast<float>(row) * spacing - 180000.0f;
            AreaVertexRecord v;
            // The height is rounded to the nearest integer and clamped to the int16 range, so a
            // ground of 40000 stores 32767 rather than wrapping. The long bounds match lround's
            // type.
            v.height = static_cast<int16_t>(std::clamp(std::lround(ground(x, z)), -32768L, 32767L));
            return v;
        });
    }
    // The area goes into the loose files as "<areaName>.PAK", not into the TRE.
    looseFiles.push_back({areaName + ".PAK", area.build()});
}

MissionWorld& MissionWorld::mission(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // This appends to `files`, so it has to be called before `files` is passed to MountedMission.
    files.push_back({missionFilePath(name), bytes});
    return *this;
}

MissionWorld& MissionWorld::profile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    files.push_back({intelFilePath(name), bytes});
    return *this;
}

MissionPartRecord missionPart(uint8_t cast, const std::string& object, int32_t x, int32_t y, int16_t altitude,
                              uint8_t team)
{
    MissionPartRecord part;
    part.castWord = cast;
    part.objectName = object;
    part.x = x;
    part.y = y;
    part.altitude = altitude;
    // The team goes into parameters[2]; the other ten parameter bytes stay zero.
    part.parameters[2] = team;
    return part;
}

} // namespace vftest
