#pragma once
#include "support/GlWindow.h"

#include <string>

namespace vftest {

// Acts on another program's window through the X server named by
// `displayName` (":N"), as a window manager or a player would: finds the
// window a process opened, asks it to close, and reads what it shows.
class XWindowControl {
public:
    explicit XWindowControl(const std::string& displayName);
    ~XWindowControl();
    XWindowControl(const XWindowControl&) = delete;
    XWindowControl& operator=(const XWindowControl&) = delete;

    bool ok() const { return display_ != nullptr; }
    // The server's name, as given.
    const std::string& displayName() const { return displayName_; }

    // The mapped top-level window whose _NET_WM_PID is `pid`, or 0.
    unsigned long findWindowOfProcess(int pid) const;
    // Sends the window the close request a window manager sends when the
    // user closes it (WM_PROTOCOLS / WM_DELETE_WINDOW).
    bool requestClose(unsigned long window) const;
    // What the window shows now.
    Image capture(unsigned long window) const;
    std::string title(unsigned long window) const;

private:
    std::string displayName_;
    void* display_ = nullptr;
    mutable int lastPid_ = 0;
    mutable unsigned long lastWindow_ = 0;
};

} // namespace vftest
