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
// The mission's own pattern: every subscriber (an actor) handles the frame's
// one MissionUpdateEvent and tests each message's type, among AI steps it
// does not handle. `kinded` subscribes for MissionUpdateEvent alone, so the
// AI steps never reach the subscribers.
static void runActorsFrame(benchmark::State& state, bool kinded)
{
    const int messages = static_cast<int>(state.range(0));
    const int subscribers = static_cast<int>(state.range(1));
    EventBus bus;
    long handled = 0;
    auto handler = [&handled](const EventMessage& m) {
        if (dynamic_cast<const MissionUpdateEvent*>(&m)) ++handled;
    };
    for (int i = 0; i < subscribers; ++i) {
        if (kinded)
            bus.subscribe<MissionUpdateEvent>(handler);
        else
            bus.subscribe(handler);
    }
    for (auto _ : state) {
        bus.post(std::make_unique<MissionUpdateEvent>());
        for (int i = 1; i < messages; ++i) bus.post(std::make_unique<AIRefreshEvent>(nullptr));
        bus.dispatch();
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * messages * subscribers);
}

static void BM_DispatchFrameActorsEveryMessage(benchmark::State& state)
{
    runActorsFrame(state, false);
}

static void BM_DispatchFrameActorsKinded(benchmark::State& state)
{
    runActorsFrame(state, true);
}

BENCHMARK(BM_DispatchFrame)->Args({1, 50})->Args({26, 50})->Args({50, 50})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchFrameActorsEveryMessage)->Args({26, 50})->Args({26, 300})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchFrameActorsKinded)->Args({26, 50})->Args({26, 300})->Unit(benchmark::kMicrosecond);
