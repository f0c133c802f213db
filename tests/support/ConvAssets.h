#pragma once
#include "support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vftest {

// The conversation art, written by our writers into a TRE archive mounted in
// the process-wide asset manager, whose conversation paths it sets.
//
// Face "pilot" (a shape list of 54 shapes, each 320 x 100, transparent but
// for one block; set index = list index + 1):
//   1 head: columns 100-219, rows 0-99, colour 41
//   2: columns 150-159, rows 10-19, colour 42;  35: columns 170-179, rows 10-19, colour 75
//   3 to 12 mouths: columns 150-169, rows 70-79, colours 43 to 52
//   any other k: columns 120-129, rows 40-49, colour 40 + k (14 gives 54)
//   54 overlay: columns 0-39, rows 0-9, colour 94
// Location "room": CONVSHPS layer 0 (320 x 120 box of colour 30, moved to
// row 24) with CONVPALS range 0, then OPTSHPS layer 0 (320 x 40 box of colour
// 33, moved to row 24) with OPTPALS range 0. Location "s_wing": one full-frame
// layer of colour 31 (200 rows: not moved).
// Figures: "red1" and "guard" (entry 3: a PAK of a 20 x 40 box of colour 60
// and a 10 x 10 box of colour 61), "wblade" and the other wingmen (entry 4: a
// shape list of one 16 x 16 box of colour 62 and a palette). PFIG: "guard" uses CONVPALS 3,
// "red1" 2. FCPL "normal" = 1.
// CONVPALS ranges: 0 sets colours 30 to 31 and text colour 200; 1 sets the
// face colours 40 to 94; 2 sets 60 to 62 red; 3 sets 60 to 62 blue.
// Voice clip "F:HELLO.VOC": one second of tone.
// Fonts: CONVFONT.SHP and OPTFONT.SHP, 128 glyphs each.
struct ConvAssets {
    // `conversations` are the entries of "CONV.PAK".
    explicit ConvAssets(const std::vector<std::vector<uint8_t>>& conversations = {},
                        const std::vector<uint8_t>& convData = defaultConvData());

    // The CONVDATA file described above.
    static std::vector<uint8_t> defaultConvData();
    // The shapes, palettes and option archives, as stored.
    static std::vector<uint8_t> convShapesPak();
    static std::vector<uint8_t> convPalettesPak();
    static std::vector<uint8_t> optShapesPak();
    static std::vector<uint8_t> optPalettesPak();

    static constexpr uint8_t kTextColour = 200;
    static constexpr uint8_t kHeadColour = 41;
    static constexpr uint8_t kLocationColour = 30;

    TempDir dir;
};

} // namespace vftest
