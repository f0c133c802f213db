#pragma once
#include <cstddef>
#include <cstdint>

// How long a Creative Voice clip in memory plays, read from its blocks
// without decoding them: the samples of its sound blocks and the lengths of
// its silence blocks, over the lowest sample rate the clip names (a clip is
// decoded at one rate, and the lowest expands the most). A few bytes of
// silence blocks may claim minutes, which the decoder would expand into
// hundreds of megabytes; the mixer asks here first.
class VocLength {
public:
    // Seconds of audio, or a negative value when the bytes are not a voice
    // file (then the decoder decides what they are).
    static double seconds(const uint8_t* bytes, size_t size);

    // Whether a block of the voice file claims more bytes than the clip
    // holds (a clip cut short). The decoder sizes its buffers by those
    // claims, and a claim past the end makes it ask for gigabytes.
    static bool cutShort(const uint8_t* bytes, size_t size);
};
