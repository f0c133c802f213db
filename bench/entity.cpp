// Drawing objects and making smoke textures. The drawing code's own CPU time
// for the synthetic 2,000-triangle object with four levels of detail (with
// and without eight textures mapped onto its triangles), sent to an emitter
// that only counts, so the GL's share is left out; and the time to make a
// set of smoke textures: the twenty puffs alone, and a whole load (palette,
// a smoke set file of four types, the puffs) as every aircraft does.
#include <benchmark/benchmark.h>

#include "data/AssetManager.h"
#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"
#include "display/GlTexture.h"
#include "support/CountingEmitter.h"
#include "support/ObjectWriter.h"
#include "support/PaletteWriter.h"
#include "support/SmokeSetWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

using namespace vftest;

namespace {

HXEntity& benchObject(bool textured)
{
    static HXEntity plain, withTextures;
    HXEntity& entity = textured ? withTextures : plain;
    if (entity.vertices.empty()) {
        const Bytes file = objfile::realFile(objfile::polyAppr(objfile::meshPoly(2000, 4, textured ? 8 : 0)));
        entity.parse(file.data(), file.size(), "..\\..\\DATA\\OBJECTS\\BENCH.IFF");
    }
    return entity;
}

void drawObject(benchmark::State& state, bool textured)
{
    const int level = static_cast<int>(state.range(0));
    HXEntity& entity = benchObject(textured);
    CountingEmitter counter;
    SceneRenderer renderer;
    renderer.setEmitter(&counter);
    renderer.init(640, 400);
    renderer.camera.setPosition(Vector3(0.0f, 5.0f, 40.0f));
    for (auto _ : state) renderer.drawEntity(&entity, level);
    const double draws = double(state.iterations());
    state.counters["draws_per_s"] = benchmark::Counter(draws, benchmark::Counter::kIsRate);
    state.counters["faces_per_draw"] = double(entity.detailLevels[size_t(level)].faceIds.size());
    state.counters["batches_per_draw"] = double(counter.batches) / draws;
    state.counters["vertices_per_s"] = benchmark::Counter(double(counter.vertices), benchmark::Counter::kIsRate);
}

void BM_DrawObject(benchmark::State& state) { drawObject(state, false); }
void BM_DrawTexturedObject(benchmark::State& state) { drawObject(state, true); }

void BM_SmokePuffs(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        SmokeTextureSet set;
        set.makePuffs(SmokeTextureSet::kPuffCount, SmokeTextureSet::kPuffSize);
        bytes = 0;
        for (const auto& puff : set.puffs) bytes += puff->pixels.size();
        benchmark::DoNotOptimize(set.puffs.data());
    }
    state.counters["texel_bytes"] = double(bytes);
}

void BM_SmokeSetLoad(benchmark::State& state)
{
    TempDir dir;
    TreWriter tre;
    tre.file("..\\..\\DATA\\PALETTE\\PALETTE.IFF", PaletteWriter().palt(PaletteWriter::ramp6(), 0).paltForm())
        .file("..\\..\\DATA\\OBJECTS\\SMOKESET.IFF", smokefile::smokeFileOf(4));
    dir.write("SMOKE.TRE", tre.build());
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    assets->loadTreArchives({"SMOKE.TRE"});
    size_t textures = 0;
    for (auto _ : state) {
        SmokeTextureSet set;
        set.load();
        textures = set.allTextures.size() + set.puffs.size();
        benchmark::DoNotOptimize(set.puffs.data());
    }
    state.counters["textures"] = double(textures);
    state.counters["loads_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DrawObject)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTexturedObject)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmokePuffs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmokeSetLoad)->Unit(benchmark::kMicrosecond);
