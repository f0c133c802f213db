#pragma once
#include <cstdint>

// One vertex of a terrain block: its world position (y is the height), the
// bytes of the file that choose its colour and the textures of the cell it
// begins, and its colour taken from the 3D palette when the block was read.
struct TerrainVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t shade = 0;     // bits 1 to 3 pick one of eight colours of the type's band
    uint8_t type = 0;      // terrain type, 0 to 6
    uint8_t textureA = 0;  // texture of the cell's triangle (A, D, C); 255: none
    uint8_t textureB = 0;  // texture of the cell's triangle (A, B, D); 255: none
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;    // 255 once read
};

// A 20 km square of terrain at one detail level. Vertices are row-major
// (index = row * side + column), rows towards +z, columns towards +x; a block
// shares no vertex with its neighbours.
struct TerrainBlock {
    static constexpr int kMaxVertices = 400;

    int32_t side = 0;  // vertices per side: 20, 10 or 5; 0 while unread
    TerrainVertex vertices[kMaxVertices] = {};

    const TerrainVertex& at(int row, int column) const { return vertices[row * side + column]; }
};
