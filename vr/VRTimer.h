#pragma once
#include "engine/Timer.h"

#include <cstdint>

// The VR build's frame timer. While an OpenXR session runs, the VR screen
// feeds it once per headset frame with the predicted display time, and the
// frame delta is the difference of two successive display times, held to a
// sane range. In any frame the headset did not feed (no headset, the session
// not yet running or already ended), tick() measures the frame on the wall
// clock instead, so that timed things never freeze at a delta of 0.
class VRTimer : public Timer {
public:
    VRTimer();
    ~VRTimer() override;

    // Measures the frame on the wall clock unless a display time was fed
    // since the previous tick.
    void tick() override;

    // `displayTime`: the predicted display time of the OpenXR frame being
    // presented, in nanoseconds.
    void updateFromDisplayTime(int64_t displayTime);

    // Wall-clock time between the last two frame boundaries, in seconds.
    float realFrameDelta() const { return realFrameDelta_; }
    // Display time of the last feed; 0 until the headset has fed the timer.
    int64_t lastDisplayTime() const { return lastDisplayTime_; }
    // Frame delta used when a measured one is out of range, in seconds.
    float clampPeriod() const { return clampPeriod_; }

private:
    // Seconds since the last frame boundary, on the wall clock; moves the
    // boundary to now.
    float takeWallClockDelta();

    float realFrameDelta_ = 0.0f;
    int64_t lastClockStamp_ = 0;
    int64_t lastDisplayTime_ = 0;
    const float clampPeriod_ = 1.0f / 60.0f;
    bool fedSinceTick_ = false;
};
