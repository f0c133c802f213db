// Mounting the game's three TRE archives (50,000 entries in all) and looking
// entries up by path, on archives made by the test writer.
#include "data/AssetManager.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Archives {
    vftest::TempDir dir;
    std::vector<std::string> names = {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"};
    std::vector<std::string> paths;

    Archives()
    {
        const int counts[] = {30000, 15000, 5000};
        const char* folders[] = {"OBJECTS", "GAMEFLOW", "SOUND"};
        for (size_t a = 0; a < names.size(); ++a) {
            vftest::TreWriter w;
            for (int i = 0; i < counts[a]; ++i) {
                char path[80];
                std::snprintf(path, sizeof path, "..\\..\\DATA\\%s\\FILE%05d.IFF", folders[a], i);
                paths.push_back(path);
                w.file(path, std::vector<uint8_t>(64, static_cast<uint8_t>(i)));
            }
            dir.write(names[a], w.build());
        }
    }
};

const Archives& archives()
{
    static const Archives a;
    return a;
}

// A fresh manager each time: the archives are read from the folder (page
// cache), parsed and indexed.
void BM_MountThreeArchives(benchmark::State& state)
{
    const Archives& a = archives();
    for (auto _ : state) {
        auto assets = std::make_unique<AssetManager>();
        assets->setBaseFolder(a.dir.path().string());
        assets->loadTreArchives(a.names);
        benchmark::DoNotOptimize(assets->getEntryByName(a.paths.front()));
        state.PauseTiming();  // the manager's teardown is not part of a mount
        assets.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(a.paths.size());
}
BENCHMARK(BM_MountThreeArchives)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mounting again with the archives' bytes already cached: parse and index only.
void BM_RemountFromCache(benchmark::State& state)
{
    const Archives& a = archives();
    AssetManager assets;
    assets.setBaseFolder(a.dir.path().string());
    assets.loadTreArchives(a.names);
    for (auto _ : state) assets.loadTreArchives(a.names);
}
BENCHMARK(BM_RemountFromCache)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GetEntryByName(benchmark::State& state)
{
    const Archives& a = archives();
    AssetManager assets;
    assets.setBaseFolder(a.dir.path().string());
    assets.loadTreArchives(a.names);
    std::vector<std::string> order = a.paths;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(assets.getEntryByName(order[i]));
        if (++i == order.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GetEntryByName);

} // namespace
