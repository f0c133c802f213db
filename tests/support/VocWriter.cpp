/*
 * Writes Creative Voice test files of a fixed header, one 8-bit sound block and a terminator, with
 * the rate such a file really plays at and a square-wave maker.
 */
#include "support/VocWriter.h"

namespace vftest {

ByteWriter vocHeader()
{
    const uint16_t version = 0x010A;
    ByteWriter w;
    w.str("Creative Voice File\x1A").u16le(26).u16le(version).u16le(static_cast<uint16_t>(~version + 0x1234));
    return w;
}

std::vector<uint8_t> vocFile(const std::vector<uint8_t>& samples, int rate)
{
    ByteWriter w = vocHeader();
    const uint32_t length = static_cast<uint32_t>(samples.size()) + 2;
    w.u8(1).u8(length & 0xFF).u8((length >> 8) & 0xFF).u8((length >> 16) & 0xFF);
    // The time constant is 256 - 10^6 / rate: 10000 gives 156.
    w.u8(static_cast<uint8_t>(256 - 1000000 / rate)).u8(0);
    w.bytes(samples);
    w.u8(0);
    return w.take();
}

double vocRate(int rate)
{
    // Integer division drops the remainder: 22050 gives a constant of 211, which plays at 1000000
    // / 45 ≈ 22222.
    return 1000000.0 / (256 - (256 - 1000000 / rate));
}

std::vector<uint8_t> squareWave(size_t count, size_t period, uint8_t amplitude)
{
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(i % period < period / 2 ? 0x80 + amplitude : 0x80 - amplitude);
    return out;
}

}  // namespace vftest
