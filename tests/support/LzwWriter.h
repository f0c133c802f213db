#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// Writes LZW streams in the game's variant (9- to 12-bit codes packed
// least-significant bit first, 256 resets, 257 ends a block and the next code
// follows at the next byte boundary plus 41 bits, new codes from 258 to 4095).
//
// The encoder keeps a mirror of the decoder's state (next free code and code
// width), so every code is written at the width the decoder will read it with.
class LzwWriter {
public:
    struct Options {
        bool literalOnly = false;    // every byte its own code: no dictionary strings
        bool leadingReset = false;   // start the stream with 256
        size_t resetEvery = 0;       // write 256 after this many codes (0: never)
        size_t endBlockEvery = 0;    // write 257 after this many codes (0: never)
        bool resetWhenFull = false;  // write 256 when the dictionary fills, instead of freezing it
    };

    // Compresses `data` (which must not be empty: an empty stream cannot decode).
    static std::vector<uint8_t> encode(const std::vector<uint8_t>& data, const Options& options);
    static std::vector<uint8_t> encode(const std::vector<uint8_t>& data) { return encode(data, Options{}); }

    // Hand-made streams: a code of the given width, then the padding that
    // follows a 257 (to the byte boundary, then 41 bits).
    LzwWriter& code(unsigned value, unsigned width);
    LzwWriter& alignAfterEndOfBlock();
    std::vector<uint8_t> bytes() const { return bytes_; }
    size_t bitCount() const { return bits_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

} // namespace vftest
