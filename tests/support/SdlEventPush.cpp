/*
 * Builds SDL events field by field and pushes them onto SDL's queue, failing the test when a push
 * is refused.
 */
#include "support/SdlEventPush.h"

#include <gtest/gtest.h>

namespace vftest {

void pushEvent(SDL_Event event)
{
    // ASSERT_EQ inside a helper returns only from this function; the failure is recorded, but the
    // calling test keeps running.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushMouseMotion(int x, int y, int dx, int dy)
{
    // Zero-initialisation leaves every field not set below, such as the timestamp and window id,
    // at 0.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    pushEvent(e);
}

void pushMouseButton(int button, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    pushEvent(e);
}

// Only sym and mod are set; the scancode stays 0.
void pushKeyDown(SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    pushEvent(e);
}

void pushKey(SDL_Scancode scancode, bool down, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    // sym comes from SDL's current keymap, so handlers that read either sym or scancode both see
    // the key.
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    pushEvent(e);
}

} // namespace vftest
