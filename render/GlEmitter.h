/*
 * Declares the drawing implementation of GeometryEmitter. It overrides every pure virtual of the
 * base and also drawStrips, replacing the default per-vertex loop with vertex and colour arrays.
 * The class is final, and the renderer reaches it through instance() unless another emitter is
 * set.
 */
#pragma once
#include "render/GeometryEmitter.h"

// The emitter that draws: each call goes straight to the GL of the current
// context. Leaves the modelview as the current GL matrix mode.
class GlEmitter final : public GeometryEmitter {
public:
    // The process-wide GL emitter (it holds no state of its own).
    static GlEmitter& instance();

    void begin(Primitive primitive) override;
    void color(float r, float g, float b, float a) override;
    void texCoord(float u, float v) override;
    void vertex(float x, float y, float z) override;
    void end() override;
    // Gives the same picture as the base class's default. Afterwards it sets the current colour to
    // the last drawn vertex's, as the per-vertex version would leave it.
    void drawStrips(const ColouredVertex* vertices, const int32_t* firsts, const int32_t* counts,
                    size_t strips) override;

    void enable(Capability capability) override;
    void disable(Capability capability) override;
    void depthFunc(CompareFunc func) override;
    void depthMask(bool write) override;
    void frontFace(Winding winding) override;
    void cullFace(Face face) override;
    void polygonFill(Face face) override;
    void shadeSmooth(bool smooth) override;
    void blendFunc(BlendFactor source, BlendFactor destination) override;
    void blendEquationAdd() override;
    void alphaFunc(CompareFunc func, float reference) override;
    void polygonOffset(float factor, float units) override;
    void textureEnv(TextureEnv mode) override;
    void bindTexture(uint32_t name) override;
    uint32_t createTexture(uint64_t width, uint64_t height, const uint8_t* rgba, size_t bytes) override;
    void pointSize(float size) override;
    void linearFog(const float color[4], float start, float end) override;
    void clearColor(float r, float g, float b, float a) override;
    void clear(unsigned bits) override;
    void viewport(int x, int y, int width, int height) override;

    // These select GL_MODELVIEW themselves, so callers never need to set the matrix mode.
    void loadProjection(const Matrix& matrix) override;
    void loadModelview(const Matrix& matrix) override;
    void pushModelview() override;
    void popModelview() override;
    void multModelview(const Matrix& matrix) override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    // Neither matrix is cached: both are read with glGetFloatv from whatever context is current.
    Matrix projection() const override;
    Matrix modelview() const override;
};
