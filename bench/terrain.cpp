// CPU time to prepare one terrain frame, without the GL's: the world frame of
// the scene renderer sent into a counting emitter over a full synthetic area
// read from its file bytes (hills, two terrain textures, an overlay mesh, the
// border skirt and the area's clouds). Separate benchmarks for the view test
// over many camera poses, the bounds precompute and the clouds alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/Config.h"
#include "formats/HXArea.h"
#include "render/Frustum.h"
#include "render/SceneRenderer.h"
#include "render/WorldFrame.h"
#include "support/AreaWriter.h"
#include "support/CountingEmitter.h"
#include "support/MeshWriter.h"
#include "support/OutputCapture.h"
#include "support/TerrainFixture.h"

namespace {

// Rolling hills, two textures on alternate cells of every third block.
vftest::AreaVertexRecord hills(int level, int block, int row, int column)
{
    const int side = vftest::AreaWriter::kSides[level];
    const float x = static_cast<float>(block % 18) + static_cast<float>(column) / static_cast<float>(side);
    const float z = static_cast<float>(block / 18) + static_cast<float>(row) / static_cast<float>(side);
    vftest::AreaVertexRecord v;
    v.height = static_cast<int16_t>(600.0f * std::sin(x * 1.3f) * std::cos(z * 0.9f) + 600.0f);
    v.type = static_cast<uint8_t>((block + row / 4) % 7);
    v.shade = static_cast<uint8_t>(column % 16);
    if (block % 3 == 0) {
        v.textureA = static_cast<uint8_t>((row + column) % 2);
        v.textureB = (row + column) % 2 ? 255 : 1;
    }
    return v;
}

std::vector<uint8_t> runwayMesh()
{
    vftest::MeshWriter mesh;
    for (int i = 0; i < 40; ++i) mesh.vertex(i * 100, (i % 2) * 60, 0);
    for (uint16_t i = 0; i + 2 < 40; ++i) mesh.triangle({i, uint16_t(i + 1), uint16_t(i + 2), uint16_t(i % 4 ? 255 : 3)});
    std::vector<uint16_t> all;
    for (uint16_t i = 0; i + 2 < 40; ++i) all.push_back(i);
    return mesh.indexList(all).grid(1, {0}).build();
}

HXArea& area()
{
    static HXArea* a = [] {
        const std::vector<uint8_t> bytes = vftest::AreaWriter().vertices(hills).meshes({runwayMesh()}).build();
        auto* created = new HXArea();
        vftest::OutputCapture quiet;
        created->parse("BENCH.PAK", bytes.data(), bytes.size());
        created->generateClouds(499, HXArea::kCloudBaseAltitude);
        vftest::TerrainFixture::setTextures(*created, {64, 128});
        return created;
    }();
    return *a;
}

// A renderer sending into `counter`, with the view distance given and the
// camera in flight over the middle of the area, looking ahead and down.
void setUp(SceneRenderer& renderer, vftest::CountingEmitter& counter, int distance, bool clouds)
{
    const std::string ini = "[Game]\nmax_view_distance=" + std::to_string(distance) +
                            "\nclouds_enabled=" + (clouds ? "1" : "0") + "\n";
    Config::instance()->loadFromMemory(ini.data(), ini.size());
    renderer.setEmitter(&counter);
    renderer.init(640, 400);
    renderer.camera.setPosition(Vector3(5000.0f, 3000.0f, 20000.0f));
    renderer.camera.lookAt(Vector3(0.0f, 0.0f, -20000.0f));
    renderer.setupView(640, 400, 0.45f);
}

// One world frame: arguments detail level and view distance in km.
void BM_TerrainFrame(benchmark::State& state)
{
    const HXArea& a = area();
    vftest::CountingEmitter counter;
    SceneRenderer renderer;
    setUp(renderer, counter, static_cast<int>(state.range(1)) * 1000, false);
    const int level = static_cast<int>(state.range(0));
    renderer.precomputeBlockBounds(&a, 0, 2);
    for (auto _ : state) renderer.drawWorld(a, level);
    const double frames = static_cast<double>(state.iterations());
    state.counters["visible_blocks"] = static_cast<double>(renderer.visibleBlocks().size());
    state.counters["vertices"] = static_cast<double>(counter.vertices) / frames;
    state.counters["batches"] = static_cast<double>(counter.batches) / frames;
}

// The view test alone, over 1000 camera poses around the area.
void BM_VisibleBlocks(benchmark::State& state)
{
    const HXArea& a = area();
    SceneRenderer renderer;
    renderer.precomputeBlockBounds(&a, 0, 1);
    Camera camera;
    camera.setPerspective(45.0f, 1.6f, 1.5f, 192000.0f);
    std::vector<Frustum> frusta;
    std::vector<Vector3> eyes;
    for (int i = 0; i < 1000; ++i) {
        const float angle = static_cast<float>(i) * 0.37f;
        const Vector3 eye(150000.0f * std::sin(static_cast<float>(i) * 0.013f), 500.0f + static_cast<float>(i % 50) * 100.0f,
                          150000.0f * std::cos(static_cast<float>(i) * 0.017f));
        camera.setPosition(eye);
        camera.lookAt(Vector3(eye.x + 1000.0f * std::sin(angle), eye.y - 200.0f, eye.z - 1000.0f * std::cos(angle)));
        frusta.push_back(extractFrustumPlanes(camera.projectionMatrix(), camera.viewMatrix()));
        eyes.push_back(eye);
    }
    std::vector<int> visible;
    size_t total = 0;
    const auto boundsOf = [&](int block, Vector3& min, Vector3& max) {
        const BoundingBox& b = renderer.blockBounds(&a, 0, block);
        min = Vector3(b.minX, b.minY, b.minZ);
        max = Vector3(b.maxX, b.maxY, b.maxZ);
        return true;
    };
    for (auto _ : state) {
        for (size_t i = 0; i < frusta.size(); ++i) {
            visible.clear();
            WorldFrame::visibleBlocks(frusta[i], eyes[i], 160000, boundsOf, visible);
            total += visible.size();
        }
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(frusta.size());
    state.counters["time_per_pose"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["visible_per_pose"] = static_cast<double>(total) / calls;
}

void BM_PrecomputeBounds(benchmark::State& state)
{
    const HXArea& a = area();
    for (auto _ : state) {
        SceneRenderer renderer;
        renderer.precomputeBlockBounds(&a, 0, 1);
        benchmark::DoNotOptimize(renderer.blockBounds(&a, 1, 323));
    }
}

// The clouds alone: argument the view distance in km.
void BM_Clouds(benchmark::State& state)
{
    const HXArea& a = area();
    vftest::CountingEmitter counter;
    SceneRenderer renderer;
    setUp(renderer, counter, static_cast<int>(state.range(0)) * 1000, true);
    for (auto _ : state) renderer.drawClouds(a);
    state.counters["vertices"] = static_cast<double>(counter.vertices) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_TerrainFrame)
    ->Args({0, 40})
    ->Args({0, 160})
    ->Args({1, 160})
    ->Args({2, 160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisibleBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrecomputeBounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clouds)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
