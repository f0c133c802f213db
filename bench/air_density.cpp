// Air-density queries: each jet asks once per aerodynamic evaluation, every
// frame. Altitudes sweep from below sea level to past the top of a 100-entry
// table, so interpolation, the clamp and the top of the table are all timed.
#include <benchmark/benchmark.h>

#include "formats/AirDensityTable.h"
#include "support/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace {

AirDensityTable makeTable(size_t entries)
{
    vftest::ByteWriter w;
    for (size_t i = 0; i < entries; ++i) w.u32le(static_cast<uint32_t>(1225000 - i * 9000));
    const std::vector<uint8_t> bytes = w.take();
    AirDensityTable table;
    table.parse(bytes.data(), bytes.size());
    return table;
}

void BM_DensityFromTable(benchmark::State& state)
{
    const AirDensityTable table = state.range(0) ? makeTable(100) : AirDensityTable();
    float altitude = -1000.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.density(altitude));
        altitude += 3.7f;
        if (altitude > 30000.0f) altitude = -1000.0f;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// 1: the game's table; 0: the exponential fall-back.
BENCHMARK(BM_DensityFromTable)->Arg(1)->Arg(0);
