#pragma once
#include "support/TreWriter.h"

#include <cstdint>

namespace vftest::registerart {

// The registration board: a 320 x 200 shape of one colour, entry 0 of the
// PAK at entry 160 of the option shapes. Entry 30 of the option palettes
// sets kRangeColour to (kRangeRed, kRangeGreen, kRangeBlue) in 6 bits.
inline constexpr uint8_t kBoardColour = 40;
inline constexpr uint8_t kRangeColour = 40;
inline constexpr uint8_t kRangeRed = 10, kRangeGreen = 20, kRangeBlue = 30;
inline constexpr const char* kOptShapesPath = "..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK";
inline constexpr const char* kOptPalettesPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";

// Adds the option shapes and palettes archives and the small font.
void addRegisterFiles(TreWriter& tre);

} // namespace vftest::registerart
