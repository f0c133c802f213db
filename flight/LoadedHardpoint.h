#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <string>

class HXEntity;

// The stores hung on one hardpoint of a plane: which weapon, how many are
// left, and where on the airframe the station is. The plane owns one per
// filled hardpoint; its mass counts towards the plane's mass every tick.
struct LoadedHardpoint {
    HXEntity* weapon = nullptr;  // the loadout entry's weapon entity; not owned
    int32_t rounds = 0;          // stores left (pods for a pod station)
    int32_t kind = 0;            // the hardpoint's kind byte
    Vector3 offset;              // the hardpoint's x, y, z as stored
    std::string name;            // the loadout entry's name
};
