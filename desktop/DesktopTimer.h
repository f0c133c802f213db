#pragma once
#include "engine/Timer.h"

#include <cstdint>

// The desktop build's frame timer. It measures frames on the engine clock's
// millisecond counter, calibrates the machine's frame rate over the first 90
// frames (stalls of over 0.1 s left out) and settles on a target of 60, 30, 20 or 15 frames per second. From
// then on every frame reports one target period, so a slow frame never makes
// the simulation jump; once a second the rate is measured again and a new
// target adopted after a second without hitches.
//
// Without vertical sync frames can come far faster than the target while each
// reports a whole period, which would run the game several times faster than
// real time. So after calibration a frame that finished early waits out the
// rest of its period: frames keep to a schedule of one period each, and game
// time follows the clock.
class DesktopTimer : public Timer {
public:
    DesktopTimer();
    ~DesktopTimer() override;

    void tick() override;

    static constexpr int calibrationFrames = 90;

    bool calibrated() const { return calibrated_; }
    // The rate the frames are reported at, in frames per second, and its period in seconds.
    float targetRate() const { return targetRate_; }
    float period() const { return period_; }

    // The target the calibration settles on for a measured rate.
    static float calibratedTarget(float rate);

private:
    // `measured`: the frame's time in seconds, from the end of the previous
    // frame's wait to the start of this tick; `now`: the clock, in ms.
    void calibrate(float measured, uint64_t now);
    void finishCalibration(float rate, uint64_t now);
    void reestimate(float measured, uint64_t now);
    // Waits until the frame's slot in the schedule has passed.
    void waitForSchedule(uint64_t now);

    int calibrationCount_ = 0;
    int calibrationStalls_ = 0;
    float calibrationSum_ = 0.0f;
    bool calibrated_ = false;
    uint64_t lastTick_ = 0;
    uint64_t windowStart_ = 0;
    int framesInWindow_ = 0;
    float period_ = 1.0f / 60.0f;
    float targetRate_ = 60.0f;
    bool hitchSeen_ = false;

    // The schedule: when the next frame is due on the clock, in milliseconds
    // (fractional, so that periods that are not whole milliseconds average
    // out), and how much of the current window went into waiting.
    double nextDue_ = 0.0;
    bool scheduleStarted_ = false;
    uint64_t waitedInWindow_ = 0;
};
