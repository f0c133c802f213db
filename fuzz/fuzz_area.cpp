// Reads arbitrary bytes as an area file: whatever the bytes, the area's blocks,
// lists and height queries must stay inside their storage.
#include "data/LZBuffer.h"
#include "formats/HXArea.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged areas report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto area = std::make_unique<HXArea>();
    area->parse("FUZZ.PAK", data, size);

    volatile float sum = 0.0f;
    const float points[][2] = {{0, 0}, {-179999.5f, -179999.5f}, {185000, 0}, {-210000, 0}, {179999, 179999},
                               {12345.6f, -54321.7f}, {1e30f, 0}, {0, -1e30f}};
    for (const auto& p : points) sum = sum + area->groundHeight(p[0], p[1]);
    for (int b = 0; b < HXArea::kBlockCount; b += 7) sum = sum + area->blockHeight(b, 500.0f, 500.0f);
    for (size_t i = 0; i < 300; i += 17) sum = sum + (area->texture(i) != nullptr);

    // What the renderer and the mission loader index with must lie inside
    // the mesh it belongs to.
    for (const AreaMesh& mesh : area->meshes) {
        if (mesh.triangleCount < 0 || mesh.triangleCount > AreaMesh::kMaxTriangles) __builtin_trap();
        if (mesh.vertexArray.size() != mesh.vertices.size()) __builtin_trap();
        for (uint16_t t : mesh.drawOrder) {
            if (t >= mesh.triangleCount) __builtin_trap();
            const AreaMeshTriangle& triangle = mesh.triangles[t];
            for (uint16_t corner : {triangle.cornerA, triangle.cornerB, triangle.cornerC})
                if (corner >= mesh.vertexArray.size()) __builtin_trap();
        }
    }
    for (const AreaObject& object : area->objects) sum = sum + object.position[0] + object.name[8];
    for (const BorderTriangle& triangle : area->borderTriangles) sum = sum + triangle.vertices[2].red;
    for (const AreaCloud& cloud : area->clouds) sum = sum + cloud.puffs.size();
    // A packed area file decodes into the LZW cache, kept for the run by
    // design; emptied here so memory stays flat while fuzzing.
    area.reset();
    lzwDecodeCache().clear();
    return 0;
}
