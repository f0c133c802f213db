/*
 * Checks the effect geometry in two layers: first the pure corner functions for billboards and
 * tracer ribbons, against shape properties and hand-worked numbers, then the SceneRenderer draw
 * calls recorded by a RecordingEmitter. For each draw the tests read the batch's vertices, its
 * primitive and the GL state in force while it was sent, then the state the renderer leaves
 * behind. The Scene helper gives every draw test an initialised renderer whose setup calls are
 * already wiped from the recording, so counts and logs hold only the test's own calls. Texture
 * uploads are followed both in the recorder's texture list and in the texture's own
 * billboardUploaded counter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "display/GlTexture.h"
#include "render/EffectGeometry.h"
#include "render/SceneRenderer.h"
#include "support/RecordingEmitter.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace EffectGeometry_test {

// Billboards, tracer ribbons, textured quads and marker points: their
// geometry as pure functions, then as the renderer draws them into a
// recording emitter.

namespace {

using vftest::RecordedBatch;
using vftest::RecordingEmitter;

// True only when all three components are finite, so it catches NaN as well as infinity from
// degenerate inputs.
bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 unit(const Vector3& v) { return v * (1.0f / v.length()); }

// Compares axis by axis, so the tolerance bounds each component and not the Euclidean distance.
void expectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The square's properties: centred on `centre`, sides of `size` at right
// angles, its plane facing `camera`, its bottom edge horizontal.
void expectFacingSquare(const std::array<Vector3, 4>& c, const Vector3& camera, const Vector3& centre, float size,
                        const std::string& what)
{
    // An ASSERT inside a void helper returns only from the helper: a corner set with NaN skips the
    // remaining checks, and the calling test goes on to its next case.
    for (const Vector3& corner : c) ASSERT_TRUE(finite(corner)) << what;
    // Corner order is bottom left, bottom right, top right, top left, so right runs from c[0] to
    // c[1] and up from c[0] to c[3].
    const Vector3 right = c[1] - c[0];
    const Vector3 up = c[3] - c[0];
    // Tolerances scale with the size; the dot product of two sides each about size long scales
    // with size squared, hence the size * size bound.
    EXPECT_NEAR(right.length(), size, 1e-3f * size) << what;
    EXPECT_NEAR(up.length(), size, 1e-3f * size) << what;
    EXPECT_NEAR(right.dot(up), 0.0f, 1e-3f * size * size) << what;
    // The midpoint of the c[0] to c[2] diagonal is the square's centre.
    expectNear((c[0] + c[2]) * 0.5f, centre, 1e-3f * size, what + " centre");
    // The far side matching up makes the four corners a parallelogram, and with equal sides at a
    // right angle, a square.
    expectNear(c[2] - c[1], up, 1e-3f * size, what + " parallel");
    const Vector3 toCamera = camera - centre;
    // With the camera on the centre there is no direction to face, so only the shape is checked.
    if (toCamera.length() > 0.0f) {
        // The square's normal (right x up) points at the camera.
        EXPECT_NEAR(unit(right.cross(up)).dot(unit(toCamera)), 1.0f, 1e-4f) << what;
    }
    // A zero y in the right edge keeps the bottom edge horizontal.
    EXPECT_NEAR(right.y, 0.0f, 1e-3f * size) << what;
}

struct Scene {
    RecordingEmitter recorder;
    SceneRenderer renderer;

    Scene()
    {
        // The emitter is set before init so init's own calls go to the recorder and not to a real
        // context.
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
        renderer.camera.setPosition(Vector3());
        // Drops what init recorded, so each test's batch counts and log start empty.
        recorder.clearRecording();
    }
};

// Four RGBA texels of four bytes each; the last texel has zero alpha.
GlTexture smallTexture()
{
    GlTexture t;
    t.width = 2;
    t.height = 2;
    t.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
    return t;
}

} // namespace

TEST(EffectGeometry, BillboardFacesTheCamera)
{
    const struct {
        Vector3 camera;
        Vector3 centre;
        float size;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -10}, 2.0f},
        {{0, 0, 0}, {10, 0, 0}, 5.0f},
        {{3, 4, 5}, {-7, 20, 1}, 50.0f},
        {{100, 0, 100}, {0, -50, 0}, 1.0f},
    };
    for (const auto& c : cases) {
        const auto corners = EffectGeometry::billboardCorners(c.camera, c.centre, c.size);
        expectFacingSquare(corners, c.camera, c.centre, c.size, "size " + std::to_string(c.size));
    }
    // Seen down -z, the square is upright: bottom left first, then right, up.
    const auto corners = EffectGeometry::billboardCorners(Vector3(0, 0, 10), Vector3(), 2.0f);
    // The camera sits on +z looking at the origin, so right is +x and up is +y, and each corner
    // lies size / 2 = 1 from the centre on both axes.
    expectNear(corners[0], Vector3(-1, -1, 0), 1e-6f, "bottom left");
    expectNear(corners[1], Vector3(1, -1, 0), 1e-6f, "bottom right");
    expectNear(corners[2], Vector3(1, 1, 0), 1e-6f, "top right");
    expectNear(corners[3], Vector3(-1, 1, 0), 1e-6f, "top left");
}

TEST(EffectGeometry, BillboardAboveBelowOrOnTheCameraHasNoNaN)
{
    // Straight above or below there is no horizontal to take the side from;
    // on the camera there is no direction at all.
    const Vector3 centre(5, 5, 5);
    // Straight above, straight below, and exactly on the centre.
    for (const Vector3& camera : {Vector3(5, 100, 5), Vector3(5, -100, 5), centre}) {
        const auto corners = EffectGeometry::billboardCorners(camera, centre, 4.0f);
        expectFacingSquare(corners, camera, centre, 4.0f, "degenerate");
    }
}

TEST(EffectGeometry, RibbonSeenFromTheSide)
{
    // A tracer 100 m away across the line of sight: as long as its length,
    // as wide as minPixels pixels to each side; the side is axis x (the unit
    // vector to the camera).
    const Vector3 camera(0, 0, 0);
    const Vector3 centre(0, 0, -100);
    const float minPixels = 3.0f;
    const auto corners =
        EffectGeometry::ribbonCorners(camera, centre, Vector3(5, 0, 0), 20.0f, minPixels, 45.0f, 200);
    ASSERT_TRUE(corners.has_value());
    const auto& c = *corners;
    // A 45 degree view over a 200 pixel viewport puts 100 pixels in the half view, so at 100 m one
    // pixel spans 100 tan 22.5 / 100 m; three pixels give P = 3 x 0.4142, about 1.243 m, well
    // under the half length of 10.
    const float P = minPixels * std::tan(22.5f * std::numbers::pi_v<float> / 180.0f) * 100.0f / 100.0f;
    // The direction (5, 0, 0) is not a unit vector, yet the corners lie at x = -10 and 10: the
    // length comes from the length argument, not from the direction's magnitude.
    expectNear(c[0], Vector3(-10, P, -100), 1e-4f, "first");
    expectNear(c[1], Vector3(-10, -P, -100), 1e-4f, "second");
    expectNear(c[2], Vector3(10, -P, -100), 1e-4f, "third");
    expectNear(c[3], Vector3(10, P, -100), 1e-4f, "fourth");

    // Slanted at 60 degrees from the line of sight: the seen length is
    // length x sin 60.
    const Vector3 slanted(std::sin(1.0471976f), 0, -std::cos(1.0471976f));
    const auto s = *EffectGeometry::ribbonCorners(camera, centre, slanted, 20.0f, minPixels, 45.0f, 200);
    EXPECT_NEAR((s[2] - s[1]).length(), 20.0f * std::sin(1.0471976f), 1e-2f);
}

TEST(EffectGeometry, RibbonKeepsItsMinimumSizeFarAwayAndEndOn)
{
    // Far away the length shrinks below minPixels: both half sizes become P.
    const float P = std::tan(22.5f * std::numbers::pi_v<float> / 180.0f) * 100000.0f * 3.0f / 100.0f;
    const auto far = *EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -100000), Vector3(1, 0, 0), 20.0f,
                                                    3.0f, 45.0f, 200);
    EXPECT_NEAR((far[2] - far[1]).length(), 2 * P, 1e-2f * P);
    EXPECT_NEAR((far[1] - far[0]).length(), 2 * P, 1e-2f * P);

    // End-on the axis falls back to the camera-facing vertical.
    const auto endOn = *EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -1000), Vector3(0, 0, -1), 20.0f,
                                                      3.0f, 45.0f, 200);
    // The tracer points along the line of sight, so its projected axis is empty and the long side
    // lies on y.
    const Vector3 axis = unit(endOn[2] - endOn[1]);
    expectNear(axis, Vector3(0, 1, 0), 1e-5f, "end-on axis");
    // A vertical line of sight along a vertical tracer: world x.
    const auto vertical = *EffectGeometry::ribbonCorners(Vector3(0, 1000, 0), Vector3(), Vector3(0, 2, 0), 20.0f,
                                                         3.0f, 45.0f, 200);
    expectNear(unit(vertical[2] - vertical[1]), Vector3(1, 0, 0), 1e-5f, "vertical axis");
    for (const Vector3& v : vertical) EXPECT_TRUE(finite(v));
}

TEST(EffectGeometry, RibbonWithoutDistanceDirectionOrViewport)
{
    // Camera on the centre, a zero direction and a NaN direction each give no corners.
    EXPECT_FALSE(EffectGeometry::ribbonCorners(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 0, 0), 20, 3, 45, 200));
    EXPECT_FALSE(EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -10), Vector3(), 20, 3, 45, 200));
    EXPECT_FALSE(
        EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -10), Vector3(NAN, 0, 0), 20, 3, 45, 200));
    // No viewport height: no minimum width, and no infinity.
    const auto corners = EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -10), Vector3(1, 0, 0), 20, 3, 45, 0);
    ASSERT_TRUE(corners.has_value());
    for (const Vector3& v : *corners) EXPECT_TRUE(finite(v));
    EXPECT_NEAR(((*corners)[2] - (*corners)[1]).length(), 20.0f, 1e-4f);
}

TEST(EffectGeometry, DrawBillboardUploadsOnceAndLeavesItsState)
{
    Scene scene;
    scene.renderer.camera.setPosition(Vector3(0, 0, 10));
    GlTexture texture = smallTexture();
    // Two draws of one texture: the second must bind the name from the first upload rather than
    // upload again.
    scene.renderer.drawBillboard(Vector3(), &texture, 2.0f, 0.5f);
    scene.renderer.drawBillboard(Vector3(1, 0, 0), &texture, 2.0f, 0.5f);
    auto& r = scene.recorder;
    ASSERT_EQ(r.textures.size(), 1u);
    EXPECT_EQ(r.textures[0].rgba, texture.pixels);
    EXPECT_EQ(texture.glTexture, r.textures[0].name);
    EXPECT_EQ(texture.billboardUploaded, 1);
    ASSERT_EQ(r.batches.size(), 2u);
    const RecordedBatch& b = r.batches[0];
    EXPECT_EQ(b.primitive, Primitive::Quads);
    EXPECT_EQ(b.state.boundTexture, texture.glTexture);
    EXPECT_TRUE(b.state.texture2D);
    EXPECT_EQ(b.state.textureEnv, TextureEnv::Modulate);
    EXPECT_TRUE(b.state.blend);
    EXPECT_EQ(b.state.blendSource, BlendFactor::SrcAlpha);
    EXPECT_EQ(b.state.blendDestination, BlendFactor::OneMinusSrcAlpha);
    EXPECT_TRUE(b.state.alphaTest);
    EXPECT_FLOAT_EQ(b.state.alphaReference, 0.1f);
    EXPECT_FALSE(b.state.cullFace);
    EXPECT_TRUE(b.state.depthTest);
    // The texture coordinates follow the corner order, bottom left first, with the whole texture
    // on the square.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto corners = EffectGeometry::billboardCorners(Vector3(0, 0, 10), Vector3(), 2.0f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(b.vertices[k].u, uv[k][0]);
        EXPECT_FLOAT_EQ(b.vertices[k].v, uv[k][1]);
        EXPECT_EQ(Vector3(b.vertices[k].x, b.vertices[k].y, b.vertices[k].z), corners[k]);
        // Vertices are white with the alpha argument as alpha.
        EXPECT_FLOAT_EQ(b.vertices[k].a, 0.5f);
        EXPECT_FLOAT_EQ(b.vertices[k].r, 1.0f);
    }
    // After the draw the capabilities switched on for the batch are off again, and face culling is
    // back on.
    EXPECT_FALSE(r.state.depthTest);
    EXPECT_FALSE(r.state.blend);
    EXPECT_FALSE(r.state.alphaTest);
    EXPECT_FALSE(r.state.texture2D);
    EXPECT_TRUE(r.state.cullFace);
    EXPECT_TRUE(r.errors.empty());
}

TEST(EffectGeometry, BillboardOfATextureWithAGlNameKeepsIt)
{
    // A texture already made through its image is bound, not made again
    // (a second GL texture would never be deleted).
    Scene scene;
    GlTexture texture = smallTexture();
    // A nonzero GL name marks the texture as already made, so the renderer binds 77 instead of
    // uploading.
    texture.glTexture = 77;
    scene.renderer.drawBillboard(Vector3(0, 0, -5), &texture, 1.0f, 1.0f);
    EXPECT_TRUE(scene.recorder.textures.empty());
    EXPECT_EQ(scene.recorder.state.boundTexture, 77u);
    // The counter still goes up once although nothing was uploaded.
    EXPECT_EQ(texture.billboardUploaded, 1);
}

TEST(EffectGeometry, NothingBeforeInitOrWithoutTexture)
{
    RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    GlTexture texture = smallTexture();
    // Without init every draw returns before any emitter call and the texture is not touched.
    renderer.drawBillboard(Vector3(), &texture, 1.0f, 1.0f);
    renderer.drawRibbon(Vector3(0, 0, -5), Vector3(1, 0, 0), 20, 3, {1, 1, 1}, 1);
    renderer.drawTexturedQuad(Vector3(), Vector3(), {}, &texture);
    renderer.drawDebugPoint(Vector3(), {1, 0, 0}, Vector3(), Vector3());
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(texture.billboardUploaded, 0);

    Scene scene;
    // After init, a null texture or a camera sitting on the tracer still sends nothing.
    scene.renderer.drawBillboard(Vector3(), nullptr, 1.0f, 1.0f);
    scene.renderer.drawTexturedQuad(Vector3(), Vector3(), {}, nullptr);
    // The camera on the tracer: nothing to turn it towards.
    scene.renderer.drawRibbon(Vector3(), Vector3(1, 0, 0), 20, 3, {1, 1, 1}, 1);
    EXPECT_TRUE(scene.recorder.log.empty());
}

TEST(EffectGeometry, DrawRibbonIsAnAdditiveStreak)
{
    Scene scene;
    // The depth test is on before the draw, so the checks below can tell whether the renderer
    // leaves it as it found it.
    scene.recorder.enable(Capability::DepthTest);
    scene.renderer.drawRibbon(Vector3(0, 0, -1000), Vector3(3, 0, 0), 20.0f, 3.0f, {1.0f, 0.85f, 0.3f}, 0.9f);
    auto& r = scene.recorder;
    ASSERT_EQ(r.batches.size(), 1u);
    const RecordedBatch& b = r.batches[0];
    EXPECT_EQ(b.primitive, Primitive::Quads);
    EXPECT_TRUE(b.state.blend);
    EXPECT_EQ(b.state.blendSource, BlendFactor::SrcAlpha);
    // Source alpha times colour is added to what is already there, so the streak brightens the
    // background.
    EXPECT_EQ(b.state.blendDestination, BlendFactor::One);
    EXPECT_FALSE(b.state.depthMask);
    EXPECT_FALSE(b.state.cullFace);
    EXPECT_FALSE(b.state.texture2D);
    const auto corners = *EffectGeometry::ribbonCorners(Vector3(), Vector3(0, 0, -1000), Vector3(3, 0, 0), 20.0f,
                                                        3.0f, 45.0f, 200);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Vector3(b.vertices[k].x, b.vertices[k].y, b.vertices[k].z), corners[k]);
        EXPECT_FLOAT_EQ(b.vertices[k].g, 0.85f);
        EXPECT_FLOAT_EQ(b.vertices[k].a, 0.9f);
    }
    EXPECT_TRUE(r.state.depthMask);
    EXPECT_FALSE(r.state.blend);
    EXPECT_TRUE(r.state.cullFace);
    // The depth test is left as the caller had it.
    EXPECT_TRUE(r.state.depthTest);
    // The single enable is the test's own: the renderer never enables the depth test itself.
    EXPECT_EQ(r.count("enable DepthTest"), 1);
}

TEST(EffectGeometry, DrawTexturedQuadShowsTheTextureAsItIs)
{
    Scene scene;
    GlTexture texture = smallTexture();
    const std::array<Vector3, 4> corners = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    scene.renderer.drawTexturedQuad(Vector3(1, 2, 3), Vector3(90, 0, 0), corners, &texture);
    scene.renderer.drawTexturedQuad(Vector3(1, 2, 3), Vector3(90, 0, 0), corners, &texture);
    auto& r = scene.recorder;
    EXPECT_EQ(r.textures.size(), 1u);
    ASSERT_EQ(r.batches.size(), 2u);
    const RecordedBatch& b = r.batches[0];
    // White vertices with zero alpha under the combine-add alpha mode add nothing to the texture's
    // alpha, so the texture shows unchanged.
    EXPECT_EQ(b.state.textureEnv, TextureEnv::CombineAlphaAdd);
    EXPECT_TRUE(b.state.alphaTest);
    EXPECT_FALSE(b.state.cullFace);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Vector3(b.vertices[k].x, b.vertices[k].y, b.vertices[k].z), corners[k]);
        EXPECT_FLOAT_EQ(b.vertices[k].a, 0.0f);
        EXPECT_FLOAT_EQ(b.vertices[k].r, 1.0f);
    }
    EXPECT_FLOAT_EQ(b.vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(b.vertices[2].v, 1.0f);
    // The expected model-view is the position's translation followed by a 90 degree turn about y:
    // the first component of the angle vector turns about y here.
    Matrix placed;
    placed.translate(1, 2, 3);
    placed.multiply(vftest::glRotation(90, 0, 1, 0));
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(b.modelview.e[k], placed.e[k], 1e-6f) << k;
    // The model-view is back to identity once the quad is drawn.
    EXPECT_EQ(r.modelview(), Matrix());
    EXPECT_FALSE(r.state.texture2D);
    EXPECT_FALSE(r.state.blend);
    EXPECT_FALSE(r.state.alphaTest);
    EXPECT_TRUE(r.state.cullFace);
}

TEST(EffectGeometry, DrawDebugPointLeavesItsSize)
{
    Scene scene;
    scene.renderer.drawDebugPoint(Vector3(1, 2, 3), {0.0f, 1.0f, 0.5f}, Vector3(10, 0, 0), Vector3(0, 90, 0));
    auto& r = scene.recorder;
    ASSERT_EQ(r.batches.size(), 1u);
    const RecordedBatch& b = r.batches[0];
    EXPECT_EQ(b.primitive, Primitive::Points);
    ASSERT_EQ(b.vertices.size(), 1u);
    EXPECT_FLOAT_EQ(b.vertices[0].g, 1.0f);
    EXPECT_FLOAT_EQ(b.vertices[0].b, 0.5f);
    // The point is sent at its local position; the placement comes only from the model-view.
    EXPECT_EQ(Vector3(b.vertices[0].x, b.vertices[0].y, b.vertices[0].z), Vector3(1, 2, 3));
    Matrix placed;
    placed.translate(10, 0, 0);
    // Here the second component of the angle vector turns about z.
    placed.multiply(vftest::glRotation(90, 0, 0, 1));
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(b.modelview.e[k], placed.e[k], 1e-6f) << k;
    // The point size set for the draw stays at 5 after it.
    EXPECT_FLOAT_EQ(r.state.pointSize, 5.0f);
    EXPECT_EQ(r.modelview(), Matrix());
}

}  // namespace EffectGeometry_test
