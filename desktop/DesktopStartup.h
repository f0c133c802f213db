#pragma once

class Config;
class HXScreen;
class Loader;

// What the desktop build's start-up does differently from the VR build's; the
// rest of start-up is shared (game/Startup.h).
class DesktopStartup {
public:
    // Stores a new DesktopTimer as the process-wide frame timer.
    static void installTimer();

    struct WindowSettings {
        int width;
        int height;
        bool fullscreen;
    };
    // The [Window] settings: width 800, height 600 and windowed by default.
    static WindowSettings readWindowSettings(const Config& config);

    // Opens the window with the [Window] settings (width 800, height 600,
    // windowed by default) and stores the drawable size the screen obtained
    // back into the in-memory settings, where the engine reads it. Returns
    // false, having said so on standard error, when the window or its GL
    // context could not be made: the game cannot draw without them.
    static bool openWindow(HXScreen& screen);

    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;
    // Window sizes outside 1..maxWindowSize in the settings are not taken
    // (the default is used): no display is that large, and the GL drawable
    // of such a window would be a giant allocation.
    static constexpr int maxWindowSize = 16384;
};
