#pragma once
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "formats/ShapeStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One element of the HUD: where it sits and what it is drawn with.
struct HudElement {
    std::unique_ptr<ShapeSet> shapeSet;  // LCOS and TARG
    std::unique_ptr<RLEShape> shape;     // every other element; for the tapes, the tick shape
    std::unique_ptr<RLEShape> shape2;    // ALTI and HEAD; for the heading tape, the nav-point mark
    std::vector<uint8_t> infoBytes;      // the INFO chunk as stored
    // Named values of the tapes (ASPD, ALTI, HEAD); 0 for the other elements.
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t markSpacing = 0;  // pixels between two marks (500 feet on the altitude tape)

    ShapeStore store;  // the bytes and shapes the references above reach
};

struct HudPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The HUD's reference points (HINF), handed to the weapon-mode sights.
struct HudInfoBlock {
    int16_t leadValue = 0;
    HudPoint pointA;
    HudPoint pointB;
    HudPoint pointC;
    std::string label;  // at most 8 characters
};

// The pitch ladder (LADD).
struct HudLadder {
    std::vector<uint8_t> infoBytes;  // the inner LADD form's INFO as stored
    HudElement vectorElement;        // the velocity vector (FORM VECT)
    // Pixels per 5 degrees, label gap, bar length, end-tick length, centre gap.
    std::array<int16_t, 5> ladderValues{};
};

// CIRC: two words, the second stored first.
struct HudCircle {
    int16_t circleB = 0;  // the second INFO word
    int16_t circleA = 0;  // the first INFO word
};

struct HudTextField {
    int16_t enabled = 0;  // drawn only when not 0
    int16_t x = 0;
    int16_t y = 0;
};

// TTAG: the text fields the cockpit display fills every frame.
struct HudTextLayout {
    static constexpr size_t kFieldCount = 15;
    // The chunk tag of each field, in field order.
    static constexpr std::array<const char*, kFieldCount> kTags{"CLSR", "TARG", "NUMW", "HUDM", "IRNG",
                                                                "GFRC", "MAXG", "MACH", "WAYP", "RALT",
                                                                "LNDG", "FLAP", "SPDB", "THRO", "CALA"};
    std::array<HudTextField, kFieldCount> fields{};

    // The field of a tag; null for a tag that is none of the above.
    const HudTextField* field(const std::string& tag) const;
};

// One layout of the HUD (the large or the small one): each element is empty
// until its form is read, and a later form of the same tag replaces it.
struct HudLayoutSet {
    std::unique_ptr<HudInfoBlock> hinf;
    std::unique_ptr<HudElement> aspd;  // speed tape
    std::unique_ptr<HudElement> alti;  // altitude tape
    std::unique_ptr<HudLadder> ladd;   // pitch ladder
    std::unique_ptr<HudElement> head;  // heading tape
    std::unique_ptr<HudElement> coll;
    std::unique_ptr<HudElement> stal;
    std::unique_ptr<HudElement> fuel;
    std::unique_ptr<HudElement> lcos;  // shapes in shapeSet
    std::unique_ptr<HudElement> targ;  // shapes in shapeSet
    std::unique_ptr<HudElement> misd;
    std::unique_ptr<HudCircle> circ;
    std::unique_ptr<HudElement> cros;
    std::unique_ptr<HudElement> ccip;
    std::unique_ptr<HudElement> ccrp;
    std::unique_ptr<HudElement> strf;
    std::unique_ptr<HudTextLayout> ttag;
};
