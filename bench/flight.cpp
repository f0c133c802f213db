// The flight model runs once per plane per frame. Planes cruise with the
// stick let go at throttle 60, spread over 2000 to 8000 m; every iteration
// is one tick of every plane, so items per second are plane-ticks per
// second. Variants: the damage diagram (six health lookups per tick walk
// it) and hilly terrain (three ground-height queries per tick).
#include <benchmark/benchmark.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"
#include "support/TerrainFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace vftest;

// Eleven sections of about thirty systems, as the game's aircraft have.
std::vector<objfile::SystemPoints> damageDiagram()
{
    const char* sections[] = {"FUSELAGE", "NOSE", "TAIL", "LWING", "RWING", "COCKPIT",
                              "LENGINE", "RENGINE", "BELLY", "LSTAB", "RSTAB"};
    const char* systems[] = {"ENGINE", "FUEL", "LWING", "RWING", "ELEVATOR", "RUDDER", "AILERON", "RADAR",
                             "GUN", "FLAPS", "GEAR", "HUD", "MFD", "EJECT"};
    std::vector<objfile::SystemPoints> diagram;
    for (size_t i = 0; i < 30; ++i) diagram.push_back({20, systems[i % 14], sections[i % 11]});
    return diagram;
}

void BM_FlightTick(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool damage = state.range(1) & 1;
    const bool hills = state.range(1) & 2;
    installFixedTimer(1.0f / 30.0f);

    std::unique_ptr<HXArea> area;
    if (hills) {
        area = TerrainFixture::area([](int, int block, int row, int column) {
            TerrainFixture::VertexLook look;
            look.height = 200.0f + 150.0f * std::sin(0.7f * row + 0.3f * block) * std::cos(0.5f * column);
            return look;
        });
    }
    AircraftSpec spec;
    spec.jdyn.liftGain = 1.0;
    spec.jdyn.fuelFlow = 1.0;
    spec.jdyn.inducedDragK = 0.01;
    if (damage) spec.damage = damageDiagram();

    std::vector<std::unique_ptr<PlaneRig>> planes;
    {
        OutputCapture quiet;
        for (int i = 0; i < count; ++i) {
            const float x = -150000.0f + 300000.0f * static_cast<float>(i % 32) / 32.0f;
            const float z = -150000.0f + 300000.0f * static_cast<float>(i / 32) / 32.0f;
            const float y = 2000.0f + 6000.0f * static_cast<float>(i % 7) / 6.0f;
            auto rig = std::make_unique<PlaneRig>(spec, Vector3{x, y, z}, area.get());
            rig->plane->throttle = 60;
            rig->plane->velocity = {0.0f, 0.0f, -220.0f};
            rig->plane->toggleGear();
            rig->run(30);  // warm up
            planes.push_back(std::move(rig));
        }
    }
    for (auto _ : state) {
        for (auto& rig : planes) rig->plane->simulate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    planes.clear();
    EventBus::instance()->clear();
}

// Building a plane: its own smoke puffs dominate.
void BM_PlaneConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        TKJetpPlane plane(nullptr, 9000.0f, 1000.0f, 50000.0f, {0.0f, 1000.0f, 0.0f});
        benchmark::DoNotOptimize(plane.smokeTextures.get());
    }
    state.SetItemsProcessed(state.iterations());
    EventBus::instance()->clear();
}

} // namespace

// Arguments: number of planes; 0 plain, 1 damage diagram, 2 hills, 3 both.
BENCHMARK(BM_FlightTick)
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({128, 0})
    ->Args({1024, 0})
    ->Args({128, 1})
    ->Args({128, 2})
    ->Args({128, 3})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaneConstruction)->Unit(benchmark::kMicrosecond);
