#pragma once
#include <cstdint>
#include <vector>

// One word of a mission script: an opcode and its argument.
struct MissionScriptWord {
    uint8_t opcode = 0;
    uint16_t argument = 0;  // the file's argument byte, zero-extended

    bool operator==(const MissionScriptWord&) const = default;
};

// A mission script, addressed by its position among the mission's scripts.
struct MissionScript {
    std::vector<MissionScriptWord> words;
};
