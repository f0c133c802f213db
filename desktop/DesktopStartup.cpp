#include "desktop/DesktopStartup.h"

#include "desktop/DesktopTimer.h"
#include "data/Config.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "game/Startup.h"

#include <cstdio>
#include <memory>

namespace {

int windowSize(const Config& config, const char* key, int defaultValue)
{
    const int value = config.getInt("Window", key, defaultValue);
    return value >= 1 && value <= DesktopStartup::maxWindowSize ? value : defaultValue;
}

} // namespace

void DesktopStartup::installTimer()
{
    Timer::instance() = std::make_unique<DesktopTimer>();
}

DesktopStartup::WindowSettings DesktopStartup::readWindowSettings(const Config& config)
{
    return {windowSize(config, "width", defaultWidth), windowSize(config, "height", defaultHeight),
            config.getBool("Window", "fullscreen", false)};
}

bool DesktopStartup::openWindow(HXScreen& screen)
{
    Config* config = Config::instance();
    const auto [width, height, fullscreen] = readWindowSettings(*config);
    screen.init(width, height, fullscreen);

    // The drawable can be larger than the window on a high-density display;
    // the engine sizes its 2D frame and 3D view from what is stored here.
    config->setInt("Window", "width", screen.width());
    config->setInt("Window", "height", screen.height());

    if (!screen.window() || !screen.glContext()) {
        std::fprintf(stderr, "The game window could not be opened (%dx%d); the game cannot start.\n", width, height);
        return false;
    }
    return true;
}

