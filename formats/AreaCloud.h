#pragma once
#include <vector>

// One puff of a cloud: where it sits relative to the cloud's centre and its
// size along each axis, metres.
struct CloudPuff {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float sizeZ = 0.0f;
};

struct AreaCloud {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::vector<CloudPuff> puffs;
    float shade = 0.0f;
};
