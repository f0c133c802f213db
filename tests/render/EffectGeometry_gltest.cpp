#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "display/GlTexture.h"
#include "render/SceneRenderer.h"
#include "support/FreshRenderer.h"
#include "support/GlState.h"
#include "support/GlWindow.h"
#include "support/RecordingEmitter.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace EffectGeometry_gltest {

// Billboards and tracer ribbons drawn for real.

namespace {

constexpr int kSide = 200;
const double kHalfTan = std::tan(22.5 * 3.14159265358979 / 180.0);

// A 2 x 2 texture: red texels but for the first (bottom left as drawn),
// which is transparent.
GlTexture quarterTexture()
{
    GlTexture t;
    t.width = 2;
    t.height = 2;
    t.pixels = {0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    return t;
}

using vftest::black;

// The smallest box around the pixels that are not black: x0, y0, x1, y1
// (inclusive, rows from the top).
std::array<int, 4> litBox(const vftest::Image& image)
{
    std::array<int, 4> box = {image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!black(image.at(x, y))) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

struct Scene {
    vftest::FreshRenderer fresh;
    vftest::GlWindow window{kSide, kSide};
    SceneRenderer* renderer = SceneRenderer::instance();

    bool ready()
    {
        if (!window.ok()) return false;
        renderer->init(kSide, kSide);
        renderer->camera.setPosition(Vector3());
        return true;
    }
    void frame()
    {
        renderer->setupView(kSide, kSide, 0.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

} // namespace

TEST(EffectGeometryGl, BillboardFacesTheCamera)
{
    Scene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    // The camera turned 30 degrees left and 20 up; the billboard 20 m ahead
    // of it. Whatever the turn, the square shows as a square, 8 m across:
    // 8 / (20 tan 22.5) of the half view, about 96.6 pixels.
    scene.renderer->camera.rotate(0.349f, 0.524f, 0.0f);
    scene.frame();
    const Vector3 ahead = scene.renderer->camera.forward() * 20.0f;
    GlTexture texture = quarterTexture();
    scene.renderer->drawBillboard(ahead, &texture, 8.0f, 1.0f);
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "billboard");

    const std::array<int, 4> box = litBox(image);
    const double side = 8.0 / (20.0 * kHalfTan) * 100.0;
    EXPECT_NEAR(box[2] - box[0] + 1, side, 3.0);
    EXPECT_NEAR(box[3] - box[1] + 1, side, 3.0);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, 100.0, 2.0);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, 100.0, 2.0);
    // The transparent texel's quarter (bottom left) keeps the background;
    // the others show the texture's red (linear filtering mixes in a little
    // of the transparent texel's black).
    const int q = static_cast<int>(side / 4);
    EXPECT_TRUE(black(image.at(100 - q, 100 + q))) << vftest::describe(image.at(100 - q, 100 + q));
    for (const auto& [x, y] : {std::pair{100 + q, 100 + q}, {100 - q, 100 - q}, {100 + q, 100 - q}})
        EXPECT_TRUE(vftest::near(image.at(x, y), 255, 0, 0, 10)) << vftest::describe(image.at(x, y));
    // Uploaded on that first use, and bound again afterwards.
    EXPECT_EQ(texture.billboardUploaded, 1);
    EXPECT_TRUE(glIsTexture(texture.glTexture));
    const uint32_t name = texture.glTexture;
    scene.renderer->drawBillboard(ahead, &texture, 8.0f, 1.0f);
    EXPECT_EQ(texture.glTexture, name);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(EffectGeometryGl, TracerKeepsItsMinimumSizeEndOnAndItsLengthFromTheSide)
{
    Scene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    const RgbColour white{1.0f, 1.0f, 1.0f};

    // End-on, 1000 m away: a small square of 2 x 3 pixels a side.
    scene.frame();
    scene.renderer->drawRibbon(Vector3(0, 0, -1000), Vector3(0, 0, -1), 20.0f, 3.0f, white, 1.0f);
    std::array<int, 4> box = litBox(scene.window.readBack());
    EXPECT_NEAR(box[2] - box[0] + 1, 6, 1);
    EXPECT_NEAR(box[3] - box[1] + 1, 6, 1);

    // From the side, 50 m away: 20 m long, as wide as 6 pixels.
    scene.frame();
    scene.renderer->drawRibbon(Vector3(0, 0, -50), Vector3(1, 0, 0), 20.0f, 3.0f, white, 1.0f);
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "ribbon");
    box = litBox(image);
    EXPECT_NEAR(box[2] - box[0] + 1, 20.0 / (50.0 * kHalfTan) * 100.0, 2.0);
    EXPECT_NEAR(box[3] - box[1] + 1, 6, 1);
    // Additive: white over black at full alpha is white.
    EXPECT_TRUE(vftest::near(image.at(100, 100), 255, 255, 255, 2)) << vftest::describe(image.at(100, 100));
}

TEST(EffectGeometryGl, StateLeftAgreesWithTheRecording)
{
    Scene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    scene.frame();
    vftest::RecordingEmitter recorder;
    SceneRenderer recorded;
    recorded.setEmitter(&recorder);
    recorded.init(kSide, kSide);
    recorded.camera.setPosition(Vector3());
    recorded.setupView(kSide, kSide, 0.0f);
    recorder.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GlTexture glTexture = quarterTexture();
    GlTexture recordedTexture = quarterTexture();
    const std::array<Vector3, 4> corners = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)};
    for (auto [r, texture] : {std::pair{scene.renderer, &glTexture}, {&recorded, &recordedTexture}}) {
        r->drawBillboard(Vector3(0, 0, -10), texture, 2.0f, 1.0f);
        r->drawRibbon(Vector3(0, 0, -10), Vector3(1, 0, 0), 2.0f, 3.0f, {1, 1, 1}, 1.0f);
        r->drawTexturedQuad(Vector3(0, 0, -10), Vector3(10, 20, 30), corners, texture);
        r->drawDebugPoint(Vector3(), {1, 0, 0}, Vector3(0, 0, -10), Vector3());
    }
    EXPECT_EQ(recordedTexture.glTexture, glTexture.glTexture);
    EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), recorder.state), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace EffectGeometry_gltest
