#pragma once
#include <SDL.h>

namespace vftest {

// Events put on SDL's queue as a device would send them, for tests of the
// input classes without a window. A push SDL refuses fails the test.

void pushEvent(SDL_Event event);
void pushMouseMotion(int x, int y, int dx, int dy);
void pushMouseButton(int button, bool down, int x = 0, int y = 0);
void pushKeyDown(SDL_Keycode sym, Uint16 mod = 0);
// A key going down (a repeat when `repeat`) or up, by its scancode. SDL's
// keyboard state does not follow pushed events: only what the poll reads
// from the events changes.
void pushKey(SDL_Scancode scancode, bool down, bool repeat = false);

} // namespace vftest
