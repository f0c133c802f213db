// Camera records and programs come from the game data: whatever they hold,
// every camera the director builds from them must activate and tick without
// a crash or a hang, around a flying plane and a parked actor alike.
#include "engine/EventBus.h"
#include "mission/CameraViewRequest.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "formats/HXWorld.h"
#include "formats/MissionPart.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMissionActors.h"
#include "mission/TKProceduralCamera.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Posts the request and dispatches it at once, so the director has taken the new view before the
// first update tick that follows.
void request(EventBus& bus, const std::string& name, uint8_t kind, TKMissionActors* subject, TKMissionActors* target)
{
    bus.post(std::make_unique<CameraViewRequest>(18, name, kind, subject, target));
    bus.dispatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    // Built once per process and shared by every input, with no area. It sits 1000 up and moves
    // along -X at 200, so cameras that follow it have a moving subject.
    static const std::unique_ptr<TKJetpPlane> plane = [] {
        auto made = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, Vector3(0, 1000, 0));
        made->yaw = 900.0f;
        made->pitch = 100.0f;
        made->nose = Vector3(-1, 0, 0);
        made->velocity = Vector3(-200, 0, 0);
        return made;
    }();

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXWorld world;
    world.parse(bytes.data(), bytes.size());

    EventBus& bus = *EventBus::instance();
    HXEntity box;
    // Gives the player's part a size for cameras that frame or orbit it.
    box.setBoundingBox({-5, -2, -8, 5, 2, 8});
    MissionPart playerPart;
    playerPart.entity = &box;
    MissionPart groundPart;
    // The ground actor has a part but no plane: a parked actor, unlike the player.
    groundPart.position = Vector3(300, 0, -400);
    groundPart.heading = 270;
    TKMissionActors player;
    player.part = &playerPart;
    player.plane = plane.get();
    TKMissionActors ground;
    ground.part = &groundPart;
    {
        // Scoped so that the director and its cameras are destroyed before the bus is cleared
        // below.
        TKCameraDirector director;
        director.buildCameras(&world, &player);
        // Ticks cycle through these by t % 4: tick 0 steps 1/30, tick 1 zero, tick 2 half a
        // second, tick 3 two seconds.
        const float steps[] = {1.0f / 30.0f, 0.0f, 0.5f, 2.0f};
        for (size_t c = 0; c < director.cameras().size(); ++c) {
            const TKProceduralCamera& camera = *director.cameras()[c];
            // Odd cameras are asked for by name, with the ground actor as subject when c % 4 == 1
            // (cameras 1, 5, …) and no subject when it is 3. Even cameras are asked for by kind
            // alone, aimed at the ground actor.
            if (c % 2)
                request(bus, camera.name(), 0, c % 4 == 1 ? &ground : nullptr, &player);
            else
                request(bus, "", camera.kind(), nullptr, &ground);
            for (int t = 0; t < 40; ++t) {
                bus.post(std::make_unique<MissionUpdateEvent>(t, steps[t % 4], "", "", 255, 0, nullptr));
                bus.dispatch();
            }
        }
    }
    // Drops whatever is still queued, so no event reaches the next input.
    bus.clear();
    return 0;
}
