// The autopilot jump and the radio menu, run through the flight's own frame:
// buttons pressed through SDL's queue, the activity's runFrame, the
// mission's scripts and AI steps.
#include <gtest/gtest.h>

#include "cockpit/CockpitDisplay.h"
#include "engine/EventBus.h"
#include "flight/TKPlane.h"
#include "formats/HXMission.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionSceneDef.h"
#include "input/Keyboard.h"
#include "mission/AIRefreshEvent.h"
#include "mission/MissionUpdateEvent.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "sortie/TKVantor.h"
#include "support/KeptBindings.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

constexpr float kPi = 3.14159265358979f;

// The player and two wingmen over flat ground; a square area "GATE" of
// 4 km round (0, -5000) whose scene the player's first program arms; the
// player's order: fly to the spot at (3000, 500 m, -10000).
std::vector<uint8_t> jumpMission()
{
    MissionAreaRecord gate;
    gate.name = "GATE";
    gate.x = 0;
    gate.y = 5000;
    gate.extent = 4000;
    MissionSpotRecord spot;
    spot.x = 3000;
    spot.y = 10000;
    spot.altitude = 500;
    MissionPartRecord player = missionPart(0, "JET", 0, 0, 1000);
    player.programs = {0, 255, 255, 255};
    MissionSceneRecord scene;
    scene.areaIndex = 0;
    return MissionWriter()
        .world(MissionWorld::kWorldName)
        .areas({gate})
        .spots({spot})
        .cast({"PLAYER", "ALLY", "ALLY"})
        .programs({{{128, 0}, {144, 1}, {144, 2}, {165, 0}}})
        .parts({player, missionPart(1, "JET", 300, 0, 1000), missionPart(2, "JET", 600, 0, 1000)})
        .team({0, 1, 2})
        .scenes({scene})
        .build();
}

class JumpFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        world.mission("JUMP", jumpMission());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission("JUMP.IFF");
        quiet.stop();
        ASSERT_NE(flight->playerPlane, nullptr);
        flight->keyboard = &keyboard;
        // The input map is the process's: what earlier tests bound goes,
        // and whatever they left held is let go.
        clearInput(keyboard);
        // The first frames take the opening camera's view, then the front cockpit.
        OutputCapture settling;
        for (int i = 0; i < 3; ++i) frame();
        settling.stop();
        flight->cameraMode = 0;
    }
    // The lines the jump says, among the others of the frame.
    static std::string jumpLines(const std::string& out)
    {
        std::string said;
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            for (const char* start : {"check collision", "We are in", "Collision detected", "No intersection", "Selected point"})
                if (line.rfind(start, 0) == 0) said += line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return said;
    }
    void TearDown() override { flight.reset(); }

    void frame(std::initializer_list<std::pair<int, bool>> buttons = {})
    {
        for (const auto& [button, down] : buttons) pushMouseButton(button, down);
        keyboard.update();
        timer->tick();
        flight->runFrame();
    }
    void press(int button)
    {
        frame({{button, true}});
        frame({{button, false}});
    }
    std::vector<TKMissionActors*> wingmen() const
    {
        std::vector<TKMissionActors*> result;
        for (TKMissionActors* member : flight->mission->teamActors)
            if (!member->isPlayer()) result.push_back(member);
        return result;
    }

    KeptBindings keptBindings;  // what SetUp clears and the tests bind, put back
    MissionWorld world;
    std::unique_ptr<MountedMission> data;
    SteppedFrameTimer* timer = nullptr;
    Keyboard keyboard;
    std::unique_ptr<TKVantor> flight;
};

} // namespace

TEST_F(JumpFlight, JumpStopsAtTheWaitingAreaWithTheWingmenBesideAndSweepsForThreeHundredFiftyFrames)
{
    keyboard.bindMouseButton(2013, SDL_BUTTON_LEFT);
    TKMission& mission = *flight->mission;
    ASSERT_EQ(mission.navEntries.size(), 1u) << "the player's order made the nav point";
    ASSERT_EQ(wingmen().size(), 2u);
    for (TKMissionActors* wingman : wingmen()) ASSERT_TRUE(wingman->active);
    flight->playerPlane->placeAt(Vector3(0.0f, 1000.0f, 0.0f));
    const Vector3 start = flight->playerPlane->position;

    OutputCapture out;
    frame({{SDL_BUTTON_LEFT, true}});
    out.stop();
    EXPECT_EQ(jumpLines(out.out()), "check collision with Areas: GATE\nCollision detected with area: GATE\n"
                                    "Selected point: (900.000, -3000.000)\n");
    TKPlane& plane = *flight->playerPlane;
    // Entering the area's near edge on the way: 3/10 of the way to the nav point.
    const float t = (start.z + 3000.0f) / (start.z + 10000.0f);
    EXPECT_NEAR(plane.position.x, start.x + t * (3000.0f - start.x), 1.0f);
    EXPECT_NEAR(plane.position.z, -3000.0f, 5.0f) << "and one step flown from there, level along -z";
    EXPECT_NEAR(plane.position.y, 500.0f, 1.0f) << "the nav point's altitude above flat ground";
    EXPECT_EQ(flight->cameraMode, TKVantor::kJumpSweepView);
    const Vector3 jumped = plane.position;
    for (size_t k = 0; k < 2; ++k) {
        TKPlane& wingman = *wingmen()[k]->plane;
        const float steps = static_cast<float>(k + 1);
        EXPECT_NEAR(wingman.position.x, jumped.x + 80.0f * steps, 1.0f) << k;
        EXPECT_NEAR(wingman.position.y, jumped.y, 2.0f) << k;
        EXPECT_NEAR(wingman.position.z, jumped.z + 40.0f * steps, 15.0f) << k << ": one step flown from there";
        EXPECT_EQ(wingmen()[k]->takeoffDone, 1);
    }

    // The sweep: nothing moves, the camera passes from ahead to behind.
    const float firstEye = flight->jumpSweepEye().z;
    EXPECT_NEAR(firstEye, flight->viewPosition.z - 396.0f, 1.0f) << "396 ahead along -z";
    int sweepFrames = 1;
    while (flight->cameraMode == TKVantor::kJumpSweepView && sweepFrames < 1000) {
        frame({{SDL_BUTTON_LEFT, false}});
        if (flight->cameraMode == TKVantor::kJumpSweepView) {
            EXPECT_EQ(plane.position, jumped) << "frame " << sweepFrames;
            ++sweepFrames;
        }
    }
    EXPECT_EQ(sweepFrames, 350);
    EXPECT_EQ(flight->cameraMode, 0);
    const float heading = std::atan2(start.x - 3000.0f, start.z + 10000.0f) * 180.0f / kPi;
    EXPECT_NEAR(plane.yaw, std::fmod(heading * 10.0f + 3600.0f, 3600.0f), 0.5f);
    for (TKMissionActors* wingman : wingmen())
        EXPECT_NEAR(wingman->plane->yaw, std::fmod(heading * 10.0f + 3600.0f, 3600.0f), 0.5f);
    // On its way again toward the nav point: nose and velocity to (3000, -10000).
    const Vector3 course = plane.velocity * (1.0f / plane.velocity.length());
    const Vector3 toNav = Vector3(3000.0f - plane.position.x, 0.0f, -10000.0f - plane.position.z);
    EXPECT_GT(course.dot(toNav * (1.0f / toNav.length())), 0.99f);
}

// The jump moves the planes inside the command, but the messages that were
// waiting (the last frame's mission update and AI steps, and what they
// posted) keep waiting: nothing of the mission runs in the command or the
// sweep, and the first frame after the sweep hands them out at its own
// dispatch, oldest first. A wingman moving as a script placed it still flies
// its step beside the player by its own flight model.
TEST_F(JumpFlight, TheJumpLeavesTheWaitingMessagesToTheFramesOwnDispatch)
{
    keyboard.bindMouseButton(2013, SDL_BUTTON_LEFT);
    TKMission& mission = *flight->mission;
    flight->playerPlane->placeAt(Vector3(0.0f, 1000.0f, 0.0f));
    TKPlane& wing = *wingmen().at(0)->plane;
    wing.kinematicMode = 1;
    wing.kinematicVelocity = Vector3();  // held still by its script

    struct Delivery {
        int frame;
        const char* kind;
        int32_t update;
    };
    std::vector<Delivery> deliveries;
    int frameNumber = 0;
    struct Listener {
        uint64_t id = 0;
        ~Listener() { EventBus::instance()->unsubscribe(id); }
    } listener;
    listener.id = EventBus::instance()->subscribe<MissionUpdateEvent, AIRefreshEvent>(
        [&](const MissionUpdateEvent& m) { deliveries.push_back({frameNumber, "update", m.id}); },
        [&](const AIRefreshEvent&) { deliveries.push_back({frameNumber, "AI step", mission.updateCount}); });
    const int32_t lastUpdate = mission.updateCount;
    const size_t waiting = EventBus::instance()->pendingCount();
    ASSERT_GT(waiting, 1u) << "the last frame's update and AI steps wait";

    frameNumber = 1;
    {
        OutputCapture quiet;
        frame({{SDL_BUTTON_LEFT, true}});
    }
    ASSERT_EQ(flight->cameraMode, TKVantor::kJumpSweepView);
    EXPECT_TRUE(deliveries.empty()) << deliveries.front().kind << " delivered inside the jump";
    EXPECT_GE(EventBus::instance()->pendingCount(), waiting) << "what waited still waits";
    EXPECT_EQ(wing.kinematicMode, 0) << "out of its script before it was moved";
    EXPECT_NEAR(wing.position.x, flight->playerPlane->position.x + 80.0f, 1.0f);
    EXPECT_LT(wing.position.z, flight->playerPlane->position.z + 40.0f - 0.1f) << "one step flown along -z";

    while (flight->cameraMode == TKVantor::kJumpSweepView && frameNumber < 1000) {
        ++frameNumber;
        frame({{SDL_BUTTON_LEFT, false}});
    }
    EXPECT_TRUE(deliveries.empty()) << "nothing is delivered during the sweep";
    EXPECT_EQ(mission.updateCount, lastUpdate) << "nor is the mission updated";

    const int firstAfter = ++frameNumber;
    {
        OutputCapture quiet;
        frame();
    }
    ASSERT_FALSE(deliveries.empty());
    EXPECT_EQ(deliveries.front().frame, firstAfter);
    EXPECT_STREQ(deliveries.front().kind, "update");
    EXPECT_EQ(deliveries.front().update, lastUpdate) << "the update that waited since before the jump";
    EXPECT_EQ(mission.updateCount, lastUpdate + 1);
}

// The path check over the area records: which point the jump stops at and
// what it says, for areas the test moves about.
TEST_F(JumpFlight, PathCheckTakesTheNearestEdgeOfAWaitingAreaOnTheWay)
{
    keyboard.bindMouseButton(2013, SDL_BUTTON_LEFT);
    TKMission& mission = *flight->mission;
    MissionAreaDef& gate = *mission.missionData->areas.at(0);
    MissionSceneDef& scene = *mission.missionData->scenes.at(0);
    struct Case {
        const char* name;
        Vector3 from;
        float centreZ;
        uint32_t extent;
        uint8_t sceneByte;
        float expectedX, expectedZ;
        const char* said;
    };
    const Case cases[] = {
        {"no waiting scene", {0, 1000, 0}, -5000, 4000, 0, 3000, -10000, "No intersection points found in path.\n"},
        {"inside the area", {0, 1000, -5000}, -5000, 4000, 1, 3000, -10000,
         "check collision with Areas: GATE\nWe are in area: GATE\nNo intersection points found in path.\n"},
        {"off the path", {0, 1000, 0}, 20000, 4000, 1, 3000, -10000,
         "check collision with Areas: GATE\nNo intersection points found in path.\n"},
        {"entered and left: the entry", {0, 1000, 0}, -5000, 4000, 1, 900, -3000,
         "check collision with Areas: GATE\nCollision detected with area: GATE\nSelected point: (900.000, -3000.000)\n"},
    };
    for (const Case& c : cases) {
        gate.position.z = c.centreZ;
        gate.extent = gate.secondExtent = c.extent;
        scene.sceneByte = c.sceneByte;
        flight->playerPlane->placeAt(c.from);
        flight->cameraMode = 0;
        OutputCapture out;
        press(SDL_BUTTON_LEFT);
        out.stop();
        EXPECT_EQ(jumpLines(out.out()), c.said) << c.name;
        EXPECT_NEAR(flight->playerPlane->position.x, c.expectedX, 1.0f) << c.name;
        EXPECT_NEAR(flight->playerPlane->position.z, c.expectedZ, 5.0f) << c.name;
    }
}

TEST_F(JumpFlight, WithoutANavPointTheJumpDoesNothing)
{
    keyboard.bindMouseButton(2013, SDL_BUTTON_LEFT);
    flight->mission->navEntries.clear();
    const Vector3 before = flight->playerPlane->position;
    press(SDL_BUTTON_LEFT);
    EXPECT_NE(flight->cameraMode, TKVantor::kJumpSweepView);
    EXPECT_LT((flight->playerPlane->position - before).length(), 50.0f) << "two frames of flight, no jump";
}

// The radio menu: C opens it, 1 chooses the first wingman, 6 tells him to
// cover the player; the wingman's next AI step takes the order.
TEST_F(JumpFlight, RadioMenuOrderReachesTheWingmansOrders)
{
    keyboard.bindMouseButton(2036, SDL_BUTTON_LEFT);    // radio menu
    keyboard.bindMouseButton(2037, SDL_BUTTON_RIGHT);   // item 1 (also the throttle's 10)
    keyboard.bindMouseButton(2003, SDL_BUTTON_RIGHT);
    keyboard.bindMouseButton(2052, SDL_BUTTON_MIDDLE);  // item 6 (also the throttle's 60)
    keyboard.bindMouseButton(2008, SDL_BUTTON_MIDDLE);
    TKMission& mission = *flight->mission;
    TKMissionActors* wingman = wingmen().at(0);
    CockpitDisplay& cockpit = *flight->cockpit;
    flight->playerPlane->throttle = 100;

    press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(flight->playerPlane->throttle, 10) << "menu closed: the number key sets the throttle";
    press(SDL_BUTTON_LEFT);
    ASSERT_TRUE(cockpit.commPageOn);
    press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(flight->playerPlane->throttle, 10) << "menu open: the key chooses instead";
    EXPECT_EQ(cockpit.commTarget, wingman);
    EXPECT_EQ(cockpit.commStep, 1);
    OutputCapture quiet;
    press(SDL_BUTTON_MIDDLE);
    quiet.stop();
    EXPECT_EQ(flight->playerPlane->throttle, 60) << "6 sets the throttle whatever the menu shows";
    EXPECT_FALSE(cockpit.commPageOn) << "the order closes the menu";
    EXPECT_EQ(cockpit.commStep, 0);
    EXPECT_GT(flight->overlayTimer, TKVantor::kOverlayFrames - 3) << "the menu's time starts again";
    for (int i = 0; i < 5 && wingman->order != TKMissionActors::kOrderDefendTarget; ++i) {
        OutputCapture more;
        frame();
    }
    EXPECT_EQ(wingman->order, TKMissionActors::kOrderDefendTarget) << "cover the player";
    EXPECT_EQ(wingman->orderArg, mission.player->actorId);
    EXPECT_TRUE(wingman->pendingOrders.empty() || wingman->orderFinished == 0);
}

TEST_F(JumpFlight, RadioMenuItemBeyondTheContactsChoosesNobody)
{
    keyboard.bindMouseButton(2036, SDL_BUTTON_LEFT);
    keyboard.bindMouseButton(2054, SDL_BUTTON_RIGHT);  // item 8: only two wingmen
    press(SDL_BUTTON_LEFT);
    press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(flight->cockpit->commTarget, nullptr);
    EXPECT_EQ(flight->cockpit->commStep, 0);
    EXPECT_TRUE(flight->cockpit->commPageOn) << "still choosing";
}
