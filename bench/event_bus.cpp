// One mission frame's worth of bus traffic: a batch of messages delivered to
// every subscriber, each of which tests the message's type as the real
// subscribers do.
#include <benchmark/benchmark.h>

#include "mission/AIRefreshEvent.h"
#include "engine/EventBus.h"
#include "mission/MissionUpdateEvent.h"

#include <memory>

static void BM_DispatchFrame(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    const int subscribers = static_cast<int>(state.range(1));
    EventBus bus;
    long handled = 0;
    for (int i = 0; i < subscribers; ++i) {
        bus.subscribe([&handled](const EventMessage& m) {
            if (dynamic_cast<const AIRefreshEvent*>(&m)) ++handled;
        });
    }
    for (auto _ : state) {
        bus.post(std::make_unique<MissionUpdateEvent>());
        for (int i = 1; i < messages; ++i) bus.post(std::make_unique<AIRefreshEvent>(nullptr));
        bus.dispatch();
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * messages * subscribers);
}
BENCHMARK(BM_DispatchFrame)->Args({1, 50})->Args({26, 50})->Args({50, 50})->Unit(benchmark::kMicrosecond);
