// Mission scripts come from the game data: any mission file's programs, run
// for actors made from its parts, and its scenes idled and activated, must
// end, and stay inside the mission's flags, scenes, parts, programs and
// actors, whatever the opcodes, arguments, labels and sub-program calls say.
#include "engine/EventBus.h"
#include "mission/MissionEventSceneActivated.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/Explosion.h"
#include "formats/HXMission.h"
#include "mission/MissionProgram.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionScene.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Enough of each to reach every path while keeping one input quick.
constexpr size_t kMaxActors = 8;
constexpr size_t kMaxPrograms = 16;
constexpr size_t kMaxScenes = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // No archive holds the file, so the mission loads nothing (and says so
    // once); each input's mission record and the actors its scripts work on
    // are made here, and dropped by the next input.
    static TKMission mission("FUZZ.IFF");
    mission.unload();
    mission.registers.clear();
    mission.explosions.clear();
    mission.radioMessages.clear();
    mission.sceneTimer = 0.0f;

    const std::vector<uint8_t> bytes(data, data + size);
    mission.missionData = std::make_unique<HXMission>();
    HXMission& file = *mission.missionData;
    file.parse(bytes.data(), bytes.size());

    for (const std::unique_ptr<MissionPart>& part : file.parts) {
        if (mission.actors.size() == kMaxActors) break;
        TKMissionActors* actor = mission.adoptActor(std::make_unique<TKMissionActors>());
        actor->mission = &mission;
        actor->part = part.get();
        actor->actorId = part->castIndex;
        actor->initProgram = MissionProgram::programWords(&file, part->programs[0]);
        actor->ordersProgram = MissionProgram::programWords(&file, part->programs[1]);
        actor->onDestroyProgram = MissionProgram::programWords(&file, part->programs[2]);
    }
    if (!mission.actors.empty()) mission.player = mission.actors.front();
    for (size_t s = 0; s < file.scenes.size() && s < kMaxScenes; ++s)
        mission.scenes.push_back(std::make_unique<TKMissionScene>(&mission, file.scenes[s].get()));

    for (size_t p = 0; p < file.scripts.size() && p < kMaxPrograms; ++p) {
        const std::vector<uint32_t> words = MissionProgram::programWords(&file, p);
        MissionProgram::runOnce(nullptr, words, &mission, static_cast<uint8_t>(p));
        for (TKMissionActors* actor : mission.actors)
            MissionProgram::runOnce(actor, words, &mission, static_cast<uint8_t>(p), p % 2 == 1);
    }

    // A few frames: every area id the scenes may name nearby, every scene
    // activated, whatever its state.
    EventBus* bus = EventBus::instance();
    for (int frame = 0; frame < 4; ++frame) {
        bus->post(std::make_unique<MissionUpdateEvent>(frame, 0.1f, std::string(), std::string(),
                                                       static_cast<uint8_t>(frame), 0, &mission));
        for (size_t s = 0; s < mission.scenes.size(); ++s)
            bus->post(std::make_unique<MissionEventSceneActivated>(file.scenes[s].get(), &mission));
        bus->dispatch();
    }
    return 0;
}
