#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "mission/CameraViewChanged.h"
#include "mission/CameraViewRequest.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "formats/HXWorld.h"
#include "formats/MissionPart.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMissionActors.h"
#include "mission/TKOrbitCamera.h"
#include "mission/TKProceduralCamera.h"
#include "mission/TKSequenceCamera.h"
#include "mission/TKTargetCamera.h"
#include "engine/Timer.h"
#include "mission/TKMission.h"
#include "support/CameraRig.h"
#include "support/MissionFixture.h"
#include "support/MissionWriter.h"
#include "support/OutputCapture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKCameraDirector_test {

using namespace vftest;

namespace {

CameraRecord record(uint8_t kind, const std::string& name, const std::string& subject = "PLAYER")
{
    CameraRecord r;
    r.kind = kind;
    r.name = name;
    r.subjectName = subject;
    r.fov = 10.0f * kind;
    return r;
}

CompInstruction op(uint8_t opcode, std::initializer_list<float> arguments = {}, const std::string& name = "")
{
    return compInstruction(opcode, arguments, name);
}

// What the director posts, seen by a subscriber after it.
struct Recorder {
    Recorder()
    {
        id = EventBus::instance()->subscribe([this](const EventMessage& m) {
            if (const auto* changed = dynamic_cast<const CameraViewChanged*>(&m))
                changes.push_back(changed->viewId);
            if (const auto* request = dynamic_cast<const CameraViewRequest*>(&m)) requests.push_back(*request);
        });
    }
    std::vector<int32_t> changes;
    std::vector<CameraViewRequest> requests;
    uint64_t id = 0;
};

// A world with every kind of camera record and two programs; the player
// flies a plane at (0, 1000, 0), a wingman is parked at (500, 0, 0).
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.cameras = {record(kCameraCockpit, "CKPT"), record(kCameraChase, "CHASE1", "WINGMAN"),
                         record(kCameraVictim, "VICT"),  record(kCameraRotate, "ROT1"),
                         record(kCameraTarget, "TGT1"),  record(kCameraChase, "CHASE2"),
                         record(kCameraWeapon, "WEAP")};
        // STARTCAM: 1 s fly-by, then back to the chase view.
        world.programs = {compProgram("STARTCAM", {op(2, {0, 0, 1000}), op(6, {10, 0, 0}), op(1, {1}), op(254, {}, "CHASE")}),
                          compProgram("CIRCLE", {op(9, {100}), op(8, {5})})};
        box.setBoundingBox({-5, -5, -5, 5, 5, 5});
        playerPart.entity = &box;
        player.part = &playerPart;
        plane = cameraPlane({0, 1000, 0});
        player.plane = plane.get();
        wingPart.position = Vector3(500, 0, 0);
        wingPart.entity = &box;
        wingman.part = &wingPart;
    }
    void TearDown() override { EventBus::instance()->clear(); }

    void request(int32_t viewId, const std::string& name, uint8_t kind, TKMissionActors* subject = nullptr,
                 TKMissionActors* target = nullptr)
    {
        EventBus::instance()->post(std::make_unique<CameraViewRequest>(viewId, name, kind, subject, target));
        EventBus::instance()->dispatch();
    }
    void update(float dt)
    {
        EventBus::instance()->post(std::make_unique<MissionUpdateEvent>(1, dt, "", "", 255, 0, nullptr));
        EventBus::instance()->dispatch();
    }

    HXWorld world;
    HXEntity box;
    MissionPart playerPart;
    MissionPart wingPart;
    TKMissionActors player;
    TKMissionActors wingman;
    std::unique_ptr<TKJetpPlane> plane;
};

} // namespace

TEST_F(DirectorTest, ConstructionSubscribesAndStartsOnTheFallback)
{
    const size_t before = EventBus::instance()->subscriberCount();
    {
        TKCameraDirector director;
        EXPECT_EQ(EventBus::instance()->subscriberCount(), before + 1);
        EXPECT_EQ(director.viewId(), 0);
        EXPECT_EQ(director.currentKind(), 0);
        EXPECT_EQ(director.currentCamera(), director.fallbackCamera());
        EXPECT_EQ(director.fov(), 45.0f);
        EXPECT_EQ(director.eyePosition(), Vector3());
        EXPECT_EQ(director.aimPoint(), Vector3(0, 0, -1));
        EXPECT_EQ(director.upVector(), Vector3(0, 1, 0));
        EXPECT_EQ(director.subject(), nullptr);
    }
    EXPECT_EQ(EventBus::instance()->subscriberCount(), before);
}

TEST_F(DirectorTest, BuildsOneCameraPerOrbitRecordAndProgram)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    std::vector<int> kinds;
    std::vector<std::string> names;
    for (const auto& camera : director.cameras()) {
        kinds.push_back(camera->kind());
        names.push_back(camera->name());
    }
    EXPECT_EQ(kinds, (std::vector<int>{3, 8, 9, 3, 19, 19}));
    EXPECT_EQ(names, (std::vector<std::string>{"CHASE1", "ROT1", "TGT1", "CHASE2", "STARTCAM", "CIRCLE"}));
    // Building activates nothing.
    EXPECT_EQ(director.currentCamera(), director.fallbackCamera());

    TKCameraDirector empty;
    empty.buildCameras(nullptr, &player);
    EXPECT_TRUE(empty.cameras().empty());
}

TEST_F(DirectorTest, TraceSwitchIsHandedToTheDirectorsOwnCamerasOnly)
{
    // Whether each camera the director built traces.
    const auto switches = [](const TKCameraDirector& director) {
        std::vector<bool> on;
        for (const auto& camera : director.cameras()) {
            if (const auto* orbit = dynamic_cast<const TKOrbitCamera*>(camera.get()))
                on.push_back(orbit->traceEnabled);
            else if (const auto* sequence = dynamic_cast<const TKSequenceCamera*>(camera.get()))
                on.push_back(sequence->player.traceEnabled);
        }
        return on;
    };
    TKCameraDirector traced;
    traced.traceEnabled = true;
    {
        // The listing of each program as it is built is part of the trace.
        OutputCapture listing;
        traced.buildCameras(&world, &player);
        listing.stop();
        EXPECT_NE(listing.out().find("STARTCAM"), std::string::npos) << listing.out();
    }
    EXPECT_EQ(switches(traced), std::vector<bool>(6, true));

    // Another director (another mission's) builds quiet cameras of the
    // same world.
    TKCameraDirector quiet;
    OutputCapture none;
    quiet.buildCameras(&world, &player);
    Vector3 eye, aim, up;
    for (const auto& camera : quiet.cameras()) {
        camera->activate(&player, &wingman);
        camera->tick(0.1f, eye, aim, up);
    }
    none.stop();
    EXPECT_EQ(switches(quiet), std::vector<bool>(6, false));
    EXPECT_EQ(none.out(), "");
}

TEST_F(DirectorTest, NamedRequests)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    Recorder recorder;

    // Unknown name: nothing changes, nothing is posted.
    request(7, "NOWHERE", 3);
    EXPECT_EQ(director.viewId(), 0);
    EXPECT_EQ(director.currentCamera(), director.fallbackCamera());
    EventBus::instance()->dispatch();
    EXPECT_TRUE(recorder.changes.empty());

    // By name, without a subject: the player, whatever the record names.
    request(0, "CHASE1", 0);
    EXPECT_EQ(director.viewId(), 18);
    EXPECT_EQ(director.currentCamera(), director.cameras()[0].get());
    EXPECT_EQ(director.subject(), &player);
    EXPECT_EQ(director.fov(), 30.0f);
    EventBus::instance()->dispatch();
    EXPECT_EQ(recorder.changes, (std::vector<int32_t>{18}));

    request(0, "TGT1", 0, &wingman, &player);
    EXPECT_EQ(director.currentKind(), 9);
    EXPECT_EQ(director.subject(), &wingman);
    EXPECT_EQ(director.target(), &player);
}

TEST_F(DirectorTest, RequestsByKind)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);

    // The first chase record names "WINGMAN": no subject is found for it.
    request(1, "", kCameraChase);
    EXPECT_EQ(director.currentCamera(), director.cameras()[0].get());
    EXPECT_EQ(director.subject(), nullptr);
    EXPECT_EQ(director.viewId(), 18);

    // "PLAYER" names the player actor.
    request(1, "", kCameraRotate);
    EXPECT_EQ(director.currentCamera(), director.cameras()[1].get());
    EXPECT_EQ(director.subject(), &player);

    // A subject given wins over the record's.
    request(1, "", kCameraChase, &wingman);
    EXPECT_EQ(director.currentCamera(), director.cameras()[0].get());
    EXPECT_EQ(director.subject(), &wingman);

    // Kind 0 and a kind without camera: the fallback with the request's
    // view id; subject and target stay.
    request(5, "", 0);
    EXPECT_EQ(director.currentCamera(), director.fallbackCamera());
    EXPECT_EQ(director.viewId(), 5);
    EXPECT_EQ(director.subject(), &wingman);
    request(7, "", kCameraWeapon);
    EXPECT_EQ(director.viewId(), 7);
    EXPECT_EQ(director.currentKind(), 0);
}

TEST_F(DirectorTest, SameCameraSameActorsIsNotRestarted)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    Recorder recorder;
    request(18, "STARTCAM", 0, &player);
    auto* sequence = static_cast<TKSequenceCamera*>(director.currentCamera());
    update(0.5f);
    EXPECT_FLOAT_EQ(sequence->player.elapsed, 0.5f);

    request(18, "STARTCAM", 0, &player);
    EXPECT_FLOAT_EQ(sequence->player.elapsed, 0.5f);  // not restarted
    EXPECT_EQ(director.viewId(), 18);

    // Another subject restarts it.
    request(18, "STARTCAM", 0, &wingman);
    EXPECT_FLOAT_EQ(sequence->player.elapsed, 0.0f);
    EventBus::instance()->dispatch();
    EXPECT_EQ(recorder.changes.size(), 3u);
}

TEST_F(DirectorTest, UpdatesTickTheCurrentCameraOnly)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    update(0.5f);
    EXPECT_EQ(director.eyePosition(), Vector3());
    EXPECT_EQ(director.aimPoint(), Vector3(0, 0, -1));

    request(1, "ROT1", 0);
    update(1.0f);
    // Size of a 10 m cube, twice over, behind the plane's nose.
    const float distance = 2.0f * std::sqrt(300.0f);
    EXPECT_TRUE(near(director.eyePosition(), Vector3(0, 1000, distance), 0.01f));
    EXPECT_TRUE(near(director.aimPoint(), Vector3(0, 1000, distance - 10000), 0.1f));

    // Back on the fallback, the vectors keep their last values.
    request(0, "", 0);
    plane->position = Vector3(999, 999, 999);
    update(1.0f);
    EXPECT_TRUE(near(director.eyePosition(), Vector3(0, 1000, distance), 0.01f));
}

TEST_F(DirectorTest, AChosenCameraShowsAtOnceWithoutAnUpdate)
{
    // A paused flight sends no updates: the view asked for shows its camera
    // in the same frame, where an update of no time would put it.
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    request(1, "ROT1", 0);
    const float distance = 2.0f * std::sqrt(300.0f);
    EXPECT_TRUE(near(director.eyePosition(), Vector3(0, 1000, distance), 0.01f));
    EXPECT_TRUE(near(director.aimPoint(), Vector3(0, 1000, distance - 10000), 0.1f));

    // Another camera, still without an update: its own place, not the last one's.
    request(1, "CHASE2", 0);
    EXPECT_EQ(director.currentCamera()->name(), "CHASE2");
    EXPECT_TRUE(near(director.eyePosition(), Vector3(0, 1000, distance), 0.01f));
    plane->position = Vector3(0, 2000, 0);
    request(1, "ROT1", 0);
    EXPECT_TRUE(near(director.eyePosition(), Vector3(0, 2000, distance), 0.01f));
}

struct HandoffCase {
    const char* name;
    int32_t view;
};

TEST_F(DirectorTest, FinishedProgramHandsBackByName)
{
    const std::vector<HandoffCase> cases = {
        {"CHASE", 1}, {"COCKPIT", 0}, {"TARGET", 6}, {"", 5}, {"chase", 5}, {"ELSEWHERE", 5},
    };
    for (const HandoffCase& c : cases) {
        SCOPED_TRACE(c.name);
        HXWorld w;
        w.programs = {compProgram("STARTCAM", {op(2, {1, 2, 3}), op(254, {}, c.name)})};
        TKCameraDirector director;
        director.buildCameras(&w, &player);
        Recorder recorder;
        request(18, "STARTCAM", 0, &player);
        EXPECT_EQ(director.viewId(), 18);
        // The program ended within its start; its first tick asks for the
        // view, which the next dispatch makes current.
        update(0.1f);
        EXPECT_EQ(director.eyePosition(), Vector3(1, 3, -2));
        EXPECT_EQ(director.viewId(), 18);
        EventBus::instance()->dispatch();
        EXPECT_EQ(director.viewId(), c.view);
        EXPECT_EQ(director.currentCamera(), director.fallbackCamera());
        ASSERT_EQ(recorder.requests.size(), 2u);  // the start and the hand-off
        const CameraViewRequest& handoff = recorder.requests[1];
        EXPECT_EQ(handoff.viewId, c.view);
        EXPECT_TRUE(handoff.name.empty());
        EXPECT_EQ(handoff.kind, 0);
        EXPECT_EQ(handoff.subject, nullptr);
        EXPECT_EQ(handoff.target, nullptr);
        EventBus::instance()->clear();
    }
}

TEST_F(DirectorTest, StartCameraProgramPlaysThenHandsBack)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    request(18, "STARTCAM", 0, &player);
    int ticks = 0;
    while (director.viewId() == 18 && ticks < 100) {
        update(0.25f);
        ++ticks;
    }
    EXPECT_EQ(director.viewId(), 1);
    // Four ticks of motion (10 m/s for 1 s), one ending the hold, one
    // handing back.
    EXPECT_EQ(ticks, 6);
    EXPECT_TRUE(near(director.eyePosition(), Vector3(10, 1000, 0)));
}

TEST_F(DirectorTest, MissingStartCameraLeavesTheFallback)
{
    HXWorld w;
    w.cameras = {record(kCameraChase, "CHASE1")};
    TKCameraDirector director;
    director.buildCameras(&w, &player);
    request(18, "STARTCAM", 0, &player);
    EXPECT_EQ(director.viewId(), 0);
    EXPECT_EQ(director.currentCamera(), director.fallbackCamera());
}

TEST_F(DirectorTest, TargetCameraSwapLooksBackAtTheOtherActor)
{
    TKCameraDirector director;
    director.buildCameras(&world, &player);
    request(0, "", kCameraTarget, &player, &wingman);
    update(1.0f);
    // Behind the player as seen from the wingman, looking at the wingman.
    EXPECT_LT(director.eyePosition().x, 0.0f);
    EXPECT_GT(director.eyePosition().y, 1000.0f);
    request(0, "", kCameraTarget, &wingman, &player);
    EXPECT_EQ(director.subject(), &wingman);
    auto* camera = static_cast<TKTargetCamera*>(director.currentCamera());
    EXPECT_EQ(camera->target, &player);
    EXPECT_EQ(camera->subject, &wingman);
}

// ---- The director inside a running mission ----------------------------------

namespace {

std::vector<uint8_t> soloMission()
{
    return MissionWriter()
        .world(MissionWorld::kWorldName)
        .cast({"PLAYER"})
        .parts({missionPart(0, "JET", 0, 0, 1000)})
        .build();
}

std::unique_ptr<TKMission> loadMission(const std::string& name)
{
    OutputCapture capture;
    return std::make_unique<TKMission>(name);
}

} // namespace

TEST(TKCameraDirectorInMission, MissionMakesItFirstAndBuildsTheWorldsCameras)
{
    MissionWorld world;
    for (auto& [path, bytes] : world.files)
        if (path == missionFilePath(MissionWorld::kWorldName)) bytes = cameraWorldFile(MissionWorld::kAreaName);
    world.mission("SOLO", soloMission());
    MountedMission data(world.files, world.looseFiles);
    installSteppedTimer().nextDelta = 0.5f;
    auto mission = loadMission("SOLO.IFF");
    ASSERT_TRUE(mission->isPlayable());
    TKCameraDirector* director = mission->cameraDirector.get();
    ASSERT_NE(director, nullptr);
    ASSERT_EQ(director->cameras().size(), 3u);
    EXPECT_EQ(director->cameras()[0]->name(), "CHASE1");
    EXPECT_EQ(director->cameras()[0]->fov(), 50.0f);
    EXPECT_EQ(director->cameras()[1]->kind(), kCameraTarget);
    EXPECT_EQ(director->cameras()[2]->name(), "STARTCAM");

    // The flight's opening request, played by the mission's updates.
    EventBus::instance()->post(
        std::make_unique<CameraViewRequest>(18, "STARTCAM", 0, mission->player, nullptr));
    std::vector<int32_t> views;
    for (int frame = 0; frame < 8; ++frame) {
        Timer::instance()->tick();
        mission->update();
        views.push_back(director->viewId());
    }
    EXPECT_TRUE(near(director->eyePosition(), Vector3(0, 1000, -200)));
    // Started at the first dispatch; the hold runs for four frames of
    // 0.5 s, the fifth ends it and the sixth hands over to the chase view.
    EXPECT_EQ(views, (std::vector<int32_t>{18, 18, 18, 18, 18, 18, 1, 1}));

    // The unload destroys it first, and it stops listening.
    mission->unload();
    EXPECT_EQ(mission->cameraDirector, nullptr);
    EXPECT_EQ(EventBus::instance()->subscriberCount(), 0u);
}

TEST(TKCameraDirectorInMission, NoCamerasWithoutThePlayersPlane)
{
    // No profile for the player: no player aircraft, so no cameras either.
    MissionWorld world;
    for (auto& [path, bytes] : world.files)
        if (path == missionFilePath(MissionWorld::kWorldName)) bytes = cameraWorldFile(MissionWorld::kAreaName);
    world.mission("SOLO", soloMission());
    ASSERT_EQ(std::erase_if(world.files, [](const auto& file) { return file.first == intelFilePath("PLAYER"); }), 1u);
    MountedMission data(world.files, world.looseFiles);
    auto mission = loadMission("SOLO.IFF");
    EXPECT_EQ(mission->player, nullptr);
    ASSERT_NE(mission->cameraDirector, nullptr);
    EXPECT_TRUE(mission->cameraDirector->cameras().empty());
    EXPECT_EQ(mission->cameraDirector->viewId(), 0);
}

}  // namespace TKCameraDirector_test
