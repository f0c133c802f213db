#pragma once
#include "support/RleWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// The shape chunks of the layout files (HUD, cockpit, plaques, navigation
// map, smoke sets), built from pictures with the RLE and PAK writers.
namespace shapechunk {

using Bytes = std::vector<uint8_t>;

// `header` bytes of `fill`, then the picture's shape data.
Bytes headed(const RleImage& image, size_t header, uint8_t fill = 0xEE);
// "LZ", four unused bytes, then the LZW stream of (`header` bytes + shape data).
Bytes lzHeaded(const RleImage& image, size_t header = 8);
// "LZ", four unused bytes, then the LZW stream of the bytes given.
Bytes lzPacked(const Bytes& unpacked);
// A PAK archive with one plain shape per picture.
Bytes pak(const std::vector<RleImage>& images);
// A PAK archive whose entries hold an 8-byte header before each shape.
Bytes headedPak(const std::vector<RleImage>& images);
// A picture told apart by its size and colour: width w, height h, all `colour`.
RleImage picture(int width, int height, uint8_t colour);

} // namespace shapechunk

} // namespace vftest
