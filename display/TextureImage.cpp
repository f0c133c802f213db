/*
 * Holds an indexed image whose bytes are either its own vector or a borrowed pointer, and keeps
 * its GlTexture in step with them through the renderer's registered hooks. create sizes and
 * zero-fills the owned bytes, and the pixel setters copy any borrowed bytes into the owned vector
 * before they write. A dirty flag defers conversion to texture(), which also makes the GL texture
 * once an upload yields a name. updateAnimation converts one frame per ten calls straight into the
 * texture. The free helpers bleed colour into transparent texels and read or copy palettes.
 */
#include "display/TextureImage.h"

#include <algorithm>
#include <cstring>

#include "data/ByteStream.h"
#include "display/RendererHooks.h"

TextureImage::~TextureImage()
{
    texture_.release();
}

bool TextureImage::create(const char* imageName, uint64_t imageWidth, uint64_t imageHeight, int32_t mode)
{
    // Copies at most 8 characters, so a name of 8 or more leaves no terminator; a null name leaves
    // all zeros.
    std::memset(name, 0, sizeof name);
    for (size_t i = 0; imageName && i < sizeof name && imageName[i] != '\0'; ++i) name[i] = imageName[i];
    transparencyMode = mode;
    frameCount = 1;
    const RendererHooks& hooks = RendererHooks::registered();
    // With no palette hook registered the image has a null palette.
    palette = hooks.palette ? hooks.palette() : nullptr;
    // The sides are tested before the product, so the multiplication cannot overflow. 4096 x 4096
    // passes both side tests but exceeds 1<<22 (4,194,304) and is refused, while 2048 x 2048
    // equals the limit and is accepted.
    const bool accepted = imageWidth <= kMaxSide && imageHeight <= kMaxSide &&
                          imageWidth * imageHeight <= kMaxPixels;
    width = accepted ? imageWidth : 0;
    height = accepted ? imageHeight : 0;
    // Zero-fills exactly one frame and drops any borrowed pointer; pixels_ and the size must be
    // set before initFromImage reads *this.
    ownedPixels_.assign(width * height, 0);
    pixels_ = ownedPixels_.data();
    pixelSize_ = ownedPixels_.size();
    texture_.initFromImage(*this);
    dirty_ = true;
    return accepted;
}

void TextureImage::setOwnedPixels(const uint8_t* bytes, size_t size)
{
    // Borrowed bytes are copied first, so the resize below keeps their leading bytes when `bytes`
    // is null or `size` is 0.
    if (pixels_ != ownedPixels_.data()) {
        // Stop drawing from borrowed bytes: keep a copy of them.
        ownedPixels_.assign(pixels_, pixels_ + pixelSize_);
    }
    // Growth pads with zeros. With null bytes the array is only resized, so replaceData(nullptr,
    // n) empties it.
    ownedPixels_.resize(size);
    if (bytes && size) std::memmove(ownedPixels_.data(), bytes, size);
    pixels_ = ownedPixels_.data();
    pixelSize_ = ownedPixels_.size();
}

void TextureImage::setPixels(const uint8_t* bytes, size_t size)
{
    // A null source changes nothing and leaves the dirty flag alone.
    if (!bytes) return;
    const size_t frame = width * height;
    // Makes the storage owned and at least one frame long while keeping bytes beyond the first
    // frame. For example, with a 64-byte frame, 150 borrowed bytes stay 150 owned bytes; 40
    // borrowed bytes become 64 bytes, the last 24 zero.
    if (pixels_ != ownedPixels_.data() || pixelSize_ < frame) {
        std::vector<uint8_t> keep(pixels_, pixels_ + pixelSize_);
        keep.resize(std::max(frame, pixelSize_), 0);
        setOwnedPixels(keep.data(), keep.size());
    }
    // Writes into the first frame only; if `size` is short, the rest of the frame keeps its old
    // bytes.
    const size_t copied = std::min(size, frame);
    if (copied) std::memcpy(pixels_, bytes, copied);
    dirty_ = true;
}

void TextureImage::replaceData(const uint8_t* bytes, size_t size)
{
    setOwnedPixels(bytes, bytes ? size : 0);
    dirty_ = true;
}

void TextureImage::borrowPixels(uint8_t* bytes, size_t size)
{
    // ownedPixels_ is untouched, so dropBorrowedPixels returns to it unchanged.
    pixels_ = bytes;
    pixelSize_ = bytes ? size : 0;
    dirty_ = true;
}

void TextureImage::dropBorrowedPixels()
{
    // Does not mark the image dirty, so the texture keeps the borrowed contents until the next
    // change.
    if (pixels_ == ownedPixels_.data()) return;
    pixels_ = ownedPixels_.data();
    pixelSize_ = ownedPixels_.size();
}

GlTexture& TextureImage::texture()
{
    const RendererHooks& hooks = RendererHooks::registered();
    // The flag is known clear here, so adding it to the state sets just that bit.
    if (!(texture_.state & GlTexture::kStateCreatedFlag)) {
        if (hooks.upload) hooks.upload(texture_);
        // Before the renderer is initialised the upload makes nothing; the
        // texture is then created on a later call instead of never.
        if (texture_.glTexture != 0) texture_.state += GlTexture::kStateCreatedFlag;
    }
    // The dirty flag is cleared even when no update hook is registered.
    if (dirty_) {
        texture_.convertFromImage(*this);
        if (hooks.update) hooks.update(texture_);
        dirty_ = false;
    }
    return texture_;
}

void TextureImage::updateAnimation()
{
    // The buffer is sized to one frame on every call, even for still images.
    const size_t frameBytes = width * height;
    if (animationBuffer_.size() != frameBytes) animationBuffer_.assign(frameBytes, 0);
    if (frameCount <= 1 || frameBytes == 0) return;
    // Only the tenth call advances; for example, calls 1 to 9 only count.
    if (++tickCounter < 10) return;
    tickCounter = 0;

    // With frameCount 3 the frames shown run 0, 1, 2, 0 and so on.
    const uint16_t shown = currentFrame;
    currentFrame = static_cast<uint8_t>((currentFrame + 1) % frameCount);
    // A frame the data does not hold is skipped rather than read past the end.
    const size_t offset = size_t{shown} * frameBytes;
    // The offset is compared before the subtraction, so it cannot wrap. For example, with 64-byte
    // frames and 150 bytes, frame 2 starts at 128 and has only 22 bytes, so it is skipped, though
    // currentFrame has already moved on.
    if (!pixels_ || offset > pixelSize_ || pixelSize_ - offset < frameBytes) return;
    std::memcpy(animationBuffer_.data(), pixels_ + offset, frameBytes);
    // Converts into the texture's RGBA array, capped at the texels that array holds; bleeding is
    // asked for only when transparencyMode is 1.
    convertIndexedToRgba(animationBuffer_.data(), frameBytes, palette, texture_.pixels.data(),
                         std::min(frameBytes, texture_.pixels.size() / 4), width, height, transparencyMode == 1);
    if (const auto& update = RendererHooks::registered().update) update(texture_);
}

void bleedTransparentTexels(uint8_t* texels, size_t width, size_t height, int passes)
{
    // A null buffer, an empty size or fewer than one pass changes nothing.
    if (!texels || width == 0 || height == 0 || passes < 1) return;
    // Reads go to a copy so that texels coloured in this pass are not taken as
    // sources; alphas never change, so one pass is all passes.
    const std::vector<uint8_t> input(texels, texels + width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t at = (y * width + x) * 4;
            if (input[at + 3] != 0) continue;
            unsigned sum[3] = {0, 0, 0};
            unsigned opaque = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // Neighbours outside the image are left out, so corners average at most three.
                    if ((dy < 0 && y == 0) || (dy > 0 && y + 1 == height)) continue;
                    if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == width)) continue;
                    const size_t n = ((y + dy) * width + (x + dx)) * 4;
                    if (input[n + 3] == 0) continue;
                    sum[0] += input[n];
                    sum[1] += input[n + 1];
                    sum[2] += input[n + 2];
                    ++opaque;
                }
            }
            if (opaque == 0) continue;
            // Integer division truncates: neighbours (200,0,0) and (101,50,0) give (150,25,0).
            texels[at] = static_cast<uint8_t>(sum[0] / opaque);
            texels[at + 1] = static_cast<uint8_t>(sum[1] / opaque);
            texels[at + 2] = static_cast<uint8_t>(sum[2] / opaque);
        }
    }
}

void copyPaletteSkippingKeyColors(uint8_t* destination, const uint8_t* source, bool skipKeyColors)
{
    static const uint8_t keyColors[4][3] = {{0, 255, 0}, {255, 0, 255}, {255, 0, 143}, {0, 191, 0}};
    for (int i = 0; i < 256; ++i) {
        const uint8_t* s = source + i * 4;
        bool isKey = false;
        if (skipKeyColors) {
            // Only red, green and blue are compared; the source alpha does not matter.
            for (const auto& k : keyColors) isKey = isKey || (s[0] == k[0] && s[1] == k[1] && s[2] == k[2]);
        }
        // Copies all four bytes of the entry, alpha included.
        if (!isKey) std::memcpy(destination + i * 4, s, 4);
    }
}

void readPaletteRange(uint8_t* destination, ByteStream& stream)
{
    const int first = stream.readShort();
    const int count = stream.readShort();
    // Signed 16-bit values: a negative first is refused, and so is first 250 with count 10; a
    // negative count reads no entries.
    if (first < 0 || first + count > 256) return;
    for (int i = 0; i < count; ++i) {
        // A range longer than the data ends with the data.
        if (stream.getPosition() > stream.getSize() || stream.getSize() - stream.getPosition() < 3) return;
        uint8_t* entry = destination + (first + i) * 4;
        entry[0] = sixBitToEightBit(stream.readByte());
        entry[1] = sixBitToEightBit(stream.readByte());
        entry[2] = sixBitToEightBit(stream.readByte());
        // Alpha is always set to 255.
        entry[3] = 255;
    }
}

uint8_t sixBitToEightBit(uint8_t v)
{
    // 63 gives 255, and 32 gives 8160 / 63 = 129; 64 gives 259, kept as 3.
    return static_cast<uint8_t>(unsigned{v} * 255u / 63u);
}
