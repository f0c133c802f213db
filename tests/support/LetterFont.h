#pragma once
#include "support/RleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// A readable 5 x 7 pixel font of our own drawing: capital letters, digits
// and a little punctuation; small letters show as capitals. It gives the
// synthetic data set its font files and the labels its art carries, so that
// a person playing the set reads every button and every typed name.
namespace letterfont {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// The pixels between two letters, and the width of a space.
inline constexpr int kSpacing = 1;
inline constexpr int kSpaceWidth = 4;

// Whether the font draws character c (a space draws nothing but advances).
bool has(char c);
// Whether pixel (column, row) of the glyph of c is ink; false outside it.
bool ink(char c, int column, int row);

// The width in pixels of `text` written with the spacing above.
int width(const std::string& text);

// Writes `text` into `image` with its top-left corner at (x, y), ink pixels in
// `colour`; pixels outside the image are dropped.
void write(RleImage& image, int x, int y, const std::string& text, uint8_t colour);
// Writes `text` centred in the box (x, y, boxWidth, boxHeight).
void writeCentred(RleImage& image, int x, int y, int boxWidth, int boxHeight, const std::string& text,
                  uint8_t colour);

// A font file: a PAK of 128 glyph shapes, origin at the bottom-left, ink
// pixels of value `ink` (the game adds the text colour to it); characters
// the font does not draw are a transparent glyph of the letters' size.
std::vector<uint8_t> fontPak(uint8_t ink = 0);

// A small font, five pixels tall (most glyphs three wide), for the screens
// that write their lines five or six pixels apart; the same file layout.
inline constexpr int kSmallGlyphHeight = 5;
std::vector<uint8_t> smallFontPak(uint8_t ink = 0);
// The letter font drawn twice as wide (10 x 7), for boards whose headings
// stand over wide columns.
std::vector<uint8_t> wideFontPak(uint8_t ink = 0);
// The ink pixels of `text` in the small font.
int smallInkCount(const std::string& text);
// `text` in the small font with its top-left corner at (x, y), a column
// between two letters and two for a space; and the width it takes.
void writeSmall(RleImage& image, int x, int y, const std::string& text, uint8_t colour);
int smallWidth(const std::string& text);
// A tiny font, four pixels tall, for the ledger, which writes its lines five
// rows apart: a row of paper stays between two lines. The same file layout.
inline constexpr int kTinyGlyphHeight = 4;
std::vector<uint8_t> tinyFontPak(uint8_t ink = 0);
// The ink pixels of `text` in the tiny font.
int tinyInkCount(const std::string& text);

} // namespace letterfont

} // namespace vftest
