/*
 * Reads the plaque file as nested IFF forms: the outer PLAQ form holds FONT forms and a SHAP chunk
 * of shapes, and its INFO chunk is accepted and skipped. Each FONT form starts a fresh `current`
 * font. Its WIDE or TINY chunk sets the kind, its SHAP chunk is read as a PAK archive of glyphs,
 * and a copy goes into `fonts` when the form ends. The glyph fonts and shapes are held by the
 * reader (ownedFonts_ and store_), so the pointers in `fonts` and `shapes` last only as long as it
 * does.
 */
#include "formats/HXPlaque.h"

#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "formats/LayoutChunks.h"

#include <utility>

void HXPlaque::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    walkForm(chunk, {{"PLAQ", [this](const IffChunk& c) { parsePlaqForm(c); }}});
}

void HXPlaque::parsePlaqForm(const IffChunk& chunk)
{
    walkForm(chunk,
                              {
                                  {"FONT", [this](const IffChunk& c) { parseFontForm(c); }},
                                  {"SHAP", [this](const IffChunk& c) { readShapes(c); }},
                                  {"INFO", ignoreChunk},
                              });
}

void HXPlaque::parseFontForm(const IffChunk& chunk)
{
    // Each FONT form gets a new font, so one without WIDE, TINY or SHAP keeps kind 0 and a null
    // font; the handlers below all write into this object.
    current = std::make_unique<PlaqueFont>();
    walkForm(chunk,
                              {
                                  {"WIDE", [this](const uint8_t*, size_t) { current->kind = 1; }},
                                  {"TINY", [this](const uint8_t*, size_t) { current->kind = 0; }},
                                  {"SHAP", [this](const IffChunk& c) { readGlyphs(c); }},
                              });
    // This is a copy whose font pointer still reaches into ownedFonts_, and later FONT forms
    // replace `current` without touching it.
    fonts.push_back(*current);
}

void HXPlaque::readGlyphs(const IffChunk& chunk)
{
    auto font = std::make_unique<ShapeFont>();
    // Some glyph archives carry one byte more than their size word counts: an
    // archive without entries is read again one byte shorter.
    store_.withPak("PLAQUE_FONT", chunk, [&](const PakArchive& pak) {
        // For example, a 6-byte chunk that yields no entries is tried again as its first 5 bytes,
        // while a 4-byte chunk is not.
        if (pak.getNumEntries() == 0 && chunk.size >= kMinRetrySize) {
            store_.withPak("PLAQUE_FONT", chunk.part(0, chunk.size - 1), [&](const PakArchive& retry) { font->initFromPak(retry); });
        } else {
            font->initFromPak(pak);
        }
    });
    // This is set whether or not the archive was read, so the font may hold no glyphs; a second
    // SHAP chunk in the same form moves the pointer to the newer font.
    current->font = font.get();
    ownedFonts_.push_back(std::move(font));
}

void HXPlaque::readShapes(const IffChunk& chunk)
{
    store_.withPak("PLAQUE_SHAPES", chunk, [this](const PakArchive& pak) {
        for (size_t i = 0; i < pak.getNumEntries(); ++i) {
            const PakEntry* entry = pak.getEntry(i);
            auto shape = std::make_unique<RLEShape>();
            shape->init(entry->data, entry->size);
            // Each PAK entry becomes one shape, appended in entry order, so shapes from several
            // SHAP chunks accumulate.
            shapes.addShape(store_.own(std::move(shape)));
        }
    });
}
