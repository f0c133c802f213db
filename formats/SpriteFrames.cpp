#include "formats/SpriteFrames.h"

#include "data/IffSaxLexer.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

uint32_t readLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The pixels the frames of one chunk may have in all: this many for each
// byte held (a run record of a few bytes may draw a long row, and a blank
// frame is a header of a few bytes), and never fewer than the floor, four
// full screens.
constexpr uint64_t kFramePixelsPerByte = 256;
constexpr uint64_t kFramePixelsFloor = 4 * 320 * 200;

void writeLittle32(uint8_t* p, size_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

SpriteFrameSource::SpriteFrameSource() = default;
SpriteFrameSource::~SpriteFrameSource() = default;

std::vector<uint8_t> spriteFramePalette(const uint8_t* palette)
{
    std::vector<uint8_t> colours(256 * 4, 0);
    if (palette) std::memcpy(colours.data(), palette, colours.size());
    for (size_t i = 0; i < 256; ++i) {
        uint8_t* e = colours.data() + i * 4;
        const bool keyGrey = e[3] == 255 && e[0] == 211 && e[1] == 211 && e[2] == 211;
        if (i == 255 || keyGrey) e[3] = 0;
    }
    return colours;
}

std::unique_ptr<GlTexture> spriteFrame(RLEShape& shape, const uint8_t* framePalette, bool report)
{
    auto frame = std::make_unique<GlTexture>();
    const int width = shape.width();
    const int height = shape.height();
    // Sizes come from the shape's header: a frame no texture could hold stays empty.
    const bool usable = width >= 1 && height >= 1 && uint64_t(width) <= TextureImage::kMaxSide &&
                        uint64_t(height) <= TextureImage::kMaxSide &&
                        uint64_t(width) * uint64_t(height) <= TextureImage::kMaxPixels;
    if (!usable) return frame;

    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> indices(count, 255);
    shape.x = 0;
    shape.y = 0;
    shape.targetWidth = width;
    shape.targetHeight = height;
    size_t consumed = 0;
    shape.Expand(indices.data(), &consumed);
    // The count is of line-record bytes, not pixels: shapes stored as literal
    // rows report this although they were drawn whole.
    if (report && consumed > count) std::printf("RLEShape::Expand failed\n");

    frame->width = uint64_t(width);
    frame->height = uint64_t(height);
    frame->pixels.resize(count * 4);
    convertIndexedToRgba(indices.data(), count, framePalette, frame->pixels.data(), count, frame->width,
                         frame->height, false);
    return frame;
}

SpriteFrames readSpriteFrames(const IffChunk& chunk, const uint8_t* palette)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    SpriteFrames result;
    result.source = std::make_unique<SpriteFrameSource>();
    result.shapeSet = std::make_unique<ShapeSet>();
    SpriteFrameSource& source = *result.source;
    // In a file cut short the archive is read over the bytes the file holds:
    // the zeros padding it up to its claimed size would otherwise be copied
    // whole and read as millions of empty directory entries. An archive whose
    // size word gave the claimed size is taken at the size it holds, so the
    // shapes that are there are still found.
    const size_t held = chunk.bytesFromFile();
    if (data && held) source.bytes.assign(data, data + held);
    if (held < size && held >= 4 && readLittle32(data) == size) writeLittle32(source.bytes.data(), held);

    PakArchive pak;
    pak.parse("SHAPE", source.bytes.data(), source.bytes.size());
    result.shapeSet->initFromPak(pak);

    // A frame's size comes from its shape's header, not from what the shape
    // holds: a few bytes may claim a full-sized frame, and a directory of
    // hundreds of entries may name the same few bytes. The frames of one
    // chunk together get as many pixels as its bytes could plausibly draw;
    // frames beyond that stay empty (0 x 0), so frame k is still shape k's.
    const uint64_t budget = std::max<uint64_t>(kFramePixelsFloor, uint64_t{held} * kFramePixelsPerByte);
    uint64_t spent = 0;
    size_t leftEmpty = 0;
    const std::vector<uint8_t> framePalette = spriteFramePalette(palette);
    for (RLEShape* shape : result.shapeSet->shapes) {
        const uint64_t pixels = shape->width() > 0 && shape->height() > 0
                                    ? uint64_t(shape->width()) * uint64_t(shape->height())
                                    : 0;
        if (spent + pixels > budget) {
            ++leftEmpty;
            result.frames.push_back(std::make_unique<GlTexture>());
            continue;
        }
        spent += pixels;
        result.frames.push_back(spriteFrame(*shape, framePalette.data()));
    }
    if (leftEmpty > 0)
        std::printf("Sprite frames: %zu of %zu left empty, larger than a chunk of %zu bytes can draw\n", leftEmpty,
                    result.frames.size(), held);
    return result;
}
