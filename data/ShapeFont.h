#pragma once
#include <memory>
#include <vector>

class PakArchive;
class RLEShape;

// A font whose glyphs are shapes, one per character code: glyphs[c] is the
// glyph of code c. The glyphs a font reads it owns; glyphs put in by hand
// stay their owner's.
class ShapeFont {
public:
    ShapeFont();
    ~ShapeFont();
    ShapeFont(const ShapeFont&) = delete;
    ShapeFont& operator=(const ShapeFont&) = delete;

    // Appends one glyph per entry, initialised from the whole entry, kept
    // whether it expanded or not.
    void initFromPak(const PakArchive& pak);
    // Drops every glyph (and frees those the font read).
    void clear();
    // The glyph of a character: only the low byte counts; codes 0x80 and up,
    // and codes past the last glyph, have none.
    RLEShape* getGlyph(int code) const;

    std::vector<RLEShape*> glyphs;

private:
    std::vector<std::unique_ptr<RLEShape>> ownedGlyphs;
};
