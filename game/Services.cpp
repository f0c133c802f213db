#include "game/Services.h"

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

#include <cstdlib>

namespace {

void shutdownQuietly()
{
    Services::shutdown();
}

} // namespace

const char* const Services::exitOrder[] = {
    "career state", "scene renderer", "mouse cursor", "palette display", "sound index", "font table",
    "loader",       "engine",         "conversation assets", "configuration", "asset manager", "screen",
};
const size_t Services::exitOrderSize = sizeof(exitOrder) / sizeof(exitOrder[0]);

void Services::shutdown(const std::function<void(const char*)>& trace)
{
    auto step = [&](size_t i, auto&& destroy) {
        if (trace) trace(exitOrder[i]);
        destroy();
    };
    step(0, [] { GameState::destroyInstance(); });
    // The smoke textures belong here, between the career state and the
    // scene renderer, once the flight makes them.
    step(1, [] { SceneRenderer::destroyInstance(); });
    step(2, [] { MouseCursor::destroyInstance(); });
    step(3, [] { PalettedDisplay::destroyInstance(); });
    step(4, [] { SoundBank::destroyInstance(); });
    step(5, [] { FontManager::destroyInstance(); });
    step(6, [] { Loader::destroyInstance(); });
    step(7, [] { GameEngine::setCurrent(nullptr); });
    step(8, [] { ConvAssetManager::destroyInstance(); });
    step(9, [] { Config::destroyInstance(); });
    step(10, [] { AssetManager::destroyInstance(); });
    step(11, [] { HXScreen::setCurrent(nullptr); });
}

void Services::shutdownAtExit()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(shutdownQuietly);
}
