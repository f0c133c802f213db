#include "data/HXPalette.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"

#include <cstring>

namespace {

// A 772-byte PALT or CMAP chunk starts with a header word before its triples.
constexpr size_t SizeWithHeader = 772;

enum class Components { SixBit, EightBit };

// 6-bit components are stretched to 0..255 (63 gives 255); larger values are
// not clamped and keep the low 8 bits of the product.
uint8_t scale6(uint8_t v)
{
    return static_cast<uint8_t>(v * 255 / 63);
}

// Reads 256 triples; missing bytes read as 0 (with the stream's message).
void readTriples(ByteStream& s, uint8_t* table, Components components)
{
    for (size_t i = 0; i < HXPalette::EntryCount; ++i) {
        uint8_t r = s.readByte();
        uint8_t g = s.readByte();
        uint8_t b = s.readByte();
        uint8_t alpha = 255;
        if (components == Components::SixBit) {
            r = scale6(r);
            g = scale6(g);
            b = scale6(b);
            // Colour 255 is the shapes' transparent colour.
            if (i == 255) alpha = 0;
        }
        uint8_t* e = table + 4 * i;
        e[0] = r;
        e[1] = g;
        e[2] = b;
        e[3] = alpha;
    }
}

void ignoreChunk(const uint8_t*, size_t) {}

// The triples after the header word whose three bytes the file holds: a
// palette cut short is padded with zeros that read as black, or, past the
// first entries, as any colour but the one meant.
size_t wholeEntries(const IffChunk& chunk, size_t headerBytes)
{
    const size_t held = chunk.bytesFromFile();
    if (held <= headerBytes) return 0;
    const size_t entries = (held - headerBytes) / 3;
    return entries < HXPalette::EntryCount ? entries : HXPalette::EntryCount;
}

} // namespace

HXPalette::HXPalette()
{
    std::memset(table, 0, sizeof table);
    std::memset(secondTable, 0, sizeof secondTable);
}

void HXPalette::parse(const uint8_t* data, size_t size, int32_t formAdjust)
{
    IffSaxLexer lexer;
    lexer.formAdjust = formAdjust;
    IffHandlerMap handlers;
    handlers["PALT"] = [this](const IffChunk& c) { parsePaltForm(c); };
    handlers["PAL "] = [this](const IffChunk& c) { parsePalForm(c); };
    lexer.parseMemory(data, size, std::move(handlers));
}

void HXPalette::parseFileData(const FileData* file)
{
    if (file) parse(file->data, file->size, -4);
}

bool HXPalette::loadGamePalette(AssetManager& assets)
{
    if (const TreEntry* entry = assets.getEntryByName(kGamePalettePath)) {
        parse(entry->data, entry->size, -4);
        return true;
    }
    const FileData* file = assets.loadFile(kGamePaletteFile);
    parseFileData(file);
    return file != nullptr;
}

void HXPalette::parsePaltForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["INFO"] = ignoreChunk;
    handlers["PALT"] = [this](const IffChunk& c) { parsePalt(c); };
    handlers["BLWH"] = [this](const uint8_t* d, size_t n) { parseBlwh(d, n); };
    handlers["SKYC"] = ignoreChunk;
    handlers["RANG"] = ignoreChunk;
    handlers["TABL"] = ignoreChunk;
    handlers["BILD"] = [this](const IffChunk& c) { parseBildForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXPalette::parsePalForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["CMAP"] = [this](const IffChunk& c) { parseCmap(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXPalette::parseBildForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["INFO"] = ignoreChunk;
    handlers["TABL"] = ignoreChunk;
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXPalette::parsePalt(const IffChunk& chunk)
{
    const size_t size = chunk.size;
    ByteStream s(chunk.data, size);
    if (size == SizeWithHeader) header = s.readUInt32();
    readTriples(s, table, Components::SixBit);
    entriesRead = wholeEntries(chunk, size == SizeWithHeader ? 4 : 0);
}

void HXPalette::parseBlwh(const uint8_t* data, size_t size)
{
    // No header word here, whatever the size.
    ByteStream s(data, size);
    readTriples(s, secondTable, Components::SixBit);
}

void HXPalette::parseCmap(const IffChunk& chunk)
{
    const size_t size = chunk.size;
    ByteStream s(chunk.data, size);
    if (size == SizeWithHeader) header = s.readUInt32();
    readTriples(s, table, Components::EightBit);
    entriesRead = wholeEntries(chunk, size == SizeWithHeader ? 4 : 0);
}

void HXPalette::overlay(const uint8_t* source)
{
    for (size_t i = 0; i < EntryCount; ++i) {
        const uint8_t* e = source + 4 * i;
        if (e[3] != 0) std::memcpy(table + 4 * i, e, 4);
    }
}
