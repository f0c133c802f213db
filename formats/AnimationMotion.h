#pragma once
#include <cstdint>

// Where a layer or sprite of a cut-scene shot stands and how it moves: from
// its start towards its end by a step per tick.
struct AnimationMotion {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    int32_t stepX = 0;
    int32_t stepY = 0;
    int32_t currentX = 0;
    int32_t currentY = 0;

    // Back at the start position.
    void restart()
    {
        currentX = startX;
        currentY = startY;
    }
};
