#pragma once
#include <cstddef>
#include <cstdint>

#include "data/Matrix.h"

// The thin layer between the 3D drawing code and the GL's fixed-function
// immediate mode. The drawing code computes every vertex, colour and texture
// coordinate on the CPU and sends them, together with the state changes it
// needs, through this interface; the GL implementation passes each call on
// unchanged, a recording implementation (in the tests) keeps them, so that
// geometry, colours, pass order and the state a pass leaves can be checked
// without a GL context.
//
// The names follow the GL calls they stand for. The enums are our own so that
// callers and recordings read without the GL header.

enum class Primitive { Points, Lines, Triangles, TriangleStrip, Quads };

enum class Capability { DepthTest, CullFace, Texture2D, Blend, AlphaTest, Fog, PolygonOffsetFill };

enum class CompareFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

enum class Winding { Clockwise, CounterClockwise };

enum class Face { Front, Back, FrontAndBack };

enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha };

// Texture environments the renderer uses: MODULATE, DECAL, and COMBINE with
// the alpha combiner ADD (the colour combiner at its MODULATE default).
enum class TextureEnv { Modulate, Decal, CombineAlphaAdd };

// Buffers of a clear.
enum ClearBits : unsigned { ClearColor = 1u, ClearDepth = 2u };

// A vertex with its colour, as arrays of them are drawn.
struct ColouredVertex {
    float x, y, z;
    float r, g, b, a;
};

class GeometryEmitter {
public:
    virtual ~GeometryEmitter() = default;

    // One immediate-mode batch: begin, then per vertex its colour and
    // texture coordinate (when they change) followed by the vertex, then end.
    virtual void begin(Primitive primitive) = 0;
    virtual void color(float r, float g, float b, float a) = 0;
    virtual void texCoord(float u, float v) = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void end() = 0;
    // Triangle strips out of one array: strip k is counts[k] vertices from
    // vertices[firsts[k]]. The same picture as a batch per strip sending
    // each vertex's colour and place, which is what this default does; the
    // GL's own sends the whole array at once.
    virtual void drawStrips(const ColouredVertex* vertices, const int32_t* firsts, const int32_t* counts,
                            size_t strips)
    {
        for (size_t k = 0; k < strips; ++k) {
            begin(Primitive::TriangleStrip);
            const ColouredVertex* v = vertices + firsts[k];
            for (int32_t i = 0; i < counts[k]; ++i, ++v) {
                color(v->r, v->g, v->b, v->a);
                vertex(v->x, v->y, v->z);
            }
            end();
        }
    }

    // State.
    virtual void enable(Capability capability) = 0;
    virtual void disable(Capability capability) = 0;
    void set(Capability capability, bool on) { on ? enable(capability) : disable(capability); }
    virtual void depthFunc(CompareFunc func) = 0;
    virtual void depthMask(bool write) = 0;
    virtual void frontFace(Winding winding) = 0;
    virtual void cullFace(Face face) = 0;
    // Polygons of these faces are filled (not drawn as lines or points).
    virtual void polygonFill(Face face) = 0;
    virtual void shadeSmooth(bool smooth) = 0;
    virtual void blendFunc(BlendFactor source, BlendFactor destination) = 0;
    // The blend equation FUNC_ADD, through the GL's extension entry point;
    // nothing when the GL does not offer it.
    virtual void blendEquationAdd() = 0;
    virtual void alphaFunc(CompareFunc func, float reference) = 0;
    virtual void polygonOffset(float factor, float units) = 0;
    virtual void textureEnv(TextureEnv mode) = 0;
    virtual void bindTexture(uint32_t name) = 0;
    // A new texture name, bound, with edges clamped, linear filters and level
    // 0 filled from `rgba` (4 bytes a texel, row after row; `bytes` long).
    // Pixels that do not cover width x height leave the image without
    // content rather than be read past their end. Returns the name, 0 when
    // the size is beyond what the GL takes.
    virtual uint32_t createTexture(uint64_t width, uint64_t height, const uint8_t* rgba, size_t bytes) = 0;
    virtual void pointSize(float size) = 0;
    // Linear fog of that colour between the two distances, hint DONT_CARE;
    // fog itself is switched with Capability::Fog.
    virtual void linearFog(const float color[4], float start, float end) = 0;
    virtual void clearColor(float r, float g, float b, float a) = 0;
    // Clears the buffers named by `bits` (ClearBits).
    virtual void clear(unsigned bits) = 0;
    virtual void viewport(int x, int y, int width, int height) = 0;

    // Matrices. The projection is only ever loaded whole; every other matrix
    // operation acts on the modelview, which stays the current GL matrix.
    virtual void loadProjection(const Matrix& matrix) = 0;
    virtual void loadModelview(const Matrix& matrix) = 0;
    virtual void pushModelview() = 0;
    virtual void popModelview() = 0;
    // modelview = modelview x matrix.
    virtual void multModelview(const Matrix& matrix) = 0;
    virtual void translate(float x, float y, float z) = 0;
    // Angle in degrees about the axis (x, y, z), as glRotatef.
    virtual void rotate(float degrees, float x, float y, float z) = 0;
    virtual void scale(float x, float y, float z) = 0;
    // The current matrices, as the GL holds them.
    virtual Matrix projection() const = 0;
    virtual Matrix modelview() const = 0;
};
