// The 3D cockpit's panels over the synthetic data set's flight: the cockpit
// model around the eye and the cockpit display's instruments on its panel
// quads, each a texture of the instrument's surface through the cockpit
// palette, for both kinds of cockpit; and the same pass on a real frame.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/EventBus.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "game/GameHooks.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "platform/Clock.h"
#include "render/SceneRenderer.h"
#include "engine/Timer.h"
#include "support/GlWindow.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"
#include "support/StopRecordingEngine.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantorCockpitPanels_gltest {

using namespace vftest;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

using Quad = std::array<Vector3, 4>;

class CockpitPanelsGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        Clock::setManual(true);
        GameHooks::install();
        auto stopper = std::make_unique<StopRecordingEngine>();
        GameEngine::setCurrent(std::move(stopper));
        mountSyntheticDataSet(dir / "assets");
        setUpFlightDrawing(kWidth, kHeight);
        flight = std::make_unique<TKVantor>();
        const std::string log = startSyntheticFlight(*flight);
        ASSERT_NE(flight->mission, nullptr);
        ASSERT_TRUE(flight->mission->isPlayable()) << log;
        ASSERT_NE(flight->cockpit, nullptr);
        ASSERT_NE(flight->cockpit->cockpit, nullptr) << "the synthetic aircraft has a cockpit";
        for (int frame = 0; frame < 3; ++frame) {
            Timer::instance()->tick();
            flight->runFrame();
        }
        // The 3D cockpit view, as its key chooses it; the start camera's
        // program has had its say.
        flight->cameraMode = TKVantor::kCockpit3dView;
        flight->cockpit->cockpit3d = true;
        if (const TKCameraDirector* director = flight->mission->cameraDirector.get())
            flight->lastViewId = director->viewId();
    }
    void TearDown() override
    {
        SceneRenderer::instance()->setEmitter(nullptr);
        flight.reset();
    }

    // The textured quads of a recorded pass with their textures, in order.
    struct Panel {
        Quad corners;
        const RecordingEmitter::CreatedTexture* texture = nullptr;
    };
    std::vector<Panel> panels(const RecordingEmitter& gl) const
    {
        std::vector<Panel> found;
        for (const RecordedBatch& batch : gl.batches) {
            if (batch.primitive != Primitive::Quads || !batch.state.texture2D || batch.vertices.size() != 4) continue;
            Panel panel;
            for (size_t k = 0; k < 4; ++k)
                panel.corners[k] = Vector3(batch.vertices[k].x, batch.vertices[k].y, batch.vertices[k].z);
            for (const auto& texture : gl.textures)
                if (texture.name == batch.state.boundTexture) panel.texture = &texture;
            found.push_back(panel);
        }
        return found;
    }
    // The RGBA texels an 8-bit surface gives through the cockpit palette.
    std::vector<uint8_t> texels(const IndexedSurface& surface) const
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < surface.width() * surface.height(); ++i) {
            const uint8_t* c = flight->cockpit->palette + surface.pixels()[i] * 4;
            rgba.insert(rgba.end(), c, c + 4);
        }
        return rgba;
    }
    static void expectCorners(const Panel& panel, const Quad& corners, const char* what)
    {
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(panel.corners[k].x, corners[k].x) << what << " corner " << k;
            EXPECT_FLOAT_EQ(panel.corners[k].y, corners[k].y) << what << " corner " << k;
            EXPECT_FLOAT_EQ(panel.corners[k].z, corners[k].z) << what << " corner " << k;
        }
    }

    GlWindow window{kWidth, kHeight};
    TempDir dir;
    std::unique_ptr<TKVantor> flight;
};

TEST_F(CockpitPanelsGl, F16PanelsCarryTheInstrumentsAtTheirPlaces)
{
    CockpitDisplay& cockpit = *flight->cockpit;
    ASSERT_TRUE(cockpit.f16Layout);
    cockpit.damagePageOn = true;
    cockpit.radarRangeStep = 3;
    RecordingEmitter gl;
    SceneRenderer::instance()->setEmitter(&gl);
    flight->renderF16CockpitPanels();
    EXPECT_TRUE(gl.errors.empty()) << gl.errors.front();

    const std::vector<Panel> shown = panels(gl);
    // HUD, left and right MFD, radar scope, target designator, altimeter,
    // airspeed; no radio message queued and no mouse flight.
    ASSERT_EQ(shown.size(), 7u);
    expectCorners(shown[0], {{{5.8f, 2.0f, -1.22f}, {5.8f, 2.0f, 1.35f}, {6.0f, -0.8f, 1.35f}, {6.0f, -0.8f, -1.22f}}},
                  "HUD");
    expectCorners(shown[1], {{{6.2f, -2.5f, -3.0f}, {6.2f, -2.5f, -1.15f}, {6.1f, -4.4f, -1.15f}, {6.1f, -4.4f, -3.0f}}},
                  "left MFD");
    expectCorners(shown[2], {{{6.2f, -2.5f, 1.15f}, {6.2f, -2.5f, 3.0f}, {6.1f, -4.4f, 3.0f}, {6.1f, -4.4f, 1.15f}}},
                  "right MFD");
    expectCorners(shown[3],
                  {{{6.2f, -1.38f, -2.1f}, {6.2f, -1.38f, -1.15f}, {6.1f, -2.45f, -1.15f}, {6.1f, -2.45f, -2.1f}}},
                  "radar scope");
    expectCorners(shown[5],
                  {{{6.1f, -3.15f, 0.02f}, {6.1f, -3.15f, 0.9f}, {5.7f, -3.92f, 0.9f}, {5.7f, -3.92f, 0.02f}}},
                  "altimeter");
    expectCorners(shown[6],
                  {{{6.1f, -3.15f, -0.9f}, {6.1f, -3.15f, -0.02f}, {5.7f, -3.92f, -0.02f}, {5.7f, -3.92f, -0.9f}}},
                  "airspeed");

    // Each panel's texture is its surface through the cockpit palette: the
    // damage page on the left, the radar page on the right.
    const std::pair<const IndexedSurface*, size_t> surfaces[] = {
        {cockpit.hudSurface.get(), 0},      {cockpit.leftMfdSurface.get(), 1}, {cockpit.rightMfdSurface.get(), 2},
        {cockpit.scopeSurface.get(), 3},    {cockpit.overlaySurface.get(), 4}, {cockpit.altimeterSurface.get(), 5},
        {cockpit.airspeedSurface.get(), 6},
    };
    for (const auto& [surface, index] : surfaces) {
        ASSERT_NE(surface, nullptr) << index;
        ASSERT_NE(shown[index].texture, nullptr) << index;
        EXPECT_EQ(shown[index].texture->width, static_cast<uint64_t>(surface->width())) << index;
        EXPECT_EQ(shown[index].texture->rgba, texels(*surface)) << index;
    }
    IndexedSurface damage(CockpitDisplay::kMfdWidth, CockpitDisplay::kMfdHeight);
    damage.fill(0);
    cockpit.drawDamagePage({0, 0}, &damage);
    EXPECT_EQ(shown[1].texture->rgba, texels(damage)) << "the damage page before the weapons page";
    IndexedSurface radar(CockpitDisplay::kMfdWidth, CockpitDisplay::kMfdHeight);
    radar.fill(0);
    cockpit.drawRadarPage({0, 0}, 60000.0f, cockpit.radarMode, &radar);
    EXPECT_EQ(shown[2].texture->rgba, texels(radar)) << "range step 3 is 60 km";
    EXPECT_EQ(cockpit.view, 0) << "the view is put back after the large HUD";

    // The designator floats 8 ahead of the eye, 1.5 below its axis.
    const Camera& camera = *flight->camera;
    const Vector3 middle = (shown[4].corners[0] + shown[4].corners[2]) * 0.5f;
    const Vector3 expected = camera.forward() * 8.0f - camera.up() * 1.5f;
    EXPECT_NEAR(middle.x, expected.x, 1e-4f);
    EXPECT_NEAR(middle.y, expected.y, 1e-4f);
    EXPECT_NEAR(middle.z, expected.z, 1e-4f);
    EXPECT_NEAR((shown[4].corners[1] - shown[4].corners[0]).length(), 9.84f, 1e-4f);
    EXPECT_NEAR((shown[4].corners[2] - shown[4].corners[1]).length(), 6.44f, 1e-4f);

    // A radio message and mouse flight add their panels; the radio page
    // takes the right MFD's place of the radar.
    flight->mission->radioMessages.push_back(std::make_unique<RadioMessage>(RadioMessage{"Duke: bogey", nullptr}));
    flight->mouseFlight = true;
    cockpit.commPageOn = true;
    gl.clearRecording();
    gl.textures.clear();
    flight->renderF16CockpitPanels();
    const std::vector<Panel> more = panels(gl);
    ASSERT_EQ(more.size(), 9u);
    expectCorners(more[7], {{{6.1f, -0.95f, -1.9f}, {6.1f, -0.95f, 2.02f}, {6.1f, -1.1f, 2.02f}, {6.1f, -1.1f, -1.9f}}},
                  "radio message");
    expectCorners(more[8],
                  {{{6.05f, -1.1f, -1.0f}, {6.05f, -1.1f, 1.0f}, {6.05f, -2.1f, 1.0f}, {6.05f, -2.1f, -1.0f}}},
                  "mouse flight");
    IndexedSurface comm(CockpitDisplay::kMfdWidth, CockpitDisplay::kMfdHeight);
    comm.fill(0);
    cockpit.drawCommPage({0, 0}, cockpit.commStep, &comm);
    EXPECT_EQ(more[2].texture->rgba, texels(comm));
    EXPECT_EQ(more[8].texture->rgba, texels(*flight->panelSurface));
    EXPECT_EQ(flight->panelSurface->pixels()[100 * 320 + 50], CockpitDisplay::kHudColour) << "the cross";
}

TEST_F(CockpitPanelsGl, F22PanelsAndAStereoEye)
{
    CockpitDisplay& cockpit = *flight->cockpit;
    cockpit.f16Layout = false;
    RecordingEmitter gl;
    SceneRenderer::instance()->setEmitter(&gl);
    flight->renderF22CockpitPanels();
    std::vector<Panel> shown = panels(gl);
    ASSERT_EQ(shown.size(), 5u) << "no dials in the F-22";
    expectCorners(shown[1],
                  {{{8.2f, -2.95f, -3.3f}, {8.2f, -2.95f, -1.35f}, {8.1f, -5.0f, -1.35f}, {8.1f, -5.0f, -3.3f}}},
                  "left MFD");
    expectCorners(shown[2],
                  {{{8.2f, -2.95f, 1.35f}, {8.2f, -2.95f, 3.3f}, {8.1f, -5.0f, 3.3f}, {8.1f, -5.0f, 1.35f}}},
                  "right MFD");
    expectCorners(shown[3],
                  {{{5.8f, -0.95f, -0.54f}, {5.8f, -0.95f, 0.64f}, {5.8f, -1.835f, 0.64f}, {5.8f, -1.835f, -0.54f}}},
                  "radar scope");

    // In a headset's eye the designator is left out.
    Camera& camera = *flight->camera;
    camera.setOverrideMatrices(camera.projectionMatrix(), camera.viewMatrix());
    gl.clearRecording();
    flight->renderF22CockpitPanels();
    camera.clearOverrideMatrices();
    shown = panels(gl);
    EXPECT_EQ(shown.size(), 4u);

    // Without a cockpit nothing is drawn at all.
    auto saved = std::move(cockpit.cockpit);
    gl.clearRecording();
    flight->renderF16CockpitPanels();
    EXPECT_TRUE(gl.batches.empty());
    cockpit.cockpit = std::move(saved);
}

// The flight's own frames in the 3D cockpit view, held still: the same
// frame without the cockpit's data shows the world alone, with it the
// panels cover part of the view.
TEST_F(CockpitPanelsGl, FlightFramesInThe3DCockpitShowThePanels)
{
    flight->paused = true;
    flight->cockpit->weaponsPageOn = true;
    auto data = std::move(flight->cockpit->cockpit);
    flight->runFrame();
    const Image world = window.readBack();
    flight->cockpit->cockpit = std::move(data);
    flight->runFrame();
    const Image withPanels = window.readBack();
    EXPECT_EQ(flight->cameraMode, TKVantor::kCockpit3dView);
    saveScreenshot(withPanels, "cockpit-3d-panels");
    int changed = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) changed += describe(world.at(x, y)) != describe(withPanels.at(x, y));
    EXPECT_GT(changed, (kWidth / 2) * (kHeight / 2) / 50) << "the panels cover more than 2% of the view";
    EXPECT_LT(changed, (kWidth / 2) * (kHeight / 2) / 2) << "and the world shows around them";

    // The head-look and padlock views are 3D cockpit views as well.
    for (const uint8_t mode : {TKVantor::kPadlockView, TKVantor::kHeadLookView}) {
        flight->cameraMode = mode;
        flight->runFrame();
        const Image view = window.readBack();
        int differs = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2) differs += describe(world.at(x, y)) != describe(view.at(x, y));
        EXPECT_GT(differs, (kWidth / 2) * (kHeight / 2) / 50) << int(mode);
    }
}

} // namespace

}  // namespace TKVantorCockpitPanels_gltest
