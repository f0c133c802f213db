#pragma once
#include <vector>

class PakArchive;
class RLEShape;

// A font whose glyphs are shapes, one per character code: glyphs[c] is the
// glyph of code c. The glyphs are never released (text is drawn with them
// for the rest of the run).
class ShapeFont {
public:
    // Appends one glyph per entry, initialised from the whole entry, kept
    // whether it expanded or not.
    void initFromPak(const PakArchive& pak);
    // The glyph of a character: only the low byte counts; codes 0x80 and up,
    // and codes past the last glyph, have none.
    RLEShape* getGlyph(int code) const;

    std::vector<RLEShape*> glyphs;
};
