#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One XMIDI file of the music store: its bytes belong to the set that holds
// the track, and stay put for as long as the store lives.
struct MusicTrack {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One set of tunes of a music file, with the transitions between them when
// its file came with a transitions record for it.
struct MusicSet {
    int32_t tuneCount = 0;
    // Per tune: the length in bars of its transition cycle, and the position
    // used when the cycle gives none.
    std::vector<uint8_t> cycleLengths;
    std::vector<uint8_t> startEntries;
    // [from x tuneCount + to]: the entry list to use, 255 for none.
    std::vector<uint8_t> transitionTable;
    // One transition byte per position: 0 none; bits 0-6 the transition
    // number n (transition track n - 1); bit 7 keeps the tune sounding.
    std::vector<std::vector<uint8_t>> entryLists;
    std::vector<std::vector<uint8_t>> tuneTracks;
    std::vector<std::vector<uint8_t>> transitionTracks;
    // One per tune track, in order.
    std::vector<std::unique_ptr<MusicTrack>> trackRecords;
    bool hasTransitions = false;

    static constexpr uint8_t kNoTransition = 255;
    static constexpr uint8_t kKeepTune = 0x80;
};
