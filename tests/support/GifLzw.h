#pragma once
#include <cstdint>
#include <vector>

namespace vftest {

// giflib as an independent LZW encoder and decoder. With 256 colours, GIF's
// LZW is the game's variant: clear 256, end 257, first free code 258, 9- to
// 12-bit codes least-significant bit first, widening when the next free code
// reaches 2^width.
struct GifImage {
    std::vector<uint8_t> file;    // the whole GIF, as giflib wrote it
    std::vector<uint8_t> stream;  // the image's LZW data: sub-block payloads concatenated
};

// Encodes `pixels` (width x height colour indices) as a 256-colour GIF in memory.
GifImage gifEncode(const std::vector<uint8_t>& pixels, int width, int height);

// Decodes the first image of a GIF held in memory with giflib; false on any error.
bool gifDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels);

} // namespace vftest
