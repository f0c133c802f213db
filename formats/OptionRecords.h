#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The records of the option screens file, built and owned by HXOption. A
// pointer that may be absent is null when the file did not give it; every
// record starts zeroed.

// Two bytes as the file gives them. For a palette or shape reference, byte 0
// is the entry of the option palettes or shapes archive and byte 1 is kept
// unread; for a tune, byte 0 is the tune number; for an extra shape
// reference, byte 0 is its id and byte 1 the shapes archive entry.
using OptionPair = std::array<uint8_t, 2>;
// x1, y1, x2, y2 as stored.
using OptionRect = std::array<uint16_t, 4>;
// Four corners (x, y) of a hit area, in the order the scenes walk them.
using OptionQuad = std::array<uint16_t, 8>;

struct OptionBackground {
    OptionPair* palette = nullptr;
    std::vector<OptionPair*> shapes;  // one layer each, in file order
};

struct OptionSprite {
    uint8_t id = 0;  // also the id of the gameflow sprite that uses it
    uint8_t shapeEntry = 0;
    std::string* label = nullptr;
    OptionRect* rect = nullptr;
    OptionPair* tune = nullptr;
    bool clickAnimation = false;
    OptionQuad* quad = nullptr;
    // Frame numbers, none of them 0; null when the file gave none, so that a
    // present sequence is never empty.
    std::vector<uint8_t>* sequence = nullptr;
};

struct OptionForeground {
    OptionPair* palette = nullptr;
    std::unordered_map<uint8_t, OptionSprite*> sprites;
};

struct OptionScreen {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    std::array<uint8_t, 2> colours{};
    OptionPair* tune = nullptr;
    OptionBackground* background = nullptr;
    OptionForeground* foreground = nullptr;
    std::vector<OptionPair*> extras;
};

// One picture layer of a shot: kind 1 still, 2 animated, then the six bytes
// of the file, byte 0 being the shapes archive entry.
struct OptionShotLayer {
    uint8_t kind = 0;
    std::array<uint8_t, 6> bytes{};
};

struct OptionShot {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    std::vector<OptionShotLayer*> layers;
    std::vector<OptionPair*> palettes;
};
