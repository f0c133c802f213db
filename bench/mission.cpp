// The running mission: its load (objects, profiles, terrain, one actor per
// cast member and placed ground object) and its frame (the bus dispatch that
// runs every actor's frame, then the frame's update, AI steps and scene
// activations), with 30 to 300 ground objects placed over the area.
#include <benchmark/benchmark.h>

#include "engine/EventBus.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace vftest;

// A mission of a player, an ally and a bandit over `placements` ground
// objects on a grid, written and mounted once per benchmark run.
std::unique_ptr<MountedMission> mountMission(int placements)
{
    std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> objects;
    for (int i = 0; i < placements; ++i)
        objects.emplace_back(i % 2 ? "TANK" : "BOX", -50000 + (i % 20) * 5000, -50000 + (i / 20) * 5000, 0);
    MissionWorld world(objects, {}, "AREA" + std::to_string(placements));
    world.mission("BENCH", MissionWriter()
                               .world(MissionWorld::kWorldName)
                               .areas({{'S', "ZONE", 0, 0, 0, 40000, 0, {0}, 0}})
                               .cast({"PLAYER", "ALLY", "BANDIT"})
                               .programs({{{165, 0}}})
                               .parts({missionPart(0, "JET", 0, 0, 1000), missionPart(1, "JET", 300, 0, 1000),
                                       missionPart(2, "JET", 9000, 9000, 3000, 255)})
                               .team({0, 1})
                               .build());
    return std::make_unique<MountedMission>(world.files, world.looseFiles);
}

void BM_MissionLoad(benchmark::State& state)
{
    const auto data = mountMission(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OutputCapture quiet;
        auto mission = std::make_unique<TKMission>("BENCH.IFF");
        benchmark::DoNotOptimize(mission->actors.data());
        mission.reset();
    }
}

void BM_MissionFrame(benchmark::State& state)
{
    const auto data = mountMission(static_cast<int>(state.range(0)));
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    Timer::instance()->tick();
    OutputCapture quiet;
    auto mission = std::make_unique<TKMission>("BENCH.IFF");
    // The ally and the bandit fly, and their autopilots log as they go.
    for (TKMissionActors* actor : mission->actors) {
        actor->active = 1;
        actor->ordersProgram = {TKMissionActors::scriptWord(165, 0)};
        actor->target = mission->player;
    }
    for (auto _ : state) {
        mission->update();
        benchmark::ClobberMemory();
    }
    quiet.stop();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mission->actors.size()));
    state.counters["actors"] = static_cast<double>(mission->actors.size());
    mission.reset();
    EventBus::instance()->clear();
}

} // namespace

BENCHMARK(BM_MissionLoad)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrame)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
