/*
 * Turns rendered frames into the music's two tick clocks. setRate fixes each clock's increment per
 * frame, nextSlice sizes the next render slice to end at the first due tick, and advance adds a
 * slice and reports which clocks wrapped.
 */
#include "audio/MusicClock.h"

#include <algorithm>

void MusicClock::setRate(int32_t rate)
{
    // A rate below 1 Hz is no device at all; keep the clocks finite.
    const double r = rate > 0 ? static_cast<double>(rate) : 44100.0;
    per120 = 120.0 / r;
    per20 = 20.0 / r;
}

int32_t MusicClock::nextSlice(int32_t framesLeft) const
{
    const double until = std::min((1.0 - phase120) / per120, (1.0 - phase20) / per20);
    // Example at 44100 Hz from zero phases: the 120 Hz clock needs 367.5 frames, so the slice is
    // 367 frames with no tick; the next slice computes 0.5, is raised to 1 frame, and ticks.
    int32_t h = until >= static_cast<double>(framesLeft) ? framesLeft : static_cast<int32_t>(until);
    h = std::max(h, int32_t{1});
    return std::min(h, framesLeft);
}

MusicClock::Ticks MusicClock::advance(int32_t frames)
{
    phase120 += frames * per120;
    phase20 += frames * per20;
    Ticks ticks;
    if (phase20 >= 1.0) {
        phase20 -= 1.0;
        ticks.step20 = true;
    }
    if (phase120 >= 1.0) {
        phase120 -= 1.0;
        ticks.service120 = true;
    }
    return ticks;
}
