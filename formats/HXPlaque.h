#pragma once
#include "data/IffChunk.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "formats/ShapeStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One font of the plaques.
struct PlaqueFont {
    int32_t kind = 0;            // 1 wide, 0 tiny
    ShapeFont* font = nullptr;   // null when the FONT form had no glyphs chunk
};

// The fonts and shapes of the cockpit plaques, the small labelled plates on
// the cockpit panels (FORM PLAQ).
class HXPlaque {
public:
    HXPlaque() = default;
    HXPlaque(const HXPlaque&) = delete;
    HXPlaque& operator=(const HXPlaque&) = delete;

    void parse(const uint8_t* data, size_t size);

    // The font of the latest FONT form; null before one is read.
    std::unique_ptr<PlaqueFont> current;
    std::vector<PlaqueFont> fonts;  // one copy per FONT form, in file order
    ShapeSet shapes;

    // A glyph chunk shorter than this cannot be a PAK archive even one byte
    // shorter, so it gets no second attempt.
    static constexpr size_t kMinRetrySize = 5;

private:
    void parsePlaqForm(const IffChunk& chunk);
    void parseFontForm(const IffChunk& chunk);
    void readGlyphs(const IffChunk& chunk);
    void readShapes(const IffChunk& chunk);

    std::vector<std::unique_ptr<ShapeFont>> ownedFonts_;
    ShapeStore store_;
};
