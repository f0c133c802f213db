/*
 * Makes test fonts: each glyph from glyphImage is RLE-encoded, then stored plain, LZ-wrapped or as
 * an LZW entry, or the finished PAK is LZ-packed whole.
 */
#include "support/FontWriter.h"

#include "support/LzwWriter.h"
#include "support/PakWriter.h"

namespace vftest {

RleImage glyphImage(int code)
{
    // Code 7 gives a 5x8 box, code 12 a 5x5 one.
    const int width = 3 + code % 5;
    const int height = 5 + code % 4;
    RleImage img = RleImage::filled(width, height, 255, 0, height - 1);
    // Cells whose r*width+c+code is a multiple of 3 keep colour 255; the rest take (code+r+c)%250,
    // which stays below 250, so the two never match.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if ((r * width + c + code) % 3 != 0) img.set(c, r, static_cast<uint8_t>((code + r + c) % 250));
    return img;
}

std::vector<uint8_t> writeFontPak(int count, FontPacking packing)
{
    PakWriter pak;
    for (int c = 0; c < count; ++c) {
        const std::vector<uint8_t> shape = encodeRleShape(glyphImage(c));
        switch (packing) {
        case FontPacking::LzShapes:
            pak.plain(lzPackShape(shape));
            break;
        case FontPacking::LzwEntries:
            pak.lzw(shape);
            break;
        default:
            pak.plain(shape);
            break;
        }
    }
    const std::vector<uint8_t> bytes = pak.build();
    return packing == FontPacking::LzPak ? PakWriter::packLz(bytes) : bytes;
}

} // namespace vftest
