#pragma once
#include "data/IffChunk.h"
#include <cstddef>
#include <cstdint>

class AssetManager;
struct FileData;

// A 256-colour palette read from the game's palette IFF files: FORM PALT
// (6-bit components, colour 255 transparent) or FORM "PAL " (8-bit
// components, all opaque). Entries are 4 bytes: red, green, blue, alpha.
// A second table holds the BLWH chunk of a FORM PALT.
class HXPalette {
public:
    static constexpr size_t EntryCount = 256;
    static constexpr size_t TableSize = EntryCount * 4;

    // Both tables zero: every entry black with alpha 0.
    HXPalette();

    // Reads a palette IFF from memory; formAdjust is the IFF reader's FORM-size
    // adjustment (-4 for every caller).
    void parse(const uint8_t* data, size_t size, int32_t formAdjust = -4);
    // parse over a cached file; a null record changes nothing.
    void parseFileData(const FileData* file);
    // The game palette: kGamePalettePath from the archives, else the bare
    // file kGamePaletteFile; false, changing nothing, when neither is there.
    bool loadGamePalette(AssetManager& assets);

    static constexpr const char* kGamePalettePath = "..\\..\\DATA\\PALETTE\\PALETTE.IFF";
    static constexpr const char* kGamePaletteFile = "PALETTE.IFF";

    // The 256 RGBA entries of the palette proper.
    const uint8_t* colors() const { return table; }
    uint8_t* colors() { return table; }
    // The 256 RGBA entries read from a BLWH chunk.
    const uint8_t* secondColors() const { return secondTable; }

    // Copies every source entry (256 RGBA entries) whose alpha is non-zero
    // over the same entry of the palette proper.
    void overlay(const uint8_t* source);

    // Handlers of the IFF reader, one per FORM type or chunk tag.
    void parsePaltForm(const IffChunk& chunk);
    void parsePalForm(const IffChunk& chunk);
    void parseBildForm(const IffChunk& chunk);
    void parsePalt(const IffChunk& chunk);
    void parseBlwh(const uint8_t* data, size_t size);
    void parseCmap(const IffChunk& chunk);

    // The word before the triples of a 772-byte PALT or CMAP chunk.
    uint32_t header = 0;
    // How many entries of the palette proper the last PALT or CMAP chunk
    // held whole in the file (the rest read as zeros): EntryCount for a
    // palette that is all there, fewer for one cut short, 0 before any.
    size_t entriesRead = 0;
    // Kept beside the second table; nothing sets it.
    uint32_t secondHeader = 0;

private:
    uint8_t table[TableSize];
    uint8_t secondTable[TableSize];
};
