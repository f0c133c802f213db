// A furball: N computer-flown fighters against N, all armed with guns and
// engaging each other, flown by the running mission's own frame loop on the
// real flight model. Reports simulated seconds per wall second on one core,
// and the cost of one target selection as the number of planes grows.
#include <benchmark/benchmark.h>

#include "mission/AIController.h"
#include "support/FightMission.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vftest;

// The AI's diagnostic lines go to standard output; a benchmark throws them
// away instead of keeping them.
class Silence {
public:
    Silence()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 1);
        close(sink);
    }
    ~Silence()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_ = -1;
};

// N blue fighters in a line abreast, N red ones 3 km north of them flying
// south, at staggered heights: every pilot finds an enemy inside its radar
// range at once.
std::unique_ptr<FightMission> furball(int n)
{
    std::vector<Cast> cast;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < n; ++i) {
            Cast c = flyer((side ? "RED" : "BLUE") + std::to_string(i), "GUNNER", i * 400, side ? 3000 : 0,
                           static_cast<int16_t>(3000 + (i % 4) * 200), side ? 255 : 1);
            c.heading = side ? 180 : 0;
            c.goals = {4};
            c.attributes = kPlain;
            cast.push_back(c);
        }
    }
    return std::make_unique<FightMission>(cast, false);
}

// Each iteration flies the first 30 simulated seconds of a new furball
// (the fight thins out as planes are shot down; a fixed window keeps the
// sizes comparable). Making the mission is not timed.
constexpr int kSeconds = 30;

void BM_Furball(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int alive = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = furball(n);
        state.ResumeTiming();
        {
            Silence quiet;
            for (int frame = 0; frame < kSeconds * 30; ++frame) {
                m->timer->tick();
                m->mission->update();
            }
        }
        state.PauseTiming();
        alive = 0;
        for (TKMissionActors* a : m->mission->actors)
            if (a->ai && !a->destroyed) ++alive;
        m.reset();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds,
                                                            benchmark::Counter::kIsRate);
    state.counters["planes"] = 2.0 * n;
    state.counters["alive_after_30s"] = alive;
}

// One target selection by one pilot among 2N planes (the others' last
// choices left as they are): linear in the number of actors.
void BM_SelectTarget(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto m = furball(n);
    Silence quiet;
    for (int frame = 0; frame < 30; ++frame) {
        m->timer->tick();
        m->mission->update();
    }
    AIController& ai = *m->actor("BLUE0")->ai;
    for (auto _ : state) benchmark::DoNotOptimize(ai.selectTarget(false));
    state.counters["candidates"] = static_cast<double>(n);
}

} // namespace

BENCHMARK(BM_Furball)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectTarget)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
