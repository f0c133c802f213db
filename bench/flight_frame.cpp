// One frame of a flight's picture on our side of the GL: the world pass with
// terrain and clouds at full view distance, the aircraft and ground objects
// within reach, the explosions and the 2D cockpit's composition, sent to a
// counting emitter. 2, 32 and 128 aircraft over 300 ground objects.
#include <benchmark/benchmark.h>

#include "cockpit/CockpitDisplay.h"
#include "engine/EventBus.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "sortie/TKVantor.h"
#include "support/CountingEmitter.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace vftest;

// The player and `aircraft` - 1 bandits in a ring 2 to 10 km around him, over
// 300 ground objects on a grid of 5 km.
std::unique_ptr<MountedMission> mountFlight(int aircraft)
{
    std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> objects;
    for (int i = 0; i < 300; ++i)
        objects.emplace_back(i % 2 ? "TANK" : "BOX", -50000 + (i % 20) * 5000, -50000 + (i / 20) * 5000, 0);
    MissionWorld world(objects, {}, "FLIGHT" + std::to_string(aircraft));
    std::vector<std::string> cast = {"PLAYER"};
    std::vector<MissionPartRecord> parts = {missionPart(0, "JET", 0, 0, 1000)};
    for (int i = 1; i < aircraft; ++i) {
        cast.push_back("BANDIT");
        const float angle = static_cast<float>(i) * 2.4f;
        const float distance = 2000.0f + static_cast<float>(i % 9) * 1000.0f;
        parts.push_back(missionPart(static_cast<uint8_t>(i), "JET", static_cast<int32_t>(std::cos(angle) * distance),
                                    static_cast<int32_t>(std::sin(angle) * distance),
                                    static_cast<int16_t>(1000 + (i % 5) * 200), 255));
    }
    world.mission("FLIGHT", MissionWriter()
                                .world(MissionWorld::kWorldName)
                                .areas({{'S', "ZONE", 0, 0, 0, 40000, 0, {0}, 0}})
                                .cast(cast)
                                .programs({{{165, 0}}})
                                .parts(parts)
                                .team({0})
                                .build());
    return std::make_unique<MountedMission>(world.files, world.looseFiles);
}

// The render pass alone (argument: the number of aircraft), then a whole
// frame of the flight (simulation, mission, picture).
void flightFrame(benchmark::State& state, bool whole)
{
    const int aircraft = static_cast<int>(state.range(0));
    const auto data = mountFlight(aircraft);
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    Timer::instance()->tick();
    CountingEmitter counter;
    SceneRenderer* renderer = SceneRenderer::instance();
    renderer->setEmitter(&counter);
    renderer->initialised = true;  // no GL: everything goes to the counter
    renderer->viewportWidth = 640;
    renderer->viewportHeight = 480;
    renderer->camera.setPerspective(45.0f, 640.0f / 480.0f, 1.5f, 1.2f * 160000.0f);
    renderer->maxViewDistance = 160000;
    renderer->cloudsEnabled = true;

    OutputCapture quiet;
    auto flight = std::make_unique<TKVantor>();
    flight->init();
    flight->setMission("FLIGHT.IFF");
    quiet.stop();
    if (!flight->mission || !flight->area || !flight->playerPlane) {
        state.SkipWithError("the flight did not load");
        return;
    }
    flight->area->generateClouds(HXArea::kMaxClouds - 1, HXArea::kCloudBaseAltitude);
    flight->cameraMode = 0;
    flight->lastViewId = flight->mission->cameraDirector ? flight->mission->cameraDirector->viewId() : 0;
    size_t drawnPlanes = 0;
    for (TKMissionActors* actor : flight->mission->actors) {
        actor->active = 1;
        if (actor->plane && !actor->isPlayer()) ++drawnPlanes;
    }
    for (int i = 0; i < 3; ++i) flight->runFrame();

    counter.vertices = 0;
    for (auto _ : state) {
        if (whole) {
            Timer::instance()->tick();
            flight->runFrame();
        } else {
            flight->renderFrame();
        }
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(counter.vertices) / static_cast<double>(state.iterations());
    state.counters["planes"] = static_cast<double>(drawnPlanes);
    state.counters["actors"] = static_cast<double>(flight->mission->actors.size());
    flight.reset();
    renderer->setEmitter(nullptr);
    renderer->initialised = false;
    EventBus::instance()->clear();
}

void BM_FlightPicture(benchmark::State& state)
{
    flightFrame(state, false);
}

void BM_FlightFrame(benchmark::State& state)
{
    flightFrame(state, true);
}

} // namespace

BENCHMARK(BM_FlightPicture)->Arg(2)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightFrame)->Arg(2)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
