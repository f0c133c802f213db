#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/GlTexture.h"

class ByteStream;

// An 8-bit palette-indexed image read from the game's files (object textures,
// area texture packs, smoke puffs, cockpit surfaces) together with its
// GlTexture, which the scene renderer turns into an OpenGL texture. An animated
// image holds all its frames one after the other.
class TextureImage {
public:
    // Images larger than this are refused by create: no texture of the game
    // comes near, and the sizes come from data files.
    static constexpr uint64_t kMaxSide = 4096;
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 22;

    TextureImage() = default;
    ~TextureImage();
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    // Names the image, sizes it (pixels not initialised), takes the scene
    // renderer's palette and prepares the texture; marks the image dirty.
    // Refuses sizes beyond the limits above (the image is then left empty, 0 x
    // 0) and answers false.
    bool create(const char* name, uint64_t width, uint64_t height, int32_t transparencyMode);
    // Copies width * height bytes, or as many as `size` gives; dirty.
    void setPixels(const uint8_t* bytes, size_t size);
    // Replaces the pixel array by `size` bytes (all frames of an animated
    // image at once); dirty.
    void replaceData(const uint8_t* bytes, size_t size);
    // Makes the image draw from someone else's bytes (for instance a drawing
    // surface); they must outlive the borrowing or be handed back with
    // dropBorrowedPixels first.
    void borrowPixels(uint8_t* bytes, size_t size);
    void dropBorrowedPixels();

    // The texture, ready for drawing: the GL texture is created on first use
    // and refreshed when the pixels changed.
    GlTexture& texture();
    // Shows the next frame of an animated image on every tenth call.
    void updateAnimation();

    uint8_t* pixels() { return pixels_; }
    const uint8_t* pixels() const { return pixels_; }
    size_t pixelSize() const { return pixelSize_; }
    bool isDirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    GlTexture& glTexture() { return texture_; }
    const GlTexture& glTexture() const { return texture_; }

    uint64_t width = 0;
    uint64_t height = 0;           // of one frame
    uint16_t frameCount = 1;
    char name[8] = {};             // not necessarily terminated
    const uint8_t* palette = nullptr;  // 256 RGBA entries, not owned
    int32_t transparencyMode = 0;  // 1: bleed colours into transparent texels
    uint8_t currentFrame = 0;      // next frame to show
    int32_t tickCounter = 0;

private:
    void setOwnedPixels(const uint8_t* bytes, size_t size);

    std::vector<uint8_t> ownedPixels_;
    uint8_t* pixels_ = nullptr;
    size_t pixelSize_ = 0;
    std::vector<uint8_t> animationBuffer_;
    GlTexture texture_;
    bool dirty_ = false;
};

// Palette helpers of the texture readers and the 2D screens. A palette is 256
// entries of 4 bytes: red, green, blue, alpha.

// For every texel of alpha 0 with at least one opaque neighbour among its eight,
// sets its colour to the average of those neighbours' colours (alpha stays 0).
// Since no pass changes an alpha, every pass after the first gives the same
// result, so any number of passes of 1 or more is done as one.
void bleedTransparentTexels(uint8_t* texels, size_t width, size_t height, int passes);
// Copies the palette; with `skipKeyColors`, source entries whose colour is one
// of the editors' key colours (0,255,0), (255,0,255), (255,0,143), (0,191,0)
// leave the destination's entry alone.
void copyPaletteSkippingKeyColors(uint8_t* destination, const uint8_t* source, bool skipKeyColors);
// Reads a palette range: first index and count (signed 16-bit), then count
// 6-bit RGB triples. A range outside 0..256 reads nothing more; entries the
// data does not hold are left unchanged.
void readPaletteRange(uint8_t* destination, ByteStream& stream);
// v * 255 / 63, low 8 bits kept (values above 63 wrap).
uint8_t sixBitToEightBit(uint8_t v);
