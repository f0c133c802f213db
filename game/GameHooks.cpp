/*
 * Fills the engine's ServiceHooks and the display's RendererHooks with lambdas that reach the
 * singletons above them, so that the lower levels never include those classes. Each lambda looks
 * its singleton up only when it is called, not at install time, so installing before any service
 * exists is enough. The asset manager's log sink is pointed at the loader. A second install
 * assigns the same lambdas again.
 */
#include "game/GameHooks.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "display/GlTexture.h"
#include "display/RendererHooks.h"
#include "engine/Loader.h"
#include "engine/ServiceHooks.h"
#include "formats/ConvAssetManager.h"
#include "game/Services.h"
#include "career/GameState.h"
#include "render/SceneRenderer.h"

void GameHooks::install()
{
    ServiceHooks& services = ServiceHooks::registered();
    services.sounds = [] { return SoundBank::instance(); };
    services.conversations = [] { return ConvAssetManager::instance(); };
    services.career = [] { return GameState::instance(); };
    services.renderer = [] { return SceneRenderer::instance(); };
    services.mixer = [] { return HXMixer::instance(); };
    services.initRenderer = [](SceneRenderer* renderer, int width, int height) {
        // A null renderer is skipped rather than initialised.
        if (renderer) renderer->init(width, height);
    };
    // Exiting through the engine runs the full close: services in their exit order, then the GL
    // context and the window.
    services.beforeExit = [] { Services::closeForExit(); };

    RendererHooks& rendering = RendererHooks::registered();
    // Each rendering hook asks SceneRenderer for its instance on every call, so textures always
    // reach whichever renderer exists at that moment.
    rendering.palette = [] { return SceneRenderer::instance()->palette(); };
    rendering.upload = [](GlTexture& texture) { SceneRenderer::instance()->uploadTexture(texture); };
    rendering.update = [](GlTexture& texture) { SceneRenderer::instance()->updateTexture(texture); };
    rendering.remove = [](GlTexture& texture) { SceneRenderer::instance()->deleteTexture(texture); };
    rendering.resize = [](int width, int height) { SceneRenderer::instance()->resize(width, height); };

    // Each log line becomes a loading-screen message.
    AssetManager::setLogSink([](const std::string& line) { Loader::instance()->addMessage(line); });
}
