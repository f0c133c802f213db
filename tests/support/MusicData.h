#pragma once
#include <cstdint>
#include <vector>

namespace vftest {

// Music that our writers make for the music chain: a timbre bank with one
// plain sine timbre, and tunes that hold one note with it.

inline constexpr uint8_t kSineTimbreBank = 0;
inline constexpr uint8_t kSineTimbrePatch = 10;

// A timbre bank file holding the sine timbre.
std::vector<uint8_t> sineTimbreBank();

// An XMIDI file that sounds `key` on channel 1 at full velocity and volume
// with the sine timbre for `ticks` ticks of 120 Hz, then ends. With
// `forever`, the note is struck again every `ticks` ticks and the tune never
// ends.
std::vector<uint8_t> noteTune(uint8_t key, uint32_t ticks, bool forever = false);

// The pitch of a MIDI key in equal temperament (A above middle C at 440 Hz).
double keyHertz(int key);

}  // namespace vftest
