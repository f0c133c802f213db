#include "data/ShapeFont.h"

#include "data/PakArchive.h"
#include "data/RLEShape.h"

void ShapeFont::initFromPak(const PakArchive& pak)
{
    for (size_t i = 0; i < pak.getNumEntries(); ++i) {
        const PakEntry* entry = pak.getEntry(i);
        auto* glyph = new RLEShape();
        glyph->init(entry->data, entry->size);
        glyphs.push_back(glyph);
    }
}

RLEShape* ShapeFont::getGlyph(int code) const
{
    const unsigned low = static_cast<unsigned>(code) & 0xFF;
    if (low & 0x80) return nullptr;
    return low < glyphs.size() ? glyphs[low] : nullptr;
}
