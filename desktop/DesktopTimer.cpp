#include "desktop/DesktopTimer.h"

#include "platform/Clock.h"

namespace {

// A calibration frame longer than this is a stall, not a frame the machine
// will keep making: the first one spans the whole start-up (power-on effect
// and loading). It is reported as an ordinary frame and left out of the
// calibration, which it would otherwise drag down to 15 or 20 frames a
// second on every start.
constexpr float longCalibrationFrame = 0.1f;
constexpr float longCalibrationFrameReport = 0.016f;
// A frame longer than this many periods marks its window as hitched.
constexpr float hitchPeriods = 3.0f;
constexpr uint64_t windowMs = 1000;
constexpr float lowestRate = 10.0f;
constexpr float highestRate = 200.0f;

} // namespace

DesktopTimer::DesktopTimer() : lastTick_(Clock::ticks()), windowStart_(lastTick_) {}

DesktopTimer::~DesktopTimer() = default;

float DesktopTimer::calibratedTarget(float rate)
{
    if (rate >= 50.0f) return 60.0f;
    if (rate >= 22.0f) return 30.0f;
    if (rate >= 17.0f) return 20.0f;
    return 15.0f;
}

void DesktopTimer::tick()
{
    const uint64_t now = Clock::ticks();
    const float measured = static_cast<float>(now - lastTick_) / 1000.0f;
    lastTick_ = now;

    if (!calibrated_) {
        calibrate(measured, now);
        recordFrame(measured > longCalibrationFrame ? longCalibrationFrameReport : measured);
        return;
    }
    reestimate(measured, now);
    recordFrame(period_);
    waitForSchedule(now);
}

void DesktopTimer::calibrate(float measured, uint64_t now)
{
    if (measured > longCalibrationFrame) {
        // On a machine that only ever stalls the calibration still ends, at
        // the lowest target.
        calibrationStalls_ += 1;
        if (calibrationStalls_ < calibrationFrames) return;
        finishCalibration(0.0f, now);
        return;
    }
    calibrationCount_ += 1;
    calibrationSum_ += measured;
    if (calibrationCount_ < calibrationFrames) return;

    // Frames of no measurable length: the machine is as fast as can be.
    finishCalibration(calibrationSum_ > 0.0f ? static_cast<float>(calibrationCount_) / calibrationSum_ : highestRate,
                      now);
}

void DesktopTimer::finishCalibration(float rate, uint64_t now)
{
    targetRate_ = calibratedTarget(rate);
    period_ = 1.0f / targetRate_;
    calibrated_ = true;
    windowStart_ = now;
    framesInWindow_ = 0;
    waitedInWindow_ = 0;
}

void DesktopTimer::reestimate(float measured, uint64_t now)
{
    if (measured > hitchPeriods * period_) hitchSeen_ = true;
    framesInWindow_ += 1;

    const uint64_t elapsed = now - windowStart_;
    if (elapsed < windowMs) return;

    // The rate the machine and the display deliver, leaving out the time
    // spent waiting for the schedule: counted in, our own waiting would
    // measure the target itself (or a hair under it) and pull it down a
    // little every second.
    const uint64_t busy = elapsed > waitedInWindow_ ? elapsed - waitedInWindow_ : 0;
    if (busy > 0 && !hitchSeen_) {
        const float rate = static_cast<float>(framesInWindow_) / (static_cast<float>(busy) / 1000.0f);
        if (rate >= lowestRate && rate <= highestRate && rate > 0.5f * targetRate_) {
            targetRate_ = rate;
            period_ = 1.0f / rate;
        }
    }
    windowStart_ = now;
    framesInWindow_ = 0;
    waitedInWindow_ = 0;
    hitchSeen_ = false;
}

void DesktopTimer::waitForSchedule(uint64_t now)
{
    const double periodMs = static_cast<double>(period_) * 1000.0;
    const double current = static_cast<double>(now);
    const double early = nextDue_ - current;
    if (!scheduleStarted_ || early <= -periodMs) {
        // First scheduled frame, or a whole period behind: the schedule
        // starts again from here rather than hurrying later frames.
        scheduleStarted_ = true;
        nextDue_ = current + periodMs;
        return;
    }
    nextDue_ += periodMs;
    // A frame on time, or late by less than a period, keeps its slot; the
    // next frame then has that much less to wait.
    if (early < 1.0) return;

    // Whole milliseconds, rounded down; the schedule keeps the fraction, so
    // the next wait comes out that much longer.
    Clock::delay(static_cast<uint32_t>(early));
    const uint64_t after = Clock::ticks();
    waitedInWindow_ += after - now;
    lastTick_ = after;
}
