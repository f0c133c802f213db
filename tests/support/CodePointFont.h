#pragma once
#include "data/RLEShape.h"
#include "data/ShapeFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IndexedSurface;

namespace vftest {

// A font whose glyph for character c is one pixel of colour c: text printed
// with colour 0, spacing 2 leaves its character codes every 2 pixels on the
// row above its foot line, so a test reads the text back off the surface.
class CodePointFont {
public:
    CodePointFont();
    ShapeFont font;

private:
    std::vector<std::vector<uint8_t>> bytes_;
    std::vector<std::unique_ptr<RLEShape>> glyphs_;
};

// The text whose first glyph pixel is at (x, y): codes every 2 pixels, a
// transparent pixel read as a blank, up to `length` characters, trailing
// blanks dropped.
std::string readCodePoints(const IndexedSurface& surface, int x, int y, int length);

} // namespace vftest
