#include "engine/ClickZone.h"

#include "engine/MouseCursor.h"

#include <utility>

void ClickZone::setCallback(Callback newCallback, int32_t atX, int32_t atY, int32_t w, int32_t h)
{
    callback = std::move(newCallback);
    x = atX;
    y = atY;
    width = w;
    height = h;
}

void ClickZone::invoke()
{
    // Called through a copy: a callback may destroy its own zone (a screen
    // that switches drops its zones), and with it the callback being run.
    if (!callback) return;
    const Callback call = callback;
    call();
}

bool ClickZone::contains(int32_t px, int32_t py) const
{
    // 64-bit sums: a zone read from data may sit near the int32 limits.
    return int64_t{x} <= px && px <= int64_t{x} + width && int64_t{y} <= py && py <= int64_t{y} + height;
}

void ClickZone::takeFirstButton(MouseCursor& cursor)
{
    if (cursor.firstButton == MouseCursor::kPressed) {
        pressed = 1;
    } else if (cursor.firstButton == MouseCursor::kReleased) {
        cursor.firstButton = MouseCursor::kNoEdge;
        pressed = 0;
        invoke();
    }
}
