#pragma once
#include <cstdint>
#include <string>

class ShapeSet;

// A talking head placed on a cut-scene picture; its face belongs to the
// conversation assets.
struct AnimationCharacter {
    std::string name;
    std::string text;  // kept from the file, not used
    int32_t x = 0;
    int32_t y = 0;
    int32_t unread[4] = {};  // kept from the file, not used
    ShapeSet* face = nullptr;
    uint8_t paletteEntry = 0;  // of the conversation palettes; 0 none
    uint8_t partA = 0;
    uint8_t partB = 0;
    uint8_t partC = 0;
    bool talking = false;
};
