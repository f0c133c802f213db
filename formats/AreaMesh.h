#pragma once
#include <cstdint>
#include <vector>

// A vertex of an overlay mesh, in the file's frame (x, y, altitude), metres.
struct AreaMeshVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t altitude = 0;
    uint8_t extra = 0;
};

struct AreaMeshTriangle {
    uint8_t leadByte = 0;
    uint16_t cornerA = 0;
    uint16_t cornerB = 0;
    uint16_t cornerC = 0;
    uint8_t midByte = 0;
    uint16_t material = 0;  // 255: untextured
    uint8_t uv[6] = {};     // u, v of corners A, B and C
};

// Flat geometry laid over the terrain (runways, roads), with the grid of
// triangle lists that gives the order in which it is drawn.
struct AreaMesh {
    static constexpr int kMaxTriangles = 400;

    // The vertices as the renderer reads them; the mesh owns them.
    std::vector<AreaMeshVertex> vertexArray;
    std::vector<AreaMeshVertex> vertices;
    AreaMeshTriangle triangles[kMaxTriangles] = {};
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t triangleCount = 0;  // slots of triangles in use
    uint16_t gridSide = 0;
    uint16_t indexCount = 0;
    std::vector<uint16_t> indexList;
    std::vector<uint16_t> grid;       // gridSide * gridSide offsets into indexList
    std::vector<uint16_t> drawOrder;  // stored triangles, in drawing order
};
