#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// One area of a mission: a square region the mission update tests the
// player's position against (the area of smallest extent holding the player
// is the player's area, reported by `id`).
struct MissionAreaDef {
    int id = 0;       // 1-based number of the record in its chunk, rejected records counted
    char kind = 0;    // 'S', 'C' or 'B'
    std::string name; // upper-cased, at most 33 characters
    Vector3 position; // centre, (x, altitude, -y)
    uint32_t extent = 0;
    uint32_t secondExtent = 0;      // equal to extent for kind 'S'
    std::vector<uint8_t> extraBytes; // 1, 3 or 15 by kind, in file order
};
