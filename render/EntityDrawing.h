#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/Matrix.h"
#include "data/Vector3.h"

class GeometryEmitter;
class HXEntity;

// How one 3D object model is drawn at a level of detail: smooth vertex
// normals computed afresh for every draw, per-vertex light from one point
// light in eye space, and three passes over the level's faces: solid faces,
// textures laid over them (level 0 only) and additive faces. Everything goes
// through the emitter, so the passes can be recorded without a GL.
//
// Faces are untrusted data: a face whose vertex indices lie outside the
// model's vertices is not drawn, and a face without area adds nothing to
// the normals (so no normal, and no colour, ever becomes NaN).
class EntityDrawing {
public:
    // The ambient share of every vertex's light.
    static constexpr float kAmbient = 0.4f;

    // A face of a level resolved to its triangle or quad.
    struct LevelFace {
        uint32_t index = 0;        // into the entity's triangles or quads
        bool doubleSided = false;  // quads only: from the face's attribute
    };
    // The triangles and quads a level draws, in the order of its face ids.
    // With face attributes a face id names the triangle or quad its
    // attribute says ('T' or 'Q'; other letters and faces without one name
    // nothing); without attributes a face id is both a triangle index and a
    // quad index. Faces past the lists, or with a vertex index past the
    // vertices, are left out. A level past the last gives nothing.
    struct LevelFaces {
        std::vector<LevelFace> triangles;
        std::vector<LevelFace> quads;
    };
    static void resolveLevel(const HXEntity& entity, size_t level, LevelFaces& out);

    // One normal per vertex: the sum of the unit normals of the level's faces
    // around it (quads as the triangles (0, 1, 2) and (0, 2, 3)), made unit
    // length; a vertex that no face with area touches keeps (0, 0, 0).
    static std::vector<Vector3> computeVertexNormals(const HXEntity& entity, size_t level);
    static void computeVertexNormals(const HXEntity& entity, const LevelFaces& faces, std::vector<Vector3>& normals);
    // Adds the unit normal (A - B) x (C - B) of the triangle a, b, c to its
    // three vertices' normals; a triangle without area adds nothing.
    static void accumulateFaceNormal(const std::vector<Vector3>& vertices, std::vector<Vector3>& normals, uint16_t a,
                                     uint16_t b, uint16_t c);

    // The brightness of a vertex: its normal turned by the modelview's
    // rotation, the direction from the vertex (through the modelview) to the
    // light in eye space, and ambient + max(0, n . l), at most 1. The
    // two-sided form takes |n . l|, for faces seen from either side.
    static float vertexLight(const Vector3& position, const Vector3& normal, const Matrix& modelview,
                             const Vector3& lightEye, float ambient);
    static float vertexLightTwoSided(const Vector3& position, const Vector3& normal, const Matrix& modelview,
                                     const Vector3& lightEye, float ambient);

    // What a draw takes from the renderer.
    struct Setting {
        GeometryEmitter* gl = nullptr;
        const uint8_t* palette = nullptr;  // 256 RGBA entries
        bool texturesEnabled = true;
        Vector3 lightEye;                  // the light's position in eye space
    };

    // The whole draw of `level` (clamped to the entity's levels) in the
    // emitter's current modelview. Nothing for an entity without vertices or
    // levels. Leaves: depth test off, culling on with clockwise front faces,
    // blending off with the function (ONE, ONE), 2D texturing off. The
    // working lists are kept from one draw to the next, so that drawing
    // allocates nothing once the largest model has been drawn.
    void draw(const Setting& setting, HXEntity& entity, int level);

    // The passes, after the draw has resolved the level and lit the
    // vertices.
    void drawFlatFaces();
    void drawTexturedFaces();
    void drawAdditiveFaces();

private:
    // Colour of palette entry `index` times the light s, alpha 1.
    void litColour(uint8_t index, float s, float alpha);
    float lightOf(uint16_t vertex, bool twoSided) const;
    // A triangle (3 corners) or a quad (4), each corner lit.
    void emitFace(const uint16_t* corners, int count, bool twoSided, uint8_t colour, float alpha);
    bool texturedPassSkips(uint8_t style) const;
    // The faces of the current draw of the given style class.
    template <class Accept> void drawTriangles(Accept accept, bool additive);
    template <class Accept> void drawQuads(Accept accept, bool additive);
    // Per quad, whether the first 'Q' attribute naming it makes it two-sided.
    void findTwoSidedQuads();
    // Which vertices the draw lights: those of the level's faces, and at
    // level 0 with textures all of them.
    void markUsedVertices();

    GeometryEmitter* gl_ = nullptr;
    const uint8_t* palette_ = nullptr;
    bool texturesEnabled_ = true;
    Vector3 lightEye_;

    HXEntity* entity_ = nullptr;
    size_t level_ = 0;
    LevelFaces faces_;
    std::vector<Vector3> normals_;
    // Per vertex: ambient + max(0, n . l) and ambient + |n . l|, both at most 1.
    std::vector<float> oneSided_;
    std::vector<float> twoSided_;
    std::vector<uint8_t> twoSidedQuads_;
    std::vector<uint8_t> used_;
};
