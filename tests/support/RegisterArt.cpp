/*
 * Adds the registration test files to a TRE. The board is a 320 x 200 shape of kBoardColour,
 * RLE-encoded and nested as entry 160 of a 161-entry option shapes PAK. The palettes PAK has 31
 * entries, with the range at entry 30. The small font comes from writeFontPak(128).
 */
#include "support/RegisterArt.h"

#include "support/AnimWriter.h"
#include "support/FontWriter.h"
#include "support/MainMenuWriter.h"
#include "support/RleWriter.h"

namespace vftest::registerart {

void addRegisterFiles(TreWriter& tre)
{
    const Bytes board = encodeRleShape(RleImage::filled(320, 200, kBoardColour));
    tre.file(kOptShapesPath, mainmenu::sparsePak(161, {{160, mainmenu::nestedShape(board)}}));
    tre.file(kOptPalettesPath,
             mainmenu::sparsePak(31, {{30, paletteRange(kRangeColour, {kRangeRed, kRangeGreen, kRangeBlue})}}));
    tre.file("..\\..\\DATA\\FONTS\\SM-FONT.SHP", writeFontPak(128));
}

} // namespace vftest::registerart
