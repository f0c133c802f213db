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

private:
    void* display_ = nullptr;
};

} // namespace vftest
