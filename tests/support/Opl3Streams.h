#pragma once
#include <cstdint>
#include <vector>

namespace vftest {

// Register streams for OPL3 emulators: each step is a wait in chip samples
// followed by one register write.
struct Opl3Write {
    uint32_t wait;   // chip samples rendered before the write
    uint16_t reg;    // 0x000-0x1FF
    uint8_t value;
};

struct Opl3StreamOptions {
    bool opl3 = true;        // may enable OPL3 mode (second bank, C/D outputs, 4-operator pairs, waveforms 4-7)
    bool rhythm = true;      // may enter and leave rhythm mode
    uint32_t writes = 400;   // writes after the set-up
    uint32_t maxWait = 600;  // longest wait between writes, in chip samples
};

// A random but valid stream from a seed: every slot set up with random
// parameters, then key-ons and key-offs, frequency, level, waveform, feedback
// and envelope changes, rhythm-mode and 4-operator changes, mode switches.
std::vector<Opl3Write> randomOpl3Stream(uint32_t seed, const Opl3StreamOptions& options = {});

// All 18 voices of both banks sounding sustained notes with some vibrato and
// tremolo, retriggered now and then, with OPL3 mode on: the load of a busy tune.
// With `opl3` false, the 9 voices of the first bank in OPL2 mode, as the
// game's music driver plays them.
std::vector<Opl3Write> allVoicesOpl3Stream(uint32_t seed, uint32_t chipSamples, bool opl3 = true);

} // namespace vftest
