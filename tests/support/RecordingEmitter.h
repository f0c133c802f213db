#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/GeometryEmitter.h"

namespace vftest {

// One vertex as it was sent: position, the colour and texture coordinate
// current at that moment.
struct RecordedVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    float u = 0.0f, v = 0.0f;
};

// The GL state an emitter's calls have set, starting from the GL's own
// defaults (what a fresh context holds).
struct EmitterState {
    bool depthTest = false;
    bool cullFace = false;
    bool texture2D = false;
    bool blend = false;
    bool alphaTest = false;
    bool fog = false;
    bool polygonOffsetFill = false;
    CompareFunc depthFunc = CompareFunc::Less;
    bool depthMask = true;
    Winding frontFace = Winding::CounterClockwise;
    Face culledFace = Face::Back;
    bool smooth = true;
    BlendFactor blendSource = BlendFactor::One;
    BlendFactor blendDestination = BlendFactor::Zero;
    int blendEquationAddCalls = 0;
    CompareFunc alphaFunc = CompareFunc::Always;
    float alphaReference = 0.0f;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
    TextureEnv textureEnv = TextureEnv::Modulate;
    uint32_t boundTexture = 0;
    float pointSize = 1.0f;
    float fogColor[4] = {0, 0, 0, 0};
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    bool fogLinear = false;  // linearFog was called
    float clearColor[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};

    bool enabled(Capability capability) const;
};

// One begin/end batch: its primitive, its vertices, and the state and
// modelview matrix at its begin.
struct RecordedBatch {
    Primitive primitive = Primitive::Triangles;
    std::vector<RecordedVertex> vertices;
    EmitterState state;
    Matrix modelview;
    size_t logIndex = 0;  // position of its "begin" line in the log
};

// An emitter that draws nothing and keeps everything: a text log of the calls
// in order (vertices, colours and texture coordinates only in the batches),
// the batches, the current state and a model of the matrix stack. Calls that
// the GL would reject (a vertex outside a batch, a state change or matrix
// operation inside one, a pop of an empty stack) are listed in errors.
class RecordingEmitter final : public GeometryEmitter {
public:
    // A texture made by createTexture: its size and texels (empty when the
    // pixels given did not cover the size).
    struct CreatedTexture {
        uint32_t name = 0;
        uint64_t width = 0;
        uint64_t height = 0;
        std::vector<uint8_t> rgba;
    };

    std::vector<std::string> log;
    std::vector<CreatedTexture> textures;
    std::vector<RecordedBatch> batches;
    std::vector<std::string> errors;
    EmitterState state;

    // Index of the first log line equal to `line` at or after `from`; -1 when
    // there is none.
    long find(const std::string& line, size_t from = 0) const;
    // Number of log lines equal to `line`.
    int count(const std::string& line) const;
    // Number of triangles in all batches (strips and quads counted as the
    // triangles they make).
    size_t triangleCount() const;
    // Forgets the log and batches (state and matrices stay).
    void clearRecording();

    void begin(Primitive primitive) override;
    void color(float r, float g, float b, float a) override;
    void texCoord(float u, float v) override;
    void vertex(float x, float y, float z) override;
    void end() override;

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
    // Hands out names 1, 2, 3... (0 for sizes the GL would refuse) and keeps
    // a copy of each texture's texels.
    uint32_t createTexture(uint64_t width, uint64_t height, const uint8_t* rgba, size_t bytes) override;
    void pointSize(float size) override;
    void linearFog(const float color[4], float start, float end) override;
    void clearColor(float r, float g, float b, float a) override;
    void clear(unsigned bits) override;
    void viewport(int x, int y, int width, int height) override;

    void loadProjection(const Matrix& matrix) override;
    void loadModelview(const Matrix& matrix) override;
    void pushModelview() override;
    void popModelview() override;
    void multModelview(const Matrix& matrix) override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    Matrix projection() const override { return projection_; }
    Matrix modelview() const override { return modelviewStack_.back(); }

private:
    void stateCall(const std::string& line);
    void setCapability(Capability capability, bool on);

    bool inBatch_ = false;
    RecordedVertex current_;
    Matrix projection_;
    std::vector<Matrix> modelviewStack_{Matrix()};
};

const char* name(Primitive primitive);
const char* name(Capability capability);
const char* name(CompareFunc func);
const char* name(Winding winding);
const char* name(Face face);
const char* name(BlendFactor factor);
const char* name(TextureEnv mode);

// The matrix glRotatef(degrees, x, y, z) multiplies the current one by.
Matrix glRotation(float degrees, float x, float y, float z);

} // namespace vftest
