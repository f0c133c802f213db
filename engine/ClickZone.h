#pragma once
#include "data/RLEShape.h"

#include <cstdint>
#include <functional>

class MouseCursor;

// A clickable rectangle of a 2D screen: the activity hit-tests its zones
// against the cursor every frame (IActivity::updateClickZones) and draws them
// with their normal sprite, or the pressed one while the first button is held
// over them.
class ClickZone {
public:
    using Callback = std::function<void()>;

    ClickZone() = default;

    void setCallback(Callback callback, int32_t atX, int32_t atY, int32_t w, int32_t h);
    // Runs the callback when one is set.
    void invoke();

    // Whether (px, py) lies in the zone, both ends of each axis included.
    bool contains(int32_t px, int32_t py) const;
    // For the zone under the cursor: a first-button press marks it pressed, a
    // release (which it takes, so nothing else acts on it) clicks it. The
    // callback runs last: it may destroy the zone.
    void takeFirstButton(MouseCursor& cursor);

    bool enabled = true;
    int32_t pressed = 0;
    Callback callback;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Index 0 drawn normally, index 1 while pressed.
    RLEShape sprites[2];
};
