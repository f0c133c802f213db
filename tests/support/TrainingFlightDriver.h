#pragma once
#include "support/CloseRequest.h"
#include "support/GameRun.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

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
    // For look(): the program runs in `workingDir` with its standard output
    // going to `saidFile`.
    TrainingFlightDriver(XTestInput& input, const XWindowControl& x, std::filesystem::path workingDir,
                         std::filesystem::path saidFile)
        : input_(input), x_(x), workingDir_(std::move(workingDir)), saidFile_(std::move(saidFile))
    {
    }

    // A look at the running program `pid`, from a test's watch over it:
    // false until its engine runs (it has written the built-in bindings file
    // into the working folder) and has mapped its window. Then `window` is
    // that window, `said` what the program has said so far, and `lastImage`
    // the window's picture, taken again once `every` has passed since the
    // last (`freshImage` says whether this look took it). Once the close
    // request has gone out it only watches the program end (false).
    bool look(int pid, TimePoint now, std::chrono::milliseconds every);

    // Whether the program has said `line` since `heardFrom`, an offset into
    // `said` before which what it said is old news.
    bool saidSince(const std::string& line) const { return said.find(line, heardFrom) != std::string::npos; }
    size_t heardFrom = 0;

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

    // The flight ended with Escape, then the window (look()'s) asked once to
    // close the way a window manager does; true once asked. A program that
    // has not ended 10 s later is killed (`close` says so).
    bool endFlightAndClose(TimePoint now);
    CloseRequest close;

    unsigned long held = 0;  // the key held down now, if any
    TimePoint lastAction{};  // when the last key was let go or click step made
    TimePoint pressedAt{};   // when the held key went down

    // What look() saw.
    unsigned long window = 0;
    std::string said;
    Image lastImage;
    bool freshImage = false;

private:
    XTestInput& input_;
    const XWindowControl& x_;
    std::filesystem::path workingDir_, saidFile_;
    TimePoint lastLook_{};
    int pid_ = 0;
    bool flightEnded_ = false;
    unsigned long window_ = 0;  // the game's window, once known
    HeldKeyWatch heldKey_;
    int stage_ = 0;
    int clickStep_ = 0;
    TimePoint clickedStart_{};
    TimePoint clickedTraining_{};
};

} // namespace vftest
