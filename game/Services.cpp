#include "game/Services.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "engine/Config.h"
#include "engine/GameEngine.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "engine/MouseCursor.h"
#include "display/PalettedDisplay.h"
#include "frontend/ConvAssetManager.h"
#include "frontend/GameState.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"

#include <cstdlib>

namespace {

void shutdownQuietly()
{
    Services::shutdown();
}

} // namespace

const char* const Services::exitOrder[] = {
    "mixer",       "career state", "smoke textures", "scene renderer",      "mouse cursor",  "palette display",
    "sound index", "font table",   "loader",         "engine",              "conversation assets", "configuration",
    "asset manager", "screen",
};
const size_t Services::exitOrderSize = sizeof(exitOrder) / sizeof(exitOrder[0]);

void Services::shutdown(const std::function<void(const char*)>& trace)
{
    auto step = [&](size_t i, auto&& destroy) {
        if (trace) trace(exitOrder[i]);
        destroy();
    };
    // The mixer goes first and explicitly: its music hook and channel
    // callback run on SDL's audio thread, which must be stopped and the
    // device closed while SDL and everything the hook reads still exist.
    // Once shut down, every later mixer call does nothing.
    step(0, [] {
        if (HXMixer* mixer = HXMixer::current()) mixer->shutdown();
    });
    step(1, [] { GameState::destroyInstance(); });
    // The shared smoke textures go before the renderer that deletes their
    // GL textures.
    step(2, [] { SmokeTextureSet::destroyShared(); });
    step(3, [] { SceneRenderer::destroyInstance(); });
    step(4, [] { MouseCursor::destroyInstance(); });
    step(5, [] { PalettedDisplay::destroyInstance(); });
    step(6, [] { SoundBank::destroyInstance(); });
    step(7, [] { FontManager::destroyInstance(); });
    step(8, [] { Loader::destroyInstance(); });
    step(9, [] { GameEngine::setCurrent(nullptr); });
    step(10, [] { ConvAssetManager::destroyInstance(); });
    step(11, [] { Config::destroyInstance(); });
    step(12, [] { AssetManager::destroyInstance(); });
    step(13, [] { HXScreen::setCurrent(nullptr); });
}

void Services::shutdownAtExit()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(shutdownQuietly);
}
