#pragma once
#include "support/StopRecordingEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

class IActivity;
class MouseCursor;
class PalettedDisplay;

namespace vftest {

// The frame a shot runs in, for its unit tests: a stepped clock and frame
// timer, an engine that records stops, the leave, confirm and page-turn
// actions bound to mouse buttons (SDL events need no window, keys do), a
// black display palette, and the activity under test on the engine's stack
// (freed by the fixture, whether or not its run was ended).
class ShotHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Initialises the activity and puts it on the engine's stack.
    template <class Activity> Activity* open(Activity* activity)
    {
        activity->init();
        push(activity);
        return activity;
    }
    void push(IActivity* activity);

    // Presses an action for one input pass (8 leave, 11 confirm, 20 page
    // turn): the next update sees it pressed; release() lets it go.
    void press(int32_t action);
    void release(int32_t action);
    // The cursor's first button pressed in this frame.
    void click();
    // Steps the clock by `ms` and the frame timer by `seconds`.
    void step(double ms, float seconds = 0.0f);

    uint8_t pixel(int x, int y) const;
    const uint8_t* colour(int index) const;

    TempDir bindingsDir;
    StopRecordingEngine* engine = nullptr;
    PalettedDisplay* display = nullptr;
    MouseCursor* cursor = nullptr;
    IActivity* activity = nullptr;
};

} // namespace vftest
