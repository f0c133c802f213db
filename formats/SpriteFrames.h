#pragma once
#include "data/IffChunk.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class RLEShape;
class ShapeSet;
struct GlTexture;

// What the sprite frames of one SHAP chunk need kept: the copy of the chunk,
// which the shapes' stored entries point into (the shapes keep the archive's
// entries and exploded blocks themselves).
struct SpriteFrameSource {
    SpriteFrameSource();
    ~SpriteFrameSource();
    std::vector<uint8_t> bytes;
};

// The sprite frames of one SHAP chunk (a PAK of RLE shapes): the shape set and
// one RGBA frame per shape, in order.
struct SpriteFrames {
    std::unique_ptr<SpriteFrameSource> source;
    std::unique_ptr<ShapeSet> shapeSet;
    std::vector<std::unique_ptr<GlTexture>> frames;
};

// Reads the chunk's shapes and draws each into a frame of its own size through
// `palette` (256 RGBA entries): colour 255 and the key grey (211, 211, 211)
// come out transparent. A shape without pixels, or too large for a texture,
// gives an empty 0 x 0 frame, so frame k stays the frame of shape k.
SpriteFrames readSpriteFrames(const IffChunk& chunk, const uint8_t* palette);

// The palette a sprite frame is made through: `palette` with entry 255 and
// every opaque (211, 211, 211) entry made transparent.
std::vector<uint8_t> spriteFramePalette(const uint8_t* palette);

// The shape drawn at (0, 0) into a buffer of its own width x height filled
// with 255, turned into RGBA through a sprite frame palette. Prints
// "RLEShape::Expand failed" when the shape reports more bytes read than the
// frame has pixels (the frame is kept); `report` false leaves that out, for
// callers with no such message.
std::unique_ptr<GlTexture> spriteFrame(RLEShape& shape, const uint8_t* framePalette, bool report = true);
