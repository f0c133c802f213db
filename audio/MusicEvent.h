#pragma once
#include <cstdint>

// What the tune sequencer reports, oldest first.
struct MusicEvent {
    enum Type : int32_t { TransitionStarted = 0, TuneStarted = 1, TuneEnded = 2, MusicStopped = 3 };

    int32_t type = 0;
    int32_t tune = 0;        // transition: the requested tune; else the current one
    int32_t from = -1;       // transition: the tune left; tune started: the one before, -1 for none
    int32_t transition = -1; // transition: its index (0-based)
    int32_t value = 0;       // transition and tune end: the current tune's bar count

    bool operator==(const MusicEvent&) const = default;
};
