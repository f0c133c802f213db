/*
 * Uses giflib as an independent reference coder for GIF-style LZW data. `gifEncode` has giflib
 * write a full 8-bit GIF into memory through the `appendOutput` callback. `extractStream` then
 * walks the finished file to pull out the first image's bare LZW bytes. `gifDecode` feeds a memory
 * buffer back to giflib through `readInput`, keeping its read position in a `MemoryInput` cursor.
 * giflib's `UserData` pointer carries the output vector or that input cursor into the callbacks.
 */
#include "support/GifLzw.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

namespace vftest {

namespace {

int appendOutput(GifFileType* gif, const GifByteType* bytes, int count)
{
    // `UserData` is the `image.file` vector handed to EGifOpen, so every byte giflib writes lands
    // there; returning `count` reports a full write.
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct MemoryInput {
    const std::vector<uint8_t>* file;
    size_t position;
};

int readInput(GifFileType* gif, GifByteType* bytes, int count)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // A read past the end is clamped: a request for 10 bytes with 4 left copies 4 and returns 4.
    const size_t left = in->file->size() - in->position;
    const size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
    std::memcpy(bytes, in->file->data() + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}

// Walks the GIF's blocks to the first image and concatenates its LZW sub-blocks.
std::vector<uint8_t> extractStream(const std::vector<uint8_t>& f)
{
    // The GIF header and logical screen descriptor take 13 bytes. Bit 7 of byte 10 marks a global
    // colour table of 3 << (n + 1) bytes, which is 768 bytes for n = 7.
    size_t p = 13;
    if (f[10] & 0x80) p += 3u << ((f[10] & 7) + 1);
    while (p < f.size()) {
        // An extension is skipped past its introducer and label, then sub-block by sub-block (a
        // length byte plus that many bytes) up to the zero-length terminator.
        if (f[p] == 0x21) {  // extension: label, then sub-blocks
            p += 2;
            while (f[p] != 0) p += f[p] + 1u;
            ++p;
        } else if (f[p] == 0x2C) {
            // The image descriptor is 10 bytes long, with its packed field at offset 9; a local
            // colour table is sized the same way as the global one.
            const uint8_t packed = f[p + 9];
            p += 10;
            if (packed & 0x80) p += 3u << ((packed & 7) + 1);
            ++p;  // minimum code size
            std::vector<uint8_t> stream;
            // Payloads are joined without their length bytes, so sub-blocks of 255 and 12 bytes
            // give a 267-byte stream.
            while (f[p] != 0) {
                stream.insert(stream.end(), f.begin() + p + 1, f.begin() + p + 1 + f[p]);
                p += f[p] + 1u;
            }
            return stream;
        } else {
            // Any other block, the trailer included, ends the walk without an image.
            break;
        }
    }
    throw std::runtime_error("gifEncode: no image in the GIF");
}

} // namespace

GifImage gifEncode(const std::vector<uint8_t>& pixels, int width, int height)
{
    GifImage image;
    int error = 0;
    GifFileType* gif = EGifOpen(&image.file, appendOutput, &error);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // A full 256-entry global map gives 8-bit pixels, the case whose code layout the header
    // describes; the colour values themselves only fill the table.
    for (int i = 0; i < 256; ++i) map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 0};
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // The image is written one row per call, and the loop stops at the first failure.
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + static_cast<size_t>(y) * width), width) ==
             GIF_OK;
    // EGifCloseFile is evaluated before `ok`, so the file is closed and flushed even after an
    // earlier failure, and that failure still counts.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib could not encode the image");
    // The stream is taken from the finished file, so it includes everything giflib wrote for the
    // image up to its terminator.
    image.stream = extractStream(image.file);
    return image;
}

bool gifDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    MemoryInput in{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, readInput, &error);
    if (!gif) return false;
    bool ok = false;
    GifRecordType record;
    // Extensions are drained sub-block by sub-block until giflib returns a null block. Any other
    // record ends the loop with `ok` still false.
    while (DGifGetRecordType(gif, &record) == GIF_OK) {
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            // The whole image is read in one DGifGetLine call of width × height pixels, after
            // `pixels` is resized to fit.
            const int count = gif->Image.Width * gif->Image.Height;
            pixels.resize(static_cast<size_t>(count));
            ok = DGifGetLine(gif, pixels.data(), count) == GIF_OK;
            break;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
        } else {
            break;
        }
    }
    // The decoder is closed on every path once it has been opened.
    DGifCloseFile(gif, &error);
    return ok;
}

} // namespace vftest
