#pragma once

// A colour of the 3D effects, each component from 0 to 1.
struct RgbColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};
