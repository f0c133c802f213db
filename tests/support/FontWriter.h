#pragma once
#include "support/RleWriter.h"

#include <cstdint>
#include <vector>

namespace vftest {

// How the glyphs of a font PAK are stored.
enum class FontPacking {
    Plain,       // plain entries of shape data
    LzShapes,    // plain entries of "LZ"-prefixed shape data
    LzwEntries,  // type 0x20 (LZW) entries
    LzPak,       // the whole PAK packed behind "LZ"
};

// The test glyph of a character code: a box whose size and pixels follow from
// the code (so every glyph differs), origin at the bottom-left.
RleImage glyphImage(int code);

// A font file: a PAK whose entry c is the shape of glyph c, for c below count.
std::vector<uint8_t> writeFontPak(int count, FontPacking packing = FontPacking::Plain);

} // namespace vftest
