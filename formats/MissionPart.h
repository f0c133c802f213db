#pragma once
#include "data/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class HXEntity;

// An aircraft or object that takes part in a mission. The mission loader also
// makes parts for the objects of the terrain area, with these defaults.
// After loading, the part's actor writes its position and attitude back here
// every frame.
struct MissionPart {
    uint8_t castIndex = 0;     // the cast member this part stands for
    std::string objectName;    // upper-cased object file name
    std::string secondName;
    std::string loadoutName;   // empty: no loadout file
    uint8_t areaIndex = 0;     // 255: the position is absolute
    uint8_t partByte1 = 0;
    uint16_t positionMode = 0; // relative to: 0 an area, 1 the player's aircraft
    Vector3 position;          // (x, altitude, -y)
    uint8_t partByte2 = 0;
    // Attitude in whole degrees: heading is the yaw (an aircraft's yaw in
    // tenths of a degree is (360 - heading) * 10), roll and pitch follow it.
    uint16_t heading = 0;
    uint16_t roll = 0;         // not in the file
    uint16_t pitch = 0;        // not in the file
    std::vector<uint8_t> programWords;
    // Initial, order, on-destroy and a fourth program; 255 = none.
    std::array<uint8_t, 4> programs{255, 255, 255, 255};
    // 11 bytes: byte 2 is the team (255 the enemy side), byte 3 the leader
    // followed; bytes 5-6, 7-8 and 9-10 are signed 16-bit little-endian
    // values (a formation offset for the actors; 7-8 and 9-10 also read by
    // the scripts).
    std::vector<uint8_t> parameters;
    HXEntity* entity = nullptr;  // set by the mission loader
    bool alive = true;
};
