#pragma once
#include <cstdint>

// The two clocks of the music, counted in rendered frames: the XMIDI
// sequencer is serviced 120 times and the tune sequencer stepped 20 times per
// second of audio. The music hook renders in slices that end on the frame at
// or just past the next tick of whichever clock comes first, so a tick always
// lands between two slices and never inside the chip's output.
class MusicClock {
public:
    struct Ticks {
        bool step20 = false;     // the tune sequencer's step is due
        bool service120 = false; // the XMIDI sequencer's service is due
    };

    void setRate(int32_t rate);
    void reset() { phase120 = phase20 = 0.0; }

    // The length of the next slice, between 1 and `framesLeft`.
    int32_t nextSlice(int32_t framesLeft) const;
    // Counts `frames` rendered frames; each clock ticks at most once.
    Ticks advance(int32_t frames);

    // Each phase is a fraction of its period, in [0, 1) between slices.
    double phase120 = 0.0;
    double phase20 = 0.0;

private:
    double per120 = 120.0 / 44100.0;
    double per20 = 20.0 / 44100.0;
};
