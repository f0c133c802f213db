/*
 * Passes each GeometryEmitter call to the fixed-function GL of the current context, turning the
 * renderer's own enums into GL constants through the switch helpers. Every modelview call selects
 * GL_MODELVIEW first, and loadProjection switches back to it afterwards, so the modelview is the
 * current matrix mode whatever the call order. glMultiDrawArrays and glBlendEquation are looked up
 * through GlProcLookup on each call, and only from a context of version 1.4 or later. Without
 * them, drawStrips issues one glDrawArrays per strip and blendEquationAdd does nothing.
 */
#include "render/GlEmitter.h"

#include <GL/gl.h>

#include <climits>

#include "platform/GlProcLookup.h"

namespace {

GLenum glPrimitive(Primitive primitive)
{
    switch (primitive) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::Quads: return GL_QUADS;
    }
    // Reached only for a value outside the enum; the other helpers below end the same way with
    // their own fallback constant.
    return GL_TRIANGLES;
}

GLenum glCapability(Capability capability)
{
    switch (capability) {
    case Capability::DepthTest: return GL_DEPTH_TEST;
    case Capability::CullFace: return GL_CULL_FACE;
    case Capability::Texture2D: return GL_TEXTURE_2D;
    case Capability::Blend: return GL_BLEND;
    case Capability::AlphaTest: return GL_ALPHA_TEST;
    case Capability::Fog: return GL_FOG;
    case Capability::PolygonOffsetFill: return GL_POLYGON_OFFSET_FILL;
    }
    return GL_DEPTH_TEST;
}

GLenum glCompare(CompareFunc func)
{
    switch (func) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    case CompareFunc::Always: return GL_ALWAYS;
    }
    return GL_LESS;
}

GLenum glFace(Face face)
{
    switch (face) {
    case Face::Front: return GL_FRONT;
    case Face::Back: return GL_BACK;
    case Face::FrontAndBack: return GL_FRONT_AND_BACK;
    }
    return GL_BACK;
}

GLenum glBlendFactor(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

using BlendEquationProc = void (*)(GLenum);
constexpr GLenum kFuncAdd = 0x8006;  // GL_FUNC_ADD

} // namespace

// A function-local static, built on first use. One instance serves every context because it keeps
// no state.
GlEmitter& GlEmitter::instance()
{
    static GlEmitter emitter;
    return emitter;
}

void GlEmitter::begin(Primitive primitive) { glBegin(glPrimitive(primitive)); }
void GlEmitter::color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void GlEmitter::texCoord(float u, float v) { glTexCoord2f(u, v); }
void GlEmitter::vertex(float x, float y, float z) { glVertex3f(x, y, z); }
void GlEmitter::end() { glEnd(); }

void GlEmitter::enable(Capability capability) { glEnable(glCapability(capability)); }
void GlEmitter::disable(Capability capability) { glDisable(glCapability(capability)); }
void GlEmitter::depthFunc(CompareFunc func) { glDepthFunc(glCompare(func)); }
void GlEmitter::depthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }
void GlEmitter::frontFace(Winding winding) { glFrontFace(winding == Winding::Clockwise ? GL_CW : GL_CCW); }
void GlEmitter::cullFace(Face face) { glCullFace(glFace(face)); }
void GlEmitter::polygonFill(Face face) { glPolygonMode(glFace(face), GL_FILL); }
void GlEmitter::shadeSmooth(bool smooth) { glShadeModel(smooth ? GL_SMOOTH : GL_FLAT); }

void GlEmitter::blendFunc(BlendFactor source, BlendFactor destination)
{
    glBlendFunc(glBlendFactor(source), glBlendFactor(destination));
}

void GlEmitter::drawStrips(const ColouredVertex* vertices, const int32_t* firsts, const int32_t* counts,
                           size_t strips)
{
    // Returning here also keeps counts[strips - 1] below within the arrays.
    if (strips == 0) return;
    using MultiDrawArraysProc = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);
    MultiDrawArraysProc multiDraw = nullptr;
    // The multi-draw count is a GLsizei, so more than INT_MAX strips, or a context older than 1.4,
    // take the per-strip loop.
    if (strips <= static_cast<size_t>(INT_MAX) && GlProcLookup::contextVersionAtLeast(1, 4))
        multiDraw = reinterpret_cast<MultiDrawArraysProc>(GlProcLookup::get("glMultiDrawArrays"));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Both pointers use the ColouredVertex stride into the same array, so firsts index whole
    // vertices for position and colour alike.
    glVertexPointer(3, GL_FLOAT, sizeof(ColouredVertex), &vertices->x);
    glColorPointer(4, GL_FLOAT, sizeof(ColouredVertex), &vertices->r);
    if (multiDraw) {
        multiDraw(GL_TRIANGLE_STRIP, firsts, counts, static_cast<GLsizei>(strips));
    } else {
        for (size_t k = 0; k < strips; ++k) glDrawArrays(GL_TRIANGLE_STRIP, firsts[k], counts[k]);
    }
    // Both client arrays are disabled again, so the call leaves neither enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Immediate mode takes the current colour from the last vertex drawn.
    if (counts[strips - 1] > 0) {
        // Example: firsts {0, 10} and counts {10, 6} give vertices[15], the colour that the base
        // class's per-vertex batches would leave current. An empty last strip sets nothing.
        const ColouredVertex& last = vertices[firsts[strips - 1] + counts[strips - 1] - 1];
        glColor4f(last.r, last.g, last.b, last.a);
    }
}

void GlEmitter::blendEquationAdd()
{
    // Looked up on each call: contexts come and go (the VR build makes its
    // own), and a pointer kept from another context is not safe to call.
    if (!GlProcLookup::contextVersionAtLeast(1, 4)) return;
    // A failed lookup yields null, and the call is then skipped.
    if (auto proc = reinterpret_cast<BlendEquationProc>(GlProcLookup::get("glBlendEquation"))) proc(kFuncAdd);
}

void GlEmitter::alphaFunc(CompareFunc func, float reference) { glAlphaFunc(glCompare(func), reference); }
void GlEmitter::polygonOffset(float factor, float units) { glPolygonOffset(factor, units); }

void GlEmitter::textureEnv(TextureEnv mode)
{
    switch (mode) {
    case TextureEnv::Modulate:
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        break;
    case TextureEnv::Decal:
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        break;
    // Only the alpha combiner is set here; the colour combiner keeps its current setting.
    case TextureEnv::CombineAlphaAdd:
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
        break;
    }
}

void GlEmitter::bindTexture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }

uint32_t GlEmitter::createTexture(uint64_t width, uint64_t height, const uint8_t* rgba, size_t bytes)
{
    // Sizes that do not fit a GLsizei return 0 before any name is generated.
    if (width > INT_MAX || height > INT_MAX) return 0;
    // bytes / 4 counts whole texels. For 2 x 3 texels, 24 bytes are needed; 23 bytes give 5 < 6,
    // so null is passed and the GL allocates the image without content.
    const bool covered = rgba && bytes / 4 >= width * height;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, covered ? rgba : nullptr);
    return name;
}

void GlEmitter::pointSize(float size) { glPointSize(size); }

void GlEmitter::linearFog(const float color[4], float start, float end)
{
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}

void GlEmitter::clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }

void GlEmitter::clear(unsigned bits)
{
    GLbitfield mask = 0;
    // Only the two ClearBits are mapped. Other bits are ignored, and an empty mask skips glClear
    // altogether.
    if (bits & ClearColor) mask |= GL_COLOR_BUFFER_BIT;
    if (bits & ClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if (mask) glClear(mask);
}

void GlEmitter::viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void GlEmitter::loadProjection(const Matrix& matrix)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix.data());
    // Switching back keeps the modelview as the current mode for later GL calls made outside this
    // class.
    glMatrixMode(GL_MODELVIEW);
}

void GlEmitter::loadModelview(const Matrix& matrix)
{
    // Each modelview call reselects the mode rather than relying on the previous call.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.data());
}

void GlEmitter::pushModelview()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void GlEmitter::popModelview()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GlEmitter::multModelview(const Matrix& matrix)
{
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(matrix.data());
}

void GlEmitter::translate(float x, float y, float z)
{
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, z);
}

void GlEmitter::rotate(float degrees, float x, float y, float z)
{
    glMatrixMode(GL_MODELVIEW);
    glRotatef(degrees, x, y, z);
}

void GlEmitter::scale(float x, float y, float z)
{
    glMatrixMode(GL_MODELVIEW);
    glScalef(x, y, z);
}

Matrix GlEmitter::projection() const
{
    Matrix m;
    // Read back from the current context, so the result includes changes made outside this
    // emitter.
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
}

Matrix GlEmitter::modelview() const
{
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}
