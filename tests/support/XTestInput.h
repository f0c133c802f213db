#pragma once

namespace vftest {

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
    // X window `window`. The game's cursor follows the mouse's motion, not
    // its place, moving as far across the frame as the pointer across the
    // frame's picture (the window's height and its 4:3 width), and stops at
    // the frame's edges: a move from the window's far corner to its near
    // one puts it at (0, 0), and a move from there by the picture's pixels
    // of (fx, fy) puts it on the point; then press, then release. `step`
    // counts the steps done; true, with `step` back at 0, once the click is
    // complete.
    bool clickFramePointStep(int& step, unsigned long window, int fx, int fy);

private:
    void* display_ = nullptr;
};

} // namespace vftest
