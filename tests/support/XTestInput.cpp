#include "support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vftest {

namespace {
Display* asDisplay(void* display)
{
    return static_cast<Display*>(display);
}
} // namespace

XTestInput::XTestInput() : display_(XOpenDisplay(nullptr)) {}

XTestInput::~XTestInput()
{
    if (display_ != nullptr)
        XCloseDisplay(asDisplay(display_));
}

void XTestInput::key(unsigned long keysym, bool down)
{
    if (display_ == nullptr)
        return;
    const KeyCode code = XKeysymToKeycode(asDisplay(display_), keysym);
    XTestFakeKeyEvent(asDisplay(display_), code, down ? True : False, CurrentTime);
    XSync(asDisplay(display_), False);
}

void XTestInput::tap(unsigned long keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void XTestInput::moveTo(int x, int y)
{
    if (display_ == nullptr)
        return;
    XTestFakeMotionEvent(asDisplay(display_), -1, x, y, CurrentTime);
    XSync(asDisplay(display_), False);
}

void XTestInput::button(int number, bool down)
{
    if (display_ == nullptr)
        return;
    XTestFakeButtonEvent(asDisplay(display_), static_cast<unsigned>(number), down ? True : False, CurrentTime);
    XSync(asDisplay(display_), False);
}

bool XTestInput::clickFramePointStep(int& step, int fx, int fy)
{
    const int startX = 500, startY = 300, cornerX = startX + 500, cornerY = startY + 400;
    switch (step++) {
    case 0: moveTo(startX, startY); return false;
    case 1: moveTo(cornerX, cornerY); return false;
    case 2: moveTo(cornerX - (320 - fx), cornerY - (200 - fy)); return false;
    case 3: button(1, true); return false;
    case 4: button(1, false); return false;
    default: step = 0; return true;
    }
}

} // namespace vftest
