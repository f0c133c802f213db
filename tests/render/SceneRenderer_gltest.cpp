/*
 * Tests the scene renderer against a live GL context, reading back GL state, matrices, texture
 * contents and pixels. Each test holds a FreshRenderer and opens a window, and some load settings
 * from an in-memory ini before calling init. Texture operations do nothing until init has run.
 * setupView or applyCamera loads the camera's matrices, and beginWorldFrame and endWorldFrame
 * bracket a frame whose leftover state is checked against a snapshot. The first beginTargetView
 * makes the target-view texture and later calls reuse it, while the horizon test derives the
 * expected pixels from the camera geometry alone.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/Config.h"
#include "display/GlTexture.h"
#include "render/SceneRenderer.h"
#include "render/GeometryEmitter.h"
#include "support/FreshRenderer.h"
#include "support/GlState.h"
#include "support/GlWindow.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace SceneRenderer_gltest {

TEST(SceneRendererGl, InitReadsTheSettingsAndSetsTheStartingState)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(200, 100);
    ASSERT_TRUE(window.ok()) << window.error();
    // The section and key are in mixed case and show_fog is "no", yet the expectations below read
    // every value, so the lookups ignore case and "no" counts as false.
    const std::string ini = "[game]\nMax_View_Distance=20000\nobject_detail=2\nshow_texture=0\nshow_fog=no\n"
                            "clouds_enabled=1\n";
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    // Depth test and flat shading are set first so the test can see init turn them to off and
    // smooth.
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);

    SceneRenderer* renderer = SceneRenderer::instance();
    EXPECT_FALSE(renderer->initialised);
    renderer->init(200, 100);
    EXPECT_TRUE(renderer->initialised);
    EXPECT_EQ(renderer->maxViewDistance, 20000);
    EXPECT_EQ(renderer->objectDetail, 2);
    EXPECT_FALSE(renderer->texturesEnabled);
    EXPECT_FALSE(renderer->fogEnabled);
    EXPECT_TRUE(renderer->cloudsEnabled);
    EXPECT_EQ(renderer->viewportWidth, 200);
    EXPECT_EQ(renderer->viewportHeight, 100);
    EXPECT_EQ(renderer->lightPosition, Vector3(300.0f, 300.0f, 300.0f));

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.5f);
    EXPECT_FLOAT_EQ(clear[2], 1.0f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
}

TEST(SceneRendererGl, DefaultsWithoutSettings)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer* renderer = SceneRenderer::instance();
    renderer->init(64, 64);
    // With nothing loaded these are the defaults; 160000 is also the view distance behind the
    // 192000 far plane in the camera test.
    EXPECT_EQ(renderer->maxViewDistance, 160000);
    EXPECT_EQ(renderer->objectDetail, 0);
    EXPECT_TRUE(renderer->texturesEnabled);
    EXPECT_TRUE(renderer->fogEnabled);
    EXPECT_FALSE(renderer->cloudsEnabled);
    EXPECT_FLOAT_EQ(renderer->fov, 45.0f);
    EXPECT_FLOAT_EQ(renderer->verticalShift, 0.45f);
}

TEST(SceneRendererGl, TextureOperationsWaitForInit)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer* renderer = SceneRenderer::instance();
    GlTexture texture;
    texture.width = 2;
    texture.height = 1;
    texture.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // Before init the upload leaves the name at 0; the 8 bytes are 4 per pixel of the 2×1 image.
    renderer->uploadTexture(texture);
    EXPECT_EQ(texture.glTexture, 0u);

    renderer->init(64, 64);
    renderer->uploadTexture(texture);
    const GLuint first = texture.glTexture;
    ASSERT_NE(first, 0u);
    // After an upload, 2D texturing stays enabled and the environment combines with alpha added,
    // which is what later terrain draws inherit.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0, alphaCombine = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alphaCombine);
    EXPECT_EQ(mode, GL_COMBINE);
    EXPECT_EQ(alphaCombine, GL_ADD);
    // Every upload makes a new name.
    renderer->uploadTexture(texture);
    EXPECT_NE(texture.glTexture, first);

    // A texture whose pixels do not cover its size is made without content
    // rather than read past its buffer.
    GlTexture shortTexture;
    shortTexture.width = 64;
    shortTexture.height = 64;
    shortTexture.pixels.assign(16, 9);
    // At 4 bytes per pixel, 64×64 needs 16384 bytes and only 16 are given; the test passes if a
    // name is made and nothing crashes.
    renderer->uploadTexture(shortTexture);
    renderer->updateTexture(shortTexture);
    EXPECT_NE(shortTexture.glTexture, 0u);

    renderer->deleteTexture(texture);
    // After deletion the old name no longer refers to a texture.
    EXPECT_FALSE(glIsTexture(texture.glTexture));
}

namespace {

// glGetFloatv writes 16 floats in GL's column order, so the comparison with camera matrices holds
// only if Matrix keeps its elements in that same order.
Matrix glMatrix(GLenum which)
{
    Matrix m;
    glGetFloatv(which, m.data());
    return m;
}

void expectSameMatrix(const Matrix& a, const Matrix& b, const char* what)
{
    // The tolerance is relative for large entries and absolute for small ones: 1e-4 for an entry
    // near zero, 19.2 for an entry of 192000.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.e[i], b.e[i], 1e-4f * std::max(1.0f, std::fabs(b.e[i]))) << what << " " << i;
}

} // namespace

TEST(SceneRendererGl, SetupViewAndApplyCameraLoadTheCameraIntoTheGl)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer renderer;
    renderer.init(320, 200);
    renderer.camera.setPosition(Vector3(1000.0f, 500.0f, -2000.0f));
    renderer.camera.lookAt(Vector3(0.0f, 0.0f, 0.0f));

    renderer.setupView(300, 150, 0.45f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 150);
    Matrix shifted;
    // The expected projection is the camera's projection with the vertical shift applied as a
    // clip-space y translation; this is the same 0.45 added to each clip y in the horizon test.
    shifted.setTranslation(0.0f, 0.45f, 0.0f);
    shifted.multiply(renderer.camera.projectionMatrix());
    expectSameMatrix(glMatrix(GL_PROJECTION_MATRIX), shifted, "projection");
    expectSameMatrix(glMatrix(GL_MODELVIEW_MATRIX), renderer.camera.viewMatrix(), "modelview");
    // The far plane is 1.2 times the view distance.
    EXPECT_FLOAT_EQ(renderer.camera.farPlane(), 192000.0f);

    renderer.verticalShift = -0.45f;
    // The viewport is set by hand and then read back at 107, which shows that applyCamera loads
    // matrices but leaves the viewport alone.
    glViewport(0, 0, 107, 75);
    renderer.applyCamera();
    // The matrix still holds the earlier product, so it is reset first so that no entry of that
    // product survives, whatever setTranslation writes.
    shifted.setIdentity();
    shifted.setTranslation(0.0f, -0.45f, 0.0f);
    shifted.multiply(renderer.camera.projectionMatrix());
    expectSameMatrix(glMatrix(GL_PROJECTION_MATRIX), shifted, "projection, shifted down");
    expectSameMatrix(glMatrix(GL_MODELVIEW_MATRIX), renderer.camera.viewMatrix(), "modelview again");
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 107);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneRendererGl, StateLeftByTheFrameSteps)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    const std::string ini = "[Game]\nmax_view_distance=50000\n";
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    SceneRenderer renderer;
    renderer.init(320, 200);
    // What earlier drawing may have left.
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glFrontFace(GL_CW);
    renderer.setupView(320, 200, 0.45f);
    renderer.beginWorldFrame();
    renderer.endWorldFrame();

    // The snapshot starts from the live state and only the fields the frame steps should change
    // are overridden, so any other change appears as a non-empty difference string.
    vftest::EmitterState expected = vftest::currentGlState();
    expected.blend = false;
    expected.alphaTest = false;
    expected.frontFace = Winding::CounterClockwise;
    expected.fog = true;
    expected.fogLinear = true;
    // Fog runs from 0.4 to 0.93 of the view distance: 20000 and 46500 for 50000 here, and 64000
    // and 148800 for 160000 in the horizon test.
    expected.fogStart = 20000.0f;
    expected.fogEnd = 46500.0f;
    const float haze[4] = {0.89f, 0.89f, 0.98f, 1.0f};
    std::copy(haze, haze + 4, expected.fogColor);
    const float sky[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    std::copy(sky, sky + 4, expected.clearColor);
    expected.depthTest = false;
    expected.smooth = true;
    const int view[4] = {0, 0, 320, 200};
    std::copy(view, view + 4, expected.viewport);
    EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), expected), "");
    GLint hint = 0;
    glGetIntegerv(GL_FOG_HINT, &hint);
    EXPECT_EQ(hint, GL_DONT_CARE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneRendererGl, TwoTargetViewsMakeOneTexture)
{
    vftest::FreshRenderer fresh;
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer renderer;
    renderer.init(320, 200);
    // No target-view texture exists until the first beginTargetView.
    EXPECT_EQ(renderer.targetViewTexture, 0u);

    renderer.beginTargetView();
    const GLuint texture = renderer.targetViewTexture;
    ASSERT_NE(texture, 0u);
    EXPECT_TRUE(glIsTexture(texture));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 107);
    EXPECT_EQ(viewport[3], 75);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0, format = 0, minFilter = 0, magFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(width, 107);
    EXPECT_EQ(height, 75);
    EXPECT_EQ(format, GL_RGB);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);

    // The second picture draws into the same texture: clear the corner to a
    // colour and capture it.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer.beginTargetView();
    EXPECT_EQ(renderer.targetViewTexture, texture);
    renderer.captureTargetView();
    std::vector<uint8_t> pixels(107 * 75 * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Each row of 107 RGB pixels is 321 bytes, which is not a multiple of 4. With the default pack
    // alignment of 4 the rows would be padded and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // The samples are the first, middle and last pixel; the middle index is 24075 / 2 / 3 × 3 =
    // 12036, rounded down to a pixel boundary.
    for (size_t i : {size_t{0}, pixels.size() / 2 / 3 * 3, pixels.size() - 3}) {
        EXPECT_EQ(pixels[i], 255) << i;
        EXPECT_EQ(pixels[i + 1], 0) << i;
        EXPECT_EQ(pixels[i + 2], 0) << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A flight-camera frame over a flat ground: the sky clear colour above the
// horizon, the ground below it fading into the haze towards the horizon. The
// horizon's row follows from the camera alone: a ground point at distance L
// below a camera at height h lands at clip y = shift - f h / L, f the
// projection's focal factor.
TEST(SceneRendererGl, FrameShowsTheHorizonWhereTheCameraPutsIt)
{
    vftest::FreshRenderer fresh;
    constexpr int kWidth = 320, kHeight = 200;
    vftest::GlWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.ok()) << window.error();
    const std::string ini = "[Game]\nmax_view_distance=160000\nshow_fog=1\n";
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    SceneRenderer renderer;
    renderer.init(kWidth, kHeight);
    constexpr float kAltitude = 10000.0f;
    renderer.camera.setPosition(Vector3(0.0f, kAltitude, 0.0f));
    renderer.camera.lookAt(Vector3(0.0f, kAltitude, -1000.0f));
    renderer.setupView(kWidth, kHeight, 0.45f);
    renderer.beginWorldFrame();

    // The ground: a green square out to the view distance, in cells as
    // small as the terrain's, since the GL computes fog per vertex.
    constexpr float kEdge = 160000.0f;
    // 320 rows of 1 km in z by 16 strips of 20 km in x make 5120 quads, covering ±160 km.
    constexpr float kCell = 1000.0f;
    GeometryEmitter& gl = renderer.emitter();
    gl.begin(Primitive::Quads);
    gl.color(0.0f, 0.6f, 0.0f, 1.0f);
    for (float z = -kEdge; z < kEdge; z += kCell)
        for (float x = -kEdge; x < kEdge; x += 20 * kCell) {
            gl.vertex(x, 0.0f, z + kCell);
            gl.vertex(x + 20 * kCell, 0.0f, z + kCell);
            gl.vertex(x + 20 * kCell, 0.0f, z);
            gl.vertex(x, 0.0f, z);
        }
    gl.end();
    renderer.endWorldFrame();
    const vftest::Image image = window.readBack();
    vftest::saveScreenshot(image, "scene_horizon");

    // f is the cotangent of half the 45 degree field of view, about 2.414.
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0);
    auto rowOf = [&](double distance) {  // GL row (from the bottom) of the ground at that distance
        // At the 160 km edge, ndc = 0.45 − 2.414 × 10000 / 160000 ≈ 0.299, so the row is 1.299 / 2
        // × 200 ≈ 130 from the bottom.
        const double ndc = 0.45 - f * kAltitude / distance;
        return (ndc + 1.0) / 2.0 * kHeight;
    };
    const double edgeRow = rowOf(kEdge);
    const int x = kWidth / 2;
    // The first row from the top that is not sky.
    int firstGround = -1;
    // The scan runs down the centre column from the top and stops at the first pixel more than 3
    // away from the sky colour (0, 127, 255). That should be row 70, which is 200 − 130.
    for (int y = 0; y < kHeight && firstGround < 0; ++y)
        if (!vftest::near(image.at(x, y), 0, 127, 255, 3)) firstGround = y;
    EXPECT_NEAR(kHeight - firstGround, edgeRow, 1.0) << "horizon at row " << firstGround;

    // Sky above, across the whole width.
    for (int column : {0, x, kWidth - 1})
        EXPECT_TRUE(vftest::near(image.atGl(column, static_cast<int>(edgeRow) + 3), 0, 127, 255))
            << vftest::describe(image.atGl(column, static_cast<int>(edgeRow) + 3));
    // Near ground, closer than the fog's start, is its own colour.
    const int nearRow = static_cast<int>(rowOf(30000.0));
    EXPECT_TRUE(vftest::near(image.atGl(x, nearRow), 0, 153, 0)) << vftest::describe(image.atGl(x, nearRow));
    // Between the fog's start and the edge the ground fades linearly into
    // the haze with the distance (the GL's own fog per vertex on 1 km cells,
    // hence the tolerance).
    const int fogStartRow = static_cast<int>(rowOf(64000.0));
    for (int y = fogStartRow; y < static_cast<int>(edgeRow); ++y) {
        // Each pixel centre is mapped back to a ground distance by inverting rowOf: the fog start
        // row is 107, so the loop covers rows 107 to 129.
        const double ndc = (y + 0.5) / kHeight * 2.0 - 1.0;
        const double distance = f * kAltitude / (0.45 - ndc);
        // The weight is the linear fog factor. At 106400 m, halfway between 64000 and 148800, it
        // is 0.5, giving an expected colour of (114, 190, 125) from haze (227, 227, 250) and
        // ground (0, 153, 0).
        const double ground = std::clamp((148800.0 - distance) / (148800.0 - 64000.0), 0.0, 1.0);
        const int r = static_cast<int>(std::lround(227 * (1 - ground)));
        const int g = static_cast<int>(std::lround(153 * ground + 227 * (1 - ground)));
        const int b = static_cast<int>(std::lround(250 * (1 - ground)));
        EXPECT_TRUE(vftest::near(image.atGl(x, y), r, g, b, 6))
            << "row " << y << " at " << distance << " m: " << vftest::describe(image.atGl(x, y)) << " expected ("
            << r << ", " << g << ", " << b << ")";
    }
}

}  // namespace SceneRenderer_gltest
