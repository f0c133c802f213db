#pragma once
#include "data/IffChunk.h"
#include "formats/HudRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The head-up display's layout file (FORM REAL { FORM CHUD { FORM LARG,
// FORM SMAL } }): the same elements twice, for the large HUD of the front
// view and the small one of the other views. The cockpit display parses it
// once when a flight is set up and draws from the sets.
class HXHud {
public:
    HXHud() = default;
    HXHud(const HXHud&) = delete;
    HXHud& operator=(const HXHud&) = delete;

    void parse(const uint8_t* data, size_t size);

    // The set being filled while a LARG or SMAL form is read; afterwards the
    // set of the last such form.
    HudLayoutSet* currentSet = nullptr;
    std::unique_ptr<HudLayoutSet> smallSet;
    std::unique_ptr<HudLayoutSet> largeSet;

private:
    void parseRealForm(const IffChunk& chunk);
    void parseChudForm(const IffChunk& chunk);
    void parseSetForm(const IffChunk& chunk, std::unique_ptr<HudLayoutSet>& slot);

    // Element forms.
    void parseInfoBlockForm(const IffChunk& chunk);
    void parseTapeForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot,
                       bool heading);
    void parsePlainForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot);
    void parseShapeSetForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot);
    void parseLadderForm(const IffChunk& chunk);
    void parseCircleForm(const IffChunk& chunk);
    void parseTextForm(const IffChunk& chunk);
};
