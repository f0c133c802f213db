#pragma once
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// The game data a cut-scene draws from, written by our writers into a TRE
// archive and mounted in the process-wide asset manager (whose fallback and
// conversation palette paths it sets), for the tests of the animation reader
// and player.
//
// Shapes archive entries (each a PAK of shapes unless said otherwise):
//   0: four 8x6 boxes in colours 10, 11, 12, 13, their top-left pixel transparent
//   1: a shape list of two 5x5 boxes in colours 20, 21, with a palette (ramp6)
//   2: one 320x200 box in colour 30
//   3: one 4x4 box in colour 40 whose top-left pixel is colour 41
// Palette archive entries (ranges): 0 sets colour 100 to (63, 0, 0); 1 sets
// colour 101 to (0, 63, 0).
// Fallback "OPTPALS.PAK" entries: 0 sets colour 110 to (0, 0, 63); 1 sets
// colour 111 to (63, 63, 0).
// Conversation "CONVPALS.PAK" entries: 0 empty; 1 sets colour 120 to (0, 63, 63).
// Voice archive entry 0: a short voice clip.
// "MIDGAMES.IFF": MG01 with texts "HELLO" and "WORLD".
// "MID1.PAK": 28 entries, entry 27 a font of 128 glyphs.
// Conversation font "CONVFONT.SHP": 128 glyphs.
struct AnimationAssets {
    AnimationAssets();

    // Writes a cut-scene file into the folder and returns its path.
    std::string writeAnim(const std::string& name, const std::vector<uint8_t>& bytes) const;

    static constexpr const char* shapesPath = "..\\..\\DATA\\MIDGAMES\\TESTSHPS.PAK";
    static constexpr const char* palettesPath = "..\\..\\DATA\\MIDGAMES\\TESTPALS.PAK";
    static constexpr const char* voicePath = "..\\..\\DATA\\MIDGAMES\\TESTVOC.PAK";
    static constexpr const char* fallbackPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";
    static constexpr const char* conversationPalettesPath = "..\\..\\DATA\\GAMEFLOW\\CONVPALS.PAK";

    TempDir dir;
};

// A Creative Voice file of 8-bit unsigned samples at `rate` Hz.
std::vector<uint8_t> vocClip(const std::vector<uint8_t>& samples, int rate = 11025);

} // namespace vftest
