#pragma once

// Wires the lower levels to the services above them: the engine and its
// activities to the mixer, the sound index, the renderer and the front end's
// assets and career state; textures to the renderer; the asset manager's log
// to the loading screen. Start-up installs it before it makes any service;
// installing again changes nothing.
class GameHooks {
public:
    static void install();
};
