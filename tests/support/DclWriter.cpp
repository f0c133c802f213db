/*
 * Encodes PKWare DCL implode streams bit by bit. The constructor writes the two header bytes, and
 * every later call goes through bits(), which packs values least-significant bit first into a
 * growing byte vector. copy() and end() share writeLengthIndex for the length code. compress()
 * drives the same writer as a greedy matcher over three-byte keys and closes the stream with
 * end().
 */
#include "support/DclWriter.h"

#include <stdexcept>
#include <unordered_map>

namespace vftest {

namespace {

// The format's fixed tables, codes as read least-significant bit first.
const unsigned kLengthBits[16] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
const unsigned kLengthCode[16] = {0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                                  0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00};
const unsigned kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
const unsigned kLengthBase[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 22, 38, 70, 134, 262};
const unsigned kDistanceBits[64] = {2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                    7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
const unsigned kDistanceCode[64] = {
    0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E, 0x1E, 0x2E, 0x0E, 0x36, 0x16, 0x26, 0x06, 0x3A,
    0x1A, 0x2A, 0x0A, 0x32, 0x12, 0x22, 0x42, 0x02, 0x7C, 0x3C, 0x5C, 0x1C, 0x6C, 0x2C, 0x4C, 0x0C,
    0x74, 0x34, 0x54, 0x14, 0x64, 0x24, 0x44, 0x04, 0x78, 0x38, 0x58, 0x18, 0x68, 0x28, 0x48, 0x08,
    0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90, 0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00};

// Picks the highest symbol whose base is at most the index, then writes its code and the remainder
// as extra bits: index 9 takes symbol 8 (base 8) and one extra bit holding 1.
void writeLengthIndex(DclWriter& w, unsigned index)
{
    unsigned symbol = 15;
    while (kLengthBase[symbol] > index) --symbol;
    w.bits(kLengthCode[symbol], kLengthBits[symbol]);
    w.bits(index - kLengthBase[symbol], kLengthExtra[symbol]);
}

} // namespace

DclWriter::DclWriter(unsigned dictionaryBits, unsigned mode) : dictionaryBits_(dictionaryBits)
{
    // Mode byte then dictionary bits; starting the count at 16 makes the first coded bit land in a
    // new third byte.
    bytes_ = {static_cast<uint8_t>(mode), static_cast<uint8_t>(dictionaryBits)};
    bitCount_ = 16;
}

DclWriter& DclWriter::bits(uint32_t value, unsigned count)
{
    for (unsigned b = 0; b < count; ++b, ++bitCount_) {
        // A new zero byte is added each time the count crosses a byte boundary, which leaves the
        // unused top bits of the last byte zero.
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if (value >> b & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bitCount_ % 8));
    }
    return *this;
}

DclWriter& DclWriter::literal(uint8_t value)
{
    // A 0 flag bit marks a literal, followed by its 8 bits.
    return bits(0, 1).bits(value, 8);
}

DclWriter& DclWriter::literals(const std::vector<uint8_t>& values)
{
    for (const uint8_t v : values) literal(v);
    return *this;
}

DclWriter& DclWriter::copy(unsigned length, unsigned distance)
{
    // Length-2 copies use only 2 low distance bits, so they reach at most 256 bytes back; longer
    // copies reach 64 << dictionaryBits.
    const unsigned lowBits = length == 2 ? 2 : dictionaryBits_;
    // The top length, 518, is index 516, so index 517 never comes from a copy and stays for end().
    if (length < 2 || length > 518 || distance < 1 || ((distance - 1) >> lowBits) > 63)
        throw std::invalid_argument("DclWriter: copy out of range");
    bits(1, 1);
    writeLengthIndex(*this, length - 2);
    // With 6 dictionary bits, distance 100 gives d = 99: table symbol 1, then 35 in the 6 low
    // bits.
    const unsigned d = distance - 1;
    bits(kDistanceCode[d >> lowBits], kDistanceBits[d >> lowBits]);
    return bits(d & ((1u << lowBits) - 1), lowBits);
}

DclWriter& DclWriter::end()
{
    bits(1, 1);
    // Index 517 is the last symbol's base 262 plus 255 in its 8 extra bits.
    writeLengthIndex(*this, 262 + 255);
    return *this;
}

std::vector<uint8_t> DclWriter::compress(const std::vector<uint8_t>& data, unsigned dictionaryBits)
{
    DclWriter w(dictionaryBits);
    // Same limit as copy() checks, so a match found here never makes copy() throw: 4096 bytes for
    // 6 dictionary bits.
    const size_t window = size_t{1} << (dictionaryBits + 6);
    // Keyed by the three bytes themselves, not a hash, so a hit is a real three-byte match; only
    // the latest position is kept.
    std::unordered_map<uint32_t, size_t> lastAt;  // three bytes -> last position
    size_t i = 0;
    auto remember = [&](size_t at) {
        if (at + 3 <= data.size()) lastAt[uint32_t{data[at]} | data[at + 1] << 8 | data[at + 2] << 16] = at;
    };
    while (i < data.size()) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (i + 3 <= data.size()) {
            const auto found = lastAt.find(uint32_t{data[i]} | data[i + 1] << 8 | data[i + 2] << 16);
            if (found != lastAt.end() && i - found->second <= window) {
                size_t n = 0;
                while (n < 518 && i + n < data.size() && data[found->second + n] == data[i + n]) ++n;
                bestLength = n;
                bestDistance = i - found->second;
            }
        }
        if (bestLength >= 3) {
            w.copy(static_cast<unsigned>(bestLength), static_cast<unsigned>(bestDistance));
            // Every covered position is remembered, so later matches can start inside this copy.
            for (size_t k = 0; k < bestLength; ++k) remember(i + k);
            i += bestLength;
        } else {
            // Positions with no match of at least 3 bytes become literals.
            w.literal(data[i]);
            remember(i);
            ++i;
        }
    }
    return w.end().bytes();
}

} // namespace vftest
