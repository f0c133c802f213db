#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/TerrainBlock.h"
#include "render/GeometryEmitter.h"

class HXArea;

// A textured terrain cell waiting for its texture's batch: the three vertices
// of the cell's first triangle, then the three of its second; the half that
// is not waiting for this texture is null.
struct QueuedCell {
    const TerrainVertex* v[6] = {};
};

// How the terrain becomes triangles: a block's own cells and the seams that
// join it to its east and south neighbours, split between one flat batch and
// a batch per texture; and the area's border skirt and overlay meshes
// (runways, roads) laid over it. Blocks are read, never changed.
//
// Cells are (p00, p01, p11, p10): a vertex, the next along +x, the one
// diagonally across, the next along +z. The cell's first triangle is (p00,
// p11, p10) and takes p00's first texture; its second is (p00, p01, p11) and
// takes p00's second.
class TerrainPass {
public:
    // Texture id that stands for "no texture" in a vertex and an overlay.
    static constexpr uint8_t kNoTexture = 255;
    // Texels below which a texture is drawn with the inset UV table.
    static constexpr uint64_t kWideTexture = 128;

    // Cells waiting for each texture id (0 to 254), in the order they were
    // queued. Emptied in place, so a frame allocates nothing once the lists
    // have grown.
    std::array<std::vector<QueuedCell>, kNoTexture> textureLists;

    void clearTextureLists();
    // Number of cells queued over all textures.
    size_t queuedCount() const;

    // A block with a grid of at least 2 x 2 vertices that fits the block's
    // storage: any other (one never read, or damaged) is not drawn.
    static bool usable(const TerrainBlock& block);

    // The front face that makes the terrain's upper side face up, from the
    // grid of that block: counter-clockwise unless the grid runs the other
    // way, and counter-clockwise for a block out of range or not usable.
    static Winding frontFaceWinding(const HXArea& area, int level, int block);

    // Emits the block's cells and its east, south and corner seams into the
    // open triangle batch; with `textured`, cells that have textures are
    // queued instead. A seam is only made towards a neighbour with the same
    // grid (at the same level that is always so for a whole area); nothing
    // for a block or level out of range or a block that is not usable.
    void drawTerrainBlock(GeometryEmitter& gl, const HXArea& area, int level, int block, bool textured);
    void emitTerrainCell(GeometryEmitter& gl, const TerrainVertex& p00, const TerrainVertex& p01,
                         const TerrainVertex& p11, const TerrainVertex& p10, bool textured);

    // The colour a triangle takes when its vertices' terrain types differ:
    // the vertex of the highest type; c wins every tie with the highest, a
    // wins a tie with b. Null when the types are all equal (each vertex then
    // keeps its own colour).
    static const TerrainVertex* uniformColorVertex(const TerrainVertex& a, const TerrainVertex& b,
                                                   const TerrainVertex& c);
    static void emitFlatTriangle(GeometryEmitter& gl, const TerrainVertex& a, const TerrainVertex& b,
                                 const TerrainVertex& c);

    // Texture coordinates of the vertices of a cell's triangle: set 0 is the
    // first triangle (p00, p11, p10), set 1 the second (p00, p01, p11).
    // Narrow textures (below 128 texels) are sampled slightly inside.
    struct Uv {
        float u, v;
    };
    static const std::array<Uv, 3>& uvTable(int set, uint64_t textureWidth);
    static void emitTexturedTriangle(GeometryEmitter& gl, const TerrainVertex& a, const TerrainVertex& b,
                                     const TerrainVertex& c, int set, uint64_t textureWidth);

    // The textured cells, one batch per texture (2D texturing must be on).
    // An id that the area has no texture for is reported and passed over.
    void drawTexturedPass(GeometryEmitter& gl, const HXArea& area);

    // The border skirt in one batch, drawn just in front of coplanar terrain;
    // the front face goes back to `frameWinding` afterwards.
    static void drawBorder(GeometryEmitter& gl, const HXArea& area, Winding frameWinding);

    // The overlay meshes in their drawing order, over the terrain without
    // writing depth. Triangles take their colour from `palette` (256 RGBA
    // entries) and, with `textured`, their texture; a triangle whose texture
    // is missing is drawn in its colour. Meshes without vertices and corners
    // that name no vertex are passed over.
    static void drawAreaOverlays(GeometryEmitter& gl, const HXArea& area, const uint8_t* palette, bool textured);
};
