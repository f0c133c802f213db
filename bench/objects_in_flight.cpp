// Every object in flight tests every actor of the mission each step, so the
// cost grows with rounds times actors. R gun rounds (or guided missiles) fly
// past A actors spread over 30 km, none of them hit; every iteration is one
// step of every object, so items per second are object-steps per second.
#include <benchmark/benchmark.h>

#include "engine/EventBus.h"
#include "flight/GunSimulatedObject.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/OutputCapture.h"

#include <memory>
#include <vector>

namespace {

struct Field {
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<MissionPart>> parts;
    std::unique_ptr<HXEntity> weapon = std::make_unique<HXEntity>();

    explicit Field(int actors)
    {
        vftest::OutputCapture quiet;
        mission = std::make_unique<TKMission>("NOSUCH.IFF");
        weapon->kind = kEntityTracer;
        weapon->weaponData = std::make_unique<WdatRecord>();
        weapon->weaponData->long9 = 1000000;
        weapon->missileData = std::make_unique<MissileData>();
        weapon->missileData->firstValue = 900;
        for (int i = 0; i < actors; ++i) {
            auto part = std::make_unique<MissionPart>();
            // Spreads actors over x and z in [-15000, 14999] at height 200; for example i = 3
            // gives x = 23757 - 15000 = 8757, and i = 1 gives z = 14729 - 15000 = -271.
            part->position = {static_cast<float>((i * 7919) % 30000 - 15000), 200.0f,
                              static_cast<float>((i * 104729) % 30000 - 15000)};
            // The mission owns each actor through adoptActor, while the actor's part pointer
            // refers into parts, which Field keeps alive.
            TKMissionActors* actor = mission->adoptActor(std::make_unique<TKMissionActors>());
            actor->team = 2;
            actor->part = part.get();
            actor->mission = mission.get();
            parts.push_back(std::move(part));
        }
    }
    // The mission is released before the implicit member destruction runs, so actors are gone
    // before parts and weapon, which they point at, are destroyed.
    ~Field()
    {
        mission.reset();
        // Clears the EventBus singleton so that events from one Field do not carry into the next
        // benchmark run.
        EventBus::instance()->clear();
    }
};

template <class Object>
void runObjects(benchmark::State& state, bool guided)
{
    // Argument 0 is the number of objects and argument 1 the number of actors; for example {64,
    // 100} runs 64 rounds past 100 actors.
    const int rounds = static_cast<int>(state.range(0));
    Field field(static_cast<int>(state.range(1)));
    std::vector<std::unique_ptr<TKSimulatedObject>> objects;
    for (int i = 0; i < rounds; ++i) {
        auto o = std::make_unique<Object>();
        // Every object shares the one weapon record that Field owns.
        o->weapon = field.weapon.get();
        o->mission = field.mission.get();
        o->guided = guided;
        // front() needs at least one actor, and every registered case has 100 or 300.
        if (guided) o->target = field.mission->actors.front();
        objects.push_back(std::move(o));
    }
    const auto reset = [&] {
        for (size_t i = 0; i < objects.size(); ++i) {
            // Objects start 20000 up and 20000 along z, offset by their index along x, with
            // velocity along z only.
            objects[i]->position = {static_cast<float>(i), 20000.0f, 20000.0f};
            objects[i]->velocity = {0.0f, 0.0f, guided ? -10.0f : -300.0f};
            // Setting active to true again brings back any object that simulate deactivated, so
            // each batch of 300 steps times the same number of objects in flight.
            objects[i]->active = true;
            objects[i]->distance = 0.0f;
        }
    };
    reset();
    int steps = 0;
    for (auto _ : state) {
        for (auto& o : objects) o->simulate(30);
        // The reset every 300 steps runs with the timer paused, so only the simulate calls are
        // measured.
        if (++steps == 300) {
            state.PauseTiming();
            reset();
            steps = 0;
            state.ResumeTiming();
        }
    }
    // Each iteration steps every object once; for example 1000 iterations with 64 rounds gives
    // 64000 items.
    state.SetItemsProcessed(state.iterations() * rounds);
}

void BM_GunRounds(benchmark::State& state) { runObjects<GunSimulatedObject>(state, false); }
void BM_GuidedMissiles(benchmark::State& state) { runObjects<TKSimulatedObject>(state, true); }

BENCHMARK(BM_GunRounds)->Args({64, 100})->Args({256, 300});
BENCHMARK(BM_GuidedMissiles)->Args({8, 300});

} // namespace
