/*
 * Drives the running game with real X input, one short call per tick of a test's polling loop,
 * keeping all progress in members between calls. look() finds the window and gathers the output
 * and pictures. reachTrainingFlight() steps through four stages with pressKey() and multi-step
 * clicks, and endFlightAndClose() presses Escape and then sends the close. lastAction spaces
 * presses and click steps.
 */
#include "support/TrainingFlightDriver.h"

#include "support/GlWindow.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

namespace vftest {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

enum Stage { LeavingIntro, ClickingTraining, ClickingStart, Flying };

} // namespace

bool TrainingFlightDriver::pressKey(unsigned long keysym, TimePoint now, milliseconds hold)
{
    if (held) {
        if (now - pressedAt < hold) return false;
        if (window_ && !heldKey_.mayLetGo(x_, window_, now - pressedAt)) return false;
        input_.key(held, false);
        held = 0;
        lastAction = now;
        return true;
    }
    // Releasing a key sets lastAction, so a new press waits 300 ms after the previous release or
    // click step.
    if (now - lastAction < milliseconds(300)) return false;
    input_.key(keysym, true);
    held = keysym;
    pressedAt = now;
    if (window_) heldKey_.pressed(x_.capture(window_));
    return false;
}

bool TrainingFlightDriver::reachTrainingFlight(unsigned long window, const Image& lastImage, const std::string& said,
                                               TimePoint now, const std::function<void(const Image&)>& menuSeen)
{
    window_ = window;
    switch (stage_) {
    case LeavingIntro:
        if (held) {
            pressKey(XK_Escape, now, milliseconds(200));
        } else if (!lastImage.empty() && showsSyntheticMenu(lastImage)) {
            if (menuSeen) menuSeen(lastImage);
            stage_ = ClickingTraining;
        } else if (!lastImage.empty() && showsSyntheticIntro(lastImage) && now - lastAction > seconds(2)) {
            pressKey(XK_Escape, now, milliseconds(200));
        }
        return false;
    case ClickingTraining:
        // The training button: x 55 to 266, y 86 to 101 of the frame.
        if (now - lastAction < milliseconds(250)) return false;
        lastAction = now;
        // clickStep_ keeps the click's progress across calls; the stage moves on only when the
        // click reports that it is done.
        if (input_.clickFramePointStep(clickStep_, window, 150, 93, &heldKey_, &x_)) {
            stage_ = ClickingStart;
            clickedTraining_ = now;
        }
        return false;
    case ClickingStart:
        // The training menu's start: x 22 to 152, y 159 to 174.
        if (said.find("TKJetpPlane::loadFromEntity") != std::string::npos) {
            stage_ = Flying;
            return true;
        }
        if (now - lastAction < milliseconds(250)) return false;
        if (clickStep_ == 0) {
            // START is clicked only once the main menu has gone: the same
            // point of the main menu is another button. A training click the
            // game never saw is made again.
            if (now - clickedTraining_ < seconds(1)) return false;
            if (showsSyntheticMenu(x_.capture(window))) {
                if (now - clickedTraining_ > seconds(10)) stage_ = ClickingTraining;
                return false;
            }
            if (now - clickedStart_ < seconds(8)) return false;
        }
        lastAction = now;
        if (input_.clickFramePointStep(clickStep_, window, 80, 166, &heldKey_, &x_)) clickedStart_ = now;
        return false;
    default:
        return true;
    }
}

bool TrainingFlightDriver::look(int pid, TimePoint now, milliseconds every)
{
    freshImage = false;
    pid_ = pid;
    // After the close request only the close is followed; window, said and the picture stay as
    // they were.
    if (close.sent()) {
        close.step(x_, window, pid, now);
        return false;
    }
    // The bindings file shows that the engine has started; before it exists, no window is looked
    // for.
    if (!std::filesystem::exists(workingDir_ / "default_bindings.cfg")) return false;
    window = x_.findWindowOfProcess(pid);
    if (!window) return false;
    said = readWholeFile(saidFile_);
    if (now - lastLook_ >= every) {
        lastLook_ = now;
        lastImage = x_.capture(window);
        freshImage = !lastImage.empty();
    }
    return true;
}

bool TrainingFlightDriver::endFlightAndClose(TimePoint now)
{
    if (!flightEnded_) {
        // pressKey returns true only on the call that releases Escape, so the flight counts as
        // ended once the key is up.
        flightEnded_ = pressKey(XK_Escape, now, milliseconds(250));
        return false;
    }
    // The close is first sent 300 ms after Escape's release; once it has been sent, every call
    // steps it.
    if (!close.sent() && now - lastAction < milliseconds(300)) return false;
    close.step(x_, window, pid_, now);
    return close.sent();
}

const char* TrainingFlightDriver::stage() const
{
    static const char* const names[] = {"leaving the intro", "clicking the training button", "clicking start", "flying"};
    return names[stage_];
}

} // namespace vftest
