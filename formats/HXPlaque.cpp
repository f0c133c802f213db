#include "formats/HXPlaque.h"

#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "formats/LayoutChunks.h"

#include <utility>

void HXPlaque::parse(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"PLAQ", [this](const uint8_t* d, size_t n) { parsePlaqForm(d, n); }}});
}

void HXPlaque::parsePlaqForm(const uint8_t* data, size_t size)
{
    walkForm(data, size,
                              {
                                  {"FONT", [this](const uint8_t* d, size_t n) { parseFontForm(d, n); }},
                                  {"SHAP", [this](const uint8_t* d, size_t n) { readShapes(d, n); }},
                                  {"INFO", ignoreChunk},
                              });
}

void HXPlaque::parseFontForm(const uint8_t* data, size_t size)
{
    current = std::make_unique<PlaqueFont>();
    walkForm(data, size,
                              {
                                  {"WIDE", [this](const uint8_t*, size_t) { current->kind = 1; }},
                                  {"TINY", [this](const uint8_t*, size_t) { current->kind = 0; }},
                                  {"SHAP", [this](const uint8_t* d, size_t n) { readGlyphs(d, n); }},
                              });
    fonts.push_back(*current);
}

void HXPlaque::readGlyphs(const uint8_t* data, size_t size)
{
    auto font = std::make_unique<ShapeFont>();
    // Some glyph archives carry one byte more than their size word counts: an
    // archive without entries is read again one byte shorter.
    store_.withPak("PLAQUE_FONT", data, size, [&](const PakArchive& pak) {
        if (pak.getNumEntries() == 0 && size >= kMinRetrySize) {
            store_.withPak("PLAQUE_FONT", data, size - 1, [&](const PakArchive& retry) { font->initFromPak(retry); });
        } else {
            font->initFromPak(pak);
        }
    });
    current->font = font.get();
    ownedFonts_.push_back(std::move(font));
}

void HXPlaque::readShapes(const uint8_t* data, size_t size)
{
    store_.withPak("PLAQUE_SHAPES", data, size, [this](const PakArchive& pak) {
        for (size_t i = 0; i < pak.getNumEntries(); ++i) {
            const PakEntry* entry = pak.getEntry(i);
            auto shape = std::make_unique<RLEShape>();
            shape->init(entry->data, entry->size);
            shapes.addShape(store_.own(std::move(shape)));
        }
    });
}
