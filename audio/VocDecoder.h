#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes a Creative Voice clip in memory into signed 16-bit samples at the
// mixer's own rate and channel count, each block resampled from its own
// rate. The mixer library's own voice decoder and converter read past their
// buffers on damaged or very short clips, so the game's clips never reach
// them: what they get is already in the device's format.
class VocDecoder {
public:
    // Whether the bytes start as a voice file.
    static bool isVoc(const uint8_t* bytes, size_t size);

    // Interleaved samples (`channels` per frame) at `rate`; false with
    // `error` set when the clip holds no sound this decoder plays or would
    // expand past `maxFrames` frames.
    static bool decode(const uint8_t* bytes, size_t size, int rate, int channels, size_t maxFrames,
                       std::vector<int16_t>& samples, std::string& error);
};
