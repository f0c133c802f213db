#pragma once

// A triangle of the skirt that carries the terrain's outer edge down to
// height 0 far outside the area.
struct BorderTriangle {
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float red = 0.0f;
        float green = 0.0f;
        float blue = 0.0f;
    };
    Vertex vertices[3];
};
