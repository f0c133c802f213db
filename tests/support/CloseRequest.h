#pragma once
#include <chrono>
#include <string>

namespace vftest {

class XWindowControl;

// The close request a window manager sends when a person closes the game's
// window: sent once, as a person closes a window once, over the test's
// connection to the X server, which stays open while the program runs. A
// program that has not ended within `kBound` of it has lost or ignored the
// request: its process group is killed and the test fails on `unanswered()`.
class CloseRequest {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::seconds kBound{10};

    // From a test's watch over the running program `pid`: sends the request
    // to `window` on the first call with a window, and on later calls ends
    // the program once the bound has passed. False once it has done so (the
    // watch may stop then).
    bool step(const XWindowControl& x, unsigned long window, int pid, TimePoint now);

    bool sent() const { return sent_; }
    // The program outlived the bound and was killed.
    bool unanswered() const { return unanswered_; }
    // A line for a failing test: what happened to the request.
    std::string describe() const;

private:
    bool sent_ = false;
    bool unanswered_ = false;
    TimePoint sentAt_{};
};

} // namespace vftest
