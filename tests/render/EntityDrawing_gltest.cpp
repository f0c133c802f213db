#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "data/AssetManager.h"
#include "data/TreArchive.h"
#include "formats/HXEntity.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"
#include "support/FreshRenderer.h"
#include "support/GlState.h"
#include "support/GlWindow.h"
#include "support/RecordingEmitter.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace EntityDrawing_gltest {

// Objects drawn for real: the cube of the synthetic data set seen by a known
// camera, lit from the camera and from the side, and additive faces.

namespace {

constexpr int kSide = 200;

// The synthetic data set mounted, the renderer initialised on a window of
// kSide x kSide with its palette, and the cube read from the data set.
struct CubeScene {
    vftest::FreshRenderer fresh;
    vftest::TempDir dir;
    vftest::GlWindow window{kSide, kSide};
    SceneRenderer* renderer = SceneRenderer::instance();
    HXEntity cube;

    bool ready()
    {
        if (!window.ok()) return false;
        vftest::writeSyntheticDataSet(dir / "assets");
        AssetManager* assets = AssetManager::instance();
        assets->setBaseFolder((dir / "assets").string());
        assets->loadTreArchives({"BIGTRE.TRE"});
        const TreEntry* entry = assets->getEntryByName("..\\..\\DATA\\OBJECTS\\CUBE.IFF");
        if (!entry) return false;
        cube.parse(entry->data, entry->size, "..\\..\\DATA\\OBJECTS\\CUBE.IFF");
        renderer->init(kSide, kSide);
        // The camera 6 m in front of the cube's centre, looking down -z at
        // its +z face, 5 m away.
        renderer->camera.setPosition(Vector3(0.0f, 0.0f, 6.0f));
        renderer->setupView(kSide, kSide, 0.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }

    // The palette entry's colour scaled by s.
    vftest::Image::Pixel entry(int index, float s = 1.0f) const
    {
        const uint8_t* e = renderer->palette() + index * 4;
        return {static_cast<uint8_t>(std::lround(e[0] * s)), static_cast<uint8_t>(std::lround(e[1] * s)),
                static_cast<uint8_t>(std::lround(e[2] * s)), 255};
    }
};

bool nearPixel(const vftest::Image::Pixel& p, const vftest::Image::Pixel& q, int tolerance)
{
    return vftest::near(p, q[0], q[1], q[2], tolerance);
}

using vftest::black;

} // namespace

TEST(EntityDrawingGl, CubeCoversItsProjectedSquareInItsColour)
{
    CubeScene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    // The light at the camera: every corner of the near face gets n . l of
    // at least 0.96, so with the ambient 0.4 the face shows its full colour.
    scene.renderer->setLightPosition(0.0f, 0.0f, 6.0f);
    scene.renderer->drawEntity(&scene.cube, 0);
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "entity_cube");

    const vftest::Image::Pixel colour = scene.entry(vftest::kSyntheticCubeColour);
    ASSERT_FALSE(black(colour));
    // The near face, 5 m away with half-side 1, spans 1 / (5 tan 22.5) of
    // the half view: 48.3 pixels each way from the centre.
    const double half = 100.0 / (5.0 * std::tan(22.5 * 3.14159265358979 / 180.0));
    int covered = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const vftest::Image::Pixel p = image.at(x, y);
            const double dx = std::fabs(x + 0.5 - 100.0), dy = std::fabs(y + 0.5 - 100.0);
            if (dx < half - 1.5 && dy < half - 1.5) {
                EXPECT_TRUE(nearPixel(p, colour, 2)) << x << "," << y << " " << vftest::describe(p);
            } else if (dx > half + 1.5 || dy > half + 1.5) {
                EXPECT_TRUE(black(p)) << x << "," << y << " " << vftest::describe(p);
            }
            covered += !black(p);
        }
    }
    EXPECT_NEAR(covered, (2 * half) * (2 * half), 4 * 2 * half);
    // What the draw leaves: depth test off, clockwise front faces.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(EntityDrawingGl, TurnedCubeShowsALitAndAnUnlitFace)
{
    CubeScene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    // Turned 45 degrees about y: its +z face looks right-front, its -x face
    // left-front. The light far off to the right lights the first and
    // leaves the second with the ambient 0.4.
    scene.renderer->setLightPosition(10000.0f, 0.0f, 6.0f);
    scene.renderer->drawEntityPlaced(&scene.cube, 0, Vector3(), Vector3(45.0f, 0.0f, 0.0f));
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "entity_turned_cube");
    const vftest::Image::Pixel left = image.at(80, 100);
    const vftest::Image::Pixel right = image.at(120, 100);
    EXPECT_TRUE(nearPixel(right, scene.entry(vftest::kSyntheticCubeColour), 2)) << vftest::describe(right);
    EXPECT_TRUE(nearPixel(left, scene.entry(vftest::kSyntheticCubeColour, 0.4f), 3)) << vftest::describe(left);
    // Its corners now reach sqrt 2 farther out than the square's edge.
    EXPECT_FALSE(black(image.at(100 - 55, 100)));
    EXPECT_FALSE(black(image.at(100 + 55, 100)));
}

TEST(EntityDrawingGl, AdditiveFacesAddTheirColourUnlessTheirAlphaIsZero)
{
    CubeScene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    scene.renderer->setLightPosition(0.0f, 0.0f, 6.0f);
    uint8_t* palette = scene.renderer->palette();
    const uint8_t grey[4] = {100, 100, 100, 255};
    const uint8_t hidden[4] = {200, 0, 0, 0};
    std::copy(grey, grey + 4, palette + 90 * 4);
    std::copy(hidden, hidden + 4, palette + 91 * 4);
    // Two additive triangles side by side at z = 0, facing the camera: the
    // left of entry 90 (stored 91), the right of entry 91 (stored 92).
    HXEntity glow;
    glow.vertices = {Vector3(-2, -1, 0), Vector3(-0.2f, -1, 0), Vector3(-1, 1, 0),
                     Vector3(0.2f, -1, 0), Vector3(2, -1, 0), Vector3(1, 1, 0)};
    EntityTriangle t;
    t.style = 2;
    t.colour = 91;
    t.vertices[0] = 1;
    t.vertices[1] = 0;
    t.vertices[2] = 2;
    glow.triangles.push_back(t);
    t.colour = 92;
    t.vertices[0] = 4;
    t.vertices[1] = 3;
    t.vertices[2] = 5;
    glow.triangles.push_back(t);
    glow.detailLevels.push_back(DetailLevel{0, 2, {0, 1}});
    // A background of dark blue for the faces to add to.
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.renderer->drawEntity(&glow, 0);
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "entity_additive");
    // 1 m at 6 m: the triangles' centroids at about x = 100 -+ 1 / (6 tan 22.5) x 100.
    const int offset = static_cast<int>(100.0 / (6.0 * std::tan(22.5 * 3.14159265358979 / 180.0)));
    const vftest::Image::Pixel lit = image.at(100 - offset, 104);
    const vftest::Image::Pixel clear = image.at(100 + offset, 104);
    EXPECT_TRUE(vftest::near(lit, 100, 100, 164, 3)) << vftest::describe(lit);
    EXPECT_TRUE(vftest::near(clear, 0, 0, 64, 2)) << vftest::describe(clear);
}

TEST(EntityDrawingGl, StateLeftAgreesWithTheRecording)
{
    // The same draw through the GL and through a recorder leaves the same
    // state: what the headless tests check is what the GL holds.
    CubeScene scene;
    ASSERT_TRUE(scene.ready()) << scene.window.error();
    vftest::RecordingEmitter recorder;
    SceneRenderer recorded;
    recorded.setEmitter(&recorder);
    recorded.init(kSide, kSide);
    recorded.camera.setPosition(Vector3(0.0f, 0.0f, 6.0f));
    recorded.setupView(kSide, kSide, 0.0f);
    recorder.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (SceneRenderer* r : {scene.renderer, &recorded}) {
        r->drawEntity(&scene.cube, 0);
        r->drawAircraft(&scene.cube, Vector3(0, 0, -3), Vector3(0.3f, 0.2f, 0.1f), 0, 0, {});
    }
    EXPECT_EQ(vftest::stateDifferences(vftest::currentGlState(), recorder.state), "");
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace EntityDrawing_gltest
