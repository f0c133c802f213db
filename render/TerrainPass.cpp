/*
 * Turns an area's terrain blocks into triangles for the emitter. drawTerrainBlock walks a block's
 * cells and its seams to the east and south neighbours, inside a batch the caller has opened.
 * Untextured halves go out at once as flat triangles, while textured halves are queued in
 * textureLists by texture id as pointers into the area's vertices. drawTexturedPass then emits
 * each non-empty list in one batch under its texture, so the area must stay unchanged in between,
 * and clearTextureLists must run before a new frame queues cells. drawBorder and drawAreaOverlays
 * draw on top with polygon offset and restore the depth state they change.
 */
#include "render/TerrainPass.h"

#include <algorithm>
#include <cstdio>

#include "display/TextureImage.h"
#include "formats/HXArea.h"

namespace {

void sendColor(GeometryEmitter& gl, const TerrainVertex& v)
{
    gl.color(v.red, v.green, v.blue, v.alpha);
}

void sendPosition(GeometryEmitter& gl, const TerrainVertex& v)
{
    gl.vertex(v.x, v.y, v.z);
}

// The neighbour a seam may join: at the same level, inside the grid of blocks
// and with the same number of vertices a side.
const TerrainBlock* seamNeighbour(const HXArea& area, int level, int block, int side)
{
    if (block < 0 || block >= HXArea::kBlockCount) return nullptr;
    const TerrainBlock& neighbour = area.blocks[level][block];
    // A neighbour with a different side is refused because seams pair vertices by index, and those
    // indices line up only when both grids match.
    return TerrainPass::usable(neighbour) && neighbour.side == side ? &neighbour : nullptr;
}

} // namespace

void TerrainPass::clearTextureLists()
{
    for (std::vector<QueuedCell>& list : textureLists) list.clear();
}

size_t TerrainPass::queuedCount() const
{
    size_t count = 0;
    for (const std::vector<QueuedCell>& list : textureLists) count += list.size();
    return count;
}

bool TerrainPass::usable(const TerrainBlock& block)
{
    // Side 1 would give no cells, and a side squared above kMaxVertices would index past the
    // vertex array.
    return block.side >= 2 && block.side * block.side <= TerrainBlock::kMaxVertices;
}

Winding TerrainPass::frontFaceWinding(const HXArea& area, int level, int block)
{
    if (static_cast<unsigned>(level) >= HXArea::kLevelCount || static_cast<unsigned>(block) >= HXArea::kBlockCount)
        return Winding::CounterClockwise;
    const TerrainBlock& b = area.blocks[level][block];
    if (!usable(b)) return Winding::CounterClockwise;
    const TerrainVertex& p0 = b.vertices[0];
    const TerrainVertex& p1 = b.vertices[1];
    const TerrainVertex& w = b.vertices[b.side + 1];
    // k is the vertical part of the x–z cross product of p0→p1 and p0→w. With p0 at the origin, p1
    // at x = 1 and w at x = 1, z = 1: k = 0 x 1 - 1 x 1 = -1, which gives Clockwise.
    const float k = (p1.z - p0.z) * (w.x - p0.x) - (w.z - p0.z) * (p1.x - p0.x);
    return k >= 0.0f ? Winding::CounterClockwise : Winding::Clockwise;
}

void TerrainPass::drawTerrainBlock(GeometryEmitter& gl, const HXArea& area, int level, int block, bool textured)
{
    if (static_cast<unsigned>(level) >= HXArea::kLevelCount || static_cast<unsigned>(block) >= HXArea::kBlockCount)
        return;
    const TerrainBlock& own = area.blocks[level][block];
    if (!usable(own)) return;
    const int d = own.side;
    const int n = d - 1;
    // Vertices are row-major: v(row, column) is vertices[row x side + column].
    const auto v = [&](int row, int column) -> const TerrainVertex& { return own.vertices[row * d + column]; };

    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) emitTerrainCell(gl, v(r, c), v(r, c + 1), v(r + 1, c + 1), v(r + 1, c), textured);

    const int last = HXArea::kBlocksPerSide - 1;
    // Blocks are row-major over the grid, so east is block + 1 and south is a full row further on;
    // the edge tests keep block + 1 from wrapping to the next row.
    const bool eastEdge = block % HXArea::kBlocksPerSide == last;
    const bool southEdge = block / HXArea::kBlocksPerSide == last;
    // Only the east, south and south-east seams are drawn, so each seam between two blocks is
    // emitted once, by its west or north block.
    const TerrainBlock* east = eastEdge ? nullptr : seamNeighbour(area, level, block + 1, d);
    const TerrainBlock* south = southEdge ? nullptr : seamNeighbour(area, level, block + HXArea::kBlocksPerSide, d);
    const TerrainBlock* southEast =
        eastEdge || southEdge ? nullptr : seamNeighbour(area, level, block + HXArea::kBlocksPerSide + 1, d);

    // The neighbours' first column, first row and first vertex.
    if (east)
        for (int r = 1; r <= n; ++r)
            emitTerrainCell(gl, v(r - 1, n), east->vertices[(r - 1) * d], east->vertices[r * d], v(r, n), textured);
    if (south)
        for (int c = 0; c < n; ++c)
            emitTerrainCell(gl, v(n, c), v(n, c + 1), south->vertices[c + 1], south->vertices[c], textured);
    // For side 3 the corner cell joins own (2, 2), east's (2, 0), south-east's (0, 0) and south's
    // (0, 2).
    if (east && south && southEast)
        emitTerrainCell(gl, v(n, n), east->vertices[n * d], southEast->vertices[0], south->vertices[n], textured);
}

void TerrainPass::emitTerrainCell(GeometryEmitter& gl, const TerrainVertex& p00, const TerrainVertex& p01,
                                  const TerrainVertex& p11, const TerrainVertex& p10, bool textured)
{
    // Both halves take their ids from p00: textureA for (p00, p11, p10) and textureB for (p00,
    // p01, p11), split along the p00–p11 diagonal.
    const uint8_t first = p00.textureA;
    const uint8_t second = p00.textureB;
    // A half with no texture, or every half when untextured, goes out now as a flat triangle; a
    // queued half is never drawn flat as well.
    if (!textured || first == kNoTexture) emitFlatTriangle(gl, p00, p11, p10);
    if (!textured || second == kNoTexture) emitFlatTriangle(gl, p00, p01, p11);
    if (!textured) return;
    // An A half fills slots 0 to 2 and a B half slots 3 to 5, with the other slots null.
    if (first != kNoTexture) textureLists[first].push_back({{&p00, &p11, &p10, nullptr, nullptr, nullptr}});
    if (second != kNoTexture) textureLists[second].push_back({{nullptr, nullptr, nullptr, &p00, &p01, &p11}});
}

const TerrainVertex* TerrainPass::uniformColorVertex(const TerrainVertex& a, const TerrainVertex& b,
                                                     const TerrainVertex& c)
{
    // Three equal types return null, so each corner keeps its own colour; otherwise the corner of
    // the largest type colours the whole triangle, and a tie goes to c (types 1, 3, 3 give c).
    if (a.type == b.type && b.type == c.type) return nullptr;
    if (b.type > a.type) return b.type > c.type ? &b : &c;
    return a.type > c.type ? &a : &c;
}

void TerrainPass::emitFlatTriangle(GeometryEmitter& gl, const TerrainVertex& a, const TerrainVertex& b,
                                   const TerrainVertex& c)
{
    if (const TerrainVertex* one = uniformColorVertex(a, b, c)) {
        sendColor(gl, *one);
        sendPosition(gl, a);
        sendPosition(gl, b);
        sendPosition(gl, c);
        return;
    }
    for (const TerrainVertex* p : {&a, &b, &c}) {
        sendColor(gl, *p);
        sendPosition(gl, *p);
    }
}

const std::array<TerrainPass::Uv, 3>& TerrainPass::uvTable(int set, uint64_t textureWidth)
{
    // Textures narrower than kWideTexture get coordinates pulled in by 1/32 at top and bottom and
    // by 1/16 on one side; wider ones span the full square.
    static constexpr std::array<Uv, 3> kNarrow[2] = {
        {{{0.0f, 0.03125f}, {0.9375f, 0.96875f}, {0.0f, 0.96875f}}},
        {{{0.0625f, 0.03125f}, {1.0f, 0.03125f}, {1.0f, 0.96875f}}}};
    static constexpr std::array<Uv, 3> kWide[2] = {{{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}},
                                                   {{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}}};
    const int s = set == 0 ? 0 : 1;
    return textureWidth < kWideTexture ? kNarrow[s] : kWide[s];
}

void TerrainPass::emitTexturedTriangle(GeometryEmitter& gl, const TerrainVertex& a, const TerrainVertex& b,
                                       const TerrainVertex& c, int set, uint64_t textureWidth)
{
    const std::array<Uv, 3>& uv = uvTable(set, textureWidth);
    const TerrainVertex* one = uniformColorVertex(a, b, c);
    if (one) sendColor(gl, *one);
    const TerrainVertex* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        if (!one) sendColor(gl, *corners[i]);
        gl.texCoord(uv[i].u, uv[i].v);
        sendPosition(gl, *corners[i]);
    }
}

void TerrainPass::drawTexturedPass(GeometryEmitter& gl, const HXArea& area)
{
    for (size_t id = 0; id < textureLists.size(); ++id) {
        const std::vector<QueuedCell>& cells = textureLists[id];
        // Lists are kept from frame to frame: an empty one was not asked for.
        if (cells.empty()) continue;
        TextureImage* image = area.texture(id);
        if (!image) {
            printf("This should never happen: Put a break point here.\n");
            continue;
        }
        const GlTexture& texture = image->texture();
        gl.bindTexture(texture.glTexture);
        // A texture drawn for the first time has just been uploaded, which
        // sets the environment for billboards: the terrain needs DECAL.
        gl.textureEnv(TextureEnv::Decal);
        gl.begin(Primitive::Triangles);
        for (const QueuedCell& q : cells) {
            // The id is read again from the vertex, so only halves whose vertex still names this
            // texture are drawn; sets 0 and 1 pick the A and B coordinates.
            if (q.v[0] && q.v[0]->textureA == id) emitTexturedTriangle(gl, *q.v[0], *q.v[1], *q.v[2], 0, texture.width);
            if (q.v[3] && q.v[3]->textureB == id) emitTexturedTriangle(gl, *q.v[3], *q.v[4], *q.v[5], 1, texture.width);
        }
        gl.end();
    }
}

void TerrainPass::drawBorder(GeometryEmitter& gl, const HXArea& area, Winding frameWinding)
{
    // LEQUAL with a negative offset pulls the border towards the viewer, so it wins over coplanar
    // terrain at equal depth.
    gl.depthFunc(CompareFunc::LessEqual);
    gl.enable(Capability::PolygonOffsetFill);
    gl.polygonOffset(-1.0f, -1.0f);
    gl.frontFace(Winding::CounterClockwise);
    if (!area.borderTriangles.empty()) {
        gl.begin(Primitive::Triangles);
        for (const BorderTriangle& t : area.borderTriangles)
            for (const BorderTriangle::Vertex& v : t.vertices) {
                gl.color(v.red, v.green, v.blue, 1.0f);
                gl.vertex(v.x, v.y, v.z);
            }
        gl.end();
    }
    gl.disable(Capability::PolygonOffsetFill);
    gl.depthFunc(CompareFunc::Less);
    gl.frontFace(frameWinding);
}

void TerrainPass::drawAreaOverlays(GeometryEmitter& gl, const HXArea& area, const uint8_t* palette, bool textured)
{
    // Depth writes stay off, so overlays never hide one another or later geometry; LEQUAL and the
    // offset keep them above the ground beneath.
    gl.depthMask(false);
    gl.depthFunc(CompareFunc::LessEqual);
    gl.enable(Capability::PolygonOffsetFill);
    gl.polygonOffset(-1.0f, -1.0f);

    for (const AreaMesh& mesh : area.meshes) {
        const size_t vertexCount = mesh.vertices.size();
        if (vertexCount == 0) continue;
        // A negative triangle count counts as zero and is capped at kMaxTriangles; draw-order
        // entries and corners out of range are skipped.
        const size_t triangleCount = std::min<size_t>(mesh.triangleCount > 0 ? mesh.triangleCount : 0,
                                                      AreaMesh::kMaxTriangles);
        for (const uint16_t k : mesh.drawOrder) {
            if (k >= triangleCount) continue;
            const AreaMeshTriangle& t = mesh.triangles[k];
            const uint16_t corners[3] = {t.cornerA, t.cornerB, t.cornerC};
            if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount) continue;

            const uint8_t* rgba = palette + 4 * (t.material & 0xff);
            const float r = rgba[0] / 255.0f, g = rgba[1] / 255.0f, b = rgba[2] / 255.0f;
            // An overlay's texture is the area's texture 255 + material; material kNoTexture stays
            // untextured.
            TextureImage* image = textured && t.material != kNoTexture ? area.texture(255 + size_t{t.material}) : nullptr;
            if (image) {
                gl.enable(Capability::Texture2D);
                gl.bindTexture(image->texture().glTexture);
                gl.textureEnv(TextureEnv::Decal);  // as above: an upload may have changed it
            } else {
                gl.disable(Capability::Texture2D);
            }
            gl.color(r, g, b, 1.0f);
            // Each triangle gets its own batch because the texture may change between triangles,
            // and GL does not allow binding inside begin/end.
            gl.begin(Primitive::Triangles);
            for (int i = 0; i < 3; ++i) {
                const AreaMeshVertex& v = mesh.vertices[corners[i]];
                // Coordinates are in 1/128 units: 64 gives 0.5.
                if (image) gl.texCoord(t.uv[2 * i] / 128.0f, t.uv[2 * i + 1] / 128.0f);
                gl.vertex(static_cast<float>(v.x), static_cast<float>(v.altitude), -static_cast<float>(v.y));
            }
            gl.end();
        }
    }

    gl.disable(Capability::Texture2D);
    gl.disable(Capability::PolygonOffsetFill);
    gl.depthMask(true);
    gl.depthFunc(CompareFunc::Less);
}
