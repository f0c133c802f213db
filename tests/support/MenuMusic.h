#pragma once
#include <cstdint>

class HXMixer;

namespace vftest {

class TreWriter;

// Music of the menu bank for the screens that play a tune while they are on
// top: the timbre bank and a menu music file of `tunes` tunes, tune n a
// note of key 40 + n held for `ticks` ticks of 120 Hz (for ever when 0); and
// one campaign tune, so that a bank left selected shows.
void writeMenuBankMusic(TreWriter& tre, int tunes, uint32_t ticks = 0);

// Reads the music of the process-wide asset manager's mounted archives
// (quietly: the files our tests leave out are reported) and prepares the
// mixer's synthesis over it without a device.
void prepareMountedMusic(HXMixer& mixer);

} // namespace vftest
