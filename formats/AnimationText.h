#pragma once
#include <cstdint>
#include <string>

// A line of text on a cut-scene picture, named by its midgame key and index.
struct AnimationText {
    std::string midgameKey;
    int8_t textIndex = -1;  // negative: none
    int8_t fontIndex = -1;  // 0 the intro font, 1 the conversation font; negative: none
    uint16_t unreadShort = 0;  // kept from the file, not used
    int32_t x = 0;
    int32_t y = 0;
    int32_t unread[2] = {};  // kept from the file, not used
    uint8_t colour = 0;
};
