/*
 * Implements every GeometryEmitter call as a counter bump, so a benchmark can run the drawing code
 * without a GL context. begin() and drawStrips add batches, vertex() and drawStrips add vertices,
 * and each state or matrix call adds one to stateCalls. Only loadProjection and loadModelview keep
 * their matrix, which projection() and modelview() hand back.
 */
#pragma once
#include <cstddef>

#include "render/GeometryEmitter.h"

namespace vftest {

// An emitter that only counts: batches, vertices and state calls. The cost of
// the drawing code itself, without the GL's, for benchmarks. It keeps the
// matrices loaded whole (so that view culling sees the view); the other
// matrix operations are only counted.
class CountingEmitter final : public GeometryEmitter {
public:
    size_t batches = 0;
    size_t vertices = 0;
    size_t stateCalls = 0;

    // One batch per begin(); end() is not counted, so an unbalanced begin still counts.
    void begin(Primitive) override { ++batches; }
    // Colour, texture coordinates and end() cost nothing in any counter.
    void color(float, float, float, float) override {}
    void texCoord(float, float) override {}
    void vertex(float, float, float) override { ++vertices; }
    void end() override {}
    // Each strip counts as one batch and adds its own vertex count: counts {4, 6} over 2 strips
    // add 2 batches and 10 vertices.
    void drawStrips(const ColouredVertex*, const int32_t*, const int32_t* counts, size_t strips) override
    {
        batches += strips;
        for (size_t k = 0; k < strips; ++k) vertices += static_cast<size_t>(counts[k]);
    }

    void enable(Capability) override { ++stateCalls; }
    void disable(Capability) override { ++stateCalls; }
    void depthFunc(CompareFunc) override { ++stateCalls; }
    void depthMask(bool) override { ++stateCalls; }
    void frontFace(Winding) override { ++stateCalls; }
    void cullFace(Face) override { ++stateCalls; }
    void polygonFill(Face) override { ++stateCalls; }
    void shadeSmooth(bool) override { ++stateCalls; }
    void blendFunc(BlendFactor, BlendFactor) override { ++stateCalls; }
    void blendEquationAdd() override { ++stateCalls; }
    void alphaFunc(CompareFunc, float) override { ++stateCalls; }
    void polygonOffset(float, float) override { ++stateCalls; }
    void textureEnv(TextureEnv) override { ++stateCalls; }
    void bindTexture(uint32_t) override { ++stateCalls; }
    // Counts the call and always returns texture name 1, whatever the data.
    uint32_t createTexture(uint64_t, uint64_t, const uint8_t*, size_t) override { return ++stateCalls, 1; }
    void pointSize(float) override { ++stateCalls; }
    void linearFog(const float*, float, float) override { ++stateCalls; }
    void clearColor(float, float, float, float) override { ++stateCalls; }
    void clear(unsigned) override { ++stateCalls; }
    void viewport(int, int, int, int) override { ++stateCalls; }

    void loadProjection(const Matrix& m) override
    {
        ++stateCalls;
        // Kept so that projection() returns it to code that reads the matrices back.
        projection_ = m;
    }
    void loadModelview(const Matrix& m) override
    {
        ++stateCalls;
        modelview_ = m;
    }
    // These change no stored matrix, so modelview() still returns the last matrix loaded, whatever
    // push, pop, multiply or transform calls follow.
    void pushModelview() override { ++stateCalls; }
    void popModelview() override { ++stateCalls; }
    void multModelview(const Matrix&) override { ++stateCalls; }
    void translate(float, float, float) override { ++stateCalls; }
    void rotate(float, float, float, float) override { ++stateCalls; }
    void scale(float, float, float) override { ++stateCalls; }
    Matrix projection() const override { return projection_; }
    Matrix modelview() const override { return modelview_; }

private:
    Matrix projection_;
    Matrix modelview_;
};

} // namespace vftest
