/*
 * Gives every activity its services, taken at construction, the flags the engine's loop reads,
 * hit-testing and drawing of its click zones, and two exit actions. The engine runs the top
 * activity's frame while running is true, and deletes it once running is cleared.
 */
#include "engine/IActivity.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "display/HXScreen.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "engine/ServiceHooks.h"
#include "input/Keyboard.h"

IActivity::IActivity()
    : screen(HXScreen::current()),
      engine(GameEngine::current()),
      assets(AssetManager::instance()),
      fonts(FontManager::instance()),
      mixer(ServiceHooks::reach(ServiceHooks::registered().mixer)),
      display(PalettedDisplay::instance()),
      cursor(MouseCursor::instance()),
      renderer(ServiceHooks::reach(ServiceHooks::registered().renderer))
{
}

IActivity::~IActivity() = default;

void IActivity::start()
{
    running = true;
}

void IActivity::focus()
{
    focused = true;
}

void IActivity::unfocus()
{
    focused = false;
}

ClickZone* IActivity::updateClickZones()
{
    ClickZone* hit = nullptr;
    // Zones are tested in list order, and the first enabled one holding the cursor wins; each zone
    // passed over before it has its pressed state cleared.
    for (ClickZone* zone : clickZones) {
        if (!zone || !zone->enabled) continue;
        if (zone->contains(cursor->x, cursor->y)) {
            hit = zone;
            break;
        }
        zone->pressed = 0;
    }
    if (!hit) {
        cursor->shapeState = 0;
        return nullptr;
    }
    // Hovering a zone restarts the idle count and gives the cursor shape state 1.
    idleCounter = kIdleReset;
    cursor->shapeState = 1;
    hit->takeFirstButton(*cursor);
    return hit;
}

void IActivity::drawClickZones()
{
    for (ClickZone* zone : clickZones) {
        if (!zone) continue;
        // Disabled zones are still drawn, with the pressed sprite while pressed is nonzero.
        RLEShape sprite = zone->sprites[zone->pressed ? 1 : 0];
        display->surface().drawShape(&sprite);
    }
}

void IActivity::checkExitKeys()
{
    if (!engine || !engine->keyboard()) return;
    Keyboard* keyboard = engine->keyboard();
    if (keyboard->isActionPressed(8)) engine->stopActivity();
    if (keyboard->isActionPressed(18)) engine->stopActivity();
}

void IActivity::setTitle(const std::string& text)
{
    if (screen) screen->setTitle(text);
}

void IActivity::fadeOutAndStop()
{
    display->fadeOut(30, 6);
    // The engine's loop deletes the activity on its next pass instead of running its frame.
    running = false;
}
