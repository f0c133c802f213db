// The flight's own frame: what moves in it whether or not a picture is
// drawn, what the HUD is worked out from, what a flight keeps for itself and
// what a second mission lets go of. Everything runs through runFrame.
#include <gtest/gtest.h>

#include "career/GameState.h"
#include "cockpit/CockpitDisplay.h"
#include "display/GlTexture.h"
#include "display/HXScreen.h"
#include "engine/EventBus.h"
#include "flight/EjectedPilotSimulatedObject.h"
#include "flight/EjectionSeatSimulatedObject.h"
#include "flight/Explosion.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "sortie/TKVantor.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// The player 1000 m up over flat ground (an airborne start: full throttle,
// flying), a hostile jet ahead and a tank.
struct AirborneFlight {
    MissionWorld world{{{"TANK", 2000, 3000, 0}}};
    std::unique_ptr<MountedMission> data;
    SteppedFrameTimer* timer = nullptr;

    AirborneFlight()
    {
        MissionPartRecord player = missionPart(0, "JET", 100, 200, 1000);
        player.heading = 90;
        world.mission("AIRBORNE", MissionWriter()
                                      .world(MissionWorld::kWorldName)
                                      .cast({"PLAYER", "BANDIT"})
                                      .parts({player, missionPart(1, "JET", 5000, 5000, 2000, 255)})
                                      .team({0})
                                      .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
    }
    // The career and the renderer are the process's: the next test's start new.
    ~AirborneFlight()
    {
        GameState::destroyInstance();
        SceneRenderer::destroyInstance();
    }

    // A started flight past its first frame, in which it takes the camera
    // director's view (the world has no opening camera).
    std::unique_ptr<TKVantor> start(const std::string& name = "AIRBORNE.IFF") const
    {
        auto flight = std::make_unique<TKVantor>();
        {
            OutputCapture quiet;
            flight->init();
            flight->setMission(name);
        }
        if (flight->mission && flight->mission->isPlayable()) frame(*flight);
        return flight;
    }
    void frame(TKVantor& flight) const
    {
        OutputCapture quiet;
        timer->tick();
        flight.runFrame();
    }
};

// The renderer drawing into a recorder, as a desktop frame does.
struct RecordedDrawing {
    RecordingEmitter recorder;
    RecordedDrawing()
    {
        SceneRenderer& renderer = *SceneRenderer::instance();
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
    }
    ~RecordedDrawing() { SceneRenderer::instance()->setEmitter(nullptr); }
};

// A headset whose runtime asks for no picture in any frame.
class UndrawnHeadset : public HXScreen {
public:
    int viewCount() override { return 2; }
    bool beginStereoFrame(bool& shouldRender) override
    {
        shouldRender = false;
        ++frames;
        return true;
    }
    void finishStereoViews() override {}
    int frames = 0;
};

// An explosion object of `frames` pictures.
std::unique_ptr<HXEntity> explosionObject(size_t frames)
{
    auto entity = std::make_unique<HXEntity>();
    for (size_t f = 0; f < frames; ++f) {
        auto texture = std::make_unique<GlTexture>();
        texture->width = 4;
        texture->height = 4;
        texture->pixels.assign(4 * 4 * 4, 255);
        entity->animationFrames.push_back(std::move(texture));
    }
    return entity;
}

// The ejection seat leaving the player's plane, as the seat view makes it.
TKSimulatedObject* ejectSeat(TKVantor& flight)
{
    auto seat = std::make_unique<EjectionSeatSimulatedObject>();
    seat->position = flight.playerPlane->position;
    seat->previousPosition = seat->position;
    seat->mission = flight.mission.get();
    flight.ejectObject = seat.get();
    flight.ejectObjects.push_back(std::move(seat));
    return flight.ejectObject;
}

} // namespace

// Explosions and the ejection seat move (and finished explosions go) once in
// every frame that is not paused, whether the frame is drawn on the desktop,
// has no renderer, or is a headset frame the runtime asks not to draw: the
// same number of frames ends the explosion in all three.
TEST(TKVantorFrame, ExplosionsAndTheSeatMoveInEveryFrameDrawnOrNot)
{
    struct Case {
        const char* what;
        std::function<void(TKVantor&)> setUp;
    };
    UndrawnHeadset headset;
    std::unique_ptr<RecordedDrawing> drawing;
    const Case cases[] = {
        {"desktop frames", [&](TKVantor&) { drawing = std::make_unique<RecordedDrawing>(); }},
        {"no renderer", [](TKVantor& flight) { flight.renderer = nullptr; }},
        {"headset frames not to be drawn",
         [&](TKVantor& flight) {
             drawing = std::make_unique<RecordedDrawing>();
             flight.screen = &headset;
         }},
    };
    const auto boom = explosionObject(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AirborneFlight data;
        const auto flight = data.start();
        ASSERT_NE(flight->playerPlane, nullptr);
        c.setUp(*flight);
        flight->cameraMode = 0;
        flight->mission->explosions.clear();
        flight->mission->addExplosion(boom.get(), flight->playerPlane->position + Vector3(0.0f, 0.0f, -300.0f));
        const Explosion* explosion = flight->mission->explosions.front().get();
        TKSimulatedObject* seat = ejectSeat(*flight);
        const float seatStart = seat->position.y;

        // Paused frames move nothing.
        flight->paused = true;
        for (int i = 0; i < 5; ++i) data.frame(*flight);
        EXPECT_EQ(explosion->ticks, 0);
        EXPECT_EQ(seat->position.y, seatStart);
        flight->paused = false;

        data.frame(*flight);
        EXPECT_EQ(explosion->ticks, 1) << "one step in one frame";
        EXPECT_GT(seat->position.y, seatStart) << "the rocket lifts the seat";
        int frames = 1;
        while (!flight->mission->explosions.empty() && frames < 100) {
            data.frame(*flight);
            ++frames;
        }
        EXPECT_EQ(frames, 15) << "two pictures of 6 and 7 steps; done at the 14th, gone at the 15th";
        drawing.reset();
    }
    EXPECT_EQ(headset.frames, 20) << "the headset was asked in every frame of its case";
}

// The HUD, its camera and the player's mission part are those of the frame's
// own step of the plane, not the step before.
TEST(TKVantorFrame, TheHudIsWorkedOutFromThisFramesPlace)
{
    AirborneFlight data;
    const auto flight = data.start();
    ASSERT_NE(flight->playerPlane, nullptr);
    ASSERT_NE(flight->cockpit, nullptr);
    const TKPlane& plane = *flight->playerPlane;
    Vector3 before = plane.position;
    for (int i = 0; i < 30; ++i) {
        data.frame(*flight);
        ASSERT_GT((plane.position - before).length(), 0.3f) << "frame " << i << ": the plane flies";
        before = plane.position;
        EXPECT_EQ(flight->mission->player->part->position, plane.position) << "frame " << i;
        EXPECT_EQ(flight->cockpit->hudCamera.position(), plane.position) << "frame " << i;
        EXPECT_EQ(flight->cockpit->altitude, plane.position.y) << "frame " << i;
    }
}

// The wreck's and the parachute's camera offsets are the program's, not a
// flight's: a later flight's crash or ejection starts its camera where the
// last one stopped.
TEST(TKVantorFrame, ALaterFlightsWreckAndParachuteCamerasStartWhereTheLastStopped)
{
    AirborneFlight data;
    RecordedDrawing drawing;
    const auto run = [&](TKVantor& flight, uint8_t mode, int frames) {
        for (int i = 0; i < frames; ++i) {
            flight.cameraMode = mode;
            data.frame(flight);
        }
    };
    const auto pilotOut = [](TKVantor& flight) {
        auto pilot = std::make_unique<EjectedPilotSimulatedObject>();
        pilot->position = flight.playerPlane->position;
        pilot->previousPosition = pilot->position;
        pilot->mission = flight.mission.get();
        flight.ejectObject = pilot.get();
        flight.ejectObjects.push_back(std::move(pilot));
    };
    {
        const auto first = data.start();
        first->playerPlane->crashed = 1;
        run(*first, TKVantor::kWreckView, 50);
        EXPECT_NEAR(first->wreckOffsetA, 25.0f, 1e-3f);
        EXPECT_NEAR(first->wreckOffsetB, 5.1f, 1e-3f);
        first->playerPlane->crashed = 0;
        first->playerPlane->ejected = 1;
        pilotOut(*first);
        run(*first, TKVantor::kParachuteView, 50);
        EXPECT_NEAR(first->chuteOffsetC, 10.0f, 1e-3f);
        EXPECT_NEAR(first->chuteOffsetD, -25.0f, 1e-3f);
    }
    const auto next = data.start();
    EXPECT_NEAR(next->wreckOffsetA, 25.0f, 1e-3f) << "where the first flight's wreck camera stopped";
    EXPECT_NEAR(next->wreckOffsetB, 5.1f, 1e-3f);
    EXPECT_NEAR(next->chuteOffsetC, 10.0f, 1e-3f);
    EXPECT_NEAR(next->chuteOffsetD, -25.0f, 1e-3f);
    next->playerPlane->crashed = 1;
    run(*next, TKVantor::kWreckView, 1);
    EXPECT_NEAR(next->wreckOffsetA, 25.1f, 1e-3f) << "one frame on from there";
    EXPECT_NEAR(next->wreckOffsetB, 5.2f, 1e-3f);
    next->playerPlane->crashed = 0;
    next->playerPlane->ejected = 1;
    pilotOut(*next);
    run(*next, TKVantor::kParachuteView, 1);
    EXPECT_NEAR(next->chuteOffsetC, 9.9f, 1e-3f);
    EXPECT_NEAR(next->chuteOffsetD, -25.1f, 1e-3f);
}

// A second mission given to the flight lets go of everything that pointed
// into the first: the ejection seat and pilot (which step in its area), the
// target, the player's plane, the area and the cockpit. When the second
// mission cannot be flown nothing of the first is left either. Frames after
// the change run clean (the sanitizer build sees any read of the first).
TEST(TKVantorFrame, ASecondMissionLetsGoOfEverythingOfTheFirst)
{
    AirborneFlight data;
    RecordedDrawing drawing;
    const auto flight = data.start();
    const auto ejectAndFly = [&] {
        ASSERT_NE(flight->playerPlane, nullptr);
        flight->playerPlane->ejected = 1;
        flight->cameraMode = TKVantor::kSeatView;
        data.frame(*flight);
        ASSERT_EQ(flight->ejectObjects.size(), 1u) << "the seat view put the seat out";
        for (int i = 0; i < 3; ++i) data.frame(*flight);
        ASSERT_NE(flight->target, nullptr);
    };
    ejectAndFly();

    {
        OutputCapture quiet;
        flight->setMission("AIRBORNE.IFF");
    }
    EXPECT_TRUE(flight->ejectObjects.empty());
    EXPECT_EQ(flight->ejectObject, nullptr);
    ASSERT_NE(flight->playerPlane, nullptr);
    EXPECT_EQ(flight->playerPlane, flight->mission->player->plane);
    EXPECT_EQ(flight->area, flight->mission->area.get());
    EXPECT_EQ(flight->target, flight->mission->otherActors.front());
    ASSERT_NE(flight->cockpit, nullptr);
    EXPECT_EQ(flight->cockpit->mission, flight->mission.get());
    for (int i = 0; i < 10; ++i) data.frame(*flight);
    EXPECT_FALSE(flight->playerPlane->ejected) << "the new mission's plane";

    ejectAndFly();
    {
        OutputCapture quiet;
        flight->setMission("NOSUCH.IFF");
    }
    EXPECT_TRUE(flight->ejectObjects.empty());
    EXPECT_EQ(flight->ejectObject, nullptr);
    EXPECT_EQ(flight->cockpit, nullptr);
    EXPECT_EQ(flight->target, nullptr);
    EXPECT_EQ(flight->targetIndex, TKVantor::kNoTarget);
    EXPECT_EQ(flight->playerPlane, nullptr);
    EXPECT_EQ(flight->area, nullptr);
    for (int i = 0; i < 3; ++i) data.frame(*flight);
}
