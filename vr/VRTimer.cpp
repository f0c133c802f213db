#include "vr/VRTimer.h"

#include "platform/Clock.h"

namespace {

int64_t monotonicNs()
{
    const uint64_t count = Clock::performanceCounter();
    const uint64_t frequency = Clock::performanceFrequency();
    return static_cast<int64_t>((count / frequency) * 1000000000ull + (count % frequency) * 1000000000ull / frequency);
}

// Display times come from the runtime; a wild pair must not overflow the
// subtraction, so it wraps and is then caught by the range check.
int64_t difference(int64_t later, int64_t earlier)
{
    return static_cast<int64_t>(static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier));
}

} // namespace

VRTimer::VRTimer() : lastClockStamp_(monotonicNs()) {}

VRTimer::~VRTimer() = default;

float VRTimer::takeWallClockDelta()
{
    const int64_t now = monotonicNs();
    const float delta = static_cast<float>(difference(now, lastClockStamp_)) / 1e9f;
    lastClockStamp_ = now;
    return delta;
}

void VRTimer::tick()
{
    if (fedSinceTick_) {
        fedSinceTick_ = false;
        return;
    }
    realFrameDelta_ = takeWallClockDelta();
    // A long stall (loading, a breakpoint) counts as one ordinary frame
    // rather than making the simulation jump.
    const float delta = realFrameDelta_ > 2.5f * clampPeriod_ ? clampPeriod_ : realFrameDelta_;
    recordFrame(delta);
}

void VRTimer::updateFromDisplayTime(int64_t displayTime)
{
    realFrameDelta_ = takeWallClockDelta();
    fedSinceTick_ = true;

    if (lastDisplayTime_ == 0) {
        frameDelta_ = clampPeriod_;
        lastDisplayTime_ = displayTime;
        return;
    }
    float delta = static_cast<float>(difference(displayTime, lastDisplayTime_)) / 1e9f;
    if (delta > 2.5f * clampPeriod_ || delta < 0.001f) delta = clampPeriod_;
    lastDisplayTime_ = displayTime;
    recordFrame(delta);
}
