/*
 * Sends synthetic keyboard and pointer events through the XTest extension on its own display
 * connection, which the constructor opens and the destructor closes. Each input method returns
 * without doing anything when no display could be opened. Each event is followed by XSync, so the
 * server has handled it before the call returns. clickFramePointStep is a step machine that the
 * caller advances once per call. It keeps the press time in buttonDownAt_ between calls so the
 * release step can ask the held-key watch how long the button has been down.
 */
#include "support/XTestInput.h"

#include "support/GameRun.h"
#include "support/XWindowControl.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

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

bool XTestInput::clickFramePointStep(int& step, unsigned long window, int fx, int fy, HeldKeyWatch* hold,
                                     const XWindowControl* control)
{
    // These defaults, origin and 1x1, remain when there is no display, the window is 0 or either
    // query fails. The steps then still run, aimed at points near the screen's origin.
    int x = 0, y = 0, width = 1, height = 1;
    if (display_ != nullptr && window != 0) {
        Display* display = asDisplay(display_);
        XWindowAttributes attributes;
        Window child = 0;
        if (XGetWindowAttributes(display, window, &attributes) &&
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
            width = attributes.width;
            height = attributes.height;
        }
    }
    // The frame's picture: the window's height, 4:3 wide unless the window is narrower.
    const int pictureWidth = std::min(static_cast<int>(static_cast<float>(height) * 1.3333334f), width);
    switch (step++) {
    case 0: moveTo(x + width - 1, y + height - 1); return false;
    case 1: moveTo(x, y); return false;
    // The middle of the frame pixel's picture, so that the rounding of the
    // way there cannot take it to a neighbour.
    case 2:
        // Frame pixel (fx, fy) spans pictureWidth/320 by height/200 screen pixels, and (2f+1)/640
        // and (2f+1)/400 land on its centre. With pictureWidth 1066 and fx 0, the x offset is
        // 1066/640 = 1 past the bar.
        moveTo(x + (width - pictureWidth) / 2 + (2 * fx + 1) * pictureWidth / 640, y + (2 * fy + 1) * height / 400);
        return false;
    case 3:
        button(1, true);
        buttonDownAt_ = std::chrono::steady_clock::now();
        if (hold && control) hold->pressed(control->capture(window));
        return false;
    case 4:
        if (hold && control && !hold->mayLetGo(*control, window, std::chrono::steady_clock::now() - buttonDownAt_)) {
            // Stepping back makes the next call try this release step again, until the watch
            // allows the release.
            --step;
            return false;
        }
        button(1, false);
        return false;
    default: step = 0; return true;
    }
}

} // namespace vftest
