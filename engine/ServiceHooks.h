#pragma once
#include <functional>

class ConvAssetManager;
class GameState;
class HXMixer;
class SceneRenderer;
class SoundBank;

// How the engine and its activities reach the services that sit above them
// (the mixer, the sound index, the renderer, the front end's assets and the
// career state). The engine may not include those; the composition root
// registers here, at start-up, how each one is made or found. A service
// without a registration is null for the engine.
struct ServiceHooks {
    std::function<SoundBank*()> sounds;
    std::function<ConvAssetManager*()> conversations;
    std::function<GameState*()> career;
    std::function<SceneRenderer*()> renderer;
    std::function<HXMixer*()> mixer;
    // Sets the renderer up for a window of this size; part of GameEngine::init.
    std::function<void(SceneRenderer* renderer, int width, int height)> initRenderer;
    // Ends the services and the window before the process exits; called by
    // GameEngine::terminate between two frames.
    std::function<void()> beforeExit;

    // The process-wide registration.
    static ServiceHooks& registered();

    // The hook's service, or null when nothing is registered.
    template <class Service>
    static Service* reach(const std::function<Service*()>& hook)
    {
        return hook ? hook() : nullptr;
    }
};
