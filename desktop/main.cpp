// The desktop build of the game.
#include "desktop/DesktopStartup.h"
#include "display/HXScreen.h"
#include "game/Startup.h"

#include <memory>

int main(int /*argc*/, char* /*argv*/[])
{
    Startup::loadSettings();
    Startup::createServices(std::make_unique<HXScreen>());
    // Installed once the services exist, so that at exit the timer's holder
    // goes before them, like every other function-local service.
    DesktopStartup::installTimer();
    HXScreen* screen = HXScreen::current();
    if (!DesktopStartup::openWindow(*screen)) return 1;
    Startup::playPowerOnEffect(screen);
    Startup::loadData(loadGameData);
    Startup::startGame();
    Startup::run();
    return 0;
}
