#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "data/Config.h"
#include "formats/HXArea.h"
#include "game/GameHooks.h"
#include "render/CloudField.h"
#include "render/CloudMesh.h"
#include "render/SceneRenderer.h"
#include "render/SkyDome.h"
#include "support/AreaWriter.h"
#include "support/FreshRenderer.h"
#include "support/GlState.h"
#include "support/GlWindow.h"
#include "support/MeshWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/TempDir.h"

// World frames drawn for real over a synthetic area read from its file bytes.

using namespace vftest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Palette: every entry the ground green of (40, 160, 40), entry 1 a red and
// entry 2 a blue for the textures, entry 255 a yellow.
void setPalette(uint8_t* palette)
{
    for (int i = 0; i < 256; ++i) {
        palette[i * 4 + 0] = 40;
        palette[i * 4 + 1] = 160;
        palette[i * 4 + 2] = 40;
        palette[i * 4 + 3] = 255;
    }
    palette[4] = 200, palette[5] = 30, palette[6] = 30;
    palette[8] = 30, palette[9] = 30, palette[10] = 200;
    palette[1020] = 250, palette[1021] = 250, palette[1022] = 0;
}

class WorldGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        GameHooks::install();
        renderer = SceneRenderer::instance();
        setPalette(renderer->palette());
        // Texture 0 all red, 128 texels wide; no second pack.
        mountTexturePacks(dir, PakWriter::of({textureEntry(128, 128, 1)}), std::nullopt);
    }

    // The synthetic area, flat at height 0, every cell asking for the
    // textures `textureA` and `textureB` (255: none).
    std::unique_ptr<HXArea> readArea(uint8_t textureA, uint8_t textureB,
                                     const std::vector<std::vector<uint8_t>>& meshes = {})
    {
        bytes = AreaWriter()
                    .meshes(meshes)
                    .vertices([=](int, int, int, int) {
                        AreaVertexRecord v;
                        v.textureA = textureA;
                        v.textureB = textureB;
                        return v;
                    })
                    .build();
        auto area = std::make_unique<HXArea>();
        OutputCapture quiet;
        area->parse("SYNTH.PAK", bytes.data(), bytes.size());
        return area;
    }

    // Settings, init, and the camera at `eye` looking at `target`.
    void start(const std::string& ini, const Vector3& eye, const Vector3& target)
    {
        ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
        renderer->init(kWidth, kHeight);
        renderer->camera.setPosition(eye);
        renderer->camera.lookAt(target);
        renderer->setupView(kWidth, kHeight, 0.0f);
    }

    Image frame(const HXArea& area, const char* name)
    {
        renderer->drawWorld(area, 0);
        glFinish();
        Image image = window.readBack();
        saveScreenshot(image, name);
        return image;
    }

    FreshRenderer fresh;
    GlWindow window{kWidth, kHeight};
    TempDir dir;
    std::vector<uint8_t> bytes;
    SceneRenderer* renderer = nullptr;
};

} // namespace

TEST_F(WorldGl, TerrainBelowTheHorizonSkyAbove)
{
    const auto area = readArea(255, 255);
    ASSERT_EQ(area->blocks[0][0].side, 20);
    start("[Game]\nshow_fog=0\n", Vector3(0.0f, 500.0f, 0.0f), Vector3(0.0f, 500.0f, -10000.0f));
    const Image image = frame(*area, "world_flat");
    // Near ground at the bottom in its own colour, sky high up: bluer
    // towards the top, white at the horizon.
    EXPECT_TRUE(near(image.at(kWidth / 2, kHeight - 5), 40, 160, 40, 3)) << describe(image.at(kWidth / 2, kHeight - 5));
    const Image::Pixel top = image.at(kWidth / 2, 3);
    EXPECT_GT(top[2], top[0] + 60) << describe(top);
    const Image::Pixel horizon = image.at(kWidth / 2, kHeight / 2 - 3);
    EXPECT_GT(horizon[0], 200) << describe(horizon);
    EXPECT_GT(horizon[2], 200) << describe(horizon);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The state the frame leaves, read back from the GL.
    const EmitterState left = currentGlState();
    EXPECT_EQ(stateDifferences(left, stateLeftByDrawWorld(left, false)), "");
}

TEST_F(WorldGl, TexturedCellsShowTheirTexture)
{
    const auto area = readArea(0, 0);
    ASSERT_NE(area->texture(0), nullptr);
    start("[Game]\nshow_fog=0\n", Vector3(0.0f, 500.0f, 0.0f), Vector3(0.0f, 500.0f, -10000.0f));
    const Image textured = frame(*area, "world_textured");
    EXPECT_TRUE(near(textured.at(kWidth / 2, kHeight - 5), 200, 30, 30, 3)) << describe(textured.at(kWidth / 2, kHeight - 5));

    // Without textures the same cells show the vertex colour.
    start("[Game]\nshow_fog=0\nshow_texture=0\n", Vector3(0.0f, 500.0f, 0.0f), Vector3(0.0f, 500.0f, -10000.0f));
    const Image flat = frame(*area, "world_untextured");
    EXPECT_TRUE(near(flat.at(kWidth / 2, kHeight - 5), 40, 160, 40, 3)) << describe(flat.at(kWidth / 2, kHeight - 5));
}

TEST_F(WorldGl, MissingTextureIsReportedAndTheFrameCompletes)
{
    // Texture 7 is not in the pack; the second triangle of every cell is flat.
    const auto area = readArea(7, 255);
    start("[Game]\nshow_fog=1\n", Vector3(0.0f, 500.0f, 0.0f), Vector3(0.0f, 500.0f, -10000.0f));
    OutputCapture capture;
    const Image image = frame(*area, "world_missing_texture");
    capture.stop();
    EXPECT_EQ(capture.out(), "This should never happen: Put a break point here.\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Half of each cell is still ground, the sky is still there.
    int ground = 0;
    for (int x = 0; x < kWidth; ++x) ground += near(image.at(x, kHeight - 5), 40, 160, 40, 6);
    EXPECT_GT(ground, kWidth / 8);
    EXPECT_GT(image.at(kWidth / 2, 3)[2], 150);
}

TEST_F(WorldGl, FogTurnsDistantGroundToHaze)
{
    // From 3 km up looking 8.5 degrees down: ground from 5 km away at the
    // bottom of the picture to the horizon. Fog runs from 8 to 18.6 km.
    const auto area = readArea(255, 255);
    const Vector3 eye(0.0f, 3000.0f, 0.0f);
    const Vector3 target(0.0f, 0.0f, -20000.0f);
    // Row 134 shows the ground about 15 km away.
    constexpr int kFarRow = 134;
    start("[Game]\nshow_fog=0\nmax_view_distance=20000\n", eye, target);
    const Image clear = frame(*area, "world_fog_off");
    EXPECT_TRUE(near(clear.at(kWidth / 2, kFarRow), 40, 160, 40, 3)) << describe(clear.at(kWidth / 2, kFarRow));

    start("[Game]\nshow_fog=1\nmax_view_distance=20000\n", eye, target);
    const Image fogged = frame(*area, "world_fog_on");
    // Up to 8 km the ground keeps its colour; from there on it moves steadily
    // towards the haze (227, 227, 250) with distance.
    EXPECT_TRUE(near(fogged.at(kWidth / 2, kHeight - 3), 40, 160, 40, 3)) << describe(fogged.at(kWidth / 2, kHeight - 3));
    int previousRed = 0;
    for (int y = kHeight - 3; y >= kFarRow; --y) {
        const int red = fogged.at(kWidth / 2, y)[0];
        EXPECT_GE(red + 2, previousRed) << y;
        previousRed = red;
    }
    const Image::Pixel far = fogged.at(kWidth / 2, kFarRow);
    EXPECT_GT(far[0], 110) << describe(far);
    EXPECT_LT(far[0], 215) << describe(far);
    EXPECT_GT(far[2], 100) << describe(far);  // from 40 towards 250
}

TEST_F(WorldGl, CloudsInFrontOfTheSky)
{
    auto area = readArea(255, 255);
    // One round cloud 10 km ahead, 30 degrees up.
    AreaCloud cloud;
    cloud.x = 0.0f;
    cloud.y = 1000.0f + 5774.0f;
    cloud.z = -10000.0f;
    cloud.shade = 1.0f;
    cloud.puffs.push_back({0.0f, 0.0f, 0.0f, 1500.0f, 1500.0f, 1500.0f});
    area->clouds = {cloud};
    const Vector3 eye(0.0f, 1000.0f, 0.0f);
    const Vector3 target(0.0f, 1000.0f + 5774.0f, -10000.0f);

    start("[Game]\nshow_fog=0\n", eye, target);
    const Image::Pixel sky = frame(*area, "world_no_clouds").at(kWidth / 2, kHeight / 2);
    start("[Game]\nshow_fog=0\nclouds_enabled=1\n", eye, target);
    const Image::Pixel cloudy = frame(*area, "world_clouds").at(kWidth / 2, kHeight / 2);
    EXPECT_GT(cloudy[0], sky[0] + 80) << describe(sky) << " " << describe(cloudy);
    EXPECT_GT(cloudy[1], sky[1] + 40) << describe(sky) << " " << describe(cloudy);
}

TEST_F(WorldGl, CloudsFromTheKeptPuffsLookExactlyAsPuffsDrawnOneByOne)
{
    // The area's own cloud field, seen from under its base over 160 km:
    // hundreds of overlapping, blended puffs. Drawn vertex by vertex, then
    // from the mesh kept between frames, the pictures are the same bytes.
    auto area = readArea(255, 255);
    area->generateClouds(499, HXArea::kCloudBaseAltitude);
    const Vector3 eye(0.0f, HXArea::kCloudBaseAltitude - 12000.0f, 0.0f);
    start("[Game]\nshow_fog=0\nmax_view_distance=160000\n", eye, eye + Vector3(3000.0f, 2500.0f, -10000.0f));
    std::vector<size_t> order;
    CloudField::candidates(area->clouds, eye, 160000.0f, order);
    ASSERT_GT(order.size(), 100u);
    GeometryEmitter& gl = renderer->emitter();

    const auto picture = [&](const char* name, bool kept) {
        gl.clearColor(0.0f, 0.2f, 0.6f, 1.0f);
        gl.clear(ClearColor | ClearDepth);
        if (kept) {
            CloudMesh mesh;
            mesh.update(area->clouds);
            CloudField::draw(gl, mesh, order);
        } else {
            CloudField::draw(gl, area->clouds, order);
        }
        glFinish();
        Image image = window.readBack();
        saveScreenshot(image, name);
        return image;
    };
    const Image oneByOne = picture("clouds_one_by_one", false);
    const Image kept = picture("clouds_kept", true);
    size_t white = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (oneByOne.at(x, y)[0] > 128) ++white;
    EXPECT_GT(white, static_cast<size_t>(kWidth * kHeight / 20)) << "the view has clouds in it";
    EXPECT_TRUE(oneByOne.rgba == kept.rgba);
}

TEST_F(WorldGl, BorderCarriesTheGroundBeyondTheEdge)
{
    // Near the south edge looking out over it: the skirt continues the
    // ground to the horizon, where without it the sky's lower half would
    // show below the horizon.
    const auto area = readArea(255, 255);
    ASSERT_FALSE(area->borderTriangles.empty());
    const Vector3 eye(0.0f, 2000.0f, 178000.0f);
    const Vector3 target(0.0f, 0.0f, 198000.0f);
    start("[Game]\nshow_fog=0\n", eye, target);
    const Image with = frame(*area, "world_border");
    area->borderTriangles.clear();
    const Image without = frame(*area, "world_no_border");
    // The row showing the ground 30 km out (beyond the edge at 2 km).
    constexpr int kBeyondRow = 111;
    EXPECT_TRUE(near(with.at(kWidth / 2, kBeyondRow), 40, 160, 40, 6)) << describe(with.at(kWidth / 2, kBeyondRow));
    EXPECT_FALSE(near(without.at(kWidth / 2, kBeyondRow), 40, 160, 40, 30))
        << describe(without.at(kWidth / 2, kBeyondRow));
}

TEST_F(WorldGl, TargetPictureShowsTheGroundAroundTheCamera)
{
    // Textured cells are drawn flat in the target picture.
    const auto area = readArea(0, 0);
    start("[Game]\nshow_fog=0\n", Vector3(0.0f, 800.0f, 0.0f), Vector3(0.0f, 0.0f, -3000.0f));
    renderer->beginTargetView();
    renderer->verticalShift = 0.0f;
    renderer->applyCamera();
    glFrontFace(GL_CW);  // as the entities of the previous frame leave it
    renderer->drawLocalTerrain(*area);
    renderer->captureTargetView();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> pixels(SceneRenderer::kTargetViewWidth * SceneRenderer::kTargetViewHeight * 3);
    glBindTexture(GL_TEXTURE_2D, renderer->targetViewTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Bottom row (the first in the texture): the ground's own green, not
    // the texture's red; top row: sky.
    const uint8_t* bottom = &pixels[(SceneRenderer::kTargetViewWidth / 2) * 3];
    EXPECT_NEAR(bottom[0], 40, 3);
    EXPECT_NEAR(bottom[1], 160, 3);
    const uint8_t* top =
        &pixels[((SceneRenderer::kTargetViewHeight - 1) * SceneRenderer::kTargetViewWidth + SceneRenderer::kTargetViewWidth / 2) * 3];
    EXPECT_GT(top[2], top[1]);
    EXPECT_GT(top[2], 150);
}

TEST_F(WorldGl, OverlaysLieOnCoplanarGround)
{
    // Two overlay triangles on the ground ahead, at its height: an
    // untextured one 1 to 3 km ahead (colour 255, yellow) and one 3.5 to
    // 6 km ahead whose texture (255 + 2) the area does not have, drawn in
    // its colour 2 (blue).
    MeshWriter mesh;
    mesh.vertex(-2000, 1000, 0).vertex(2000, 1000, 0).vertex(0, 3000, 0);
    mesh.vertex(-2000, 3500, 0).vertex(2000, 3500, 0).vertex(0, 6000, 0);
    // Back faces stay culled for overlays: seen from above their corners
    // turn the way the terrain's cells do.
    mesh.triangle({0, 2, 1, 255});
    mesh.triangle({3, 5, 4, 2});
    const auto area = readArea(255, 255, {mesh.indexList({2, 0, 1}).grid(1, {0}).build()});
    ASSERT_EQ(area->meshes.size(), 1u);
    ASSERT_EQ(area->meshes[0].drawOrder.size(), 2u);
    start("[Game]\nshow_fog=0\n", Vector3(0.0f, 500.0f, 0.0f), Vector3(0.0f, 500.0f, -10000.0f));
    const Image image = frame(*area, "world_overlays");
    EXPECT_TRUE(near(image.at(kWidth / 2, 185), 250, 250, 0, 3)) << describe(image.at(kWidth / 2, 185));
    EXPECT_TRUE(near(image.at(kWidth / 2, 152), 30, 30, 200, 3)) << describe(image.at(kWidth / 2, 152));
    // Beside them the ground.
    EXPECT_TRUE(near(image.at(10, 185), 40, 160, 40, 3)) << describe(image.at(10, 185));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
