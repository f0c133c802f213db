#pragma once
#include "support/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// The header of a Creative Voice file (its magic, size, version and the
// version's check), its blocks to follow.
ByteWriter vocHeader();

// A Creative Voice file of one block of 8-bit unsigned mono samples at
// `rate` samples per second (kept as the format's time constant), closed by
// a terminator block.
std::vector<uint8_t> vocFile(const std::vector<uint8_t>& samples, int rate = 10000);
// The rate a file made for `rate` really plays at (the time constant is a byte).
double vocRate(int rate);

// `count` samples of a square wave of `period` samples around the 8-bit
// middle, `amplitude` above and below it.
std::vector<uint8_t> squareWave(size_t count, size_t period, uint8_t amplitude = 0x40);

}  // namespace vftest
