#pragma once
#include "data/IffChunk.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TextureImage;

// Texture images of object files. Both chunks start with an 8-byte name and
// the signed 16-bit width and height; the pixels are indices into the scene
// renderer's palette, stored raw, LZW-packed behind "LZ", or PKWare-imploded
// behind "P+" with only every second row kept.
//
// Neither function trusts the header: an image without pixels (width, height
// or frame count below 1) or beyond the texture size limit gives null, and
// pixel data shorter than the image leaves the rest of it 0.

// A TXMP chunk: one still image. Null when the chunk is shorter than its
// header, the size is refused, or its LZW data does not decode.
std::unique_ptr<TextureImage> readStillTexture(const IffChunk& chunk);

// A TXMA chunk: an animated image whose frames lie one after the other; its
// height is that of one frame. Null as above; LZW data that does not decode
// is reported with "Error decoding image <name>".
std::unique_ptr<TextureImage> readAnimatedTexture(const IffChunk& chunk);

// The width x height image of a packed "P+" image: decoded row i fills rows
// 2i and 2i + 1, rows the data does not reach are 0, rows past the image are
// dropped.
std::vector<uint8_t> doubleRows(const uint8_t* rows, size_t size, uint64_t width, uint64_t height);
