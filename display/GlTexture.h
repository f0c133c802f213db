#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TextureImage;

// The GL side of an indexed image: its RGBA copy, which the scene renderer
// uploads as an OpenGL texture, and the GL texture name once it exists.
struct GlTexture {
    // Values of `state`.
    static constexpr uint8_t kStateEmpty = 1;
    static constexpr uint8_t kStatePrepared = 2;
    static constexpr uint8_t kStateCreatedFlag = 4;  // added once the GL texture exists

    uint64_t width = 0;
    uint64_t height = 0;
    char name[16] = {};          // up to 8 characters used, copied from the image
    std::vector<uint8_t> pixels; // width * height * 4 bytes, RGBA, row after row
    uint8_t billboardUploaded = 0;
    uint8_t bleed = 0;           // fill the colour of transparent texels
    uint8_t state = kStateEmpty;
    uint32_t glTexture = 0;      // OpenGL texture name, 0 when none

    // Takes the image's name, size and transparency mode and makes room for
    // its RGBA copy.
    void initFromImage(const TextureImage& image);
    // Converts the image's indices to RGBA through its palette.
    void convertFromImage(const TextureImage& image);
    uint32_t textureId() const { return glTexture; }
    // Deletes the GL texture (through the renderer's hook) and frees the pixels.
    void release();
};

// Writes the RGBA texels of `count` indices through a 256-entry RGBA palette
// into `texels` (room for `count` texels); with `bleed` set and a transparent
// texel among them, their colours are bled (width x height texels). Indices
// past the source's end, or a missing palette, give transparent black texels.
void convertIndexedToRgba(const uint8_t* indices, size_t indexCount, const uint8_t* palette, uint8_t* texels,
                          size_t count, uint64_t width, uint64_t height, bool bleed);
