#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// The synthetic data set's cockpit as a pilot reads it: the HUD layouts with
// their tapes, ladder, sights and text fields, the HUD fonts, the 2D cockpit
// art of the five views with its screens, scopes, dials and lamps, the MFD
// pages' symbols and labels, the radio box's plaques and the 3D cockpit's
// model. Every word is drawn in the set's own letter font.
namespace cockpitart {

using Bytes = std::vector<uint8_t>;

// The cockpit's own colours at the top of the game palette (the palette's
// ramp has neither greys nor black): panels, screens, words and lamps.
inline constexpr uint8_t kBlack = 240;
inline constexpr uint8_t kShadow = 241;
inline constexpr uint8_t kPanel = 242;
inline constexpr uint8_t kPanelLight = 243;
inline constexpr uint8_t kBezel = 244;
inline constexpr uint8_t kWhite = 245;
inline constexpr uint8_t kAmber = 246;
inline constexpr uint8_t kRed = 247;
inline constexpr uint8_t kGreen = 248;
inline constexpr uint8_t kCyan = 249;
inline constexpr int kFirstColour = kBlack;
inline constexpr int kLastColour = kCyan;
// The HUD's lines are drawn in this entry by the game; its letters match.
inline constexpr uint8_t kHudInk = 223;

// The 6-bit red, green and blue of an entry of the cockpit's range; false
// for an entry outside it.
bool colour(int index, int& red, int& green, int& blue);

// HUD.IFF: the small (front view) and large (large HUD, 3D cockpit) layouts.
Bytes hudFile();
// SHUDFONT.SHP and HUDFONT.SHP: the letter font in the HUD's green.
Bytes hudFont();
// The cockpit layout whose 3D cockpit is the object `modelName`.
Bytes cockpitFile(const std::string& modelName);
// PLAQUES.IFF: the radio box and its font.
Bytes plaquesFile();
// The 3D cockpit object: panel, glare shield, consoles and canopy frame
// around the eye, behind the places the instruments are mapped onto.
Bytes cockpitModel();
// The navigation map's letters: the letter font with kNavMapLeading clear
// row above each letter, as the map steps its lines by a glyph's height
// (one row: the panel's six lines from y 30 must end before the objective's
// at y 80).
inline constexpr int kNavMapLeading = 1;
Bytes navMapFont();

// Where the front view's pieces are on the 320x200 frame.
inline constexpr int kFrontScopeX = 138, kFrontScopeY = 124;
inline constexpr int kScopeWidth = 44, kScopeHeight = 36;
inline constexpr int kAltimeterX = 162, kAirspeedX = 124, kDialY = 162;
inline constexpr int kLampX = 184, kLampY = 126;
// The front view's HUD centre on the frame.
inline constexpr int kSmallHudX = 160, kSmallHudY = 56;
// Where two of the HUD's texts start, from its centre: the target's range
// (its closure a row of 9 below it) and the stores' count and name.
inline constexpr int kTargetTextX = -24, kTargetTextY = 34;
inline constexpr int kStoresTextX = -75, kStoresTextY = 25;

} // namespace cockpitart

} // namespace vftest
