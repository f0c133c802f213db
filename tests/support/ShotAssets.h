#pragma once
#include "support/OptionsWriter.h"
#include "support/TempDir.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vftest {

// The option archives that shots, result pages and mission maps draw from,
// written by our writers into a TRE archive and mounted in the process-wide
// asset manager (whose option paths it sets), with an option screens file
// of the caller's shots and the label font. Every picture is drawn at the
// top left of the frame and reaches its place through transparent pixels.
//
// Shapes archive "OPTSHPS.PAK" (144 entries; those not listed are empty):
//   0: a PAK of four frames: a 10x10 box at (50, 30) in colour 10 + frame
//   1: a PAK of one still: a 20x20 box at (100, 60) in colour 20
//   4: a PAK of one still covering the whole frame in colour 40
//   2: a shape list of one 10x10 box at (200, 60) in colour 21, with the
//      palette ramp6 (colour i is (i mod 64, 2i mod 64, 63 - i mod 64))
//   3: a PAK of three frames: a 10x10 box at (250, 100) in colour 30 + frame
//   128 to 134: map pieces, each a PAK of one shape whose 20x20 box at its
//      top left is colour 60 + entry - 128; piece 133's box is 100x60
//   141: the second result page: a PAK of one 320x40 box in colour 50
//   142: tally marks: a PAK of seven 8x8 boxes, shape i in colour 70 + i
//   143: the first result page: a PAK of three shapes: 0 and 2 a 10x10 box at
//      (50, 100) in colours 80 and 82, 1 the whole frame in colour 81
// Palettes archive "OPTPALS.PAK" (24 entries): entry i sets colour 100 + i
// to (63, i, 0).
// Label font "OPTFONT.SHP": 128 glyphs.
// The music, when asked for: see writeMenuBankMusic.
struct ShotAssets {
    // What to write; the defaults give the archives above.
    struct Layout {
        OptionsSpec options;
        // Entries past these counts are not written (to make entries missing).
        size_t shapeEntries = 144;
        size_t paletteEntries = 24;
        // Entries replaced by these bytes.
        std::map<size_t, std::vector<uint8_t>> shapeOverrides;
        std::map<size_t, std::vector<uint8_t>> paletteOverrides;
        bool withFont = true;
        // The menu bank's music with this many tunes (none when 0).
        int musicTunes = 0;
    };

    explicit ShotAssets(const Layout& layout);
    explicit ShotAssets(const OptionsSpec& options);

    // The colour that palette entry i sets.
    static constexpr uint8_t paletteColour(size_t entry) { return static_cast<uint8_t>(100 + entry); }

    static constexpr const char* optionsPath = "..\\..\\DATA\\GAMEFLOW\\OPTIONS.IFF";
    static constexpr const char* shapesPath = "..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK";
    static constexpr const char* palettesPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";
    static constexpr const char* fontPath = "..\\..\\DATA\\FONTS\\OPTFONT.SHP";

    TempDir dir;
};

// A shot of the option screens file whose layers read these shapes archive
// entries (SHAP records) and whose palettes read these palettes archive
// entries.
OptionsSpec::Shot optionShot(uint8_t id, const std::vector<uint8_t>& layerEntries,
                             const std::vector<uint8_t>& paletteEntries);

} // namespace vftest
