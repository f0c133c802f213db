/*
 * Turns each PAK entry into an owned glyph shape that keeps the archive's entry bytes alive, and
 * maps a character's low byte to its glyph.
 */
#include "data/ShapeFont.h"

#include "data/PakArchive.h"
#include "data/RLEShape.h"

ShapeFont::ShapeFont() = default;
ShapeFont::~ShapeFont() = default;

void ShapeFont::initFromPak(const PakArchive& pak)
{
    for (size_t i = 0; i < pak.getNumEntries(); ++i) {
        const PakEntry* entry = pak.getEntry(i);
        auto glyph = std::make_unique<RLEShape>();
        glyph->init(entry->data, entry->size);
        glyph->keepSource(pak.keepEntries());
        glyphs.push_back(glyph.get());
        ownedGlyphs.push_back(std::move(glyph));
    }
}

void ShapeFont::clear()
{
    glyphs.clear();
    ownedGlyphs.clear();
}

RLEShape* ShapeFont::getGlyph(int code) const
{
    const unsigned low = static_cast<unsigned>(code) & 0xFF;
    // Example: code 0x141 keeps low byte 0x41 and gives glyphs[0x41]; code -1 keeps 0xFF, which
    // has bit 0x80 set, so it gives null.
    if (low & 0x80) return nullptr;
    return low < glyphs.size() ? glyphs[low] : nullptr;
}
