// A flight on the VR screen over the test OpenXR runtime: the flight's own
// frames draw the world once per eye, each from its own eye, and the headset
// gets both images.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "engine/GameEngine.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "game/GameHooks.h"
#include "mission/TKMission.h"
#include "platform/Clock.h"
#include "render/SceneRenderer.h"
#include "support/GlWindow.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/StopRecordingEngine.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"
#include "support/XrTestRuntime.h"
#include "vr/VRScreen.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// The size set for both views in SetUp, so each eye image holds 160*120 = 19200 pixels.
constexpr int kEyeWidth = 160;
constexpr int kEyeHeight = 120;

class StereoFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps any SDL_AUDIODRIVER already set in the environment. The dummy
        // driver lets SDL start without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Everything after this depends on the test runtime having loaded; error() carries the
        // reason it did not.
        ASSERT_TRUE(runtime.ok()) << runtime.error();
        vfxrt::Scenario& scenario = runtime.scenario();
        // Both eyes get the same recommended size; Scenario::view caps the maximum at 4096 and
        // asks for one sample.
        scenario.views = {vfxrt::Scenario::view(kEyeWidth, kEyeHeight), vfxrt::Scenario::view(kEyeWidth, kEyeHeight)};
        // Both eyes see alike but for where they are.
        scenario.eyeFovs[0] = scenario.eyeFovs[1] = XrFovf{-0.7f, 0.7f, 0.6f, -0.6f};
        // Half-offset 0 puts both eyes at (0, 1.6, 0), so every test starts with the eyes in one
        // place.
        setEyeOffset(0.0f);

        // Collects what init prints, so it is shown only if one of the two asserts below fails.
        OutputCapture capture;
        screen.init(320, 240, true);
        capture.stop();
        ASSERT_NE(screen.glContext(), nullptr) << capture.out();
        ASSERT_NE(screen.session(), XR_NULL_HANDLE) << capture.out();
        redirectOffScreen(screen.window());
        // With no ini filename, ImGui neither reads nor writes a settings file.
        ImGui::GetIO().IniFilename = nullptr;

        Clock::setManual(true);
        GameHooks::install();
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        mountSyntheticDataSet(dir / "assets");
        setUpFlightDrawing(320, 240);
        flight = std::make_unique<TKVantor>();
        // The VR screen is attached before the flight starts.
        flight->screen = &screen;
        startSyntheticFlight(*flight);
        ASSERT_NE(flight->playerPlane, nullptr);
        // Warm-up frames, which also give eyes() a recorded frame to read. It calls frames.back(),
        // which requires at least one recorded frame.
        frames(3);
    }

    // Releases the flight explicitly, ahead of the member destructors that tear down the screen
    // and runtime.
    void TearDown() override { flight.reset(); }

    // x is half the eye separation: the eyes sit at -x and +x, so 2.0 puts them 4 m apart. It
    // edits the scenario, so only later frames see the change.
    void setEyeOffset(float x)
    {
        runtime.scenario().eyePoses[0].position = {-x, 1.6f, 0.0f};
        runtime.scenario().eyePoses[1].position = {x, 1.6f, 0.0f};
    }

    // Each frame advances the timer, runs one flight frame, then presents to the headset. The
    // capture is scoped to the iteration, so present's output is swallowed.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Timer::instance()->tick();
            flight->runFrame();
            OutputCapture quiet;
            screen.present();
        }
    }

    // The two eye images of the last frame the headset got.
    std::vector<vfxrt::ImageCopy> eyes()
    {
        // Comes back empty when the last frame has no layers or its first layer is not a
        // projection layer.
        std::vector<vfxrt::ImageCopy> images;
        const vfxrt::FrameRecord& frame = runtime.state().frames.back();
        if (frame.layers.empty() || frame.layers[0].type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return images;
        // The images are copied out, one per projection view in the order the views were
        // submitted.
        for (const vfxrt::ProjectionViewRecord& view : frame.layers[0].views) images.push_back(view.image);
        return images;
    }

    // Counts pixels whose summed absolute R, G and B difference exceeds 30; alpha is ignored. For
    // example, (100,150,200) against (110,160,215) sums to 35 and counts. Only a's size is walked,
    // so b must be at least as large; the test checks that the rgba sizes are equal first.
    static int differingPixels(const vfxrt::ImageCopy& a, const vfxrt::ImageCopy& b)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const uint8_t* p = a.at(x, y);
                const uint8_t* q = b.at(x, y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++count;
            }
        return count;
    }

    // Members are built in declaration order and destroyed in reverse, so the runtime exists
    // before the screen and outlives it.
    XrTestRuntime runtime;
    VRScreen screen;
    TempDir dir;
    std::unique_ptr<TKVantor> flight;
};

TEST_F(StereoFlight, EachEyeSeesTheFlightFromItsOwnPlace)
{
    ASSERT_EQ(screen.viewCount(), 2);
    flight->cameraMode = TKVantor::kChaseView;
    // With the world frozen, any difference between the two images can only come from the eye
    // poses.
    flight->paused = true;  // the same world in every frame
    frames(2);
    std::vector<vfxrt::ImageCopy> same = eyes();
    ASSERT_EQ(same.size(), 2u) << "a projection layer of two eyes";
    ASSERT_EQ(same[0].width, kEyeWidth);
    ASSERT_EQ(same[0].rgba.size(), same[1].rgba.size());
    // Eyes at one place see one picture: sky above, ground below.
    EXPECT_EQ(differingPixels(same[0], same[1]), 0);
    // at() counts rows from the bottom, so row 115 is near the top and row 5 near the bottom, both
    // in column 80, the centre.
    const uint8_t* top = same[0].at(kEyeWidth / 2, kEyeHeight - 5);  // bottom row first
    const uint8_t* bottom = same[0].at(kEyeWidth / 2, 5);
    EXPECT_GT(top[2], top[0]) << "blue sky at the top";
    // Red and blue together must change by more than 60 between the top and bottom sample points.
    EXPECT_GT(std::abs(top[0] - bottom[0]) + std::abs(top[2] - bottom[2]), 60) << "ground below";
    EXPECT_TRUE(flight->cockpit->cockpit3d) << "the eyes are given the 3D cockpit";

    // Four metres apart, the near plane and ground shift between the eyes.
    setEyeOffset(2.0f);
    // Only the last of the two frames rendered at the new offset is inspected.
    frames(2);
    std::vector<vfxrt::ImageCopy> apart = eyes();
    ASSERT_EQ(apart.size(), 2u);
    // More than 100 of the 19200 pixels must differ once the eyes are apart.
    EXPECT_GT(differingPixels(apart[0], apart[1]), 100);
    // Each eye moved 2 m from the centre, so neither image may match the centred picture.
    EXPECT_GT(differingPixels(apart[0], same[0]), 0);
    EXPECT_GT(differingPixels(apart[1], same[1]), 0);
}

TEST_F(StereoFlight, ExplosionsMoveOncePerFrameNotOncePerEye)
{
    HXEntity boom;
    for (int f = 0; f < 3; ++f) {
        // Each animation frame is a white 2x2 texture: 2*2 pixels of 4 bytes, 16 bytes all 255.
        auto texture = std::make_unique<GlTexture>();
        texture->width = texture->height = 2;
        texture->pixels.assign(16, 255);
        boom.animationFrames.push_back(std::move(texture));
    }
    flight->mission->addExplosion(&boom, flight->playerPlane->position);
    // Four frames, each rendered for two eyes.
    frames(4);
    ASSERT_EQ(flight->mission->explosions.size(), 1u);
    // Four ticks means the explosion advanced once per frame; advancing once per eye would give 8.
    EXPECT_EQ(flight->mission->explosions.front()->ticks, 4);
    // The explosions are cleared while boom, whose address went to addExplosion, is still in
    // scope.
    flight->mission->explosions.clear();
}

} // namespace
