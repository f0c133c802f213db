// The VR build of the game.
#include "engine/Loader.h"
#include "game/Startup.h"
#include "vr/VRScreen.h"

#include <SDL.h>

#include <memory>

int main(int /*argc*/, char* /*argv*/[])
{
    Startup::loadSettings();
    Startup::createServices(std::make_unique<VRScreen>());
    // The VRScreen was handed over as a temporary unique_ptr, so it is reached afterwards only
    // through HXScreen::current().
    HXScreen* screen = HXScreen::current();
    screen->init(1920, 1080, true);
    Startup::playPowerOnEffect(screen);
    Startup::loadData(loadGameData);
    Startup::startGame();
    // main returns 0 once the game loop returns.
    Startup::run();
    return 0;
}
