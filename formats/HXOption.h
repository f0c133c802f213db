#pragma once
#include "data/IffChunk.h"
#include "formats/OptionRecords.h"
#include "formats/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// Reads the option screens file, which says how the campaign's 2D screens
// look: every option screen (behind a gameflow scene, the weapon loadout, the
// catalogue, the ledger, the kill board) with its palettes, background layers,
// clickable sprites and extra shapes, and every option shot with its layers
// and palettes. Shapes and palettes are named by their entries in the option
// archives, which the users open themselves.
//
// Each level knows only its own tags, and a group may come as a FORM or as a
// chunk of that tag alike. Unknown tags are reported by the lexer ("<tag> not
// handled") and skipped; bodies too short for their fields are ignored.
class HXOption {
public:
    HXOption() = default;
    HXOption(const HXOption&) = delete;
    HXOption& operator=(const HXOption&) = delete;

    // Reads a whole file into the two maps. Called once per reader.
    void parse(const uint8_t* data, size_t size);

    // By screen id (a later screen with the same id replaces an earlier one).
    // The gameflow screen looks up with operator[], which yields null for an
    // id the file does not have.
    std::unordered_map<uint8_t, OptionScreen*> screens;
    // By shot id, likewise.
    std::unordered_map<uint8_t, OptionShot*> shots;

private:
    void parseScreen(const IffChunk& chunk);
    void parseBackground(OptionScreen* screen, const IffChunk& chunk);
    void parseForeground(OptionScreen* screen, const IffChunk& chunk);
    void parseExtras(OptionScreen* screen, const IffChunk& chunk);
    void parseSprite(OptionForeground* foreground, const IffChunk& chunk);
    void parseShot(const IffChunk& chunk);

    // A two-byte reference from a body of at least `minimum` bytes (a missing
    // second byte reads 0); null for a shorter body.
    OptionPair* pair(const uint8_t* data, size_t size, size_t minimum);

    RecordStore store_;
};
