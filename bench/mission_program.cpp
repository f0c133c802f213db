// Mission scripts: words looked at per second by one run of a typical orders
// program (a wait, a branch over an order with a second spot, flag
// arithmetic), and of a program of N words calling a sub-program, for the
// actor of a loaded mission. Scripts run once per frame per active actor.
#include <benchmark/benchmark.h>

#include "mission/MissionProgram.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"

#include <memory>
#include <vector>

namespace {

using namespace vftest;

uint32_t w(uint8_t opcode, uint16_t argument = 0)
{
    return TKMissionActors::scriptWord(opcode, argument);
}

struct Scripted {
    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;

    Scripted()
    {
        MissionWorld world;
        world.mission("BENCH", MissionWriter()
                                   .world(MissionWorld::kWorldName)
                                   .flags(std::vector<uint16_t>(16, 0))
                                   .spots({{0xFFFF, 0, 0, 0, 500, 0}, {0xFFFF, 0, 100, 100, 500, 0}})
                                   .cast({"PLAYER", "ALLY"})
                                   .parts({missionPart(0, "JET", 0, 0, 1000), missionPart(1, "JET", 300, 0, 1000)})
                                   .programs({{{85, 3}, {17, 3}, {64, 100}, {75, 1}, {8, 1}}})
                                   .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("BENCH.IFF");
        installSteppedTimer().nextDelta = 1.0f / 30.0f;
        Timer::instance()->tick();
    }
};

void BM_OrdersProgram(benchmark::State& state)
{
    Scripted scripted;
    TKMissionActors* ally = scripted.mission->actors[1];
    const std::vector<uint32_t> words = {w(160, 30), w(70, 9),  w(17, 1), w(64, 3),  w(72, 8), w(165, 0), w(9, 1),
                                         w(70, 9),   w(85, 1),  w(8, 8),  w(162, 1), w(8, 9),  w(16, 1),  w(20, 0)};
    for (auto _ : state) benchmark::DoNotOptimize(MissionProgram::runOnce(ally, words, scripted.mission.get(), 1));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}

void BM_FlagProgramWithSubProgram(benchmark::State& state)
{
    Scripted scripted;
    TKMissionActors* ally = scripted.mission->actors[1];
    std::vector<uint32_t> words;
    for (int i = 0; i < state.range(0); ++i) words.push_back(i % 8 == 7 ? w(2, 0) : w(85, static_cast<uint16_t>(1 + i % 4)));
    for (auto _ : state) MissionProgram::runOnce(ally, words, scripted.mission.get(), 1);
    // Every eighth word runs the five words of program 0.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(0) / 8 * 5));
}

} // namespace

BENCHMARK(BM_OrdersProgram);
BENCHMARK(BM_FlagProgramWithSubProgram)->Arg(64)->Arg(1024);
