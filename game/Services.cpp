#include "game/Services.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/Config.h"
#include "engine/GameEngine.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "engine/MouseCursor.h"
#include "display/PalettedDisplay.h"
#include "formats/ConvAssetManager.h"
#include "input/InputDevices.h"
#include "career/GameState.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// Set while the services are shut down by the process's own exit handlers
// rather than by the game's close: by then the statics made after the
// handler was registered (the keyboard's text editor among them) are gone,
// and an activity's destructor that still reaches them would free them twice.
bool shuttingDownAtExit = false;

void shutdownQuietly()
{
    shuttingDownAtExit = true;
    Services::shutdown();
}

} // namespace

namespace {

// The exit order: each service's name beside the call that destroys it, so
// the trace names what is really destroyed at each step.
struct ExitStep {
    const char* name;
    void (*destroy)();
};

const ExitStep kExitSteps[] = {
    // The mixer goes first and explicitly: its music hook and channel
    // callback run on SDL's audio thread, which must be stopped and the
    // device closed while SDL and everything the hook reads still exist.
    // Once shut down, every later mixer call does nothing.
    {"mixer", [] {
         if (HXMixer* mixer = HXMixer::current()) mixer->shutdown();
     }},
    // The activities a close request left on the stack (a flight, the menus
    // under it) go next, while the career, the renderer, the display and the
    // assets they use still exist; the mixer they call no longer plays.
    // At the process's exit handlers they are left, as the engine leaves
    // them (see shuttingDownAtExit).
    {"activities", [] {
         if (shuttingDownAtExit) return;
         if (GameEngine* engine = GameEngine::current()) engine->endActivities();
     }},
    {"career state", [] { GameState::destroyInstance(); }},
    // The shared smoke textures go before the renderer that deletes their
    // GL textures.
    {"smoke textures", [] { SmokeTextureSet::destroyShared(); }},
    {"scene renderer", [] { SceneRenderer::destroyInstance(); }},
    {"mouse cursor", [] { MouseCursor::destroyInstance(); }},
    {"palette display", [] { PalettedDisplay::destroyInstance(); }},
    {"sound index", [] { SoundBank::destroyInstance(); }},
    {"font table", [] { FontManager::destroyInstance(); }},
    {"loader", [] { Loader::destroyInstance(); }},
    {"engine", [] { GameEngine::setCurrent(nullptr); }},
    {"conversation assets", [] { ConvAssetManager::destroyInstance(); }},
    {"configuration", [] { Config::destroyInstance(); }},
    {"asset manager", [] { AssetManager::destroyInstance(); }},
    {"screen", [] { HXScreen::setCurrent(nullptr); }},
};

} // namespace

void Services::shutdown(const std::function<void(const char*)>& trace)
{
    for (const ExitStep& step : kExitSteps) {
        if (trace) trace(step.name);
        step.destroy();
    }
}

void Services::closeForExit()
{
    HXScreen* screen = HXScreen::current();
    SDL_Window* const window = screen ? screen->window() : nullptr;
    SDL_GLContext const context = screen ? screen->glContext() : nullptr;
    // The input devices keep the screen to lay the frame out again on a
    // resize; no event is read after this.
    InputDevices::instance()->setScreen(nullptr);
    // The screen object goes last of the services, with the context still
    // current, so that everything deletes its GL objects in a live context.
    shutdown();
    if (context) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
}

void Services::shutdownAtExit()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(shutdownQuietly);
}
