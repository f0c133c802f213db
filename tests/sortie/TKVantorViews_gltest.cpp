// The flight's picture in each camera mode, drawn for real over the synthetic
// data set by the flight's own frames.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "game/GameHooks.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "platform/Clock.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"
#include "support/GlWindow.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/StopRecordingEngine.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"
#include "support/CountingEmitter.h"
#include "support/RecordingEmitter.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantorViews_gltest {

using namespace vftest;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class FlightViews : public ::testing::Test {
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
        startSyntheticFlight(*flight);
        ASSERT_NE(flight->mission, nullptr);
        ASSERT_TRUE(flight->mission->isPlayable());
        ASSERT_NE(flight->playerPlane, nullptr);
        // Out of the opening camera, flying level.
        run(3);
    }

    void TearDown() override
    {
        flight.reset();
        // The renderer is the process's: what this flight made in it (the
        // target view's texture) goes while its window is still here.
        SceneRenderer::destroyInstance();
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            Timer::instance()->tick();
            flight->runFrame();
        }
    }

    Image picture(const std::string& name)
    {
        Timer::instance()->tick();
        flight->runFrame();
        glFinish();
        Image image = window.readBack();
        saveScreenshot(image, name);
        return image;
    }

    // Where the centre of the camera's view lands in the window: the
    // desktop picture is shifted up to leave room for the cockpit.
    static int centreRow() { return kHeight / 2 - static_cast<int>(0.45f * kHeight / 2.0f); }

    // How many pixels of a square of half-side `r` around (x, y) differ
    // between the two pictures by more than a little.
    static int differing(const Image& a, const Image& b, int x, int y, int r)
    {
        int count = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                const Image::Pixel p = a.at(i, j);
                const Image::Pixel q = b.at(i, j);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++count;
            }
        return count;
    }

    MissionPart& tankPart()
    {
        for (TKMissionActors* actor : flight->mission->actors)
            if (!actor->isPlayer() && !actor->plane && actor->part) return *actor->part;
        throw std::runtime_error("no ground object");
    }

    GlWindow window{kWidth, kHeight};
    TempDir dir;
    std::unique_ptr<TKVantor> flight;
};

// An explosion object whose frames are solid red squares.
std::unique_ptr<HXEntity> redExplosion(size_t frames)
{
    auto entity = std::make_unique<HXEntity>();
    for (size_t f = 0; f < frames; ++f) {
        auto texture = std::make_unique<GlTexture>();
        texture->width = 4;
        texture->height = 4;
        texture->state = GlTexture::kStatePrepared;
        for (int t = 0; t < 16; ++t) texture->pixels.insert(texture->pixels.end(), {255, 0, 0, 255});
        entity->animationFrames.push_back(std::move(texture));
    }
    return entity;
}

bool red(const Image::Pixel& p)
{
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

TEST_F(FlightViews, TheChaseViewShowsThePlayersPlane)
{
    flight->cameraMode = TKVantor::kChaseView;
    const Image withPlane = picture("chase_plane");
    // 60 behind and 10 degrees above the plane, looking at it.
    const Vector3 toPlane = flight->playerPlane->position - flight->camera->position();
    EXPECT_NEAR(toPlane.length(), 60.0f, 0.5f);
    EXPECT_NEAR(dot(flight->camera->forward(), toPlane) / toPlane.length(), 1.0f, 1e-3f);
    EXPECT_NEAR(toPlane.y / 60.0f, -std::sin(10.0f * 3.14159265f / 180.0f), 0.02f);

    // Paused, the plane stays where it is: the same view without the
    // plane's model loses the plane at the centre, and nothing else.
    flight->paused = true;
    const Image withPlaneAgain = picture("chase_plane_again");
    HXEntity* model = flight->playerPlane->missionPart->entity;
    flight->playerPlane->missionPart->entity = nullptr;
    const Image without = picture("chase_no_plane");
    flight->playerPlane->missionPart->entity = model;
    EXPECT_EQ(differing(withPlane, withPlaneAgain, kWidth / 2, centreRow(), 0), 0) << "paused, nothing moves";
    EXPECT_GT(differing(withPlane, without, kWidth / 2, centreRow(), 6), 40) << "the plane at the centre";
    EXPECT_EQ(differing(withPlane, without, kWidth / 8, kHeight - 20, 6), 0) << "and nothing else";
}


struct SideView {
    uint8_t mode;
    int32_t lookYaw;
    float alongNose;  // forward . nose
    int cockpitView;  // the 2D cockpit art drawn over the world
};

class FlightSideViews : public FlightViews, public ::testing::WithParamInterface<SideView> {};

TEST_P(FlightSideViews, TheViewIsTurnedFromTheNoseAndShowsWhatLiesThere)
{
    const SideView& side = GetParam();
    // As the view commands leave the activity.
    flight->cameraMode = side.mode;
    flight->lookYaw = side.lookYaw;
    flight->paused = true;
    picture("side_place");
    const Vector3 forward = flight->camera->forward();
    const Vector3 nose = flight->playerPlane->nose * (1.0f / flight->playerPlane->nose.length());
    EXPECT_NEAR(dot(forward, nose), side.alongNose, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f) << "level with the level plane";
    EXPECT_EQ(flight->camera->position(), flight->viewPosition);
    EXPECT_EQ(flight->cockpit->view, side.cockpitView);

    // The ground object put 70 along that view shows at the view's centre,
    // and not in the front view.
    MissionPart& tank = tankPart();
    const Vector3 away = tank.position;
    tank.position = flight->viewPosition + forward * 70.0f;
    const Image there = picture("side_" + std::to_string(side.mode) + "_tank");
    tank.position = away;
    const Image gone = picture("side_" + std::to_string(side.mode) + "_no_tank");
    EXPECT_GT(differing(there, gone, kWidth / 2, centreRow(), 8), 20);
    if (side.mode == 0) return;
    flight->cameraMode = 0;
    flight->lookYaw = 0;
    tank.position = flight->viewPosition + forward * 70.0f;
    const Image frontThere = picture("front_tank_beside");
    tank.position = away;
    const Image frontGone = picture("front_no_tank");
    EXPECT_EQ(differing(frontThere, frontGone, kWidth / 2, centreRow(), 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Views, FlightSideViews,
                         ::testing::Values(SideView{2, 90, 0.0f, 1}, SideView{3, 270, 0.0f, 2},
                                           SideView{4, 180, -1.0f, 3}, SideView{0, 0, 1.0f, 0}));

TEST_F(FlightViews, LeftAndRightViewsLookToOppositeSides)
{
    flight->paused = true;
    flight->cameraMode = 2;
    flight->lookYaw = 90;
    picture("left");
    const Vector3 left = flight->camera->forward();
    flight->cameraMode = 3;
    flight->lookYaw = 270;
    picture("right");
    const Vector3 right = flight->camera->forward();
    EXPECT_NEAR(dot(left, right), -1.0f, 1e-3f);
    // The left view shows the left cockpit art: it looks to the pilot's left
    // (with the nose along -z, that is -x).
    const Vector3 nose = flight->playerPlane->nose * (1.0f / flight->playerPlane->nose.length());
    const Vector3 pilotsLeft(nose.z, 0.0f, -nose.x);
    EXPECT_NEAR(dot(left, pilotsLeft), 1.0f, 1e-3f);
}

TEST_F(FlightViews, AnExplosionAppearsThenIsGoneAfterItsFrames)
{
    const auto boom = redExplosion(2);
    flight->cameraMode = TKVantor::kChaseView;
    picture("before_explosion");
    // Beside the plane, at its distance from the camera.
    const Vector3 where = flight->playerPlane->position + flight->camera->right() * 30.0f;
    flight->mission->addExplosion(boom.get(), where);
    ASSERT_EQ(flight->mission->explosions.size(), 1u);
    const Explosion& explosion = *flight->mission->explosions.front();
    const int x = kWidth / 2 + kWidth / 5;
    EXPECT_TRUE(red(picture("explosion_first").at(x, centreRow()))) << describe(picture("explosion_first").at(x, centreRow()));
    EXPECT_EQ(explosion.frame, 0);

    // Paused, it neither moves on nor goes, and is still drawn.
    flight->paused = true;
    const int ticks = explosion.ticks;
    for (int i = 0; i < 20; ++i) picture("explosion_paused");
    EXPECT_EQ(explosion.ticks, ticks);
    EXPECT_TRUE(red(picture("explosion_paused").at(x, centreRow())));
    flight->paused = false;

    // Two frames: shown for 6 + 7 passes; the 14th finds it done, the next
    // pass removes it and the picture is as before.
    int passes = 1;  // the unpaused picture above
    while (!flight->mission->explosions.empty() && passes < 100) {
        picture("explosion_running");
        ++passes;
    }
    EXPECT_EQ(passes, 15);
    EXPECT_FALSE(red(picture("explosion_gone").at(x, centreRow())));
}

TEST_F(FlightViews, ModesWithoutTheirSubjectFallBackToTheFrontView)
{
    flight->target = nullptr;
    for (const uint8_t mode : {TKVantor::kTargetView, TKVantor::kPadlockView, TKVantor::kWeaponView}) {
        flight->cameraMode = mode;
        picture("fallback");
        EXPECT_EQ(flight->cameraMode, 0) << int(mode);
        EXPECT_EQ(flight->camera->position(), flight->viewPosition);
    }
}

TEST_F(FlightViews, TargetAndPadlockViewsLookAtTheTarget)
{
    ASSERT_NE(flight->target, nullptr);
    const Vector3 target = flight->target->part->position;
    flight->cameraMode = TKVantor::kTargetView;
    picture("target_view");
    // Framed from the player's side, close enough to fill the view, aimed
    // a little above it.
    Vector3 to = target + Vector3(0.0f, 10.0f, 0.0f) - flight->camera->position();
    EXPECT_LT((target - flight->camera->position()).length(), 300.0f);
    EXPECT_NEAR(dot(flight->camera->forward(), to * (1.0f / to.length())), 1.0f, 1e-3f);
    const Vector3 fromPlayer = target - flight->playerPlane->position;
    const Vector3 fromCamera = target - flight->camera->position();
    EXPECT_GT(dot(fromPlayer, fromCamera), 0.0f) << "on the player's side";
    flight->cameraMode = TKVantor::kPadlockView;
    picture("padlock_view");
    EXPECT_EQ(flight->cameraMode, TKVantor::kPadlockView);
    EXPECT_EQ(flight->camera->position(), flight->viewPosition);
    to = target - flight->camera->position();
    EXPECT_NEAR(dot(flight->camera->forward(), to * (1.0f / to.length())), 1.0f, 1e-3f);
}

TEST_F(FlightViews, CockpitEyeViewsSitAboveThePlanesPosition)
{
    for (const uint8_t mode : {TKVantor::kCockpit3dView, uint8_t{19}}) {
        flight->cameraMode = mode;
        picture("cockpit_eye");
        EXPECT_EQ(flight->camera->position(), flight->viewPosition + Vector3(0.0f, 3.0f, 0.0f)) << int(mode);
    }
}

TEST_F(FlightViews, ACrashRunsTheCrashViewsToTheWreck)
{
    flight->playerPlane->crashed = 1;
    picture("crashed");
    EXPECT_GE(flight->cameraMode, TKVantor::kCrashView);
    EXPECT_EQ(flight->lookYaw, 180);
    int frames = 0;
    while (flight->cameraMode != TKVantor::kWreckView && frames++ < 200) picture("crash_art");
    ASSERT_EQ(flight->cameraMode, TKVantor::kWreckView);
    EXPECT_EQ(flight->lookYaw, 0) << "the second view looked ahead";
    const float a = flight->wreckOffsetA;
    picture("wreck");
    EXPECT_NEAR(flight->wreckOffsetA, std::min(a, 100.0f) + 0.1f, 1e-4f);
    const Vector3 wreck = flight->playerPlane->integrationPosition;
    const Vector3 to = wreck + Vector3(0.0f, 10.0f, 0.0f) - flight->camera->position();
    EXPECT_NEAR(dot(flight->camera->forward(), to * (1.0f / to.length())), 1.0f, 1e-3f) << "just above the wreck";
    // The crash check leaves the wreck view alone.
    picture("wreck");
    EXPECT_EQ(flight->cameraMode, TKVantor::kWreckView);
}

TEST_F(FlightViews, EjectionFollowsTheSeatThenThePilot)
{
    // As the eject command leaves it.
    flight->playerPlane->ejected = 1;
    flight->cameraMode = TKVantor::kEjectView;
    flight->cockpit->ejectFrame = 0;
    picture("eject");
    EXPECT_EQ(flight->lookPitch, -45);
    int frames = 0;
    while (flight->cameraMode == TKVantor::kEjectView && frames++ < 200) picture("eject_art");
    ASSERT_EQ(flight->cameraMode, TKVantor::kSeatView);
    picture("seat");
    ASSERT_EQ(flight->ejectObjects.size(), 1u);
    TKSimulatedObject* seat = flight->ejectObjects.front().get();
    EXPECT_EQ(flight->ejectObject, seat);
    EXPECT_EQ(seat->previousPosition, flight->playerPlane->integrationPosition) << "out of the plane";
    const Vector3 start = seat->position;
    picture("seat");
    EXPECT_GT(seat->position.y, start.y) << "the rocket lifts the seat";
    EXPECT_EQ(flight->camera->position(), start + Vector3(0.0f, 15.0f, -20.0f));
    frames = 0;
    while (flight->cameraMode == TKVantor::kSeatView && frames++ < 1000) picture("seat");
    ASSERT_EQ(flight->cameraMode, TKVantor::kParachuteView);
    ASSERT_EQ(flight->ejectObjects.size(), 2u);
    EXPECT_LT(seat->velocity.y, 0.0f) << "the pilot leaves at the top of the climb";
    const Vector3 pilot = flight->ejectObject->position;
    picture("parachute");
    EXPECT_LT(flight->ejectObject->position.y, pilot.y) << "the pilot sinks";
    const Vector3 to = flight->ejectObject->position - flight->camera->position();
    EXPECT_GT(dot(flight->camera->forward(), to * (1.0f / to.length())), 0.999f);
}

TEST_F(FlightViews, ABrokenCameraAndModelessObjectsAreLeftOutAndSaidOnce)
{
    OutputCapture capture;
    flight->cameraMode = TKVantor::kDirectorView;
    flight->mission->cameraDirector->eyePosition() = Vector3(NAN, 0.0f, 1e30f);
    MissionPart& tank = tankPart();
    tank.entity->triangles.clear();
    tank.entity->quads.clear();
    tank.position = flight->viewPosition + Vector3(0.0f, 0.0f, -300.0f);
    flight->playerPlane->smokeTextures.reset();
    flight->playerPlane->missionPart->alive = false;  // its smoke is drawn
    flight->paused = true;
    for (int i = 0; i < 5; ++i) picture("broken");
    capture.stop();
    EXPECT_EQ(flight->camera->position(), flight->viewPosition) << "from the seat instead";
    const std::string err = capture.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("camera"), std::string::npos) << err;
    EXPECT_NE(err.find("no model"), std::string::npos) << err;
}

TEST_F(FlightViews, ActorsBeyondFortyKilometresAreNotDrawn)
{
    flight->cameraMode = TKVantor::kChaseView;
    flight->paused = true;
    CountingEmitter counter;
    MissionPart& tank = tankPart();
    const auto verticesWithTankAt = [&](float distance) {
        tank.position = flight->playerPlane->position + Vector3(0.0f, 0.0f, -distance);
        SceneRenderer::instance()->setEmitter(&counter);
        counter.vertices = 0;
        flight->runFrame();
        SceneRenderer::instance()->setEmitter(nullptr);
        return counter.vertices;
    };
    const size_t near = verticesWithTankAt(39990.0f);
    const size_t far = verticesWithTankAt(40010.0f);
    const size_t farther = verticesWithTankAt(90000.0f);
    EXPECT_GT(near, far);
    EXPECT_EQ(far, farther);
}

TEST_F(FlightViews, ExplosionsEveryFrameForTenThousandFramesStayFew)
{
    // The flight's own frames with an explosion of three images set off in
    // every one: each lasts 20 passes, so the world pass keeps about that
    // many of ours, far below the mission's own bound. The mission's computer
    // pilots fly meanwhile and may add explosions of their own (a crash, a
    // ground site's shot): those are bounded by the list's cap alone.
    const auto boom = redExplosion(3);
    flight->cameraMode = TKVantor::kChaseView;
    CountingEmitter counter;
    SceneRenderer::instance()->setEmitter(&counter);
    size_t most = 0;
    size_t mostOfOurs = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        flight->mission->addExplosion(boom.get(), flight->playerPlane->position);
        Timer::instance()->tick();
        flight->runFrame();
        const auto& list = flight->mission->explosions;
        most = std::max(most, list.size());
        mostOfOurs = std::max<size_t>(mostOfOurs, std::count_if(list.begin(), list.end(), [&](const auto& e) {
                                          return e->entity == boom.get();
                                      }));
    }
    SceneRenderer::instance()->setEmitter(nullptr);
    EXPECT_LE(mostOfOurs, 21u);
    EXPECT_GE(mostOfOurs, 20u);
    EXPECT_LE(most, TKMission::kMaxExplosions);
}

TEST_F(FlightViews, TheJumpSweepPassesTheStillPlaneFromAheadToBehind)
{
    flight->cameraMode = TKVantor::kJumpSweepView;
    flight->jumpCountdown = 400;
    const Vector3 plane = flight->playerPlane->position;
    picture("sweep");
    EXPECT_EQ(flight->jumpCountdown, 396);
    EXPECT_EQ(flight->playerPlane->position, plane) << "nothing is simulated in the sweep";
    const Vector3 v = flight->viewPosition;
    EXPECT_EQ(flight->camera->position(), v + Vector3(5.0f, 5.0f, -396.0f));
    const Vector3 to = v - flight->camera->position();
    EXPECT_NEAR(dot(flight->camera->forward(), to * (1.0f / to.length())), 1.0f, 1e-4f);
    for (int i = 0; i < 200; ++i) picture("sweep");
    EXPECT_EQ(flight->jumpCountdown, -404);
    EXPECT_GT(flight->camera->position().z, v.z) << "behind the plane";
}

TEST_F(FlightViews, TheTargetPageGetsAPictureOfTheTarget)
{
    SceneRenderer* renderer = SceneRenderer::instance();
    picture("no_target_page");
    EXPECT_EQ(renderer->targetViewTexture, 0u) << "nothing made while no page shows it";
    flight->cockpit->targetCameraPageOn = true;
    picture("target_page");
    ASSERT_NE(renderer->targetViewTexture, 0u);
    std::vector<uint8_t> rgb(SceneRenderer::kTargetViewWidth * SceneRenderer::kTargetViewHeight * 3);
    glBindTexture(GL_TEXTURE_2D, renderer->targetViewTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t lit = 0;
    for (const uint8_t c : rgb) lit += c > 20 ? 1 : 0;
    EXPECT_GT(lit, rgb.size() / 2) << "the ground and sky around the target";
    // The desktop view is placed again after the picture.
    EXPECT_EQ(flight->camera->position(), flight->viewPosition);
}

TEST_F(FlightViews, TheHeadsetsTargetBoxSurroundsThePointOnItsImage)
{
    RecordingEmitter gl;
    SceneRenderer::instance()->setEmitter(&gl);
    Matrix projection;  // identity: clip space is the world
    Matrix view;
    flight->drawVRTargetBox(200, 100, projection, view, Vector3(0.5f, 0.5f, 0.0f));
    flight->drawVRTargetBox(200, 100, projection, view, Vector3(1.5f, 0.0f, 0.0f));  // off the image
    SceneRenderer::instance()->setEmitter(nullptr);
    ASSERT_EQ(gl.batches.size(), 1u);
    const auto& box = gl.batches[0];
    EXPECT_EQ(box.primitive, Primitive::Lines);
    ASSERT_EQ(box.vertices.size(), 8u);
    EXPECT_FALSE(box.state.depthTest);
    // (0.5, 0.5) lies at pixel (150, 25), y down.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : box.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.g, 1.0f);
        EXPECT_EQ(v.r, 0.0f);
    }
    EXPECT_EQ(minX, 142.0f);
    EXPECT_EQ(maxX, 158.0f);
    EXPECT_EQ(minY, 17.0f);
    EXPECT_EQ(maxY, 33.0f);
    EXPECT_TRUE(gl.state.depthTest);
    EXPECT_TRUE(gl.errors.empty());
}

}  // namespace TKVantorViews_gltest
