#pragma once
#include "support/MissionWriter.h"
#include "support/TempDir.h"
#include "engine/Timer.h"

#include <cstdint>
#include <functional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// A timer whose next frame lasts whatever the test says.
class SteppedFrameTimer : public Timer {
public:
    void tick() override { recordFrame(nextDelta); }
    float nextDelta = 0.0f;
};

// Installs a stepped timer as the process-wide one and returns it.
SteppedFrameTimer& installSteppedTimer();

// Paths of the game's data folders.
std::string missionFilePath(const std::string& name);  // "<name>.IFF" in the missions folder
std::string intelFilePath(const std::string& name);    // "<name>.IFF" in the intelligence folder

// The files of a mission mounted for the mission code: one TRE archive of
// `files` (archive path, bytes) and the loose files (the terrain areas)
// beside it, with the asset manager's data folders set as the loading job
// sets them.
struct MountedMission {
    using File = std::pair<std::string, std::vector<uint8_t>>;
    TempDir dir;
    MountedMission(const std::vector<File>& files, const std::vector<File>& looseFiles);
};

// The height of the ground in metres at a world point (x, z), for areas
// that are not flat.
using GroundShape = std::function<float(float x, float z)>;

// A small world for mission tests: objects "JET" (an aircraft with 40 hit
// points), "TANK" (a ground target with 20 hit points and the wreck
// "WRECK"), "WRECK", "STRIP" (a runway) and "BOX" (a plain cube); pilot
// profiles "PLAYER" (no AI) and "ALLY" and "BANDIT" (AI, a goal list); the
// intelligence file; the world "FLATWRLD" over the area "FLAT.PAK", flat at
// height 0 unless `ground` shapes it (every vertex of every level takes its
// height there), whose placements the caller gives. The mission file is the
// caller's, under the missions folder as "<name>.IFF".
struct MissionWorld {
    std::vector<MountedMission::File> files;
    std::vector<MountedMission::File> looseFiles;

    static constexpr const char* kWorldName = "FLATWRLD";
    static constexpr const char* kAreaName = "FLAT";

    // `placements`: (object name, x, y of the file, altitude); `meshes`: the
    // area's overlay meshes (MeshWriter output). The asset manager keeps a
    // bare file it has read for the whole run: a process that mounts
    // several areas names each one differently (`areaName`).
    explicit MissionWorld(const std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>>& placements = {},
                          const std::vector<std::vector<uint8_t>>& meshes = {},
                          const std::string& areaName = kAreaName, const GroundShape& ground = {});
    MissionWorld& mission(const std::string& name, const std::vector<uint8_t>& bytes);
    MissionWorld& profile(const std::string& name, const std::vector<uint8_t>& bytes);
};

// An aircraft that flies well on the real flight model, for missions whose
// computer pilots fly (objfile::flyingAircraftObjt), exploding as "BOX".
std::vector<uint8_t> flyingJetObject();
inline constexpr const char* kFlyingJet = "FLYER";

// A part record of a mission for cast index `cast` made of `object`.
MissionPartRecord missionPart(uint8_t cast, const std::string& object, int32_t x = 0, int32_t y = 0,
                              int16_t altitude = 0, uint8_t team = 1);

} // namespace vftest
