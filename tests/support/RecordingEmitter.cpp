/*
 * Implements a GeometryEmitter that draws nothing and records each call for tests to inspect.
 * State and matrix calls go through stateCall, which appends a text line to log and flags the call
 * in errors if it comes between begin and end; the caller then updates the EmitterState fields or
 * the modelview stack. begin opens a RecordedBatch that snapshots the current state and top
 * modelview. vertex appends to that batch a copy of the current colour and texture coordinate with
 * the given position, and end closes it with a line giving the vertex count. find, count and
 * triangleCount then query the log and batches.
 */
#include "support/RecordingEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vftest {

namespace {

// Writes into a 160-byte buffer, so longer output is cut short by snprintf. Every argument is
// passed as a double, so formats use %g even for integers and texture names; arguments the format
// does not name are ignored.
std::string format(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

// Counts the whole triangles a batch's vertices make and drops leftovers. For example, 7 Triangles
// vertices give 2, a 5-vertex strip gives 3, and 8 Quads vertices give 4, two per quad. Points and
// Lines give 0.
size_t trianglesOf(const RecordedBatch& batch)
{
    const size_t n = batch.vertices.size();
    switch (batch.primitive) {
    case Primitive::Triangles: return n / 3;
    // Fewer than 3 strip vertices make no triangle; the check also keeps the unsigned n - 2 from
    // wrapping.
    case Primitive::TriangleStrip: return n >= 3 ? n - 2 : 0;
    case Primitive::Quads: return n / 4 * 2;
    default: return 0;
    }
}

} // namespace

bool EmitterState::enabled(Capability capability) const
{
    switch (capability) {
    case Capability::DepthTest: return depthTest;
    case Capability::CullFace: return cullFace;
    case Capability::Texture2D: return texture2D;
    case Capability::Blend: return blend;
    case Capability::AlphaTest: return alphaTest;
    case Capability::Fog: return fog;
    case Capability::PolygonOffsetFill: return polygonOffsetFill;
    }
    // Reached only for a value outside the enumerators; such a capability counts as disabled.
    return false;
}

const char* name(Primitive primitive)
{
    switch (primitive) {
    case Primitive::Points: return "Points";
    case Primitive::Lines: return "Lines";
    case Primitive::Triangles: return "Triangles";
    case Primitive::TriangleStrip: return "TriangleStrip";
    case Primitive::Quads: return "Quads";
    }
    // Unknown values print as "?" instead of failing, as in each name overload below.
    return "?";
}

const char* name(Capability capability)
{
    switch (capability) {
    case Capability::DepthTest: return "DepthTest";
    case Capability::CullFace: return "CullFace";
    case Capability::Texture2D: return "Texture2D";
    case Capability::Blend: return "Blend";
    case Capability::AlphaTest: return "AlphaTest";
    case Capability::Fog: return "Fog";
    case Capability::PolygonOffsetFill: return "PolygonOffsetFill";
    }
    return "?";
}

const char* name(CompareFunc func)
{
    switch (func) {
    case CompareFunc::Never: return "Never";
    case CompareFunc::Less: return "Less";
    case CompareFunc::Equal: return "Equal";
    case CompareFunc::LessEqual: return "LessEqual";
    case CompareFunc::Greater: return "Greater";
    case CompareFunc::NotEqual: return "NotEqual";
    case CompareFunc::GreaterEqual: return "GreaterEqual";
    case CompareFunc::Always: return "Always";
    }
    return "?";
}

const char* name(Winding winding) { return winding == Winding::Clockwise ? "Clockwise" : "CounterClockwise"; }

const char* name(Face face)
{
    switch (face) {
    case Face::Front: return "Front";
    case Face::Back: return "Back";
    case Face::FrontAndBack: return "FrontAndBack";
    }
    return "?";
}

const char* name(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::Zero: return "Zero";
    case BlendFactor::One: return "One";
    case BlendFactor::SrcAlpha: return "SrcAlpha";
    case BlendFactor::OneMinusSrcAlpha: return "OneMinusSrcAlpha";
    }
    return "?";
}

const char* name(TextureEnv mode)
{
    switch (mode) {
    case TextureEnv::Modulate: return "Modulate";
    case TextureEnv::Decal: return "Decal";
    case TextureEnv::CombineAlphaAdd: return "CombineAlphaAdd";
    }
    return "?";
}

Matrix glRotation(float degrees, float x, float y, float z)
{
    Matrix m;
    const float length = std::sqrt(x * x + y * y + z * z);
    // The axis is normalised first, so (0, 0, 2) rotates like (0, 0, 1); a zero axis returns the
    // default-constructed Matrix unchanged.
    if (length == 0.0f) return m;
    x /= length;
    y /= length;
    z /= length;
    const float angle = degrees * std::numbers::pi_v<float> / 180.0f;
    // c, s and t = 1 - c are shared by all nine terms below, and elements outside the upper 3x3
    // keep their defaults. For 90 degrees about z, c = 0 and s = 1, so e[0] = 0, e[1] = 1, e[4] =
    // -1, e[5] = 0 and e[10] = 1, which turns the x axis onto y.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Column-major: e[4 * column + row].
    m.e[0] = x * x * t + c;
    m.e[1] = y * x * t + z * s;
    m.e[2] = x * z * t - y * s;
    m.e[4] = x * y * t - z * s;
    m.e[5] = y * y * t + c;
    m.e[6] = y * z * t + x * s;
    m.e[8] = x * z * t + y * s;
    m.e[9] = y * z * t - x * s;
    m.e[10] = z * z * t + c;
    return m;
}

long RecordingEmitter::find(const std::string& line, size_t from) const
{
    // Linear scan starting at from; a from at or past the end of the log returns -1.
    for (size_t i = from; i < log.size(); ++i)
        if (log[i] == line) return static_cast<long>(i);
    return -1;
}

int RecordingEmitter::count(const std::string& line) const
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

size_t RecordingEmitter::triangleCount() const
{
    size_t total = 0;
    for (const RecordedBatch& batch : batches) total += trianglesOf(batch);
    return total;
}

// errors, textures, state and the matrix stacks are left as they are, so state set before the call
// still applies to batches recorded after it.
void RecordingEmitter::clearRecording()
{
    log.clear();
    batches.clear();
}

void RecordingEmitter::stateCall(const std::string& line)
{
    // A call inside a batch is flagged in errors but is still logged, and the caller still applies
    // it.
    if (inBatch_) errors.push_back("inside a batch: " + line);
    log.push_back(line);
}

void RecordingEmitter::begin(Primitive primitive)
{
    // A nested begin is flagged, but a new batch is still opened, which leaves the previous one
    // without an end line.
    if (inBatch_) errors.push_back("begin inside a batch");
    inBatch_ = true;
    log.push_back(std::string("begin ") + name(primitive));
    RecordedBatch batch;
    batch.primitive = primitive;
    batch.state = state;
    batch.modelview = modelviewStack_.back();
    // The begin line was pushed just above, so its index is size - 1. state and the modelview are
    // copied into the batch, so later changes do not alter it.
    batch.logIndex = log.size() - 1;
    batches.push_back(std::move(batch));
}

void RecordingEmitter::color(float r, float g, float b, float a)
{
    // color and texCoord only update the current vertex attributes. They are never logged and are
    // accepted outside a batch.
    current_.r = r;
    current_.g = g;
    current_.b = b;
    current_.a = a;
}

void RecordingEmitter::texCoord(float u, float v)
{
    current_.u = u;
    current_.v = v;
}

void RecordingEmitter::vertex(float x, float y, float z)
{
    // A stray vertex is dropped after it is noted, so batches.back() is touched only while a batch
    // is open, and begin has then always pushed one.
    if (!inBatch_) {
        errors.push_back("vertex outside a batch");
        return;
    }
    // Starts from the current colour and texture coordinate, so each vertex carries whatever color
    // and texCoord last set, even if they were set before begin.
    RecordedVertex v = current_;
    v.x = x;
    v.y = y;
    v.z = z;
    batches.back().vertices.push_back(v);
}

void RecordingEmitter::end()
{
    if (!inBatch_) {
        errors.push_back("end without begin");
        return;
    }
    inBatch_ = false;
    // The line carries the vertex count; for example, one triangle logs "end 3".
    log.push_back("end " + std::to_string(batches.back().vertices.size()));
}

void RecordingEmitter::setCapability(Capability capability, bool on)
{
    // The line is logged before the switch sets the field; for example, enable(Blend) logs "enable
    // Blend" and then sets state.blend.
    stateCall(std::string(on ? "enable " : "disable ") + name(capability));
    switch (capability) {
    case Capability::DepthTest: state.depthTest = on; break;
    case Capability::CullFace: state.cullFace = on; break;
    case Capability::Texture2D: state.texture2D = on; break;
    case Capability::Blend: state.blend = on; break;
    case Capability::AlphaTest: state.alphaTest = on; break;
    case Capability::Fog: state.fog = on; break;
    case Capability::PolygonOffsetFill: state.polygonOffsetFill = on; break;
    }
}

void RecordingEmitter::enable(Capability capability) { setCapability(capability, true); }
void RecordingEmitter::disable(Capability capability) { setCapability(capability, false); }

void RecordingEmitter::depthFunc(CompareFunc func)
{
    stateCall(std::string("depthFunc ") + name(func));
    state.depthFunc = func;
}

void RecordingEmitter::depthMask(bool write)
{
    stateCall(write ? "depthMask on" : "depthMask off");
    state.depthMask = write;
}

void RecordingEmitter::frontFace(Winding winding)
{
    stateCall(std::string("frontFace ") + name(winding));
    state.frontFace = winding;
}

void RecordingEmitter::cullFace(Face face)
{
    stateCall(std::string("cullFace ") + name(face));
    state.culledFace = face;
}

// Only logged; no state field records the polygon fill face.
void RecordingEmitter::polygonFill(Face face) { stateCall(std::string("polygonFill ") + name(face)); }

void RecordingEmitter::shadeSmooth(bool smooth)
{
    stateCall(smooth ? "shade smooth" : "shade flat");
    state.smooth = smooth;
}

void RecordingEmitter::blendFunc(BlendFactor source, BlendFactor destination)
{
    stateCall(std::string("blendFunc ") + name(source) + " " + name(destination));
    state.blendSource = source;
    state.blendDestination = destination;
}

void RecordingEmitter::blendEquationAdd()
{
    stateCall("blendEquation Add");
    // Counts calls, as there is no mode value to store.
    ++state.blendEquationAddCalls;
}

void RecordingEmitter::alphaFunc(CompareFunc func, float reference)
{
    // For example, alphaFunc(Greater, 0.5) logs "alphaFunc Greater 0.5".
    stateCall(std::string("alphaFunc ") + name(func) + format(" %g", reference));
    state.alphaFunc = func;
    state.alphaReference = reference;
}

void RecordingEmitter::polygonOffset(float factor, float units)
{
    stateCall(format("polygonOffset %g %g", factor, units));
    state.polygonOffsetFactor = factor;
    state.polygonOffsetUnits = units;
}

void RecordingEmitter::textureEnv(TextureEnv mode)
{
    stateCall(std::string("textureEnv ") + name(mode));
    state.textureEnv = mode;
}

void RecordingEmitter::bindTexture(uint32_t texture)
{
    // The name prints through %g as a double; for example, texture 3 logs "bindTexture 3".
    stateCall(format("bindTexture %g", texture));
    state.boundTexture = texture;
}

uint32_t RecordingEmitter::createTexture(uint64_t width, uint64_t height, const uint8_t* rgba, size_t bytes)
{
    // Sizes above 2^31 - 1 are refused. The call is logged, but no texture is stored, 0 is
    // returned and the bound texture is unchanged.
    if (width > 0x7fffffff || height > 0x7fffffff) {
        stateCall("createTexture refused");
        return 0;
    }
    CreatedTexture created;
    // Names follow creation order from 1, so 0 never names a created texture.
    created.name = static_cast<uint32_t>(textures.size() + 1);
    created.width = width;
    created.height = height;
    // Texels are kept only when bytes covers width * height * 4. A 2 x 2 texture needs 16 bytes;
    // with 15, 15 / 4 = 3 < 4, so rgba stays empty. Bytes past the size are not copied.
    if (rgba && bytes / 4 >= width * height) created.rgba.assign(rgba, rgba + width * height * 4);
    stateCall(format("createTexture %gx%g -> %g", double(width), double(height), created.name));
    // A created texture becomes the bound one, without a separate bindTexture line in the log.
    state.boundTexture = created.name;
    textures.push_back(std::move(created));
    return textures.back().name;
}

void RecordingEmitter::pointSize(float size)
{
    stateCall(format("pointSize %g", size));
    state.pointSize = size;
}

void RecordingEmitter::linearFog(const float color[4], float start, float end)
{
    stateCall(format("linearFog %g %g", start, end));
    // Copies exactly four floats, so color must point at least at four.
    std::copy(color, color + 4, state.fogColor);
    state.fogStart = start;
    state.fogEnd = end;
    state.fogLinear = true;
}

void RecordingEmitter::clearColor(float r, float g, float b, float a)
{
    stateCall(format("clearColor %g %g %g %g", r, g, b, a));
    state.clearColor[0] = r;
    state.clearColor[1] = g;
    state.clearColor[2] = b;
    state.clearColor[3] = a;
}

void RecordingEmitter::clear(unsigned bits)
{
    // Unrecognised bits are ignored. 0 logs "clear", and ClearColor | ClearDepth logs "clear
    // colour depth".
    std::string line = "clear";
    if (bits & ClearColor) line += " colour";
    if (bits & ClearDepth) line += " depth";
    stateCall(line);
}

void RecordingEmitter::viewport(int x, int y, int width, int height)
{
    stateCall(format("viewport %g %g %g %g", x, y, width, height));
    state.viewport[0] = x;
    state.viewport[1] = y;
    state.viewport[2] = width;
    state.viewport[3] = height;
}

void RecordingEmitter::loadProjection(const Matrix& matrix)
{
    stateCall("loadProjection");
    projection_ = matrix;
}

void RecordingEmitter::loadModelview(const Matrix& matrix)
{
    stateCall("loadModelview");
    // Replaces only the top of the stack; saved entries below are untouched.
    modelviewStack_.back() = matrix;
}

void RecordingEmitter::pushModelview()
{
    stateCall("pushModelview");
    // Duplicates the top, so later operations change the copy, and popModelview brings back the
    // saved matrix.
    modelviewStack_.push_back(modelviewStack_.back());
}

void RecordingEmitter::popModelview()
{
    stateCall("popModelview");
    // The bottom entry is never popped, so modelviewStack_.back() stays valid; the pop line is
    // logged even when the pop is refused.
    if (modelviewStack_.size() == 1) {
        errors.push_back("pop of an empty modelview stack");
        return;
    }
    modelviewStack_.pop_back();
}

void RecordingEmitter::multModelview(const Matrix& matrix)
{
    stateCall("multModelview");
    // Multiplies the top matrix in place; rotate and scale below feed the same call a matrix they
    // build.
    modelviewStack_.back().multiply(matrix);
}

void RecordingEmitter::translate(float x, float y, float z)
{
    stateCall(format("translate %g %g %g", x, y, z));
    modelviewStack_.back().translate(x, y, z);
}

void RecordingEmitter::rotate(float degrees, float x, float y, float z)
{
    stateCall(format("rotate %g %g %g %g", degrees, x, y, z));
    modelviewStack_.back().multiply(glRotation(degrees, x, y, z));
}

void RecordingEmitter::scale(float x, float y, float z)
{
    stateCall(format("scale %g %g %g", x, y, z));
    // A default Matrix with the three diagonal scale factors set; e[15] keeps its default.
    Matrix s;
    s.e[0] = x;
    s.e[5] = y;
    s.e[10] = z;
    modelviewStack_.back().multiply(s);
}

} // namespace vftest
