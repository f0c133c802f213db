// One frame of a cut-scene: every record drawn into the 320x200 surface and
// the surface converted through the palette, as frames per second. Beside it,
// the same records drawn the plain way (a fresh 320x200 surface filled, drawn
// and copied whole per record), the cost the player's scratch surface saves.
#include <benchmark/benchmark.h>

#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "formats/ConvAssetManager.h"
#include "frontend/TKAnimationPlayer.h"
#include "support/AnimWriter.h"
#include "support/AnimationAssets.h"
#include "support/OutputCapture.h"

#include <memory>
#include <vector>

using namespace vftest;

namespace {

// A busy shot: 8 layers (a full-frame background among them), 6 sprites, 2
// talking characters and 2 text lines.
std::vector<uint8_t> busyShot()
{
    std::vector<AnimLayerRecord> backgrounds;
    // The full-frame background, entry 2, with a palette file. The five layers after it sit at x =
    // 20 + 40i, that is 20 to 180.
    backgrounds.push_back({AnimationAssets::shapesPath, AnimationAssets::palettesPath, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < 5; ++i)
        backgrounds.push_back({AnimationAssets::shapesPath, "", static_cast<uint16_t>(i % 2), 255, 0, 0,
                               static_cast<int16_t>(20 + 40 * i), 40, 300, 40, 1, 0});
    std::vector<AnimLayerRecord> foregrounds;
    for (int i = 0; i < 2; ++i)
        foregrounds.push_back({AnimationAssets::shapesPath, "", 0, 0, 1, 0, static_cast<int16_t>(60 * i), 120, 0, 80, 0, -1});
    std::vector<AnimSpriteRecord> sprites;
    for (int i = 0; i < 6; ++i) {
        AnimSpriteRecord s;
        s.shapesPath = AnimationAssets::shapesPath;
        // Sprites are placed 30 pixels apart, from 0 to 150. The last one uses entry 3 and the
        // others entry 0; base frames alternate between 0 and 1.
        s.shapesEntry = i == 5 ? 3 : 0;
        s.startX = static_cast<int16_t>(30 * i);
        s.startY = 70;
        s.endX = 320;
        s.stepX = 2;
        s.loop = 1;
        s.baseFrame = static_cast<uint8_t>(i % 2);
        sprites.push_back(s);
    }
    std::vector<AnimCharacterRecord> characters(2);
    for (int i = 0; i < 2; ++i) {
        characters[static_cast<size_t>(i)].name = "SPEAKER";
        characters[static_cast<size_t>(i)].talking = 1;
        // The two talking characters stand at x 0 and x 100.
        characters[static_cast<size_t>(i)].x = static_cast<int16_t>(100 * i);
    }
    AnimTextRecord title{"MG01", 0, 0, 0, 40, 170, {}, 0};
    AnimTextRecord subtitle{"MG01", 1, 1, 0, 40, 185, {}, 0};
    return animFile({AnimShotWriter()
                         .timing(1000000, 3)
                         .backgrounds(backgrounds)
                         .sprites(sprites)
                         .foregrounds(foregrounds)
                         .characters(characters)
                         .texts({title, subtitle})});
}

// Holds the shared set-up: asset manager and fonts initialised, the busy shot written as
// MID_1.IFF, and a player initialised and registered as an engine activity, in that order.
struct Scene {
    AnimationAssets assets;
    TKAnimationPlayer* player = nullptr;

    Scene()
    {
        OutputCapture quiet;
        // A manual clock lets BM_AnimationFrame advance time with advanceMs instead of real time.
        Clock::setManual(true);
        ConvAssetManager::instance()->init();
        FontManager::instance()->loadFonts();
        assets.writeAnim("MID_1.IFF", busyShot());
        player = new TKAnimationPlayer();
        player->init();
        GameEngine::instance()->addActivity(player);
    }
};

Scene& scene()
{
    // Built on first use and never destroyed, so both benchmarks share one player and its shot.
    static Scene* const s = new Scene;
    return *s;
}

void BM_AnimationFrame(benchmark::State& state)
{
    Scene& s = scene();
    PalettedDisplay* display = PalettedDisplay::instance();
    int width = 0, height = 0;
    for (auto _ : state) {
        Clock::advanceMs(35);  // a tick every other frame
        s.player->composeFrame();
        benchmark::DoNotOptimize(display->prepareFrame(width, height));
    }
    // kIsRate divides the iteration count by the elapsed time, giving frames per second.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

// The same shot's records, each through a fresh surface filled with 255 and
// copied whole.
void BM_AnimationFrameWholeSurfaceCopies(benchmark::State& state)
{
    Scene& s = scene();
    // Pictures are gathered in drawing order from the player's first shot: backgrounds,
    // characters, sprites, then foregrounds. Characters contribute face shape 1, sprites shape 1,
    // and layers shape 0.
    const AnimationShot& shot = *s.player->shots()[0];
    std::vector<RLEShape*> pictures;
    for (const auto& l : shot.backgrounds) pictures.push_back(l->shapeSet->getShape(0));
    for (const auto& c : shot.characters) pictures.push_back(c->face->getShape(1));
    for (const auto& sp : shot.sprites) pictures.push_back(sp->shapeSet->getShape(1));
    for (const auto& l : shot.foregrounds) pictures.push_back(l->shapeSet->getShape(0));
    PalettedDisplay* display = PalettedDisplay::instance();
    IndexedSurface& target = display->surface();
    int width = 0, height = 0;
    for (auto _ : state) {
        // Clearing the target each frame keeps frames independent of each other.
        target.fill(0);
        for (RLEShape* picture : pictures) {
            IndexedSurface fresh(320, 200);
            fresh.clear();
            fresh.drawShape(picture);
            // Each picture gets a whole 320x200 copy placed at (10, 10), so its last 10 columns
            // and rows extend past the target, with 255 as the transparent key.
            target.blitTransparent(fresh.pixels(), 10, 10, 320, 200, 255);
        }
        benchmark::DoNotOptimize(display->prepareFrame(width, height));
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationFrameWholeSurfaceCopies)->Unit(benchmark::kMicrosecond);

} // namespace
