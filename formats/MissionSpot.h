#pragma once
#include "data/Vector3.h"

#include <cstdint>

// A place named by orders and scripts, relative to one of the mission's areas.
struct MissionSpot {
    int index = 0;                // position of the record in its chunk
    // 0xFFFF: not relative to an area. Code that takes it as a signed 16-bit
    // index must test for -1, not compare this unsigned value with -1.
    uint16_t areaIndex = 0xFFFF;
    Vector3 position;             // (x, altitude, -y); the mission loader adds the area's position
    Vector3 relativePosition;     // set by the mission loader to the position as read
    uint8_t spotByte1 = 0;
    uint8_t spotByte2 = 0;
};
