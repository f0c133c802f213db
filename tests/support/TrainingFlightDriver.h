#pragma once
#include "support/GameRun.h"

#include <chrono>
#include <functional>
#include <string>

namespace vftest {

class XTestInput;
class XWindowControl;

// Real keys and clicks for a whole program over the synthetic data set, given
// a call at a time from a test's watch over the running program: a key held
// long enough to be seen in a frame of a slow software render, and the way
// from the intro into the training flight.
class TrainingFlightDriver {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // `x` shows the game's window while a key is held.
    TrainingFlightDriver(XTestInput& input, const XWindowControl& x) : input_(input), x_(x) {}

    // Presses `keysym` once the last action is 300 ms old and lets it go on
    // a later call, `hold` after and once the game has seen it (see
    // HeldKeyWatch); true on the call that lets it go. While a key is held
    // any call lets that one go, whatever `keysym` says.
    bool pressKey(unsigned long keysym, TimePoint now, std::chrono::milliseconds hold);

    // One step of the way to the training flight: Escape skips the intro
    // (never pressed on the menu, where it would leave the game), a click on
    // the menu's TRAINING, then on the training menu's START, clicked again
    // while no aircraft has been built (a click lost while the menu was
    // still coming). True once the program has said that it built one.
    // `menuSeen` gets the menu's picture once.
    bool reachTrainingFlight(unsigned long window, const Image& lastImage, const std::string& said, TimePoint now,
                             const std::function<void(const Image&)>& menuSeen = {});
    // Where reachTrainingFlight is, for a failure message.
    const char* stage() const;

    unsigned long held = 0;  // the key held down now, if any
    TimePoint lastAction{};  // when the last key was let go or click step made
    TimePoint pressedAt{};   // when the held key went down

private:
    XTestInput& input_;
    const XWindowControl& x_;
    unsigned long window_ = 0;  // the game's window, once known
    HeldKeyWatch heldKey_;
    int stage_ = 0;
    int clickStep_ = 0;
    TimePoint clickedStart_{};
    TimePoint clickedTraining_{};
};

} // namespace vftest
