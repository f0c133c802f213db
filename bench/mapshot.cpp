// One frame of a mission map: a step of the line and the view, the map's
// window and trail copied onto the 320x200 surface, ten labels written and the
// surface converted through the palette, as frames per second.
#include <benchmark/benchmark.h>

#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "formats/GameFlowRecords.h"
#include "frontend/MapShot.h"
#include "support/OutputCapture.h"
#include "support/ShotAssets.h"

#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

struct Map {
    std::unique_ptr<ShotAssets> assets;
    std::vector<std::unique_ptr<GameFlowMapPoint>> points;
    std::vector<GameFlowMapPoint*> path;
    MapShot* map = nullptr;

    Map()
    {
        OutputCapture quiet;
        Clock::setManual(true);
        assets = std::make_unique<ShotAssets>(OptionsSpec{});
        // A zigzag across the map, each point labelled.
        for (uint32_t i = 0; i < 10; ++i) {
            points.push_back(std::make_unique<GameFlowMapPoint>(
                GameFlowMapPoint{100 + 80 * i, i % 2 ? 400u : 200u, "POINT " + std::to_string(i)}));
            path.push_back(points.back().get());
        }
        map = new MapShot();
        map->init();
        map->setPath(path);
        GameEngine::instance()->addActivity(map);
    }
};

Map& theMap()
{
    static Map* const m = new Map;
    return *m;
}

void BM_MapFrame(benchmark::State& state)
{
    Map& m = theMap();
    PalettedDisplay* display = PalettedDisplay::instance();
    int width = 0, height = 0;
    for (auto _ : state) {
        display->surface().fill(255);
        m.map->advance(1.0f / 30.0f);
        m.map->drawMap();
        m.map->drawLabels();
        // A finished map starts its path again, so every frame draws a line.
        if (m.map->finished) m.map->setPath(m.path);
        benchmark::DoNotOptimize(display->prepareFrame(width, height));
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

} // namespace
