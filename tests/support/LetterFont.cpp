/*
 * Draws text with three hand-drawn bitmap fonts: the 5 x 7 letter font, a five-row small font and
 * a four-row tiny font. Each font can also be rendered into a 128-glyph PAK font file. Glyph
 * tables are searched linearly by upper-cased character. Drawing sets only ink pixels in an
 * RleImage and drops those outside it. width and smallWidth count the same advances their writers
 * move by, so centring and layout agree with what is drawn. The PAK builders render codes 0 to 127
 * in order, so a glyph's index in the file is its character code.
 */
#include "support/LetterFont.h"

#include "support/PakWriter.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace vftest::letterfont {

namespace {

using Rows = std::array<const char*, kGlyphHeight>;

// Each glyph as seven rows of five columns, '#' for ink.
const std::pair<char, Rows>* glyphOf(char c)
{
    // Every row here is exactly five characters, which ink relies on when it indexes a column up
    // to kGlyphWidth - 1.
    static const std::pair<char, Rows> glyphs[] = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
        {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
        {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
        {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
        {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
        {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
        {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
        {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
        {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
        {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
        {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
        {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
        {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
        {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    };
    // The cast to unsigned char keeps toupper defined for negative chars, and upper-casing makes
    // 'a' find 'A'. Characters with no entry, including space and control codes, return nullptr.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& glyph : glyphs)
        if (glyph.first == upper) return &glyph;
    return nullptr;
}

} // namespace

bool has(char c)
{
    return glyphOf(c) != nullptr;
}

bool ink(char c, int column, int row)
{
    const auto* glyph = glyphOf(c);
    // The bounds check comes first, so column 5 never reaches a row's terminating NUL and a
    // missing glyph never gets dereferenced.
    if (!glyph || column < 0 || column >= kGlyphWidth || row < 0 || row >= kGlyphHeight) return false;
    return glyph->second[static_cast<size_t>(row)][column] == '#';
}

// Spacing goes only between characters, never after the last. "AB C" is 5 + 1 + 5 + 1 + 4 + 1 + 5
// = 22, and an empty string is 0. Characters with no glyph still count as a full glyph width.
int width(const std::string& text)
{
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        w += text[i] == ' ' ? kSpaceWidth : kGlyphWidth;
        if (i + 1 < text.size()) w += kSpacing;
    }
    return w;
}

void write(RleImage& image, int x, int y, const std::string& text, uint8_t colour)
{
    for (const char c : text) {
        // A space advances 4 + 1 = 5 columns, the same amount width counts for it.
        if (c == ' ') {
            x += kSpaceWidth + kSpacing;
            continue;
        }
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column) {
                const int px = x + column;
                const int py = y + row;
                // Each pixel is clipped on its own, so text partly off the image still draws its
                // visible part.
                if (ink(c, column, row) && px >= 0 && px < image.width && py >= 0 && py < image.height)
                    image.set(px, py, colour);
            }
        // Characters with no glyph draw nothing but still advance 6 columns, which keeps this in
        // step with width.
        x += kGlyphWidth + kSpacing;
    }
}

void writeCentred(RleImage& image, int x, int y, int boxWidth, int boxHeight, const std::string& text, uint8_t colour)
{
    // A box 40 wide and 11 tall with "OK" (width 11) puts the text at x + 14 and y + 2. The +1
    // puts an odd leftover row below the text: a box 10 tall gives 2 rows above and 1 below. Text
    // wider than the box gets a negative offset and is clipped by write.
    write(image, x + (boxWidth - width(text)) / 2, y + (boxHeight - kGlyphHeight + 1) / 2, text, colour);
}

std::vector<uint8_t> fontPak(uint8_t inkValue)
{
    PakWriter pak;
    for (int code = 0; code < 128; ++code) {
        // Each glyph starts as an image of the glyph size filled with 255. write sets only ink
        // pixels, so a code with no glyph, such as space or a control code, stays all 255.
        RleImage glyph = RleImage::filled(kGlyphWidth, kGlyphHeight, 255, 0, kGlyphHeight - 1);
        // Writing at (0, 0) puts the glyph's top row in row 0. The colour given is inkValue.
        write(glyph, 0, 0, std::string(1, static_cast<char>(code)), inkValue);
        // Codes are added in order from 0, which makes a glyph's position in the PAK equal to its
        // character code.
        pak.plain(encodeRleShape(glyph));
    }
    return pak.build();
}

namespace {

using SmallRows = std::array<const char*, kSmallGlyphHeight>;

// Each small glyph as five rows, '#' for ink; its width is its rows'.
const SmallRows* smallGlyphOf(char c)
{
    // Rows use '.' rather than space for blank cells. Glyphs are 1 to 5 columns wide, and every
    // row of one glyph has the same length.
    static const std::pair<char, SmallRows> glyphs[] = {
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}},   {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'C', {".##", "#..", "#..", "#..", ".##"}},   {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
        {'E', {"###", "#..", "##.", "#..", "###"}},   {'F', {"###", "#..", "##.", "#..", "#.."}},
        {'G', {".##", "#..", "#.#", "#.#", ".##"}},   {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'I', {"###", ".#.", ".#.", ".#.", "###"}},   {'J', {"..#", "..#", "..#", "#.#", ".#."}},
        {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},   {'L', {"#..", "#..", "#..", "#..", "###"}},
        {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},   {'P', {"##.", "#.#", "##.", "#..", "#.."}},
        {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},   {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
        {'S', {".##", "#..", ".#.", "..#", "##."}},   {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
        {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},   {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
        {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},   {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
        {'Z', {"###", "..#", ".#.", "#..", "###"}},   {'0', {"###", "#.#", "#.#", "#.#", "###"}},
        {'1', {".#.", "##.", ".#.", ".#.", "###"}},   {'2', {"##.", "..#", ".#.", "#..", "###"}},
        {'3', {"##.", "..#", ".#.", "..#", "##."}},   {'4', {"#.#", "#.#", "###", "..#", "..#"}},
        {'5', {"###", "#..", "##.", "..#", "##."}},   {'6', {".##", "#..", "###", "#.#", "###"}},
        {'7', {"###", "..#", ".#.", ".#.", ".#."}},   {'8', {"###", "#.#", "###", "#.#", "###"}},
        {'9', {"###", "#.#", "###", "..#", "##."}},   {'.', {"...", "...", "...", "...", ".#."}},
        {',', {"...", "...", "...", ".#.", "#.."}},   {'-', {"...", "...", "###", "...", "..."}},
        {':', {"...", ".#.", "...", ".#.", "..."}},   {'/', {"..#", "..#", ".#.", "#..", "#.."}},
        {'$', {".##", "##.", ".#.", ".##", "##."}},   {'(', {".#", "#.", "#.", "#.", ".#"}},
        {')', {"#.", ".#", ".#", ".#", "#."}},        {'!', {"#", "#", "#", ".", "#"}},
        {'?', {"##.", "..#", ".#.", "...", ".#."}},   {'\'', {"#", "#", ".", ".", "."}},
        {'_', {"...", "...", "...", "...", "###"}},   {'+', {"...", ".#.", "###", ".#.", "..."}},
    };
    // Returns only the rows, not the character, because callers need just the shape and its width.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& glyph : glyphs)
        if (glyph.first == upper) return &glyph.second;
    return nullptr;
}

using TinyRows = std::array<const char*, kTinyGlyphHeight>;

// Each tiny glyph as four rows, '#' for ink; its width is its rows'.
const TinyRows* tinyGlyphOf(char c)
{
    // Same layout as the small table with four rows; widths again vary by glyph.
    static const std::pair<char, TinyRows> glyphs[] = {
        // 'A' four wide: the space the game writes is two pixels narrower.
        {'A', {".##.", "#..#", "####", "#..#"}},                                      {'B', {"##.", "###", "#.#", "##."}},   {'C', {".##", "#..", "#..", ".##"}},
        {'D', {"##.", "#.#", "#.#", "##."}},   {'E', {"###", "##.", "#..", "###"}},   {'F', {"###", "#..", "##.", "#.."}},
        {'G', {".##", "#..", "#.#", ".##"}},   {'H', {"#.#", "###", "#.#", "#.#"}},   {'I', {"###", ".#.", ".#.", "###"}},
        {'J', {"..#", "..#", "#.#", ".#."}},   {'K', {"#.#", "##.", "#.#", "#.#"}},   {'L', {"#..", "#..", "#..", "###"}},
        {'M', {"#...#", "##.##", "#.#.#", "#...#"}},                                  {'N', {"#..#", "##.#", "#.##", "#..#"}},
        {'O', {".#.", "#.#", "#.#", ".#."}},   {'P', {"##.", "#.#", "##.", "#.."}},   {'Q', {".#.", "#.#", "##.", ".##"}},
        {'R', {"##.", "#.#", "##.", "#.#"}},   {'S', {".##", "#..", "..#", "##."}},   {'T', {"###", ".#.", ".#.", ".#."}},
        {'U', {"#.#", "#.#", "#.#", "###"}},   {'V', {"#.#", "#.#", "#.#", ".#."}},
        {'W', {"#...#", "#.#.#", "#.#.#", ".#.#."}},                                  {'X', {"#.#", ".#.", ".#.", "#.#"}},
        {'Y', {"#.#", "#.#", ".#.", ".#."}},   {'Z', {"###", "..#", "#..", "###"}},   {'0', {"###", "#.#", "#.#", "###"}},
        {'1', {".#.", "##.", ".#.", "###"}},   {'2', {"##.", "..#", ".#.", "###"}},   {'3', {"###", ".##", "..#", "###"}},
        {'4', {"#.#", "#.#", "###", "..#"}},   {'5', {"###", "##.", "..#", "##."}},   {'6', {"#..", "###", "#.#", "###"}},
        {'7', {"###", "..#", ".#.", ".#."}},   {'8', {"###", "###", "#.#", "###"}},   {'9', {"###", "#.#", "###", "..#"}},
        {'-', {"...", "...", "###", "..."}},   {'.', {"...", "...", "...", ".#."}},   {',', {"...", "...", ".#.", "#.."}},
        {':', {"...", ".#.", "...", ".#."}},   {'/', {"..#", ".#.", ".#.", "#.."}},   {'$', {".##", "##.", ".##", "##."}},
        {'(', {".#", "#.", "#.", ".#"}},       {')', {"#.", ".#", ".#", "#."}},       {'!', {"#", "#", ".", "#"}},
        {'?', {"##.", "..#", "...", ".#."}},   {'\'', {"#", "#", ".", "."}},          {'_', {"...", "...", "...", "###"}},
        {'+', {"...", ".#.", "###", ".#."}},
    };
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& glyph : glyphs)
        if (glyph.first == upper) return &glyph.second;
    return nullptr;
}

// A font file of glyphs given as rows of '#' and '.', `height` rows each,
// origin at the bottom-left; a character without rows is a transparent
// glyph three wide.
template <typename RowsOf>
std::vector<uint8_t> rowFontPak(RowsOf rowsOf, int height, uint8_t inkValue)
{
    // Renders all 128 codes in order like fontPak. A code with no rows gets a blank image three
    // wide whose pixels all stay 255. Row 0 of the rows table is set into image row 0.
    PakWriter pak;
    for (int code = 0; code < 128; ++code) {
        const auto* rows = rowsOf(static_cast<char>(code));
        // The glyph width is the length of its first row, so the small 'M' is 5 wide and '!' is 1.
        const int glyphWidth = rows ? static_cast<int>(std::string((*rows)[0]).size()) : 3;
        RleImage glyph = RleImage::filled(glyphWidth, height, 255, 0, height - 1);
        for (int row = 0; rows && row < height; ++row)
            for (int column = 0; column < glyphWidth; ++column)
                if ((*rows)[static_cast<size_t>(row)][column] == '#') glyph.set(column, row, inkValue);
        pak.plain(encodeRleShape(glyph));
    }
    return pak.build();
}

// Counts the '#' cells across every row of each character; spaces and characters with no glyph add
// nothing. For "I" in the small font that is 3 + 1 + 1 + 1 + 3 = 9.
template <typename RowsOf>
int rowInkCount(RowsOf rowsOf, const std::string& text)
{
    int count = 0;
    for (const char c : text)
        if (const auto* rows = rowsOf(c))
            for (const char* row : *rows)
                for (const char* p = row; *p; ++p) count += *p == '#';
    return count;
}

} // namespace

std::vector<uint8_t> smallFontPak(uint8_t inkValue)
{
    return rowFontPak(smallGlyphOf, kSmallGlyphHeight, inkValue);
}

std::vector<uint8_t> tinyFontPak(uint8_t inkValue)
{
    return rowFontPak(tinyGlyphOf, kTinyGlyphHeight, inkValue);
}

// Each image is 10 x 7, and every glyph column is drawn twice as wide. Height and the 255 fill are
// the same as fontPak's.
std::vector<uint8_t> wideFontPak(uint8_t inkValue)
{
    PakWriter pak;
    for (int code = 0; code < 128; ++code) {
        RleImage glyph = RleImage::filled(2 * kGlyphWidth, kGlyphHeight, 255, 0, kGlyphHeight - 1);
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < 2 * kGlyphWidth; ++column)
                if (ink(static_cast<char>(code), column / 2, row)) glyph.set(column, row, inkValue);
        pak.plain(encodeRleShape(glyph));
    }
    return pak.build();
}

int smallInkCount(const std::string& text)
{
    return rowInkCount(smallGlyphOf, text);
}

// Every character adds its width plus one column, and the final spacing column is taken off. "HI"
// is 3 + 1 + 3 = 7, and an empty string is 0.
int smallWidth(const std::string& text)
{
    int width = 0;
    for (const char c : text) {
        // Both a space and a character with no small glyph count as 2 columns wide.
        const SmallRows* rows = c == ' ' ? nullptr : smallGlyphOf(c);
        width += (rows ? static_cast<int>(std::string((*rows)[0]).size()) : 2) + 1;
    }
    return text.empty() ? 0 : width - 1;
}

void writeSmall(RleImage& image, int x, int y, const std::string& text, uint8_t colour)
{
    for (const char c : text) {
        const SmallRows* rows = c == ' ' ? nullptr : smallGlyphOf(c);
        // A space or unknown character takes 2 columns and draws nothing, matching smallWidth, so
        // text drawn here fills exactly smallWidth(text) columns.
        const int glyphWidth = rows ? static_cast<int>(std::string((*rows)[0]).size()) : 2;
        for (int row = 0; rows && row < kSmallGlyphHeight; ++row)
            for (int column = 0; column < glyphWidth; ++column) {
                const int px = x + column, py = y + row;
                if ((*rows)[static_cast<size_t>(row)][column] == '#' && px >= 0 && py >= 0 && px < image.width &&
                    py < image.height)
                    image.set(px, py, colour);
            }
        // One blank column follows every character, including the last; smallWidth drops only that
        // trailing one.
        x += glyphWidth + 1;
    }
}

// Counts with the tiny glyph table, so the total can differ from smallInkCount for the same text.
int tinyInkCount(const std::string& text)
{
    return rowInkCount(tinyGlyphOf, text);
}

} // namespace vftest::letterfont
