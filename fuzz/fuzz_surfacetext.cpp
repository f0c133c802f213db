// Text and shapes from data drawn into a surface: a font PAK whose glyph
// boxes come from the input, and text whose bytes, range and placement do too.
// Layout of the input: font size (u32), font bytes, then x, y (i16 each),
// start offset, length, spacing, space width (i8 each), flags (u8), the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ByteStream.h"
#include "data/LZBuffer.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "display/IndexedSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteStream stream(data, size);
    const uint32_t fontSize = stream.readUInt32();
    const size_t fontStart = stream.getPosition();
    const size_t fontBytes = fontSize < size - fontStart ? fontSize : size - fontStart;
    stream.setBuffer(data + fontStart + fontBytes, size - fontStart - fontBytes);

    PakArchive pak;
    pak.parse("font", data + fontStart, fontBytes);
    ShapeFont font;
    font.initFromPak(pak);

    TextPosition pos{stream.readShort(), stream.readShort()};
    const int start = static_cast<int8_t>(stream.readByte());
    const int length = static_cast<int8_t>(stream.readByte());
    const int spacing = static_cast<int8_t>(stream.readByte());
    const int spaceWidth = static_cast<int8_t>(stream.readByte());
    const uint8_t flags = stream.readByte();
    const size_t rest = stream.getSize() - std::min(stream.getPosition(), stream.getSize());
    const std::string text(reinterpret_cast<const char*>(stream.getCurrentPtr()), rest);

    IndexedSurface surface(flags & 4 ? 64 : 320, flags & 4 ? 48 : 200);
    surface.drawText(&font, pos, text.c_str(), flags, start, length, spacing, spaceWidth, flags & 1, flags & 2);
    surface.printString(&font, pos, text.c_str(), flags);
    surface.printStringHeightAdvance(&font, {pos.x / 2, pos.y / 2}, text.c_str(), flags);
    (void)surface.textWidth(&font, text.c_str());
    for (RLEShape* glyph : font.glyphs) {
        if (!glyph) continue;
        surface.drawShape(glyph);
        surface.drawShapeClipped(glyph, pos.x, pos.x + 40, pos.y, pos.y + 20);
    }
    // The cache keeps every decoded block for the run; inputs must not pile up.
    lzwDecodeCache().clear();
    return 0;
}
