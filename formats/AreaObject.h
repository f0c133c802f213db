#pragma once
#include <cstdint>
#include <vector>

class HXEntity;

// One object placed in an area (a building, a runway, a ground target): the
// object file it is made of, where it stands, and the record's other values
// kept for their users.
struct AreaObject {
    char name[9] = {};        // the object file's name
    char secondName[9] = {};
    float position[3] = {};   // x, altitude, -y of the file
    HXEntity* entity = nullptr;  // set by the mission loader; not owned
    std::vector<uint16_t> values;  // four
    std::vector<uint8_t> bytes;    // nine
};
