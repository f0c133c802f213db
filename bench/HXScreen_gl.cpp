// Milliseconds per HXScreen::present of a 1920x1080 frame under each
// post-processing effect, and per loading-screen frame. Informative only:
// under Xvfb this is Mesa's software renderer.
#include <benchmark/benchmark.h>

#include "data/Config.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "support/OutputCapture.h"

#include <SDL_opengl.h>

#include <cstdlib>
#include <string>

namespace {

// Creates one HXScreen on first call and returns it to every benchmark after that, so the
// 1920x1080 window and its GL context are set up once per run and are never destroyed.
HXScreen* screen()
{
    static HXScreen* s = [] {
        // The last argument 0 keeps any SDL_AUDIODRIVER already set in the environment; otherwise
        // SDL's dummy audio driver is used.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto* created = new HXScreen;
        // The capture object lives until the lambda returns, so it covers the output of init.
        vftest::OutputCapture quiet;
        created->init(1920, 1080, false);
        return created;
    }();
    return s;
}

// One triangle spanning the default -1 to 1 clip space, with a different colour at each corner,
// drawn in immediate mode so that present has some content to process.
void drawScene()
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(-1, -1);
    glColor3f(0, 1, 0);
    glVertex2f(1, -1);
    glColor3f(0, 0, 1);
    glVertex2f(0, 1);
    glEnd();
}

void runPresent(benchmark::State& state, const std::string& settings)
{
    HXScreen* s = screen();
    if (!s->glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    // All four effects start at their off values and the benchmark's own lines are appended after
    // them; for AllEffects this gives fx_pixel_scale=1 followed by fx_pixel_scale=2.
    const std::string all = "[video]\nfx_cpc_palette=0\nfx_scanlines=0\nfx_pixel_scale=1\nfx_fxaa=0\n" + settings;
    Config::instance()->loadFromMemory(all.data(), all.size());
    {
        vftest::OutputCapture quiet;
        // Called after the settings are loaded so that the post-process set-up sees them.
        s->initPostProcess();
    }
    for (auto _ : state) {
        s->beginFrame();
        drawScene();
        s->present();
    }
    // Blocks until all queued GL commands have completed, so the last frames' work is finished
    // before the benchmark returns.
    glFinish();
}

void BM_Present_NoEffect(benchmark::State& state) { runPresent(state, ""); }
void BM_Present_PixelScale2(benchmark::State& state) { runPresent(state, "fx_pixel_scale=2\n"); }
void BM_Present_Fxaa(benchmark::State& state) { runPresent(state, "fx_fxaa=1\n"); }
void BM_Present_CpcPalette(benchmark::State& state) { runPresent(state, "fx_cpc_palette=1\n"); }
void BM_Present_Scanlines(benchmark::State& state) { runPresent(state, "fx_scanlines=1\n"); }
void BM_Present_AllEffects(benchmark::State& state)
{
    runPresent(state, "fx_pixel_scale=2\nfx_fxaa=1\nfx_cpc_palette=1\nfx_scanlines=1\n");
}

void BM_LoadingScreenFrame(benchmark::State& state)
{
    HXScreen* s = screen();
    if (!s->glContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The font may be missing here; the cost is then the surface and the upload.
    Loader loader;
    loader.init();
    // The progress value and twenty messages give the loading screen some content to draw on each
    // frame.
    loader.setProgress(42.0f);
    for (int i = 0; i < 20; ++i) loader.addMessage("Inserted entry " + std::to_string(i));
    for (auto _ : state) {
        s->beginFrame();
        loader.drawLoadingScreen();
        s->present();
    }
}

} // namespace

// Wall-clock time is used because GL work can run outside the calling thread's CPU time.
BENCHMARK(BM_Present_NoEffect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Present_PixelScale2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Present_Fxaa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Present_CpcPalette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Present_Scanlines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Present_AllEffects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
