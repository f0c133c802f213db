// Frames per second of the scene renderer under Mesa's software GL (run
// under Xvfb), and how much of a frame is our own code: the same frame is
// sent once into a counting emitter (our computation alone) and once into
// the GL (ours plus the driver's, to glFinish). Informative only.
//
// Scenes: an empty world frame (view, fog, clear), and a flat ground grid of
// 20 x 20 cells per 20 km block over 40 blocks, about the triangle count of a
// terrain frame at the default view distance.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <string>

#include "data/Config.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"
#include "support/CountingEmitter.h"
#include "support/GlWindow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

struct Scene {
    std::unique_ptr<vftest::GlWindow> window;
    SceneRenderer renderer;
};

Scene* scene()
{
    static Scene* s = [] {
        auto* created = new Scene;
        created->window = std::make_unique<vftest::GlWindow>(kWidth, kHeight);
        if (!created->window->ok()) return created;
        const std::string ini = "[Game]\nmax_view_distance=160000\nshow_fog=1\n";
        Config::instance()->loadFromMemory(ini.data(), ini.size());
        created->renderer.init(kWidth, kHeight);
        created->renderer.camera.setPosition(Vector3(0.0f, 1500.0f, 0.0f));
        created->renderer.camera.lookAt(Vector3(0.0f, 1000.0f, -20000.0f));
        return created;
    }();
    return s;
}

// Blocks of `side` x `side` cells, two triangles a cell with a colour per
// vertex, laid out in front of the camera as the terrain pass sends them.
void emitGround(GeometryEmitter& gl, int blocks, int side)
{
    const float cell = 20000.0f / static_cast<float>(side);
    gl.begin(Primitive::Triangles);
    for (int b = 0; b < blocks; ++b) {
        const float x0 = static_cast<float>(b % 8 - 4) * 20000.0f;
        const float z0 = -static_cast<float>(b / 8 + 1) * 20000.0f;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const float x = x0 + static_cast<float>(c) * cell;
                const float z = z0 + static_cast<float>(r) * cell;
                const float shade = 0.3f + 0.02f * static_cast<float>((r + c) % 8);
                const float corners[6][2] = {{x, z}, {x + cell, z + cell}, {x + cell, z},
                                             {x, z}, {x, z + cell},        {x + cell, z + cell}};
                for (const auto& p : corners) {
                    gl.color(0.1f, shade, 0.1f, 1.0f);
                    gl.vertex(p[0], 0.0f, p[1]);
                }
            }
    }
    gl.end();
}

// One world frame's steps around the ground (none when blocks is 0).
void frame(SceneRenderer& renderer, int blocks)
{
    renderer.setupView(kWidth, kHeight, 0.45f);
    renderer.beginWorldFrame();
    GeometryEmitter& gl = renderer.emitter();
    gl.enable(Capability::DepthTest);
    gl.enable(Capability::CullFace);
    if (blocks > 0) emitGround(gl, blocks, 20);
    renderer.endWorldFrame();
}

void runFrames(benchmark::State& state, int blocks)
{
    Scene* s = scene();
    if (!s->window->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    SceneRenderer& renderer = s->renderer;
    vftest::CountingEmitter counter;
    double ownSeconds = 0.0;
    double frameSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        renderer.setEmitter(&counter);
        frame(renderer, blocks);
        const auto t1 = Clock::now();
        renderer.setEmitter(nullptr);
        frame(renderer, blocks);
        glFinish();
        const auto t2 = Clock::now();
        ownSeconds += std::chrono::duration<double>(t1 - t0).count();
        frameSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / frameSeconds;
    state.counters["frame_ms"] = frameSeconds / frames * 1e3;
    state.counters["own_ms"] = ownSeconds / frames * 1e3;
    state.counters["own_share"] = ownSeconds / frameSeconds;
    state.counters["triangles"] = static_cast<double>(blocks) * 20 * 20 * 2;
    state.counters["vertices_sent"] = static_cast<double>(counter.vertices) / frames;
}

void BM_EmptyFrame(benchmark::State& state) { runFrames(state, 0); }
void BM_GroundFrame(benchmark::State& state) { runFrames(state, static_cast<int>(state.range(0))); }

} // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
