#pragma once

#include <chrono>

namespace vftest {

class HeldKeyWatch;
class XWindowControl;

// Real keyboard and mouse input for window tests: events made by the X
// server's XTest extension reach the SDL window exactly as a player's would.
// Needs a display (the tests run under Xvfb).
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool ok() const { return display_ != nullptr; }

    // `keysym` is an X key symbol (XK_Escape, XK_a, ...).
    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    // Screen coordinates.
    void moveTo(int x, int y);
    // X button numbers: 1 left, 2 middle, 3 right.
    void button(int number, bool down);

    // One step of a click at point (fx, fy) of the game's 320x200 frame in
    // X window `window`, as a player clicks what the window shows: the
    // pointer goes across the window to its far corner and its near one
    // (motion the game's cursor must not lose track of), then onto the
    // middle of the point's pixels in the frame's picture (the window's
    // height and its 4:3 width, between the bars), under which the game's
    // cursor follows; then press, then release. `step` counts the steps
    // done; true, with `step` back at 0, once the click is complete.
    //
    // Given a watch and the window's control, the button stays down until
    // the game has drawn two new pictures, the second from a frame that
    // read the button down, as a player's slower hand holds it (a press and
    // release between two frames counts as a click too).
    bool clickFramePointStep(int& step, unsigned long window, int fx, int fy, HeldKeyWatch* hold = nullptr,
                             const XWindowControl* x = nullptr);

private:
    void* display_ = nullptr;
    std::chrono::steady_clock::time_point buttonDownAt_{};
};

} // namespace vftest
