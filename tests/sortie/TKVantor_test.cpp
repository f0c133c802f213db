/*
 * Unit tests of the in-flight activity, TKVantor, over small missions written in memory.
 * FlightData mounts the FLIGHT mission, a TANK placed in the world and two weapon objects, and
 * startFlight runs init and then setMission on a new flight with its output captured. Tests then
 * drive the flight through runFrame, through checkKeyboard with mouse buttons pushed onto SDL's
 * queue, or by calling tallyResults and chooseTune directly, and read the career, mission, plane
 * and event bus afterwards. The career and the scene renderer are process-wide singletons, so each
 * FlightData tears them down when it goes, and a flight has to be destroyed before its data.
 */
#include <gtest/gtest.h>

#include "display/IndexedSurface.h"
#include "engine/EventBus.h"
#include "mission/CameraViewRequest.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/TKPlane.h"
#include "formats/CameraRecord.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "sortie/TKVantor.h"

#include "engine/NoticeScreen.h"
#include "career/GameState.h"
#include "input/Keyboard.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/Camera.h"
#include "render/SceneRenderer.h"
#include "support/CameraRig.h"
#include "support/KeptBindings.h"
#include "support/MissionFixture.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"
#include "support/RecordingEmitter.h"
#include "support/SdlEventPush.h"
#include "support/StopRecordingEngine.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using vftest::pushMouseButton;

namespace {

// Three jets: the player at (100, 200) at altitude 0 on heading 90, an ally at altitude 1200, and
// a bandit far off at (5000, 5000) at altitude 2000. Only the player and the ally are in the team,
// and the tune byte is 6, which the music test counts on.
std::vector<uint8_t> flightMission()
{
    MissionPartRecord player = missionPart(0, "JET", 100, 200, 0);
    player.heading = 90;
    return MissionWriter()
        .tune(6)
        .world(MissionWorld::kWorldName)
        .cast({"PLAYER", "ALLY", "BANDIT"})
        .parts({player, missionPart(1, "JET", 300, 0, 1200), missionPart(2, "JET", 5000, 5000, 2000, 255)})
        .team({0, 1})
        .build();
}

// Keeps the mission's files mounted for as long as a test holds it; tests that swap a file in
// world.files rebuild data afterwards so that the mount sees the change.
struct FlightData {
    MissionWorld world{{{"TANK", 2000, 3000, 0}}};
    std::unique_ptr<MountedMission> data;

    FlightData()
    {
        world.mission("FLIGHT", flightMission());
        world.files.push_back({objfile::objectPath("20MM"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(50)))});
        world.files.push_back({objfile::objectPath("MK82"), objfile::realFile(objfile::polyAppr(objfile::cubePoly(51)))});
        // Mounted only after every file has been pushed, so the 20MM and MK82 objects are readable
        // when the loadout builds the aircraft's weapons.
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
    }
    // The career and the renderer are the process's: the next test's start
    // new (after a test that set the renderer up, the next test's flight
    // came down where it should have flown).
    ~FlightData()
    {
        GameState::destroyInstance();
        SceneRenderer::destroyInstance();
    }
};

// Actor names in their order, so that a whole list can be checked in one expectation.
std::vector<std::string> names(const std::vector<TKMissionActors*>& actors)
{
    std::vector<std::string> result;
    for (const TKMissionActors* actor : actors) result.push_back(actor->name);
    return result;
}

// init has to run before setMission, as every test here expects. Whatever either call prints is
// swallowed and, when out is given, handed back with stdout first and stderr after.
std::unique_ptr<TKVantor> startFlight(const std::string& name, std::string* out = nullptr)
{
    OutputCapture capture;
    auto flight = std::make_unique<TKVantor>();
    flight->init();
    flight->setMission(name);
    capture.stop();
    if (out) *out = capture.out() + capture.err();
    return flight;
}

} // namespace

// A replacement cost left in the career by an earlier flight must not carry into the next one;
// init zeroes it and also builds a panel surface 320 wide.
TEST(TKVantor, InitResetsTheReplacementCost)
{
    GameState::instance()->replacementCost = 1234;
    TKVantor flight;
    flight.init();
    EXPECT_EQ(GameState::instance()->replacementCost, 0);
    ASSERT_NE(flight.panelSurface, nullptr);
    EXPECT_EQ(flight.panelSurface->width(), 320);
}

// A new flight's frame: the world is lit from the flight's own light at
// (4, 4, 4), the eye sits 3 m above the player's position, and the desktop
// image is shifted up so that the point straight ahead lands 0.45 of the
// half-height above the middle of the frame.
TEST(TKVantor, AFrameLightsTheWorldAndPlacesTheEyeAtThePlayersSeat)
{
    FlightData data;
    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 1.0f / 30.0f;
    const auto flight = startFlight("FLIGHT.IFF");
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_NE(flight->camera, nullptr);
    RecordingEmitter recorder;
    SceneRenderer& renderer = *SceneRenderer::instance();
    renderer.setEmitter(&recorder);
    renderer.init(320, 200);
    // Set away from the flight's own light, so the expectation after the frame shows that the
    // frame itself puts the light back at (4, 4, 4).
    renderer.setLightPosition(Vector3(300.0f, 300.0f, 300.0f));
    // Up in the air: a plane on the ground away from an airfield crashes,
    // and its crash views are another test's.
    ASSERT_NE(flight->playerPlane, nullptr);
    flight->playerPlane->placeAt(flight->playerPlane->position + Vector3(0.0f, 800.0f, 0.0f));
    // Only the calls emitted by the single frame below are searched for the projection.
    recorder.clearRecording();
    {
        OutputCapture quiet;
        timer.tick();
        flight->runFrame();
    }
    renderer.setEmitter(nullptr);
    ASSERT_EQ(flight->cameraMode, 0);
    EXPECT_EQ(renderer.lightPosition, Vector3(4.0f, 4.0f, 4.0f));
    // The front cockpit view: at the plane's position (only the 3D
    // cockpit's eye sits eyeHeight above it).
    const Vector3 eye = flight->viewPosition;
    EXPECT_NEAR(flight->camera->position().x, eye.x, 1e-3f);
    EXPECT_NEAR(flight->camera->position().y, eye.y, 1e-3f);
    EXPECT_NEAR(flight->camera->position().z, eye.z, 1e-3f);

    ASSERT_GE(recorder.find("loadProjection"), 0) << "the world view was drawn";
    // A point 100 m straight ahead in eye space. After the projection, dividing by w (which must
    // be positive, so the point is in front) gives its place on screen: 0 across, and 0.45 up.
    const float ahead[4] = {0.0f, 0.0f, -100.0f, 1.0f};
    float clip[4];
    recorder.projection().transformVec4(clip, ahead);
    ASSERT_GT(clip[3], 0.0f);
    EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-5f);
    EXPECT_NEAR(clip[1] / clip[3], 0.45f, 1e-5f);
}

TEST(TKVantor, SetMissionPlacesTheViewAndAsksForTheStartCamera)
{
    FlightData data;
    int requests = 0;
    std::string camera;
    TKMissionActors* subject = nullptr;
    // setMission posts the start camera request but does not deliver it. The listener subscribed
    // after the start still sees it when the dispatch below runs, and it sees exactly one.
    const auto flight = startFlight("FLIGHT.IFF");
    // The mission leaves the bus to others: the test's own listener, which
    // refers to this test's locals, goes when the test ends.
    struct Listener {
        uint64_t id = 0;
        ~Listener() { EventBus::instance()->unsubscribe(id); }
    } listener;
    listener.id = EventBus::instance()->subscribe([&](const EventMessage& m) {
        if (const auto* r = dynamic_cast<const CameraViewRequest*>(&m)) {
            ++requests;
            camera = r->name;
            subject = r->subject;
            EXPECT_EQ(r->viewId, 18);
            EXPECT_EQ(r->target, nullptr);
        }
    });
    EventBus::instance()->dispatch();

    ASSERT_NE(flight->mission, nullptr);
    EXPECT_EQ(flight->missionName, "FLIGHT.IFF");
    // The player's record at (100, 200) and altitude 0 becomes x 100, y 0, z -200: the record's
    // second coordinate turns into z with its sign flipped.
    EXPECT_EQ(flight->viewPosition, Vector3(100.0f, 0.0f, -200.0f));
    EXPECT_EQ(flight->area, flight->mission->area.get());
    EXPECT_EQ(flight->cameraMode, 18);
    EXPECT_EQ(flight->lastViewId, 18);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(camera, "STARTCAM");
    EXPECT_EQ(subject, flight->mission->player);
    // At the start the target is the first of the other actors, the bandit, even though the target
    // command passes over it while it is inactive.
    EXPECT_EQ(flight->targetIndex, 0);
    EXPECT_EQ(flight->target, flight->mission->otherActors.front());
    EXPECT_EQ(flight->target->name, "BANDIT");
}

TEST(TKVantor, LoadoutRebuildsTheAircraftsWeaponsFromTheCareer)
{
    FlightData data;
    struct Case {
        std::unordered_map<uint8_t, uint8_t> loadout;
        std::vector<std::string> names;
        std::vector<int32_t> counts;
        std::vector<bool> entities;
    };
    // Second case traced: slots 1 to 4 hold codes 34, 29, 34 and 99. After the gun at 1000 rounds,
    // each code is taken once, so the repeated 34 is skipped and the counts are the map's entries
    // for 34, 29 and 99 (6, 2, 1). SWINDERJ has no mounted file and so no entity, and code 99 has
    // no name.
    const Case cases[] = {
        // fewer than two entries: the object's own list
        {{{1, 34}}, {"BOX"}, {-1}, {true}},
        // the gun first, then each code once in slot order; unknown codes
        // have no name, missing files no object
        {{{1, 34}, {2, 29}, {3, 34}, {4, 99}, {34, 6}, {29, 2}, {99, 1}},
         {"20MM", "MK82", "SWINDERJ", ""},
         {1000, 6, 2, 1},
         {true, true, false, false}},
    };
    for (const Case& c : cases) {
        // Written before each flight starts, because the weapons are rebuilt from the career while
        // the mission is set up.
        GameState::instance()->loadout = c.loadout;
        const auto flight = startFlight("FLIGHT.IFF");
        const HXEntity& aircraft = *flight->mission->player->part->entity;
        std::vector<std::string> names;
        std::vector<int32_t> counts;
        std::vector<bool> entities;
        for (const auto& weapon : aircraft.weapons) {
            names.push_back(weapon->name);
            counts.push_back(weapon->count);
            entities.push_back(weapon->entity != nullptr);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(entities, c.entities);
        EXPECT_EQ(GameState::instance()->loadout, c.loadout) << "reading the loadout adds nothing to it";
    }
}

TEST(TKVantor, TallyWritesTheMissionsResultsIntoTheCareer)
{
    FlightData data;
    struct Case {
        const char* what;
        std::unordered_map<int16_t, int16_t> registers;
        int32_t playerAir, playerGround;
        bool success;
        int32_t cash;
    };
    // The career before each case: cash 10000, overhead 2000, weapons
    // cost 300, replacement cost 0 (init clears it), 5 air and 1 ground
    // kills, mission 3.
    const Case cases[] = {
        {"won, paid 5", {{0, 1}, {1, 5}}, 2, 3, true, 5000 + 8000 - 300},
        {"no registers", {}, 0, 0, false, 8000 - 300},
        {"lost and fined", {{0, 0}, {1, -2}}, 0, 1, false, -2000 + 8000 - 300},
        {"register 0 negative", {{0, -1}, {7, 9}}, 1, 0, false, 8000 - 300},
    };
    // Pay is register 1 times 1000, added whether or not the mission is won; success is register 0
    // being 1. Cash is 10000 less the 2000 overhead (previousCash 8000), plus pay, less the 300
    // weapons cost: the first case gives 5000 + 8000 - 300 = 12700, and the fined case gives -2000
    // + 7700 = 5700.
    for (const Case& c : cases) {
        GameState& career = *GameState::instance();
        career.cash = 10000;
        career.overhead = 2000;
        career.weaponsCost = 300;
        career.playerAirKills = 5;
        career.playerGroundKills = 1;
        career.lastMission = 3;
        career.missionSuccess.clear();
        career.pilotTallies.clear();
        // A stale entry: the expectations below show the list replaced by exactly the mission's
        // register values, in any order.
        career.registerList = {42};
        const auto flight = startFlight("FLIGHT.IFF");
        flight->mission->registers = c.registers;
        flight->mission->player->airKills = c.playerAir;
        flight->mission->player->groundKills = c.playerGround;
        flight->tallyResults();

        EXPECT_EQ(career.missionSuccess[3], c.success) << c.what;
        EXPECT_EQ(career.previousCash, 8000) << c.what;
        EXPECT_EQ(career.cash, c.cash) << c.what;
        EXPECT_EQ(career.weaponsCost, 0) << c.what;
        EXPECT_EQ(career.playerAirKills, 5 + c.playerAir) << c.what;
        EXPECT_EQ(career.playerGroundKills, 1 + c.playerGround) << c.what;
        // Pilot 0's tallies hold the career's running totals, with air kills at index 0 and ground
        // kills at index 1.
        EXPECT_EQ(career.pilotTallies[0][0], 5 + c.playerAir) << c.what;
        EXPECT_EQ(career.pilotTallies[0][1], 1 + c.playerGround) << c.what;
        std::vector<int64_t> expected;
        for (const auto& entry : c.registers) expected.push_back(entry.second);
        std::vector<int64_t> written = career.registerList;
        std::sort(expected.begin(), expected.end());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected) << c.what;
        EXPECT_EQ(career.playerDead, 0) << c.what;
        EXPECT_EQ(career.playerEjected, 0) << c.what;
    }
}

TEST(TKVantor, FinishedMissionIsTalliedOnTheNextRunningFrame)
{
    FlightData data;
    // A timer that steps by a fixed 0.05 s, ticked once so that the frames below have a delta to
    // run on.
    installSteppedTimer().nextDelta = 0.05f;
    Timer::instance()->tick();
    GameState& career = *GameState::instance();
    career.lastMission = 1;
    const auto flight = startFlight("FLIGHT.IFF");
    // Won (register 0 is 1) and paid 3, which the final check reads as 3 times 1000 of cash.
    flight->mission->registers[0] = 1;
    flight->mission->registers[1] = 3;

    flight->runFrame();
    EXPECT_FALSE(career.missionSuccess[1]) << "not finished yet";
    flight->paused = true;
    flight->mission->finished = 1;
    // Finished while paused: the tally waits until a frame runs unpaused.
    flight->runFrame();
    EXPECT_FALSE(career.missionSuccess[1]) << "a paused flight waits";
    flight->paused = false;
    flight->runFrame();
    EXPECT_TRUE(career.missionSuccess[1]);
    EXPECT_EQ(career.cash, 3000);
}

TEST(TKVantor, MusicFollowsTheMissionsState)
{
    FlightData data;
    const auto flight = startFlight("FLIGHT.IFF");
    TKMission& mission = *flight->mission;
    struct Case {
        uint8_t baseFlag, baseFlag2, combat;
        int32_t tune;
    };
    const Case cases[] = {
        {0, 0, 0, 7},   // the mission's tune byte + 1
        {0, 0, 1, 5},   // combat
        {1, 1, 1, 13},  // the home base's call wins over combat
        {1, 0, 0, 12},
        {0, 1, 0, 7},   // the second flag alone says nothing
    };
    // The flags are written straight into the mission and read back by chooseTune. Across the
    // cases, the base flag wins over combat, combat wins over the mission's own tune, and that
    // tune is the byte 6 plus 1, which gives 7.
    for (const Case& c : cases) {
        mission.baseRadioFlag = c.baseFlag;
        mission.baseRadioFlag2 = c.baseFlag2;
        mission.combatFlag = c.combat;
        EXPECT_EQ(flight->chooseTune(), c.tune);
    }
}

TEST(TKVantor, MissionThatCannotBeFlownLeavesTheCareerAlone)
{
    FlightData data;
    GameState& career = *GameState::instance();
    career.cash = 777;
    std::string out;
    const auto flight = startFlight("NOSUCH.IFF", &out);
    EXPECT_NE(out.find("Mission NOSUCH.IFF cannot be flown"), std::string::npos) << out;
    // What the player is shown in place of the flight: the file, then the remedy.
    EXPECT_TRUE(flight->refused());
    EXPECT_EQ(flight->refusalNotice(),
              (std::vector<std::string>{"NOSUCH.IFF is missing or damaged: the mission cannot be flown.",
                                        NoticeScreen::kCopyTheFiles}));
    // Frames on a refused flight run no tally, so the cash and the success map stay as they were.
    flight->runFrame();
    flight->runFrame();
    EXPECT_EQ(career.cash, 777);
    EXPECT_TRUE(career.missionSuccess.empty());
}

TEST(TKVantorStart, OnlyAnAirborneStartGoesAtFullThrottleWithTheGearUp)
{
    struct Case {
        int16_t altitude;
        bool airborne;
    };
    // 15 and 16 lie on either side of the line: 15 - 5 = 10 m above the ground is not more than
    // 10, while 16 gives 11 and counts as airborne.
    const Case cases[] = {{0, false}, {15, false}, {16, true}, {1000, true}};
    for (const Case& c : cases) {
        MissionPartRecord player = missionPart(0, "JET", 100, 200, c.altitude);
        player.heading = 90;
        MissionWorld world;
        world.mission("START", MissionWriter().world(MissionWorld::kWorldName).cast({"PLAYER"}).parts({player}).build());
        MountedMission data(world.files, world.looseFiles);
        const auto flight = startFlight("START.IFF");
        ASSERT_NE(flight->playerPlane, nullptr);
        const TKPlane& plane = *flight->playerPlane;
        EXPECT_EQ(plane.missionPart, flight->mission->player->part);
        EXPECT_FLOAT_EQ(plane.yaw, 2700.0f) << "(360 - 90) x 10";
        // The ground is 5 m above the flat terrain's 0: more than 10 m from it is in the air.
        EXPECT_EQ(plane.throttle, c.airborne ? 100 : 0) << c.altitude;
        EXPECT_EQ(plane.gear, c.airborne ? 0 : 1) << c.altitude;
        // An airborne start has already advanced the plane by one tick; a ground start has
        // advanced it by none.
        EXPECT_EQ(plane.tickCount, c.airborne ? 1 : 0) << "one step already flown: " << c.altitude;
    }
}

TEST(TKVantorTally, CrashEjectionAndTheTeamsPilotsReachTheCareer)
{
    MissionWorld world;
    const auto wingman = [](const char* name) {
        return ProfileWriter().version(1).info(0, name, name).ai().goals({4}).build();
    };
    world.profile("DUKE", wingman("DUKE"));
    world.profile("NOBODY", wingman("NOBODY"));
    world.mission("TEAM", MissionWriter()
                              .world(MissionWorld::kWorldName)
                              .cast({"PLAYER", "DUKE", "NOBODY", "BANDIT"})
                              .parts({missionPart(0, "JET"), missionPart(1, "JET", 0, 0, 500),
                                      missionPart(2, "JET", 0, 0, 500), missionPart(3, "JET", 0, 0, 500, 255)})
                              .team({0, 1, 2})
                              .build());
    MountedMission data(world.files, world.looseFiles);

    struct Case {
        bool crashed, ejected, dukeActive;
        uint8_t dead, ejectedMark;
        int32_t replacement, planesLost, cash;
        uint16_t duke0, pilot0;
    };
    // Career: cash 1000, no costs; mission pay 2 (2000). The player has 1
    // air kill; DUKE 2, NOBODY 3 (unknown name: pilot 0), BANDIT 4 (not in
    // the team). DUKE had 10 air kills before.
    const Case cases[] = {
        {false, false, true, 0, 0, 0, 0, 3000, 12, 1 + 3},
        {true, false, true, 1, 0, 0, 0, 3000, 12, 1 + 3},
        {false, true, false, 0, 1, 500000, 1, 3000 - 500000, 10, 1 + 3},
        {true, true, true, 1, 1, 500000, 1, 3000 - 500000, 12, 1 + 3},
    };
    // Pay 2 makes the cash 1000 + 2000 = 3000. An ejection (cases 3 and 4) also charges the 500000
    // replacement and counts one plane lost, while a crash marks the pilot dead and charges
    // nothing. DUKE's 10 earlier air kills plus this flight's 2 give 12 unless DUKE is inactive.
    for (const Case& c : cases) {
        GameState& career = *GameState::instance();
        // Clears whatever the previous case's tally wrote into the career.
        career.resetState();
        career.cash = 1000;
        // DUKE's air kills in the career before the flight, in the slot the expectations below
        // read as DUKE's.
        career.pilotTallies[3][0] = 10;
        const auto flight = startFlight("TEAM.IFF");
        TKMission& mission = *flight->mission;
        mission.registers[1] = 2;
        mission.player->airKills = 1;
        for (TKMissionActors* actor : mission.actors) {
            actor->active = 1;
            if (actor->name == "DUKE") {
                actor->airKills = 2;
                actor->active = c.dukeActive ? 1 : 0;
            }
            if (actor->name == "NOBODY") actor->airKills = 3;
            if (actor->name == "BANDIT") actor->airKills = 4;
        }
        flight->playerPlane->crashed = c.crashed ? 1 : 0;
        flight->playerPlane->ejected = c.ejected ? 1 : 0;
        flight->tallyResults();

        EXPECT_EQ(career.playerDead, c.dead);
        EXPECT_EQ(career.playerEjected, c.ejectedMark);
        EXPECT_EQ(career.replacementCost, c.replacement);
        EXPECT_EQ(career.planesLost, c.planesLost);
        EXPECT_EQ(career.cash, c.cash);
        EXPECT_EQ(career.pilotTallies[3][0], c.duke0) << "DUKE is pilot 3; an inactive member is not counted";
        EXPECT_EQ(career.pilotTallies[0][0], c.pilot0) << "the career's total, then the unknown member's";
        EXPECT_EQ(career.playerAirKills, 1) << "the career keeps the player's own";
    }
}

namespace {

// Flight commands bound to the mouse's buttons, pressed and released through
// SDL's event queue as a player's mouse would.
class FlightCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The SDL event subsystem must be up for pushed button events to reach the keyboard.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        flight = startFlight("FLIGHT.IFF");
        flight->keyboard = &keyboard;
        ASSERT_NE(flight->playerPlane, nullptr);
    }
    // The mouse's buttons are the process's too: what a test left held is
    // let go, so that the next test's first press is a press.
    void TearDown() override
    {
        releaseMouseButtons(keyboard);
    }
    // Binds a flight action number to a mouse button on this test's keyboard.
    void bind(int action, int button) { keyboard.bindMouseButton(action, button); }
    // One frame: the buttons go down or up, then the commands run.
    void frame(std::initializer_list<std::pair<int, bool>> buttons = {})
    {
        // Events are pushed before update so that this same frame's update reads them and
        // checkKeyboard acts on them.
        for (const auto& [button, down] : buttons) pushMouseButton(button, down);
        keyboard.update();
        flight->checkKeyboard();
    }

    KeptBindings keptBindings;  // put back after the keyboard and the flight go
    // Declared before the keyboard and the flight, so it is destroyed after them: the flight is
    // gone before the career and the renderer it used are torn down.
    FlightData data;
    Keyboard keyboard;
    std::unique_ptr<TKVantor> flight;
};

} // namespace

TEST_F(FlightCommands, ThrottleStartsTheEngineAtTwentyOneAndStepsByOne)
{
    bind(2001, SDL_BUTTON_LEFT);
    bind(2002, SDL_BUTTON_RIGHT);
    TKPlane& plane = *flight->playerPlane;
    ASSERT_EQ(plane.throttle, 0);
    // From a stopped engine, one press jumps to 21 and the held step adds 1 in the same frame,
    // which gives 22.
    frame({{SDL_BUTTON_LEFT, true}});
    EXPECT_EQ(plane.throttle, 22) << "21, then one more";
    frame();
    EXPECT_EQ(plane.throttle, 23) << "held";
    plane.throttle = 100;
    frame();
    EXPECT_EQ(plane.throttle, 100) << "not past full";
    frame({{SDL_BUTTON_LEFT, false}, {SDL_BUTTON_RIGHT, true}});
    EXPECT_EQ(plane.throttle, 99);
    // From -29, one frame reaches -30 and the next frame stays at -30.
    plane.throttle = -29;
    frame();
    frame();
    EXPECT_EQ(plane.throttle, -30) << "reverse thrust stops at -30";
}

TEST_F(FlightCommands, RudderStickAndGear)
{
    bind(2065, SDL_BUTTON_LEFT);
    bind(2019, SDL_BUTTON_RIGHT);
    bind(2024, SDL_BUTTON_MIDDLE);
    TKPlane& plane = *flight->playerPlane;
    // All three buttons go down in one frame. The left one moves the rudder 0.1 further negative
    // each held frame, the right one holds the stick at 150, and the middle one toggles the gear
    // only on a new press.
    frame({{SDL_BUTTON_LEFT, true}, {SDL_BUTTON_RIGHT, true}, {SDL_BUTTON_MIDDLE, true}});
    EXPECT_FLOAT_EQ(plane.rudderCommand, -0.1f);
    EXPECT_EQ(plane.stickY, 150);
    EXPECT_EQ(plane.gear, 0) << "pressed once: raised";
    frame();
    EXPECT_FLOAT_EQ(plane.rudderCommand, -0.2f);
    EXPECT_EQ(plane.gear, 0) << "held, not pressed again";
    frame({{SDL_BUTTON_LEFT, false}, {SDL_BUTTON_RIGHT, false}, {SDL_BUTTON_MIDDLE, false}});
    EXPECT_FLOAT_EQ(plane.rudderCommand, 0.0f) << "released: centred at once";
    EXPECT_EQ(plane.stickY, 0) << "the stick rests centred";
    frame({{SDL_BUTTON_MIDDLE, true}});
    EXPECT_EQ(plane.gear, 1);
}

TEST_F(FlightCommands, AfterEjectingOnlyTheEndCommandActs)
{
    bind(2067, SDL_BUTTON_LEFT);
    bind(2001, SDL_BUTTON_RIGHT);
    bind(2049, SDL_BUTTON_MIDDLE);
    TKPlane& plane = *flight->playerPlane;
    OutputCapture said;
    // The eject press switches to the eject view and prints the message once; later presses print
    // nothing.
    frame({{SDL_BUTTON_LEFT, true}});
    said.stop();
    EXPECT_EQ(plane.ejected, 1);
    EXPECT_EQ(flight->cameraMode, TKVantor::kEjectView);
    EXPECT_NE(said.out().find("Pilot ejected\n"), std::string::npos) << said.out();
    // Released between presses, so the next frame is a new press and not a held one.
    frame({{SDL_BUTTON_LEFT, false}});
    OutputCapture again;
    frame({{SDL_BUTTON_LEFT, true}});
    again.stop();
    EXPECT_EQ(again.out().find("Pilot ejected"), std::string::npos) << "said once: " << again.out();
    frame({{SDL_BUTTON_RIGHT, true}});
    EXPECT_EQ(plane.throttle, 0) << "no throttle after ejecting";
    EXPECT_EQ(flight->mission->finished, 0) << "ejecting does not end the flight";
    frame({{SDL_BUTTON_MIDDLE, true}});
    EXPECT_EQ(flight->mission->finished, 1);
}

TEST_F(FlightCommands, PauseAndTheResultCommands)
{
    bind(2047, SDL_BUTTON_LEFT);
    bind(2060, SDL_BUTTON_RIGHT);
    bind(2061, SDL_BUTTON_MIDDLE);
    // Pause toggles on each new press, so the button is released between the two presses.
    frame({{SDL_BUTTON_LEFT, true}});
    EXPECT_TRUE(flight->paused);
    frame({{SDL_BUTTON_LEFT, false}});
    frame({{SDL_BUTTON_LEFT, true}});
    EXPECT_FALSE(flight->paused);
    frame({{SDL_BUTTON_RIGHT, true}});
    EXPECT_EQ(flight->mission->registerValue(0), 1);
    EXPECT_EQ(flight->mission->registerValue(1), 2);
    EXPECT_EQ(flight->mission->finished, 1);
    // Cleared so that the next command's finishing can be seen on its own.
    flight->mission->finished = 0;
    frame({{SDL_BUTTON_MIDDLE, true}});
    EXPECT_EQ(flight->mission->registerValue(0), 0);
    EXPECT_EQ(flight->mission->registerValue(1), 2);
    EXPECT_EQ(flight->mission->finished, 1);
}

TEST(TKVantorMissions, ASecondMissionReplacesTheFirstAndItsSubscriptions)
{
    FlightData data;
    const auto flight = startFlight("FLIGHT.IFF");
    // Counted once the first mission has subscribed; replacing it must leave the count unchanged.
    const size_t subscribers = EventBus::instance()->subscriberCount();
    flight->mission->registers[5] = 9;
    OutputCapture quiet;
    flight->setMission("FLIGHT.IFF");
    quiet.stop();
    EXPECT_EQ(flight->mission->registerValue(5), 0) << "a fresh mission";
    EXPECT_EQ(EventBus::instance()->subscriberCount(), subscribers) << "nothing of the first mission listens";
    EXPECT_EQ(EventBus::instance()->pendingCount(), 1u) << "only the new start camera request waits";
    EXPECT_EQ(flight->playerPlane, flight->mission->player->plane);
}

TEST(TKVantorMissions, AFlightThatCannotBeFlownAsksOnceToStop)
{
    FlightData data;
    auto stopper = std::make_unique<StopRecordingEngine>();
    StopRecordingEngine* engine = stopper.get();
    // Installed before the flight starts, so the flight picks up this engine as its own.
    GameEngine::setCurrent(std::move(stopper));
    const auto flight = startFlight("NOSUCH.IFF");
    EXPECT_EQ(flight->engine, engine);
    // Two frames but only one stop: a refused flight asks to stop only once.
    flight->runFrame();
    flight->runFrame();
    EXPECT_EQ(engine->stops, 1);
    // The notice that tells the player why is the one screen it put up; the
    // test ends it, as the program's close ends what is left on the stack.
    EXPECT_EQ(engine->activities().size(), 1u);
    engine->endActivities();
}

TEST_F(FlightCommands, TargetCommandCyclesHostilesWithinReachNearestFirst)
{
    bind(2027, SDL_BUTTON_LEFT);
    TKMission& mission = *flight->mission;
    // Only the two actors outside the player's team, the bandit and the world's tank, are
    // candidates.
    ASSERT_EQ(names(mission.otherActors), (std::vector<std::string>{"BANDIT", "TANK"}));
    TKMissionActors& bandit = *mission.otherActors[0];
    TKMissionActors& tank = *mission.otherActors[1];
    // A full press and release, so that each call counts as a new press of the target command.
    const auto press = [&] {
        frame({{SDL_BUTTON_LEFT, true}});
        frame({{SDL_BUTTON_LEFT, false}});
    };
    press();
    EXPECT_EQ(flight->target, &tank) << "the inactive bandit is no candidate";
    EXPECT_EQ(flight->targetIndex, 1);
    EXPECT_EQ(mission.player->target, &tank);
    ASSERT_NE(flight->cockpit, nullptr);
    EXPECT_EQ(flight->cockpit->designatedTarget, tank.part);

    bandit.active = 1;  // 7.1 km away, the tank 3.4 km
    press();
    EXPECT_EQ(flight->target, &bandit) << "the next one out";
    EXPECT_EQ(flight->targetIndex, 0);
    press();
    EXPECT_EQ(flight->target, &tank) << "wraps to the nearest";

    bandit.destroyed = 1;
    // Both are out of the running: the bandit is destroyed and the tank is moved 40 km off, beyond
    // the 30 km the command searches.
    tank.part->position = Vector3(40000.0f, 0.0f, 0.0f);
    press();
    EXPECT_EQ(flight->target, nullptr) << "nothing hostile within 30 km";
    EXPECT_EQ(flight->targetIndex, TKVantor::kNoTarget);
    EXPECT_EQ(mission.player->target, nullptr);
    EXPECT_EQ(flight->cockpit->designatedTarget, nullptr);
}

TEST_F(FlightCommands, ViewCommandsChooseTheCockpitView)
{
    bind(2017, SDL_BUTTON_LEFT);
    bind(2014, SDL_BUTTON_RIGHT);
    bind(2048, SDL_BUTTON_MIDDLE);
    const auto press = [&](int button) {
        frame({{button, true}});
        frame({{button, false}});
    };
    // From the start camera, the first press of the front view picks view 0 and turns the large
    // HUD on; a second press while in view 0 turns it off.
    press(SDL_BUTTON_LEFT);
    EXPECT_EQ(flight->cameraMode, 0);
    EXPECT_TRUE(flight->largeHudView);
    press(SDL_BUTTON_LEFT);
    EXPECT_FALSE(flight->largeHudView) << "the front view toggles the large HUD";
    press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(flight->cameraMode, 3);
    // The right button's view is view 3, looking to yaw 270.
    EXPECT_EQ(flight->lookYaw, 270);
    // The middle button enters the padlock view with the 3D cockpit; pressed again, it returns to
    // view 0 and the flat cockpit.
    press(SDL_BUTTON_MIDDLE);
    EXPECT_EQ(flight->cameraMode, TKVantor::kPadlockView);
    EXPECT_TRUE(flight->cockpit->cockpit3d);
    press(SDL_BUTTON_MIDDLE);
    EXPECT_EQ(flight->cameraMode, 0) << "the padlock view goes back to the front";
    EXPECT_FALSE(flight->cockpit->cockpit3d);
}

TEST_F(FlightCommands, PageCommandsAndTheOverlayTimer)
{
    bind(2028, SDL_BUTTON_LEFT);
    bind(2035, SDL_BUTTON_RIGHT);
    bind(2036, SDL_BUTTON_MIDDLE);
    CockpitDisplay& cockpit = *flight->cockpit;
    // One frame with all three down: the radar page opens, its range steps to 2, the comm page
    // opens and the overlay timer is armed. Each later press of the right button steps the range
    // up until it reaches 4.
    frame({{SDL_BUTTON_LEFT, true}, {SDL_BUTTON_RIGHT, true}, {SDL_BUTTON_MIDDLE, true}});
    EXPECT_TRUE(cockpit.radarPageOn);
    EXPECT_EQ(cockpit.radarRangeStep, 2);
    EXPECT_TRUE(cockpit.commPageOn);
    EXPECT_EQ(flight->overlayTimer, TKVantor::kOverlayFrames);
    for (int i = 0; i < 4; ++i) {
        frame({{SDL_BUTTON_RIGHT, false}});
        frame({{SDL_BUTTON_RIGHT, true}});
    }
    EXPECT_EQ(cockpit.radarRangeStep, 4) << "not past the longest range";

    // The radio menu closes once the overlay time has run out.
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    // Detached so that the frames below do not run commands through this keyboard, and only the
    // overlay timer changes the page.
    flight->keyboard = nullptr;
    flight->overlayTimer = 2;
    // From 2, the first frame leaves the comm page open and the second frame closes it.
    flight->runFrame();
    EXPECT_TRUE(cockpit.commPageOn);
    flight->runFrame();
    EXPECT_FALSE(cockpit.commPageOn);
}

TEST(TKVantorCameras, TheFlightTakesTheDirectorsViewAndFieldOfView)
{
    FlightData data;
    // The world file is replaced by one carrying the camera rig's records, and the mount is
    // rebuilt so that the flight loads it.
    for (auto& [path, bytes] : data.world.files)
        if (path == missionFilePath(MissionWorld::kWorldName)) bytes = cameraWorldFile(MissionWorld::kAreaName);
    data.data = std::make_unique<MountedMission>(data.world.files, data.world.looseFiles);
    SteppedFrameTimer& timer = installSteppedTimer();
    // Half a second per frame, so the eight frames cover four seconds of the director's program.
    timer.nextDelta = 0.5f;
    const auto flight = startFlight("FLIGHT.IFF");
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_NE(flight->camera, nullptr);
    std::vector<int> modes;
    std::vector<float> fovs;
    OutputCapture quiet;
    for (int frame = 0; frame < 8; ++frame) {
        timer.tick();
        flight->runFrame();
        modes.push_back(flight->cameraMode);
        fovs.push_back(flight->camera->fov);
    }
    quiet.stop();
    // Each frame reads the director before the mission's dispatch: the
    // first one before the opening program has started, the last before
    // the program's hand-off to the chase view was delivered.
    EXPECT_EQ(modes, (std::vector<int>{0, 18, 18, 18, 18, 18, 18, 1}));
    // The field of view read on the frame where the start camera has taken over.
    EXPECT_EQ(fovs[1], 45.0f);

    // A named request for the chase camera: its record's field of view.
    EventBus::instance()->post(
        std::make_unique<CameraViewRequest>(18, "CHASE1", 0, flight->mission->player, nullptr));
    timer.tick();
    flight->runFrame();
    timer.tick();
    flight->runFrame();
    EXPECT_EQ(flight->cameraMode, 18);
    EXPECT_EQ(flight->camera->fov, 50.0f);
}

namespace {

// The flight commands over a world with the cameras of the camera rig.
class DirectorFlightCommands : public FlightCommands {
protected:
    // The world is replaced before the base SetUp starts the flight; done afterwards, the flight
    // would already have loaded the plain world.
    void SetUp() override
    {
        for (auto& [path, bytes] : data.world.files)
            if (path == missionFilePath(MissionWorld::kWorldName)) bytes = cameraWorldFile(MissionWorld::kAreaName);
        data.data = std::make_unique<MountedMission>(data.world.files, data.world.looseFiles);
        FlightCommands::SetUp();
    }
};

} // namespace

TEST_F(DirectorFlightCommands, SecondTargetCameraPressTurnsTheViewAround)
{
    bind(2042, SDL_BUTTON_LEFT);
    TKMission& mission = *flight->mission;
    TKCameraDirector& director = *mission.cameraDirector;
    TKMissionActors* player = mission.player;
    TKMissionActors* bandit = mission.otherActors.front();
    // Set directly, so the target camera has something to look at without going through the target
    // command.
    player->target = bandit;
    const auto press = [&] {
        frame({{SDL_BUTTON_LEFT, true}});
        frame({{SDL_BUTTON_LEFT, false}});
        // The camera request goes out over the bus; dispatching here lets the director act on it
        // before the checks that follow.
        EventBus::instance()->dispatch();
    };
    press();
    EXPECT_EQ(flight->cameraMode, 18);
    ASSERT_EQ(director.currentKind(), kCameraTarget);
    EXPECT_EQ(director.subject(), player);
    EXPECT_EQ(director.target(), bandit);
    // A second press swaps the roles: now the bandit is the subject and the player is the target.
    press();
    EXPECT_EQ(director.subject(), bandit);
    EXPECT_EQ(director.target(), player);
    press();
    EXPECT_EQ(director.subject(), player) << "seen from the bandit, the next press turns back to the player";
    EXPECT_EQ(director.target(), bandit);
}
