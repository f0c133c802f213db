#pragma once
#include <cstdint>

class IActivity;

// The focus and unfocus of the screens that play a tune of the menu bank
// while they are on top (the main menu, the object viewer, the training
// menu): the tune starts once on focus, and stops without a fade when
// another screen goes over them, so that it starts afresh when they are on
// top again.
struct ActivityMusic {
    // Sets the focused flag; unless the music was started, selects bank 0
    // and plays `tune` once, and marks the music started.
    static void focus(IActivity& activity, int32_t tune);
    // Clears the focused flag; when the music was started, stops it at once
    // and marks it not started.
    static void unfocus(IActivity& activity);
};
