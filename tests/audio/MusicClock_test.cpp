/*
 * Tests MusicClock, which cuts audio buffers into slices so that each tick of the 20 Hz step clock
 * and the 120 Hz service clock falls at the end of a slice. The slices helper calls nextSlice and
 * then advance on the same clock until the frames are used up.
 */
#include "audio/MusicClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Slice {
    int frames;
    bool step20;
    bool service120;
    bool operator==(const Slice&) const = default;
};

// Cuts `frames` frames into slices the way the music hook does.
std::vector<Slice> slices(MusicClock& clock, int frames)
{
    std::vector<Slice> out;
    while (frames > 0) {
        const int h = clock.nextSlice(frames);
        const MusicClock::Ticks ticks = clock.advance(h);
        out.push_back({h, ticks.step20, ticks.service120});
        frames -= h;
    }
    return out;
}

TEST(MusicClock, TheFirstBufferAt44100IsCutWhereThe120HzClockTicks)
{
    MusicClock clock;
    clock.setRate(44100);
    // At 44100 Hz a 120 Hz tick falls every 367.5 frames. A 367-frame slice is followed by a
    // one-frame slice that carries the tick, twice, and 1024 - 736 = 288 frames finish the buffer.
    const std::vector<Slice> expected = {
        {367, false, false}, {1, false, true}, {367, false, false}, {1, false, true}, {288, false, false},
    };
    EXPECT_EQ(slices(clock, 1024), expected);
}

TEST(MusicClock, TheFirst20HzStepFollowsFrame2205AndTheService120DueWithItOneFrameLater)
{
    MusicClock clock;
    clock.setRate(44100);
    long frame = 0;
    std::vector<long> services;
    long firstStep = -1;
    while (frame < 4410 + 2) {
        const int h = clock.nextSlice(1024);
        const MusicClock::Ticks ticks = clock.advance(h);
        frame += h;
        if (ticks.service120) services.push_back(frame);
        if (ticks.step20 && firstStep < 0) {
            firstStep = frame;
            EXPECT_FALSE(ticks.service120) << "each clock ticks at most once per slice, the 20 Hz one first";
        }
    }
    // 2205 is 44100 / 20. The sixth service is also due at 6 x 367.5 = 2205, but it arrives one
    // frame later, at 2206.
    EXPECT_EQ(firstStep, 2205);
    ASSERT_GE(services.size(), 6u);
    EXPECT_EQ(services[0], 368);
    EXPECT_EQ(services[1], 736);
    EXPECT_EQ(services[5], 2206);
    // Music time: 120 services and 20 steps per second of frames, whatever
    // the buffers.
    MusicClock second;
    second.setRate(48000);
    int steps = 0, serviced = 0;
    // 100 buffers of 480 frames make one second at 48000 Hz.
    for (int buffer = 0; buffer < 48000 / 480; ++buffer)
        for (const Slice& s : slices(second, 480)) steps += s.step20, serviced += s.service120;
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(serviced, 120);
}

TEST(MusicClock, ASliceIsAtLeastOneFrameAndAtMostWhatIsLeft)
{
    MusicClock clock;
    clock.setRate(44100);
    EXPECT_EQ(clock.nextSlice(5), 5);
    // A phase just short of 1 makes the next tick due at once, yet the slice is still one frame.
    clock.phase120 = 0.9999999;
    EXPECT_EQ(clock.nextSlice(100), 1);
    clock.setRate(0);  // no rate at all: the clocks stay finite
    clock.reset();
    EXPECT_GE(clock.nextSlice(1 << 30), 1);
}

} // namespace
