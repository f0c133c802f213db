#pragma once
#include <cstddef>
#include <functional>

// The exit of the process-wide services. They are destroyed in one fixed
// order, whatever order they were made in: the mixer first (it closes the
// audio device and stops SDL's audio thread), then the career state, the
// scene renderer, the mouse cursor, the palette display, the sound index, the
// font table, the loader (which joins its thread), the engine, the
// conversation assets, the configuration, the asset manager, and the screen
// last.
class Services {
public:
    // Destroys every service in the exit order; `trace`, when set, is told
    // each service's name just before it goes.
    static void shutdown(const std::function<void(const char* name)>& trace = {});

    // The end of a program asked to quit, before it exits: every service in
    // the exit order, then the window's GL context (made current nowhere,
    // then deleted) and the window itself, so that the GL driver has no
    // context and no window left when its own exit handlers run.
    static void closeForExit();

    // Makes shutdown run at exit. Start-up calls it once its services exist
    // and before the first function-local service (timer holder, mixer,
    // input, event bus) is made, so that those are destroyed first.
    static void shutdownAtExit();
};
