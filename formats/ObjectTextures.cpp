#include "formats/ObjectTextures.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "data/LZBuffer.h"
#include "data/PkwareExplode.h"
#include "display/TextureImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How much of a packed stream from `start` on the file holds: in a file cut
// short the zeros padding it up to its claimed size are not decoded, which
// would cost seconds and hundreds of megabytes for a file of a few bytes.
size_t packedBytesFromFile(const IffChunk& chunk, size_t start)
{
    const size_t held = chunk.bytesFromFile();
    return held > start ? held - start : 0;
}

constexpr size_t kNameSize = 8;
constexpr size_t kStillHeaderSize = 12;    // name, width, height
constexpr size_t kMinimumChunkSize = 14;   // the header and at least two bytes
constexpr size_t kAnimatedHeaderSize = 14; // name, width, height, frame count
constexpr size_t kAnimatedLzwStart = 18;   // "LZ" and two unused bytes precede the stream

struct ImageHeader {
    char name[kNameSize + 1] = {};
    int16_t width = 0;
    int16_t height = 0;
};

// The name ends at its first NUL; the stream is left after the height.
ImageHeader readHeader(const uint8_t* data, ByteStream& s)
{
    ImageHeader h;
    for (size_t i = 0; i < kNameSize && data[i] != 0; ++i) h.name[i] = static_cast<char>(data[i]);
    s.skip(kNameSize);
    h.width = s.readShort();
    h.height = s.readShort();
    return h;
}

bool hasMarker(const uint8_t* data, size_t size, size_t at, const char marker[2])
{
    return size >= at + 2 && data[at] == marker[0] && data[at + 1] == marker[1];
}

// Makes the image, or null when its size is refused (no pixels, or beyond
// what a texture may hold).
std::unique_ptr<TextureImage> makeImage(const char* name, int width, int height, int frames)
{
    if (width < 1 || height < 1 || frames < 1) return nullptr;
    const uint64_t totalHeight = uint64_t(height) * uint64_t(frames);
    auto image = std::make_unique<TextureImage>();
    if (!image->create(name, uint64_t(width), totalHeight, 0)) return nullptr;
    image->frameCount = static_cast<uint16_t>(frames);
    return image;
}

// Explodes a "P+" frame and spreads its rows over a width x height frame.
std::vector<uint8_t> explodeDoubled(const uint8_t* data, size_t size, uint64_t width, uint64_t height)
{
    size_t exploded = 0;
    const std::unique_ptr<uint8_t[]> rows(pkwareDecompress(data, size, exploded));
    return doubleRows(rows.get(), rows ? exploded : 0, width, height);
}

} // namespace

std::vector<uint8_t> doubleRows(const uint8_t* rows, size_t size, uint64_t width, uint64_t height)
{
    std::vector<uint8_t> image(width * height, 0);
    if (!rows || width == 0) return image;
    const uint64_t packedRows = size / width;
    for (uint64_t i = 0; i < packedRows && 2 * i < height; ++i) {
        const uint8_t* row = rows + i * width;
        std::memcpy(image.data() + 2 * i * width, row, width);
        if (2 * i + 1 < height) std::memcpy(image.data() + (2 * i + 1) * width, row, width);
    }
    return image;
}

std::unique_ptr<TextureImage> readStillTexture(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    if (!data || size < kMinimumChunkSize) return nullptr;
    ByteStream s(data, size);
    const ImageHeader h = readHeader(data, s);
    std::unique_ptr<TextureImage> image = makeImage(h.name, h.width, h.height, 1);
    if (!image) return nullptr;

    const uint8_t* packed = data + kMinimumChunkSize;
    const size_t packedSize = size - kMinimumChunkSize;
    const size_t frameBytes = image->width * image->height;
    if (hasMarker(data, size, kStillHeaderSize, "LZ")) {
        size_t decoded = 0;
        const uint8_t* pixels =
            LZBuffer::DecodeLZW(packed, packedBytesFromFile(chunk, kMinimumChunkSize), decoded);
        if (!pixels) return nullptr;
        if (decoded >= frameBytes) {
            if (decoded == frameBytes) image->setPixels(pixels, decoded);
            else image->replaceData(pixels, decoded);
        } else {
            // A short result keeps the image's size; the missing pixels stay 0.
            image->setPixels(pixels, decoded);
        }
    } else if (hasMarker(data, size, kStillHeaderSize, "P+")) {
        const std::vector<uint8_t> pixels = explodeDoubled(packed, packedSize, image->width, image->height);
        image->setPixels(pixels.data(), pixels.size());
        image->transparencyMode = 1;
    } else {
        image->setPixels(data + kStillHeaderSize, size - kStillHeaderSize);
    }
    return image;
}

std::unique_ptr<TextureImage> readAnimatedTexture(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    if (!data || size < kMinimumChunkSize) return nullptr;
    ByteStream s(data, size);
    const ImageHeader h = readHeader(data, s);
    const int frames = s.readUShort();
    std::unique_ptr<TextureImage> image = makeImage(h.name, h.width, h.height, frames);
    if (!image) return nullptr;

    const uint64_t width = image->width;
    const uint64_t frameHeight = uint64_t(h.height);
    const size_t frameBytes = width * frameHeight;
    if (hasMarker(data, size, kAnimatedHeaderSize, "LZ")) {
        size_t decoded = 0;
        const uint8_t* pixels =
            size > kAnimatedLzwStart
                ? LZBuffer::DecodeLZW(data + kAnimatedLzwStart, packedBytesFromFile(chunk, kAnimatedLzwStart), decoded)
                : nullptr;
        if (!pixels) {
            std::printf("Error decoding image %s\n", h.name);
            return nullptr;
        }
        image->setPixels(pixels, decoded);
    } else if (hasMarker(data, size, kAnimatedHeaderSize, "P+")) {
        std::vector<uint8_t> all(frameBytes * size_t(frames), 0);
        // A chain of frames: a 16-bit length, the imploded frame, then a
        // marker that says whether another frame follows. A length or marker
        // the chunk does not hold ends the chain.
        size_t at = kAnimatedHeaderSize + 2;
        size_t frame = 0;
        while (size - at >= 2) {
            const size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
            if (size - at - 2 < length) break;
            if (frame < size_t(frames)) {
                const std::vector<uint8_t> pixels = explodeDoubled(data + at + 2, length, width, frameHeight);
                std::memcpy(all.data() + frame * frameBytes, pixels.data(), frameBytes);
            }
            at += 2 + length;
            if (!hasMarker(data, size, at, "P+")) break;
            at += 2;
            ++frame;
        }
        image->setPixels(all.data(), all.size());
        image->transparencyMode = 1;
    } else {
        image->setPixels(data + kAnimatedHeaderSize, size - kAnimatedHeaderSize);
    }
    image->height = frameHeight;
    return image;
}
