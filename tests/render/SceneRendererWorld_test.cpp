#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Config.h"
#include "formats/HXArea.h"
#include "render/SceneRenderer.h"
#include "support/GlState.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"
#include "support/TerrainFixture.h"

// The world frame and the target picture's terrain, recorded instead of
// drawn, over in-memory areas.

using vftest::RecordingEmitter;
using vftest::TerrainFixture;

namespace {

constexpr int kSize = 320;

// A renderer drawing into `gl` with the settings given, its camera at `eye`
// looking at `target` (screen up along -z, so that looking straight down or
// up is defined), the view set up unshifted.
struct World {
    RecordingEmitter gl;
    SceneRenderer renderer;

    explicit World(const std::string& ini, const Vector3& eye = Vector3(0.0f, 60000.0f, 0.0f),
                   const Vector3& target = Vector3(0.0f, 0.0f, 0.0f))
    {
        Config::instance()->loadFromMemory(ini.data(), ini.size());
        renderer.setEmitter(&gl);
        renderer.init(kSize, kSize);
        renderer.camera.setPosition(eye);
        renderer.camera.lookAt(target, Vector3(0.0f, 0.0f, -1.0f));
        renderer.setupView(kSize, kSize, 0.0f);
        gl.clearRecording();
    }
};

// The blocks of columns and rows first to last.
std::vector<int> square(int first, int last)
{
    std::vector<int> blocks;
    for (int row = first; row <= last; ++row)
        for (int column = first; column <= last; ++column) blocks.push_back(row * 18 + column);
    return blocks;
}

// Index of the first batch whose state has depth function `func`, at or
// after `from`.
size_t firstBatchAfterSky(const RecordingEmitter& gl)
{
    size_t i = 0;
    while (i < gl.batches.size() && gl.batches[i].state.depthFunc == CompareFunc::Always) ++i;
    return i;
}

} // namespace

TEST(SceneRendererWorld, BlocksInViewFromAbove)
{
    // From 60 km up looking straight down with a 45 degree view, the ground
    // seen reaches 24.9 km either way: blocks of columns and rows 7 to 10
    // (with their margins) at either level. From 15 km up the four blocks
    // around the centre are in view, their centres 14.1 km away: within a
    // view distance of 14.2 km, not of 14 km.
    const struct {
        const char* ini;
        float height;
        int level;
        std::vector<int> visible;
    } cases[] = {{"[Game]\nmax_view_distance=160000\n", 60000.0f, 2, square(7, 10)},
                 {"[Game]\nmax_view_distance=160000\n", 60000.0f, 0, square(7, 10)},
                 {"[Game]\nmax_view_distance=14200\n", 15000.0f, 1, {152, 153, 170, 171}},
                 {"[Game]\nmax_view_distance=14000\n", 15000.0f, 1, {}}};
    const auto area = TerrainFixture::area();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        World world(c.ini, Vector3(0.0f, c.height, 0.0f));
        world.renderer.drawWorld(*area, c.level);
        EXPECT_EQ(world.renderer.visibleBlocks(), c.visible);
        // Every block drawn has its neighbours, so all its seams.
        const int n = TerrainFixture::kSides[c.level] - 1;
        const size_t cells = c.visible.size() * static_cast<size_t>(n * n + 2 * n + 1);
        const size_t flat = firstBatchAfterSky(world.gl);
        ASSERT_LT(flat, world.gl.batches.size());
        EXPECT_EQ(world.gl.batches[flat].vertices.size(), 6 * cells);
        // The grid's cells turn clockwise seen from above.
        EXPECT_EQ(world.gl.batches[flat].state.frontFace,
                  c.visible.empty() ? Winding::CounterClockwise : Winding::Clockwise);
        EXPECT_TRUE(world.gl.errors.empty());
    }
}

TEST(SceneRendererWorld, FrameOrderAndTheStateItLeaves)
{
    auto area = TerrainFixture::area([](int, int block, int, int) {
        TerrainFixture::VertexLook look;
        look.textureA = block % 2 ? 0 : 255;
        return look;
    });
    TerrainFixture::setTextures(*area, {128});
    BorderTriangle skirt;
    area->borderTriangles = {skirt};
    AreaMesh mesh;
    mesh.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
    mesh.triangleCount = 1;
    mesh.drawOrder = {0};
    area->meshes.push_back(mesh);

    for (const bool fog : {true, false}) {
        SCOPED_TRACE(fog);
        World world(fog ? "[Game]\nshow_fog=1\n" : "[Game]\nshow_fog=0\n");
        RecordingEmitter& gl = world.gl;
        // What an entity drawn in the previous frame may have left.
        gl.frontFace(Winding::Clockwise);
        gl.enable(Capability::Blend);
        gl.enable(Capability::AlphaTest);
        world.renderer.drawWorld(*area, 2);

        // Sky (24 strips), flat terrain, one textured batch, border, overlay.
        ASSERT_EQ(gl.batches.size(), 24u + 4u);
        EXPECT_TRUE(gl.errors.empty());
        const long clear = gl.find("clear colour depth");
        ASSERT_GE(clear, 0) << gl.log.front();
        EXPECT_LT(static_cast<size_t>(clear), gl.batches[0].logIndex);
        EXPECT_EQ(gl.batches[0].state.fog, false);
        const auto& flat = gl.batches[24];
        const auto& textured = gl.batches[25];
        const auto& border = gl.batches[26];
        const auto& overlay = gl.batches[27];
        EXPECT_TRUE(flat.state.cullFace);
        EXPECT_EQ(flat.state.culledFace, Face::Back);
        EXPECT_TRUE(flat.state.depthTest);
        EXPECT_EQ(flat.state.depthFunc, CompareFunc::Less);
        EXPECT_EQ(flat.state.fog, fog);
        EXPECT_FALSE(flat.state.texture2D);
        EXPECT_TRUE(textured.state.texture2D);
        EXPECT_EQ(textured.state.textureEnv, TextureEnv::Decal);
        EXPECT_EQ(textured.state.boundTexture, TerrainFixture::kFirstName);
        EXPECT_EQ(textured.state.frontFace, Winding::Clockwise);
        EXPECT_EQ(border.vertices.size(), 3u);
        EXPECT_EQ(border.state.frontFace, Winding::CounterClockwise);
        EXPECT_EQ(border.state.depthFunc, CompareFunc::LessEqual);
        EXPECT_FALSE(border.state.texture2D);
        EXPECT_FALSE(overlay.state.depthMask);
        // Half the blocks are textured: as many textured triangles as flat
        // ones of their first halves.
        EXPECT_GT(textured.vertices.size(), 0u);

        // The state left: everything else as the frame found it.
        EXPECT_EQ(vftest::stateDifferences(gl.state, vftest::stateLeftByDrawWorld(gl.state, fog)), "");
    }
}

TEST(SceneRendererWorld, TexturesOffDrawsEverythingFlat)
{
    const auto area = TerrainFixture::area([](int, int, int, int) {
        TerrainFixture::VertexLook look;
        look.textureA = 3;
        look.textureB = 4;
        return look;
    });
    World world("[Game]\nshow_texture=0\n");
    vftest::OutputCapture capture;
    world.renderer.drawWorld(*area, 2);
    capture.stop();
    // No textures were asked for, so none is missed.
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(world.renderer.terrain.queuedCount(), 0u);
    const size_t flat = firstBatchAfterSky(world.gl);
    EXPECT_EQ(world.gl.batches[flat].vertices.size(), 6u * 16 * 25);
    for (size_t i = flat; i < world.gl.batches.size(); ++i) EXPECT_FALSE(world.gl.batches[i].state.texture2D);
}

TEST(SceneRendererWorld, MissingTextureIsReportedAndTheFrameGoesOn)
{
    // Texture 0 is there, texture 9 is not.
    const auto area = TerrainFixture::area([](int, int, int, int) {
        TerrainFixture::VertexLook look;
        look.textureA = 0;
        look.textureB = 9;
        return look;
    });
    TerrainFixture::setTextures(*area, {64});
    World world("[Game]\n");
    vftest::OutputCapture capture;
    world.renderer.drawWorld(*area, 2);
    world.renderer.drawWorld(*area, 2);
    capture.stop();
    EXPECT_EQ(capture.out(), "This should never happen: Put a break point here.\n"
                             "This should never happen: Put a break point here.\n");
    // Each frame still draws texture 0's batch and ends as usual.
    int texturedBatches = 0;
    for (const auto& b : world.gl.batches) texturedBatches += b.state.texture2D;
    EXPECT_EQ(texturedBatches, 2);
    EXPECT_EQ(world.gl.state.frontFace, Winding::CounterClockwise);
    EXPECT_TRUE(world.gl.errors.empty());
}

TEST(SceneRendererWorld, CloudsOnlyWhenEnabledBetweenSkyAndTerrain)
{
    auto area = TerrainFixture::area();
    AreaCloud cloud;
    cloud.y = 3000.0f;
    cloud.shade = 1.0f;
    cloud.puffs.resize(2);
    area->clouds = {cloud, cloud};
    for (const bool enabled : {false, true}) {
        World world(enabled ? "[Game]\nclouds_enabled=1\n" : "[Game]\n");
        world.renderer.drawWorld(*area, 2);
        int cloudBatches = 0;
        for (size_t i = 0; i < world.gl.batches.size(); ++i)
            if (world.gl.batches[i].state.blend) {
                ++cloudBatches;
                EXPECT_GE(i, 24u);
                EXPECT_FALSE(world.gl.batches[i].state.depthTest);
            }
        EXPECT_EQ(cloudBatches, enabled ? 2 * 2 * 6 : 0);
    }
}

TEST(SceneRendererWorld, LookingUpOrAtAnEmptyAreaDrawsOnlySky)
{
    // Straight up from 60 km: no block is in view, the winding stays
    // counter-clockwise.
    const auto area = TerrainFixture::area();
    World up("[Game]\n", Vector3(0.0f, 60000.0f, 0.0f), Vector3(0.0f, 100000.0f, 0.0f));
    up.renderer.drawWorld(*area, 0);
    EXPECT_TRUE(up.renderer.visibleBlocks().empty());
    EXPECT_EQ(up.gl.triangleCount(), 24u * 96);

    // An area never read: no bounds, no cells, nothing out of its blocks.
    const auto empty = std::make_unique<HXArea>();
    World down("[Game]\n");
    down.renderer.drawWorld(*empty, 0);
    EXPECT_TRUE(down.renderer.visibleBlocks().empty());
    EXPECT_EQ(down.gl.triangleCount(), 24u * 96);
    // A level the area does not have.
    down.renderer.drawWorld(*area, 3);
    EXPECT_TRUE(down.renderer.visibleBlocks().empty());
    EXPECT_TRUE(down.gl.errors.empty());
}

TEST(SceneRendererWorld, LocalTerrainDrawsTheNineBlocksAroundTheCamera)
{
    const auto area = TerrainFixture::area([](int, int, int, int) {
        TerrainFixture::VertexLook look;
        look.textureA = 1;
        return look;
    });
    const struct {
        Vector3 eye;
        size_t cells;
    } cases[] = {
        // Over block 170 (column 8, row 9): nine blocks, all with their seams.
        {Vector3(-5000.0f, 500.0f, 5000.0f), 9u * 400},
        // Beyond the south edge (row 18): only row 17's three blocks, which
        // have east seams and no south seams.
        {Vector3(5000.0f, 500.0f, 190000.0f), 3u * 380},
        // Far away: none.
        {Vector3(1e7f, 500.0f, 1e7f), 0},
    };
    for (const auto& c : cases) {
        World world("[Game]\n", c.eye, c.eye + Vector3(0.0f, 0.0f, -100.0f));
        world.gl.frontFace(Winding::Clockwise);
        world.renderer.drawLocalTerrain(*area);
        // The sky, then one flat batch of level-0 cells, nothing queued.
        ASSERT_EQ(world.gl.batches.size(), 25u);
        EXPECT_EQ(world.gl.batches[24].vertices.size(), 6 * c.cells);
        EXPECT_EQ(world.renderer.terrain.queuedCount(), 0u);
        EXPECT_TRUE(world.renderer.texturesEnabled);
        // Drawn with the winding found at the call.
        EXPECT_EQ(world.gl.batches[24].state.frontFace, Winding::Clockwise);
        EXPECT_TRUE(world.gl.state.cullFace);
        EXPECT_EQ(world.gl.state.depthFunc, CompareFunc::Less);
        EXPECT_FALSE(world.gl.state.texture2D);
    }
}

TEST(SceneRendererWorld, NothingBeforeInit)
{
    const auto area = TerrainFixture::area();
    RecordingEmitter gl;
    SceneRenderer renderer;
    renderer.setEmitter(&gl);
    renderer.drawWorld(*area, 0);
    renderer.drawLocalTerrain(*area);
    renderer.drawSky(12, 48);
    renderer.drawClouds(*area);
    EXPECT_TRUE(gl.log.empty());
}
