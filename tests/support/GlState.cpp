/*
 * Takes a snapshot of the fixed-function GL state that emitter tests compare, works out the state
 * DrawWorld is expected to leave, and reports field-by-field differences as text. `currentGlState`
 * queries the current context, so a context must be current when it is called.
 * `stateLeftByDrawWorld` takes such a snapshot and overrides only the fields DrawWorld sets.
 * `stateDifferences` then compares two snapshots, allowing a tolerance on float fields, and prints
 * one line per mismatch.
 */
#include "support/GlState.h"

#include <GL/gl.h>

#include <cmath>
#include <sstream>

namespace vftest {

namespace {

// Any value not listed, GL_ALWAYS included, reads as Always.
CompareFunc compareFrom(GLint value)
{
    switch (value) {
    case GL_NEVER: return CompareFunc::Never;
    case GL_LESS: return CompareFunc::Less;
    case GL_EQUAL: return CompareFunc::Equal;
    case GL_LEQUAL: return CompareFunc::LessEqual;
    case GL_GREATER: return CompareFunc::Greater;
    case GL_NOTEQUAL: return CompareFunc::NotEqual;
    case GL_GEQUAL: return CompareFunc::GreaterEqual;
    default: return CompareFunc::Always;
    }
}

// Only four factors are told apart; any other factor, such as GL_DST_COLOR, reads as
// OneMinusSrcAlpha.
BlendFactor blendFrom(GLint value)
{
    switch (value) {
    case GL_ZERO: return BlendFactor::Zero;
    case GL_ONE: return BlendFactor::One;
    case GL_SRC_ALPHA: return BlendFactor::SrcAlpha;
    default: return BlendFactor::OneMinusSrcAlpha;
    }
}

GLint getInt(GLenum what)
{
    // A query that writes nothing leaves 0.
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

float getFloat(GLenum what)
{
    GLfloat value = 0;
    glGetFloatv(what, &value);
    return value;
}

} // namespace

EmitterState currentGlState()
{
    EmitterState s;
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D);
    s.blend = glIsEnabled(GL_BLEND);
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    s.fog = glIsEnabled(GL_FOG);
    s.polygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    s.depthFunc = compareFrom(getInt(GL_DEPTH_FUNC));
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depthMask = mask == GL_TRUE;
    s.frontFace = getInt(GL_FRONT_FACE) == GL_CW ? Winding::Clockwise : Winding::CounterClockwise;
    const GLint culled = getInt(GL_CULL_FACE_MODE);
    // GL_FRONT_AND_BACK, and any value other than front or back, reads as FrontAndBack.
    s.culledFace = culled == GL_FRONT ? Face::Front : culled == GL_BACK ? Face::Back : Face::FrontAndBack;
    s.smooth = getInt(GL_SHADE_MODEL) == GL_SMOOTH;
    s.blendSource = blendFrom(getInt(GL_BLEND_SRC));
    s.blendDestination = blendFrom(getInt(GL_BLEND_DST));
    s.alphaFunc = compareFrom(getInt(GL_ALPHA_TEST_FUNC));
    s.alphaReference = getFloat(GL_ALPHA_TEST_REF);
    s.polygonOffsetFactor = getFloat(GL_POLYGON_OFFSET_FACTOR);
    s.polygonOffsetUnits = getFloat(GL_POLYGON_OFFSET_UNITS);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    // The alpha combine function is read whatever the mode, but it only matters when the mode is
    // GL_COMBINE.
    GLint alphaCombine = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alphaCombine);
    // Decal and CombineAlphaAdd are the only modes told apart. GL_REPLACE, GL_BLEND and a combine
    // with any other alpha function all read as Modulate.
    s.textureEnv = env == GL_DECAL ? TextureEnv::Decal
                   : env == GL_COMBINE && alphaCombine == GL_ADD ? TextureEnv::CombineAlphaAdd
                                                                 : TextureEnv::Modulate;
    s.boundTexture = static_cast<uint32_t>(getInt(GL_TEXTURE_BINDING_2D));
    s.pointSize = getFloat(GL_POINT_SIZE);
    // The fog colour and clear colour fill 4 floats each, and the viewport fills 4 ints as x, y,
    // width and height.
    glGetFloatv(GL_FOG_COLOR, s.fogColor);
    s.fogStart = getFloat(GL_FOG_START);
    s.fogEnd = getFloat(GL_FOG_END);
    s.fogLinear = getInt(GL_FOG_MODE) == GL_LINEAR;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    return s;
}

// Fields not set here (blend factors, alpha reference, point size, bound texture, colours,
// viewport, shading) keep the snapshot's values, so they are expected to be unchanged. Fog follows
// the caller's flag.
EmitterState stateLeftByDrawWorld(EmitterState after, bool fog)
{
    after.depthTest = true;
    after.depthFunc = CompareFunc::Less;
    after.depthMask = true;
    after.cullFace = true;
    after.culledFace = Face::Back;
    after.frontFace = Winding::CounterClockwise;
    after.texture2D = false;
    after.blend = false;
    after.alphaTest = false;
    after.polygonOffsetFill = false;
    after.fog = fog;
    after.textureEnv = TextureEnv::Decal;
    return after;
}

std::string stateDifferences(const EmitterState& a, const EmitterState& b)
{
    std::ostringstream out;
    // Both values are printed with `operator<<`. Enum fields are passed through `name` so they
    // print as text, and bools print as 0 or 1.
    auto check = [&](const char* field, auto x, auto y) {
        if (x != y) out << field << ": " << x << " vs " << y << "\n";
    };
    auto checkFloat = [&](const char* field, float x, float y) {
        // The tolerance is 1e-4 times |x| when |x| is above 1, and 1e-4 absolute below that: x =
        // 100 allows 0.01, while x = 0.5 allows 0.0001.
        if (std::fabs(x - y) > 1e-4f * std::max(1.0f, std::fabs(x))) out << field << ": " << x << " vs " << y << "\n";
    };
    check("depthTest", a.depthTest, b.depthTest);
    check("cullFace", a.cullFace, b.cullFace);
    check("texture2D", a.texture2D, b.texture2D);
    check("blend", a.blend, b.blend);
    check("alphaTest", a.alphaTest, b.alphaTest);
    check("fog", a.fog, b.fog);
    check("polygonOffsetFill", a.polygonOffsetFill, b.polygonOffsetFill);
    check("depthFunc", name(a.depthFunc), name(b.depthFunc));
    check("depthMask", a.depthMask, b.depthMask);
    check("frontFace", name(a.frontFace), name(b.frontFace));
    check("culledFace", name(a.culledFace), name(b.culledFace));
    check("smooth", a.smooth, b.smooth);
    check("blendSource", name(a.blendSource), name(b.blendSource));
    check("blendDestination", name(a.blendDestination), name(b.blendDestination));
    check("alphaFunc", name(a.alphaFunc), name(b.alphaFunc));
    checkFloat("alphaReference", a.alphaReference, b.alphaReference);
    checkFloat("polygonOffsetFactor", a.polygonOffsetFactor, b.polygonOffsetFactor);
    checkFloat("polygonOffsetUnits", a.polygonOffsetUnits, b.polygonOffsetUnits);
    check("textureEnv", name(a.textureEnv), name(b.textureEnv));
    check("boundTexture", a.boundTexture, b.boundTexture);
    checkFloat("pointSize", a.pointSize, b.pointSize);
    // Array elements are compared one by one, and a mismatch line gives the field name without the
    // index.
    for (int i = 0; i < 4; ++i) {
        checkFloat("fogColor", a.fogColor[i], b.fogColor[i]);
        checkFloat("clearColor", a.clearColor[i], b.clearColor[i]);
        check("viewport", a.viewport[i], b.viewport[i]);
    }
    checkFloat("fogStart", a.fogStart, b.fogStart);
    checkFloat("fogEnd", a.fogEnd, b.fogEnd);
    check("fogLinear", a.fogLinear, b.fogLinear);
    // An empty string means every compared field matched.
    return out.str();
}

} // namespace vftest
