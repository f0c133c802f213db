#include <gtest/gtest.h>

#include <GL/gl.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"
#include "support/GlWindow.h"
#include "support/ObjectWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// An aircraft drawn for real: its model with the stores under it, and the
// smoke of its wreck, checked on the window's pixels.

namespace {

constexpr int kSide = 200;
constexpr uint8_t kBodyColour = 40;
constexpr uint8_t kStoreColour = 41;
// Pixels per metre at distance d, for a 45 degree view kSide wide.
double pixelsPerMetre(double d) { return kSide / 2.0 / (d * std::tan(22.5 * 3.14159265358979 / 180.0)); }

std::unique_ptr<HXEntity> cube(uint8_t colour)
{
    const auto bytes = vftest::objfile::realFile(vftest::objfile::polyAppr(vftest::objfile::cubePoly(colour)));
    auto e = std::make_unique<HXEntity>();
    e->parse(bytes.data(), bytes.size(), "CUBE");
    return e;
}

struct PlaneScene {
    vftest::GlWindow window{kSide, kSide};
    SceneRenderer* renderer = SceneRenderer::instance();
    std::unique_ptr<HXEntity> body = cube(kBodyColour);
    std::unique_ptr<HXEntity> store = cube(kStoreColour);
    MissionPart part;
    std::unique_ptr<TKJetpPlane> plane;

    ~PlaneScene()
    {
        plane.reset();
        EventBus::instance()->clear();
    }

    bool ready(const Vector3& at)
    {
        if (!window.ok()) return false;
        renderer->init(kSide, kSide);
        renderer->camera.setPosition(Vector3());
        renderer->setLightPosition(0.0f, 0.0f, 0.0f);
        uint8_t* palette = renderer->palette();
        const uint8_t green[4] = {0, 200, 0, 255};
        const uint8_t red[4] = {220, 0, 0, 255};
        std::copy(green, green + 4, palette + kBodyColour * 4);
        std::copy(red, red + 4, palette + kStoreColour * 4);
        part.entity = body.get();
        plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, at);
        plane->missionPart = &part;
        renderer->setupView(kSide, kSide, 0.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
};

bool isRed(const vftest::Image::Pixel& p) { return p[0] > 60 && p[1] < 20 && p[2] < 20; }
bool isGreen(const vftest::Image::Pixel& p) { return p[1] > 60 && p[0] < 20 && p[2] < 20; }

} // namespace

// A hardpoint 4 m under the body holds its stores 5 m below the body's
// centre (the pattern's first place is one more metre down).
TEST(PlaneDrawingGl, StoresHangUnderTheAircraft)
{
    PlaneScene scene;
    ASSERT_TRUE(scene.ready({0.0f, 0.0f, -30.0f})) << scene.window.error();
    scene.plane->hardpoints[2] = std::make_unique<LoadedHardpoint>();
    LoadedHardpoint& station = *scene.plane->hardpoints[2];
    station.kind = 1;
    station.rounds = 1;
    station.weapon = scene.store.get();
    station.offset = {0.0f, -1000.0f, 0.0f};
    scene.plane->render();
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "plane_with_store");

    const int below = static_cast<int>(std::lround(100 + 5.0 * pixelsPerMetre(30.0)));
    EXPECT_TRUE(isGreen(image.at(100, 100))) << vftest::describe(image.at(100, 100));
    EXPECT_TRUE(isRed(image.at(100, below))) << vftest::describe(image.at(100, below));
    EXPECT_TRUE(vftest::black(image.at(100, (100 + below) / 2 + 1))) << "a gap between body and store";

    // Without stores nothing hangs there.
    station.rounds = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.plane->render();
    const vftest::Image bare = scene.window.readBack();
    EXPECT_TRUE(isGreen(bare.at(100, 100)));
    EXPECT_TRUE(vftest::black(bare.at(100, below))) << vftest::describe(bare.at(100, below));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The wreck's trail: the five newest points show nothing, the others a puff
// of their stage's smoke type, fainter the older they are.
TEST(PlaneDrawingGl, AWreckTrailsFadingSmoke)
{
    PlaneScene scene;
    constexpr float kDepth = 300.0f;
    constexpr float kSpacing = 12.0f;
    ASSERT_TRUE(scene.ready({0.0f, 0.0f, -kDepth})) << scene.window.error();
    TKJetpPlane& plane = *scene.plane;
    // Five smoke types, one solid 4 x 4 frame each, coloured apart.
    const std::array<std::array<uint8_t, 3>, 5> colours = {
        {{250, 250, 250}, {250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}}};
    SmokeTextureSet& smoke = *plane.smokeTextures;
    smoke.shapeSetTextures.clear();
    for (const auto& c : colours) {
        auto t = std::make_unique<GlTexture>();
        t->width = 4;
        t->height = 4;
        for (int i = 0; i < 16; ++i) t->pixels.insert(t->pixels.end(), {c[0], c[1], c[2], 255});
        smoke.shapeSetTextures.push_back({t.get()});
        smoke.allTextures.push_back(std::move(t));
    }
    // The plane flew from right to left: the newest point on the left.
    scene.part.alive = false;
    for (int i = 14; i >= 0; --i) {
        plane.position = {-84.0f + kSpacing * static_cast<float>(i), 0.0f, -kDepth};
        plane.recordSmokeTrail();
    }
    ASSERT_EQ(plane.smokeTrail.size(), 15u);
    plane.position = {-200.0f, 0.0f, -kDepth};  // the wreck itself out of view
    plane.ticksPerSecond = 30;
    plane.render();
    const vftest::Image image = scene.window.readBack();
    vftest::saveScreenshot(image, "wreck_smoke");

    const int sets[] = {0, 1, 3, 2, 4, 2, 2, 4, 2, 4};
    for (int c = 0; c < 15; ++c) {
        const Vector3& p = plane.smokeTrail[static_cast<size_t>(c)];
        const int x = static_cast<int>(std::lround(100 + p.x * pixelsPerMetre(kDepth)));
        const vftest::Image::Pixel seen = image.at(x, 100);
        if (c < 5) {
            EXPECT_TRUE(vftest::black(seen)) << c << " " << vftest::describe(seen);
            continue;
        }
        const float fade = static_cast<float>(15 - c) / 10.0f;
        const auto& colour = colours[static_cast<size_t>(sets[c - 5])];
        // The oldest puff's tenth sits on the edge of the alpha test.
        if (c == 14) continue;
        EXPECT_TRUE(vftest::near(seen, static_cast<int>(colour[0] * fade), static_cast<int>(colour[1] * fade),
                                 static_cast<int>(colour[2] * fade), 6))
            << c << " " << vftest::describe(seen);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
