/*
 * Builds a font whose glyph for code c is one pixel of colour c, and reads printed text back off a
 * surface pixel by pixel.
 */
#include "support/CodePointFont.h"

#include "display/IndexedSurface.h"
#include "support/RleWriter.h"

namespace vftest {

CodePointFont::CodePointFont()
{
    bytes_.resize(128);
    for (int c = 1; c < 128; ++c) {
        bytes_[c] = encodeRleShape(RleImage::filled(1, 1, static_cast<uint8_t>(c)));
        auto glyph = std::make_unique<RLEShape>();
        glyph->init(bytes_[c].data(), bytes_[c].size());
        glyphs_.push_back(std::move(glyph));
    }
    // A null glyph in slot 0 makes each glyph's index equal its character code: 'A' (65) sits at
    // index 65.
    font.glyphs.push_back(nullptr);
    for (const auto& glyph : glyphs_) font.glyphs.push_back(glyph.get());
}

std::string readCodePoints(const IndexedSurface& surface, int x, int y, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        // Steps two columns per character, matching the spacing 2 the text is printed with.
        const int column = x + 2 * i;
        if (column < 0 || column >= surface.width() || y < 0 || y >= surface.height()) break;
        const uint8_t code = surface.pixels()[y * surface.width() + column];
        // A clear pixel (255) reads as a blank, and trailing blanks are trimmed, so short text
        // reads back exactly.
        text += code == 255 ? ' ' : static_cast<char>(code);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace vftest
