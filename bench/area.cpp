// The ground-height query that the flight model, every object in flight, the
// actors and the AI ask each tick, over a full synthetic area; and the time to
// read that area. GroundHeightScan answers the same random queries by
// comparing all 400 vertex distances one by one, the plain way, for comparison.
#include "formats/HXArea.h"
#include "support/AreaWriter.h"
#include "support/GroundHeightScan.h"
#include "support/OutputCapture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

const std::vector<uint8_t>& areaFile()
{
    static const std::vector<uint8_t> bytes = [] {
        std::mt19937 random(11);
        return vftest::AreaWriter()
            .vertices([&](int, int, int, int) {
                vftest::AreaVertexRecord v;
                v.height = static_cast<int16_t>(random() % 3000);
                v.type = static_cast<uint8_t>(random() % 7);
                v.shade = static_cast<uint8_t>(random());
                return v;
            })
            .build();
    }();
    return bytes;
}

const HXArea& area()
{
    static const std::unique_ptr<HXArea> loaded = [] {
        auto a = std::make_unique<HXArea>();
        a->parse("BENCH.PAK", areaFile().data(), areaFile().size());
        return a;
    }();
    return *loaded;
}

struct Point {
    float x, z;
};

const std::vector<Point>& queries()
{
    static const std::vector<Point> points = [] {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> inside(-180000.0f, 179999.0f);
        std::vector<Point> p(1000000);
        for (Point& q : p) q = {inside(random), inside(random)};
        return p;
    }();
    return points;
}

void GroundHeight(benchmark::State& state)
{
    const HXArea& a = area();
    const std::vector<Point>& points = queries();
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = points[i];
        benchmark::DoNotOptimize(a.groundHeight(p.x, p.z));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GroundHeight)->Iterations(1000000);

// A flight's queries: one point after another along a track, so the blocks
// asked are mostly in the cache already (the random queries above mostly miss it).
void GroundHeightAlongATrack(benchmark::State& state)
{
    const HXArea& a = area();
    float x = -170000.0f;
    float z = -60000.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.groundHeight(x, z));
        x += 3.7f;
        z += 1.3f;
        if (x > 170000.0f) x = -170000.0f;
        if (z > 170000.0f) z = -170000.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GroundHeightAlongATrack)->Iterations(1000000);

void GroundHeightScan(benchmark::State& state)
{
    const HXArea& a = area();
    const std::vector<Point>& points = queries();
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = points[i];
        benchmark::DoNotOptimize(vftest::scannedGroundHeight(a, p.x, p.z));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GroundHeightScan)->Iterations(1000000);

void ParseArea(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = areaFile();
    auto a = std::make_unique<HXArea>();
    for (auto _ : state) {
        a->parse("BENCH.PAK", bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(ParseArea)->Unit(benchmark::kMillisecond);

} // namespace
