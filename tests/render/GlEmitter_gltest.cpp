/*
 * Runs the same calls through the GL emitter and the recording emitter under a real window, then
 * checks that the state, matrices, pixels and texture objects the GL reports match what the
 * recorder keeps. Each of the five tests opens its own 64 by 64 window and asserts it is usable
 * before touching the GL. The state-difference function returns an empty string when the GL's
 * read-back state and the recorder's state agree, so each comparison expects "". Both emitters are
 * driven through the GeometryEmitter base, so one call sequence serves both.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "render/GlEmitter.h"
#include "support/GlState.h"
#include "support/GlWindow.h"
#include "support/RecordingEmitter.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace GlEmitter_gltest {

// The recording emitter stands in for the GL in the renderer's headless
// tests, so it must agree with the GL on what each call leaves behind.

namespace {

// Values such as LessEqual, a clockwise front face, a depth mask of false and a point size of 5
// differ from the GL's initial state, so a call that either emitter ignored would show up as a
// difference.
void everyStateCall(GeometryEmitter& e)
{
    e.viewport(3, 4, 50, 40);
    e.enable(Capability::DepthTest);
    e.enable(Capability::CullFace);
    e.enable(Capability::Texture2D);
    e.enable(Capability::Blend);
    e.enable(Capability::AlphaTest);
    e.enable(Capability::Fog);
    e.enable(Capability::PolygonOffsetFill);
    // Texture2D and Blend are switched on and then off by two different calls, so both the disable
    // path and set with false are checked to leave the same state.
    e.disable(Capability::Texture2D);
    e.set(Capability::Blend, false);
    e.depthFunc(CompareFunc::LessEqual);
    e.depthMask(false);
    e.frontFace(Winding::Clockwise);
    e.cullFace(Face::Front);
    e.polygonFill(Face::Front);
    e.shadeSmooth(false);
    e.blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    e.alphaFunc(CompareFunc::Greater, 0.1f);
    e.polygonOffset(-1.0f, -1.0f);
    e.textureEnv(TextureEnv::CombineAlphaAdd);
    e.pointSize(5.0f);
    const float fog[4] = {0.89f, 0.89f, 0.98f, 1.0f};
    e.linearFog(fog, 64000.0f, 148800.0f);
    e.clearColor(0.0f, 0.5f, 1.0f, 1.0f);
}

// Allows 1e-5 per element so float rounding between the GL and the recorder does not fail the
// test; the message names which of the 16 elements differs.
void expectSameMatrix(const Matrix& a, const Matrix& b, const char* what)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.e[i], b.e[i], 1e-5f) << what << " element " << i;
}

} // namespace

TEST(GlEmitterGl, FreshStateAgreesWithTheRecorder)
{
    vftest::GlWindow window(64, 64);
    // Everything after this needs a current GL context, so the test stops here when the window
    // could not make one.
    ASSERT_TRUE(window.ok()) << window.error();
    vftest::RecordingEmitter recorder;
    // The viewport is set on both sides alike, so what is compared is otherwise each emitter's
    // starting state.
    recorder.viewport(0, 0, 64, 64);
    GlEmitter::instance().viewport(0, 0, 64, 64);
    EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), recorder.state), "");
}

TEST(GlEmitterGl, StateCallsAgreeWithTheRecorder)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    vftest::RecordingEmitter recorder;
    everyStateCall(recorder);
    everyStateCall(GlEmitter::instance());
    EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), recorder.state), "");
    // An empty error list means the recorder accepted every call in the sequence.
    EXPECT_TRUE(recorder.errors.empty());

    // Each texture environment as the GL reads it back.
    for (TextureEnv mode : {TextureEnv::Decal, TextureEnv::Modulate, TextureEnv::CombineAlphaAdd}) {
        recorder.textureEnv(mode);
        GlEmitter::instance().textureEnv(mode);
        EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), recorder.state), "") << vftest::name(mode);
    }

    GLint blendEquation = 0;
    GlEmitter::instance().blendEquationAdd();
    // Numeric values stand in for the enum names, with the names in comments, as the base GL
    // header need not declare these later enums.
    glGetIntegerv(0x8009 /* GL_BLEND_EQUATION */, &blendEquation);
    EXPECT_EQ(blendEquation, 0x8006 /* GL_FUNC_ADD */);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlEmitterGl, MatrixOperationsAgreeWithTheRecorder)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    vftest::RecordingEmitter recorder;
    GlEmitter& gl = GlEmitter::instance();
    Matrix projection;
    // Element 11 set to -1 and element 15 zeroed make this projective, like a perspective matrix,
    // rather than affine.
    projection.e[0] = 2.0f;
    projection.e[11] = -1.0f;
    projection.e[14] = -3.0f;
    projection.e[15] = 0.0f;
    Matrix view;
    view.rotate(0.3f, 0.0f, 1.0f, 0.0f);
    view.translate(-10.0f, -20.0f, -30.0f);
    Matrix extra;
    extra.rotate(-0.7f, 1.0f, 0.0f, 0.0f);
    extra.translate(1.0f, 2.0f, 3.0f);

    for (GeometryEmitter* e : {static_cast<GeometryEmitter*>(&recorder), static_cast<GeometryEmitter*>(&gl)}) {
        e->loadProjection(projection);
        e->loadModelview(view);
        e->pushModelview();
        e->translate(5.0f, -6.0f, 7.0f);
        e->rotate(33.0f, 0.0f, 1.0f, 0.0f);
        e->rotate(-12.0f, 0.0f, 0.0f, 1.0f);
        // The axis (1, 2, 2) has length 3, not 1, so both emitters must treat an axis that is not
        // a unit vector alike.
        e->rotate(50.0f, 1.0f, 2.0f, 2.0f);
        e->scale(2.0f, 1.0f, 0.5f);
        e->multModelview(extra);
    }
    expectSameMatrix(gl.projection(), recorder.projection(), "projection");
    expectSameMatrix(gl.modelview(), recorder.modelview(), "placed modelview");
    // Shows the modelview operations above left the projection as it was loaded.
    expectSameMatrix(gl.projection(), projection, "projection as loaded");
    // The push came after loadModelview, so popping must bring back exactly the view matrix.
    recorder.popModelview();
    gl.popModelview();
    expectSameMatrix(gl.modelview(), view, "popped");
    expectSameMatrix(recorder.modelview(), view, "popped, recorded");
    GLint mode = 0;
    // The GL must be left in modelview mode after the matrix calls.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlEmitterGl, BatchesDraw)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    vftest::RecordingEmitter recorder;
    GlEmitter& gl = GlEmitter::instance();
    for (GeometryEmitter* e : {static_cast<GeometryEmitter*>(&recorder), static_cast<GeometryEmitter*>(&gl)}) {
        e->viewport(0, 0, 64, 64);
        e->clearColor(0.0f, 0.0f, 1.0f, 1.0f);
        e->clear(ClearColor | ClearDepth);
        e->loadProjection(Matrix());
        e->loadModelview(Matrix());
        // A red triangle over the lower left half, a green quad over the top
        // right corner.
        e->begin(Primitive::Triangles);
        e->color(1.0f, 0.0f, 0.0f, 1.0f);
        e->vertex(-1.0f, -1.0f, 0.0f);
        e->vertex(1.0f, -1.0f, 0.0f);
        e->vertex(-1.0f, 1.0f, 0.0f);
        e->end();
        e->begin(Primitive::Quads);
        e->color(0.0f, 1.0f, 0.0f, 1.0f);
        e->texCoord(0.25f, 0.75f);
        e->vertex(0.5f, 0.5f, 0.0f);
        e->vertex(1.0f, 0.5f, 0.0f);
        e->vertex(1.0f, 1.0f, 0.0f);
        e->vertex(0.5f, 1.0f, 0.0f);
        e->end();
    }
    const vftest::Image image = window.readBack();
    // With identity matrices, pixel (5, 5) lies inside the red triangle, which covers x + y < 0 in
    // clip space; pixel (60, 60) is in the quad spanning 48 to 64 pixels; pixel (40, 40) is at
    // 0.25, 0.25, outside both, so it keeps the blue clear colour.
    EXPECT_TRUE(vftest::near(image.atGl(5, 5), 255, 0, 0)) << vftest::describe(image.atGl(5, 5));
    EXPECT_TRUE(vftest::near(image.atGl(60, 60), 0, 255, 0)) << vftest::describe(image.atGl(60, 60));
    EXPECT_TRUE(vftest::near(image.atGl(40, 40), 0, 0, 255)) << vftest::describe(image.atGl(40, 40));

    ASSERT_EQ(recorder.batches.size(), 2u);
    // The one triangle plus the quad split into two gives 3.
    EXPECT_EQ(recorder.triangleCount(), 3u);
    EXPECT_EQ(recorder.batches[0].vertices.size(), 3u);
    EXPECT_EQ(recorder.batches[0].vertices[2].y, 1.0f);
    EXPECT_EQ(recorder.batches[1].vertices[3].g, 1.0f);
    // texCoord and colour were set once, before the first vertex, and the fourth vertex still
    // carries them, so both persist across vertices.
    EXPECT_EQ(recorder.batches[1].vertices[3].u, 0.25f);
    EXPECT_EQ(recorder.log[recorder.batches[1].logIndex], "begin Quads");
    // The "end 4" entry comes right after "begin Quads", so the colour, texCoord and vertex calls
    // add no log entries between them.
    EXPECT_EQ(recorder.find("end 4"), static_cast<long>(recorder.batches[1].logIndex) + 1);
    EXPECT_EQ(recorder.count("clear colour depth"), 1);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST(GlEmitterGl, CreateTextureMakesABoundClampedLinearTexture)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    GlEmitter& gl = GlEmitter::instance();
    // A 2 by 2 RGBA texture takes 16 bytes; the alpha bytes vary, including 0, so the read-back
    // checks alpha as well.
    const uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
    const uint32_t first = gl.createTexture(2, 2, texels, sizeof texels);
    // A name of 0 would mean no texture was made.
    ASSERT_NE(first, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), first);
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(wrapS, 0x812F /* GL_CLAMP_TO_EDGE */);
    EXPECT_EQ(wrapT, 0x812F);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    uint8_t back[sizeof texels] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_TRUE(std::equal(std::begin(texels), std::end(texels), back));

    // Pixels shorter than the size are not read past their end; the texture
    // still gets its name and size.
    const uint32_t second = gl.createTexture(64, 64, texels, sizeof texels);
    EXPECT_NE(second, first);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 64);
    // A width of 2^40 cannot be sized, so creation returns 0 and leaves no GL error behind.
    EXPECT_EQ(gl.createTexture(uint64_t(1) << 40, 1, nullptr, 0), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The recorder hands out names the same way and keeps the texels.
    vftest::RecordingEmitter recorder;
    // The recorder numbers textures from 1 and binds each new one, so the second is left bound;
    // its texels stay empty because the bytes given were too few.
    EXPECT_EQ(recorder.createTexture(2, 2, texels, sizeof texels), 1u);
    EXPECT_EQ(recorder.createTexture(64, 64, texels, sizeof texels), 2u);
    EXPECT_EQ(recorder.state.boundTexture, 2u);
    ASSERT_EQ(recorder.textures.size(), 2u);
    EXPECT_EQ(recorder.textures[0].rgba, std::vector<uint8_t>(std::begin(texels), std::end(texels)));
    EXPECT_TRUE(recorder.textures[1].rgba.empty());
}

}  // namespace GlEmitter_gltest
