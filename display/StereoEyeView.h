#pragma once
#include <cstdint>

// What the VR screen tells the caller about one eye it has bound for drawing.
struct StereoEyeView {
    int32_t width = 0;        // eye image size in pixels
    int32_t height = 0;
    float projection[16] = {};  // column-major, OpenGL clip space
    float view[16] = {};        // column-major, world to eye
};
