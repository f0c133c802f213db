#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

using Bytes = std::vector<uint8_t>;

// A transitions record of a music set: per tune a cycle length and a start
// entry, the table of entry lists by (tune left, tune requested), and the
// lists of transition bytes by position.
struct TransitionRecord {
    std::vector<uint8_t> cycleLengths;
    std::vector<uint8_t> startEntries;
    std::vector<uint8_t> table;  // tunes x tunes
    std::vector<std::vector<uint8_t>> lists;

    Bytes bytes() const;
};

// Music files are PAK archives; these build their parts.
struct MusicBankWriter {
    // A PAK holding the entries as given.
    static Bytes pak(const std::vector<Bytes>& entries);
    // Bytes that pass for an XMIDI track: "FORM" and a tag byte to tell them apart.
    static Bytes track(uint8_t tag);
    // A set archive in the transition layout: entry 0 a PAK of the transition
    // tracks, then the tune tracks.
    static Bytes transitionSet(const std::vector<Bytes>& transitionTracks, const std::vector<Bytes>& tuneTracks);
};

}  // namespace vftest
