// The running mission with 2 to 128 computer-flown aircraft: every frame
// the bus dispatch runs each actor's frame (plane simulated, autopilot
// updated) and, 25 times a simulated second, each pilot's AI step. Half the
// pilots fly way points, half wander; two sides, so that the morale counts
// and the sites' target searches see enemies. The figure that matters is
// "x_realtime": simulated seconds flown per second of one core.
#include <benchmark/benchmark.h>

#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vftest;

constexpr int kFps = 30;

std::vector<uint8_t> roamer()
{
    return ProfileWriter()
        .version(1)
        .info(1, "PILOT", "PILOT")
        .speech(4)
        .messages({{1, "ROGER"}})
        .ai()
        .goals({2, 3})
        .attributes({8, 8, 8, 8, 10, 10, 10, 8, 8})
        .build();
}

// The player and `count` pilots on a grid 3 km apart, 2000 to 3500 m up;
// every other pilot is ordered to a way point 40 km away, the rest wander.
std::unique_ptr<MountedMission> mountMission(int count)
{
    MissionPartRecord player = missionPart(0, "JET", 0, -20000, 3000);
    player.programs = {255, 255, 255, 0};
    std::vector<MissionPartRecord> parts = {player};
    std::vector<std::string> cast = {"PLAYER"};
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> programs = {{{128, 0}}, {{165, 0}, {9, 1}}, {}};
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<uint8_t>(i + 1);
        MissionPartRecord pilot = missionPart(id, kFlyingJet, (i % 12) * 3000, (i / 12) * 3000,
                                              static_cast<int16_t>(2000 + (i % 4) * 500), i % 2 ? 255 : 1);
        pilot.programs = {255, static_cast<uint8_t>(i % 2 ? 2 : 1), 255, 255};
        programs.front().push_back({144, id});
        parts.push_back(pilot);
        cast.push_back("ROAM" + std::to_string(i));
    }
    MissionWorld world({}, {}, "AIAREA" + std::to_string(count));
    for (int i = 0; i < count; ++i) world.profile("ROAM" + std::to_string(i), roamer());
    MissionSpotRecord wayPoint;
    wayPoint.x = 20000;
    wayPoint.y = 40000;
    wayPoint.altitude = 3000;
    MissionSpotRecord along;
    along.y = 250;
    world.mission("AIBENCH", MissionWriter()
                                 .world(MissionWorld::kWorldName)
                                 .spots({wayPoint, along})
                                 .cast(cast)
                                 .programs(programs)
                                 .parts(parts)
                                 .build());
    return std::make_unique<MountedMission>(world.files, world.looseFiles);
}

void BM_MissionWithAiAircraft(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    EventBus::instance()->clear();
    const auto data = mountMission(count);
    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 1.0f / kFps;
    OutputCapture quiet;
    auto mission = std::make_unique<TKMission>("AIBENCH.IFF");
    mission->random.seed(1);
    // The first second: everybody activated and under way.
    for (int i = 0; i < kFps; ++i) {
        timer.tick();
        mission->update();
    }
    int64_t frames = 0;
    for (auto _ : state) {
        timer.tick();
        mission->update();
        ++frames;
    }
    quiet.stop();
    int flying = 0;
    for (const TKMissionActors* actor : mission->actors) flying += actor->pilot && actor->active && !actor->destroyed;
    state.counters["aircraft"] = flying;
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / kFps, benchmark::Counter::kIsRate);
    mission.reset();
    EventBus::instance()->clear();
    Timer::instance().reset();
}

} // namespace

BENCHMARK(BM_MissionWithAiAircraft)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
