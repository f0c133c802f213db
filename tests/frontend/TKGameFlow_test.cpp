/*
 * Tests the campaign screen at three levels: its effect-list interpreter (nested condition blocks,
 * operations, career changes, suspension), its per-frame serving of the activity queues with
 * mission start, restore and save/load, and the whole screen over a written campaign driven by
 * cursor moves and frames. Every fixture sets the manual clock and installs a PushRecordingEngine
 * as the current engine before any screen exists, so pushed activities are recorded and owned
 * there instead of run. RecordingGameFlow logs each operation into `calls` and queues
 * NamedActivity objects under the same names, so a test can compare the order of calls with the
 * order of pushes. Lists are built from opcode/value pairs, which the fixture keeps alive so that
 * a suspended list can still be resumed by later frames.
 */
#include "frontend/TKGameFlow.h"

#include "data/IffSaxLexer.h"
#include "display/PalettedDisplay.h"
#include "engine/AnimatedSprite.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "sortie/TKVantor.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "frontend/TKAnimationPlayer.h"
#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "engine/MouseCursor.h"
#include "engine/NoticeScreen.h"
#include "frontend/CatalogueScene.h"
#include "frontend/EndMissionScene.h"
#include "frontend/KillBoardScene.h"
#include "frontend/LedgerScene.h"
#include "frontend/TKConvPlayer.h"
#include "frontend/TKFileRequester.h"
#include "frontend/WeaponLoadoutScene.h"
#include "frontend/TKScene.h"
#include "support/AnimWriter.h"
#include "support/FontWriter.h"
#include "support/GameFlowCampaign.h"
#include "support/MissionFixture.h"
#include "support/MenuMusic.h"
#include "support/MountedData.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/OptionsWriter.h"
#include "support/PakWriter.h"
#include "support/SceneSource.h"
#include "support/TreWriter.h"
#include "support/GameFlowWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

using Pairs = GameFlowSpec::Pairs;

// An activity standing for whatever the screen queues; it names itself.
class NamedActivity : public IActivity {
public:
    // init and runFrame do nothing, so pushing one of these changes no state; only its name is
    // recorded.
    explicit NamedActivity(std::string name) : name(std::move(name)) {}
    void init() override {}
    void runFrame() override {}
    std::string name;
};

// Keeps what the screen pushes, in order, instead of running it.
class PushRecordingEngine : public GameEngine {
public:
    // Records the pushed activity's name, or "other" for any type that is not a NamedActivity
    // (flights, animation players, conversation players, notices), and takes ownership of the
    // pointer so tests can inspect it later through `owned`.
    void addActivity(IActivity* activity) override
    {
        auto* named = dynamic_cast<NamedActivity*>(activity);
        pushed.push_back(named ? named->name : "other");
        owned.emplace_back(activity);
    }
    // Names in push order; tests compare this list with the order in which the screen's queues are
    // served.
    std::vector<std::string> pushed;
    std::vector<std::unique_ptr<IActivity>> owned;
};

// The screen with its operations recorded: each queueing operation queues a
// named stand-in, each other one is written down.
class RecordingGameFlow : public TKGameFlow {
public:
    // One entry per overridden operation, in call order, such as "conv 4", "select 0" or "fly
    // TEMPLATE.IFF".
    std::vector<std::string> calls;
    int fades = 0;
    int stops = 0;
    // Flags as they stood when flyMission ran.
    std::unordered_map<uint8_t, bool> flagsAtFlight;

    // Logs how many points the map has and queues its entry on the shot queue, so a map is served
    // in the same turn as the shots.
    void showMap(std::vector<GameFlowMapPoint*>* points) override
    {
        calls.push_back("map " + std::to_string(points->size()));
        shotQueue.push_back(std::make_unique<NamedActivity>("map"));
    }
    // Logs the picked file, or "-" when none is picked, and snapshots the flags before calling the
    // base, which really queues the flight; this lets a test prove that entries after the pick ran
    // before the flight started.
    void flyMission() override
    {
        calls.push_back("fly " + selectedMissionFile.value_or("-"));
        flagsAtFlight = gameState->gameflowFlags;
        TKGameFlow::flyMission();
    }
    // Queues on the shot queue instead of loading anything, so runFrame later pushes "shot N".
    void playShot(uint8_t id) override
    {
        calls.push_back("shot " + std::to_string(id));
        shotQueue.push_back(std::make_unique<NamedActivity>("shot " + std::to_string(id)));
    }
    // Goes on the conversation queue, which the mission-accepted tests wait on before resuming a
    // suspended list.
    void playConversation(uint8_t id) override
    {
        calls.push_back("conv " + std::to_string(id));
        conversationQueue.push_back(std::make_unique<NamedActivity>("conv " + std::to_string(id)));
    }
    void playMidgame(uint8_t id) override
    {
        calls.push_back("midgame " + std::to_string(id));
        midgameQueue.push_back(std::make_unique<NamedActivity>("midgame " + std::to_string(id)));
    }
    // Calls the base after logging so the next-mission decision still runs.
    void endMission() override
    {
        calls.push_back("end");
        TKGameFlow::endMission();
    }
    // Passes the base's return value through; the base also records lastMission and the selected
    // file.
    bool selectMission(uint8_t n) override
    {
        calls.push_back("select " + std::to_string(n));
        return TKGameFlow::selectMission(n);
    }
    // These three are only logged, so no scene is replaced during the interpreter tests.
    void showLedger() override { calls.push_back("ledger"); }
    void showKillBoard() override { calls.push_back("killboard"); }
    void showCatalogue() override { calls.push_back("catalogue"); }

protected:
    // Counted instead of performed, so that no frames are presented during a test.
    void fadeDisplay() override { ++fades; }
    // Clears `running` as well as counting, so the screen reports that it has ended.
    void fadeAndStop() override
    {
        ++stops;
        running = false;
    }
};

// A mission that can be flown: the player's aircraft on the ground of the
// mission fixture's small world.
std::vector<uint8_t> flyableMission()
{
    // One mission part for the player's cast member placed in the fixture's world, which is enough
    // for the flight to be accepted.
    return MissionWriter().world(MissionWorld::kWorldName).cast({"PLAYER"}).parts({missionPart(0, "JET", 100, 200)}).build();
}

class GameFlowTest : public ::testing::Test {
protected:
    // The manual clock and the recording engine come first: every screen built later pushes into
    // this engine, and the static_cast holds because that engine was installed on the line before.
    void SetUp() override
    {
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<PushRecordingEngine>());
        engine = static_cast<PushRecordingEngine*>(GameEngine::current());
        career = GameState::instance();
        // The campaign's mission files, so that its flights are flown.
        MissionWorld world;
        // Named to match the campaign's mission files "template" and "mis2", which the tests
        // expect to be opened as TEMPLATE.IFF and MIS2.IFF.
        world.mission("TEMPLATE", flyableMission()).mission("MIS2", flyableMission());
        // Held for the fixture's life so the mission files stay mounted while any queued flight is
        // checked.
        missions = std::make_unique<MountedMission>(world.files, world.looseFiles);
    }

    // A screen over a gameflow file read from `spec`, at mission `mission`.
    RecordingGameFlow& screen(const GameFlowSpec& spec, uint8_t mission = 0)
    {
        // The parsed bytes live in the fixture, for as long as the screen that parsed them.
        bytes = GameFlowWriter::write(spec);
        OutputCapture quiet;
        // Replaces any earlier screen, so a reference returned by a previous call must not be used
        // after this call.
        flow = std::make_unique<RecordingGameFlow>();
        flow->gameflow.parse(bytes.data(), bytes.size());
        // Set directly, without startMission, so the mission's own effect list does not run.
        flow->currentMission = mission;
        return *flow;
    }

    // A campaign whose mission 0 has one scene (id 40) unless `withScenes` is false.
    static GameFlowSpec campaign(bool withScenes = true)
    {
        // Two mission files make indexes 0 and 1 valid and index 2 one past the end; the scene id
        // 40 is the one the restore and refused-flight tests look for.
        GameFlowSpec spec;
        GameFlowSpec::Mission mission;
        mission.id = 0;
        if (withScenes) mission.scenes.push_back({40, 0, {}});
        spec.missions.push_back(mission);
        spec.missionFiles = {"template", "mis2"};
        return spec;
    }

    // Runs a list as a sprite's list would run, capturing standard output.
    std::string run(RecordingGameFlow& screen, const Pairs& pairs)
    {
        // The list and its records are fixture members, so `currentEffects` still points at valid
        // entries when a suspended list is resumed in a later runFrame.
        list = makeList(pairs);
        OutputCapture capture;
        screen.currentEffects = &list;
        // runEffects starts from whatever resumeIndex holds; a list that runs to its end leaves
        // both currentEffects and resumeIndex cleared.
        screen.runEffects();
        capture.stop();
        return capture.out();
    }

    // Each pair becomes a heap EFCT kept in `records` for the rest of the test; the returned list
    // only borrows pointers to them, so it can be copied or rebuilt freely.
    EffectList makeList(const Pairs& pairs)
    {
        EffectList out;
        for (const auto& [opcode, value] : pairs) {
            records.push_back(std::make_unique<EFCT>(EFCT{opcode, value}));
            out.push_back(records.back().get());
        }
        return out;
    }

    // Flags in ascending order; a flag that is mapped to false is left out, so clearing a flag and
    // never setting it give the same result.
    std::vector<uint8_t> setFlags() const
    {
        std::vector<uint8_t> out;
        for (int f = 0; f < 256; ++f) {
            const auto found = career->gameflowFlags.find(static_cast<uint8_t>(f));
            if (found != career->gameflowFlags.end() && found->second) out.push_back(static_cast<uint8_t>(f));
        }
        return out;
    }

    PushRecordingEngine* engine = nullptr;
    GameState* career = nullptr;
    std::vector<uint8_t> bytes;
    std::unique_ptr<MountedMission> missions;
    std::unique_ptr<RecordingGameFlow> flow;
    std::vector<std::unique_ptr<EFCT>> records;
    EffectList list;
};

// --- Conditions ----------------------------------------------------------------

struct FlagCase {
    // Names the case in SCOPED_TRACE so a failure shows which block shape broke.
    const char* name;
    Pairs effects;
    std::vector<uint8_t> before;  // flags set beforehand
    std::vector<uint8_t> after;   // flags set afterwards
};

// Example, "twelve true levels deep": with flag 1 set, twelve `10 1` entries each open a true
// level, `6 2` sets flag 2, twelve `31` entries close them, and `6 3` runs at top level, giving
// {1, 2, 3}. In the eleven-deep case the eleventh level tests the unset flag 9, so `6 2` is
// skipped, the `30` flips it and `6 4` runs, and eleven `31` entries close every level before `6
// 3`, giving {1, 3, 4}.
TEST_F(GameFlowTest, BlocksRunTheEntriesWhoseLevelsAllHold)
{
    const std::vector<FlagCase> cases = {
        {"if true takes the then branch", {{10, 5}, {6, 1}, {30, 0}, {6, 2}, {31, 0}}, {5}, {1, 5}},
        {"if false takes the else branch", {{10, 5}, {6, 1}, {30, 0}, {6, 2}, {31, 0}}, {}, {2}},
        {"nested else inside a false block runs nothing",
         {{10, 5}, {10, 6}, {30, 0}, {6, 1}, {31, 0}, {6, 3}, {31, 0}, {6, 2}},
         {6},
         {2, 6}},
        {"a second else on one level does nothing", {{10, 5}, {30, 0}, {30, 0}, {6, 1}, {31, 0}, {6, 2}}, {5}, {2, 5}},
        {"an else without an if stops the rest", {{30, 0}, {6, 1}, {31, 0}, {6, 2}}, {}, {}},
        {"an endif without an if does nothing", {{31, 0}, {6, 1}}, {}, {1}},
        {"if-not on a flag just set opens a false level", {{6, 3}, {9, 3}, {6, 4}, {31, 0}}, {}, {3}},
        {"if-not on a flag never set opens a true level", {{9, 7}, {6, 4}, {31, 0}}, {}, {4}},
        {"setflag false clears", {{7, 8}, {6, 9}}, {8}, {9}},
        {"twelve true levels deep still run",
         {{10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1},
          {6, 2}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0},
          {31, 0}, {6, 3}},
         {1},
         {1, 2, 3}},
        {"a false level eleven deep hides its block only",
         {{10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 9},
          {6, 2}, {30, 0}, {6, 4}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0}, {31, 0},
          {31, 0}, {31, 0}, {6, 3}},
         {1},
         {1, 3, 4}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls, so that each case starts with only its own `before` flags set.
        career->resetState();
        career->gameflowFlags.clear();
        for (uint8_t f : c.before) career->gameflowFlags[f] = true;
        // A fresh screen per case, so no block depth is carried over from the case before.
        RecordingGameFlow& gf = screen(campaign());
        run(gf, c.effects);
        EXPECT_EQ(setFlags(), c.after);
        EXPECT_EQ(gf.currentEffects, nullptr);
        EXPECT_EQ(gf.resumeIndex, 0u);
    }
}

// Flag 5 is never set here, so the outer block is false; the counts check that no map entry was
// even created for flag 6, flag 7 or mission 8, while flag 5, which the outer test reads, does
// have an entry.
TEST_F(GameFlowTest, AnIfInsideAFalseBlockDoesNotReadItsFlag)
{
    RecordingGameFlow& gf = screen(campaign());
    run(gf, {{10, 5}, {10, 6}, {9, 7}, {32, 8}, {31, 0}, {31, 0}, {31, 0}, {31, 0}});
    EXPECT_EQ(career->gameflowFlags.count(6), 0u);
    EXPECT_EQ(career->gameflowFlags.count(7), 0u);
    EXPECT_EQ(career->missionSuccess.count(8), 0u);
    EXPECT_EQ(career->gameflowFlags.count(5), 1u);
}

// `accepted` goes into missionAccepted: 1 runs the 20 block, 0 runs the 21 block, and 2 runs
// neither.
struct CareerTestCase {
    const char* name;
    Pairs effects;
    uint8_t accepted;
    std::map<uint8_t, bool> success;
    uint8_t lastMission;
    std::vector<uint8_t> after;
};

// For "last mission lost", lastMission is 7 and mission 7 is recorded as false, so the `37` block
// stays closed even though mission 6 was won.
TEST_F(GameFlowTest, CareerTestsReadTheAnswerAndTheMissionResults)
{
    const std::vector<CareerTestCase> cases = {
        {"accepted", {{20, 0}, {6, 1}, {31, 0}, {21, 0}, {6, 2}, {31, 0}}, 1, {}, 0, {1}},
        {"rejected", {{20, 0}, {6, 1}, {31, 0}, {21, 0}, {6, 2}, {31, 0}}, 0, {}, 0, {2}},
        {"neither", {{20, 0}, {6, 1}, {31, 0}, {21, 0}, {6, 2}, {31, 0}}, 2, {}, 0, {}},
        {"mission 4 won", {{32, 4}, {6, 1}, {30, 0}, {6, 2}, {31, 0}}, 0, {{4, true}}, 0, {1}},
        {"mission 4 never flown", {{32, 4}, {6, 1}, {30, 0}, {6, 2}, {31, 0}}, 0, {{3, true}}, 0, {2}},
        {"last mission won", {{37, 0}, {6, 1}, {31, 0}}, 0, {{7, true}}, 7, {1}},
        {"last mission lost", {{37, 0}, {6, 1}, {31, 0}}, 0, {{7, false}, {6, true}}, 7, {}},
    };
    for (const CareerTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        career->resetState();
        career->gameflowFlags.clear();
        career->missionSuccess.clear();
        career->missionAccepted = c.accepted;
        for (auto [m, s] : c.success) career->missionSuccess[m] = s;
        career->lastMission = c.lastMission;
        RecordingGameFlow& gf = screen(campaign());
        run(gf, c.effects);
        EXPECT_EQ(setFlags(), c.after);
    }
}

// --- Operations -------------------------------------------------------------------

TEST_F(GameFlowTest, ActiveEntriesCallTheScreensOperationsInListOrder)
{
    // Example: `0 4`, `2 2` and `8 7` give conv, midgame and shot; `18 0` shows map 0 with its
    // three points, `18 1` finds no points, `18 2` is past the two maps; then killboard,
    // catalogue, ledger and end. The closing `10 1` block is false, as flag 1 is not set, so its
    // conversation, shot and killboard are not run.
    GameFlowSpec spec = campaign();
    spec.maps.push_back({0, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}, {3, 4, "B"}, {5, 6, "C"}}});
    spec.maps.push_back({1, 0, {}, std::nullopt});
    RecordingGameFlow& gf = screen(spec);
    run(gf, {{0, 4}, {2, 2}, {8, 7}, {18, 0}, {18, 1}, {18, 2}, {19, 0}, {23, 0}, {25, 0}, {22, 0},
             {10, 1}, {0, 9}, {8, 9}, {19, 0}, {31, 0}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 4", "midgame 2", "shot 7", "map 3", "killboard", "catalogue",
                                                  "ledger", "end"}));
    EXPECT_EQ(gf.conversationQueue.size(), 1u);
    // The shot and the map both sit on the shot queue; nothing is pushed, because queues are only
    // served by runFrame.
    EXPECT_EQ(gf.shotQueue.size(), 2u);
    EXPECT_EQ(gf.midgameQueue.size(), 1u);
    EXPECT_TRUE(engine->pushed.empty());
}

// Map ids are bounded by the count of maps (two here): id 1 is within the count but has no entry,
// and 2 and 5 are past the count even though a map with id 5 exists.
TEST_F(GameFlowTest, AMapIdWithinTheCountButAbsentShowsNothing)
{
    GameFlowSpec spec = campaign();
    spec.maps.push_back({0, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}}});
    spec.maps.push_back({5, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}}});
    RecordingGameFlow& gf = screen(spec);
    run(gf, {{18, 1}, {18, 2}, {18, 5}});
    EXPECT_TRUE(gf.calls.empty());
}

// Each rejected entry prints one line with its opcode and value, and the list carries on, so the
// final `6 1` still sets flag 1.
TEST_F(GameFlowTest, RejectedOpcodesAreReportedAndTheListGoesOn)
{
    RecordingGameFlow& gf = screen(campaign());
    const std::string out =
        run(gf, {{4, 1}, {5, 2}, {11, 3}, {14, 4}, {24, 5}, {26, 6}, {27, 7}, {28, 8}, {33, 9}, {35, 10}, {36, 11},
                 {39, 12}, {200, 255}, {6, 1}});
    EXPECT_EQ(out,
              "Unkown opcode :4, 1\nUnkown opcode :5, 2\nUnkown opcode :11, 3\nUnkown opcode :14, 4\n"
              "Unkown opcode :24, 5\nUnkown opcode :26, 6\nUnkown opcode :27, 7\nUnkown opcode :28, 8\n"
              "Unkown opcode :33, 9\nUnkown opcode :35, 10\nUnkown opcode :36, 11\nUnkown opcode :39, 12\n"
              "Unkown opcode :200, 255\n");
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{1}));
    EXPECT_TRUE(gf.calls.empty());
}

// `13` sets nextMission alone; only a later `15` entry copies it into pendingMission (6 here).
TEST_F(GameFlowTest, CareerNumbersAndMissionChoicesGoIntoTheCareer)
{
    RecordingGameFlow& gf = screen(campaign());
    run(gf, {{38, 2}, {13, 5}});
    EXPECT_EQ(career->tuneModifier, 2);
    EXPECT_EQ(career->nextMission, 5);
    EXPECT_EQ(gf.pendingMission, 0);
    run(gf, {{13, 6}, {15, 0}});
    EXPECT_EQ(gf.pendingMission, 6);
}

// The entry's value is ignored (7 here); only a previousCash below zero plays conversation 255 and
// marks the game over.
TEST_F(GameFlowTest, CheckBalancePlaysTheBankruptcyConversationOnlyOnNegativePreviousCash)
{
    RecordingGameFlow& gf = screen(campaign());
    career->previousCash = 0;
    run(gf, {{29, 0}});
    EXPECT_TRUE(gf.calls.empty());
    EXPECT_FALSE(gf.gameOver);
    career->previousCash = -1;
    run(gf, {{29, 7}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 255"}));
    EXPECT_TRUE(gf.gameOver);
}

// --- Missions and flights ------------------------------------------------------------

TEST_F(GameFlowTest, PickingAMissionFliesOnlyAfterTheRestOfTheList)
{
    // Without scenes, picking a mission queues the flight, but only after the list has finished:
    // the flags snapshot already holds flag 9. pendingMission takes nextMission (3), and the
    // picked file is cleared once the flight is queued.
    RecordingGameFlow& gf = screen(campaign(false));
    career->nextMission = 3;
    run(gf, {{12, 0}, {6, 9}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 0", "fly TEMPLATE.IFF"}));
    EXPECT_TRUE(gf.flagsAtFlight[9]);
    EXPECT_EQ(career->lastMission, 0);
    EXPECT_EQ(gf.pendingMission, 3);
    EXPECT_FALSE(gf.selectedMissionFile.has_value());
    // The flight waits in its queue over the picked mission file.
    ASSERT_EQ(gf.flightQueue.size(), 1u);
    auto* flight = dynamic_cast<TKVantor*>(gf.flightQueue.front().get());
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->missionName, "TEMPLATE.IFF");
    EXPECT_TRUE(engine->pushed.empty());
}

// `3 1` goes through selectMission(1), the second file, MIS2.IFF.
TEST_F(GameFlowTest, OpcodeThreePicksTheMissionThroughTheSecondOperation)
{
    RecordingGameFlow& gf = screen(campaign(false));
    run(gf, {{3, 1}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 1", "fly MIS2.IFF"}));
    EXPECT_EQ(career->lastMission, 1);
}

// With scenes the file is kept for the loadout scene and nothing flies yet.
TEST_F(GameFlowTest, APickedMissionInAMissionWithScenesDoesNotFlyAtOnce)
{
    RecordingGameFlow& gf = screen(campaign(true));
    run(gf, {{12, 1}, {15, 0}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 1"}));
    EXPECT_EQ(gf.selectedMissionFile, "MIS2.IFF");
    EXPECT_EQ(gf.pendingMission, 0);
}

// Index 2 is past the two files: lastMission still records 2, a message is printed and no file is
// picked.
TEST_F(GameFlowTest, AMissionIndexBeyondTheListFliesNothing)
{
    RecordingGameFlow& gf = screen(campaign(false));
    const std::string out = run(gf, {{12, 2}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 2"}));
    EXPECT_EQ(career->lastMission, 2);
    EXPECT_FALSE(gf.selectedMissionFile.has_value());
    EXPECT_NE(out.find("no mission file 2"), std::string::npos);
}

// startMission runs mission 0's own list: flag 1, nextMission 2, then the pick, which flies once
// the list has ended, with pendingMission taking the 2.
TEST_F(GameFlowTest, AMissionStartListWithoutScenesQueuesTheFlightAndRunsTheMissionList)
{
    GameFlowSpec spec = campaign(false);
    spec.missions[0].effects = {{6, 1}, {13, 2}, {12, 0}};
    RecordingGameFlow& gf = screen(spec);
    career->gameflowFlags.clear();
    OutputCapture quiet;
    gf.startMission();
    quiet.stop();
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 0", "fly TEMPLATE.IFF"}));
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{1}));
    EXPECT_EQ(gf.pendingMission, 2);
    EXPECT_EQ(gf.currentEffects, nullptr);
}

// A loadout result of 20 leads back without flying; any other result (12 here) flies the selected
// file and moves pendingMission to nextMission (4).
TEST_F(GameFlowTest, LeavingTheLoadoutWithTwentyGoesBackOtherwiseFlies)
{
    RecordingGameFlow& gf = screen(campaign(true));
    career->nextMission = 4;
    gf.onLoadoutDone(nullptr, 20);
    EXPECT_TRUE(gf.calls.empty());
    EXPECT_EQ(gf.pendingMission, 0);
    EXPECT_TRUE(gf.flightQueue.empty());
    gf.selectedMissionFile = "TEMPLATE.IFF";
    gf.onLoadoutDone(nullptr, 12);
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"fly TEMPLATE.IFF"}));
    EXPECT_EQ(gf.pendingMission, 4);
    EXPECT_EQ(gf.flightQueue.size(), 1u);
}

// --- Career changes ------------------------------------------------------------------

struct ChangeCase {
    // The name of the career change case, traced by SCOPED_TRACE.
    const char* name;
    GameFlowSpec::Change change;
    // Career values before the change is applied.
    int32_t cashBefore, previousBefore, overheadBefore;
    // Values expected afterwards, in whole units.
    int32_t cashAfter, previousAfter, overheadAfter;
};

// Amounts are in thousands. "add": 1000 + 50 × 1000 = 51000, and previousCash (300, not zero) is
// kept. "set" with previousCash 0 fills it with the new 50000. An unknown operation leaves cash at
// 1234 but still fills the zero previousCash. "wraps": 8388607 × 1000 = 8388607000, which in 32
// bits is 8388607000 − 2 × 4294967296 = −201327592.
TEST_F(GameFlowTest, CareerChangesApplyMoneyInThousands)
{
    // Builds the optional amount {operation, thousands}: 0 adds, 1 subtracts and 2 sets, as the
    // case names show.
    auto cash = [](uint8_t op, int32_t k) { return std::optional<GameFlowSpec::Amount>{{op, k}}; };
    const std::vector<ChangeCase> cases = {
        {"set with no previous cash", {1, 0, {}, cash(2, 50), std::nullopt, {}}, 7, 0, 0, 50000, 50000, 0},
        {"add keeps previous cash", {1, 0, {}, cash(0, 50), std::nullopt, {}}, 1000, 300, 0, 51000, 300, 0},
        {"subtract", {1, 0, {}, cash(1, 2), std::nullopt, {}}, 1000, 300, 0, -1000, 300, 0},
        {"unknown operation still fills previous", {1, 0, {}, cash(3, 9), std::nullopt, {}}, 1234, 0, 0, 1234, 1234, 0},
        {"negative set", {1, 0, {}, cash(2, -1), std::nullopt, {}}, 0, 0, 0, -1000, -1000, 0},
        {"overhead alone", {1, 0, {}, std::nullopt, cash(0, 100), {}}, 5, 0, 20, 5, 0, 100020},
        {"overhead set", {1, 0, {}, std::nullopt, cash(2, 3), {}}, 5, 0, 20, 5, 0, 3000},
        {"wraps in 32 bits", {1, 0, {}, cash(2, 8388607), std::nullopt, {}}, 0, 1, 0, -201327592, 1, 0},
    };
    // A fresh spec and screen per case, so each holds exactly one change with id 1, the one `34 1`
    // applies.
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFlowSpec spec = campaign();
        spec.changes.push_back(c.change);
        RecordingGameFlow& gf = screen(spec);
        career->cash = c.cashBefore;
        career->previousCash = c.previousBefore;
        career->overhead = c.overheadBefore;
        run(gf, {{34, 1}});
        EXPECT_EQ(career->cash, c.cashAfter);
        EXPECT_EQ(career->previousCash, c.previousAfter);
        EXPECT_EQ(career->overhead, c.overheadAfter);
    }
}

// Stocks and tallies are 16-bit: stock 4 at 1 minus 2 wraps to 65535, stock 5 at 65535 plus 1
// wraps to 0, and operation 7 leaves stock 6 at 11. Pilot 2's tally 0 goes from 10 to 15, its
// tally 1 from 0 minus 1 to 65535, and pilot 3's tally 0 is set to 7. `34 99` names no change and
// does nothing.
TEST_F(GameFlowTest, CareerChangesMoveWeaponStocksAndPilotTallies)
{
    GameFlowSpec spec = campaign();
    GameFlowSpec::Change change;
    change.id = 3;
    change.weapons = {{0, 0, 6}, {0, 1, 4}, {2, 8, 9}, {1, 3, 2}, {0, 9, 50}, {0, 4, 1}, {7, 5, 3}};
    change.pilots = {{0, 2, 0, 5}, {1, 2, 1, 1}, {2, 3, 0, 7}};
    spec.changes.push_back(change);
    RecordingGameFlow& gf = screen(spec);
    career->weaponStock.clear();
    career->pilotTallies.clear();
    career->weaponStock[4] = 1;      // index 3
    career->weaponStock[5] = 65535;  // index 4 wraps
    career->weaponStock[6] = 11;     // index 5, unknown operation
    career->pilotTallies[2][0] = 10;
    run(gf, {{34, 3}, {34, 99}});
    const std::map<uint8_t, uint16_t> expected = {{1, 4}, {2, 6}, {4, 65535}, {5, 0}, {6, 11}, {9, 9}};
    const std::map<uint8_t, uint16_t> stock(career->weaponStock.begin(), career->weaponStock.end());
    EXPECT_EQ(stock, expected);
    EXPECT_EQ(career->pilotTallies[2][0], 15);
    EXPECT_EQ(career->pilotTallies[2][1], 65535);
    EXPECT_EQ(career->pilotTallies[3][0], 7);
}

// --- Suspension -------------------------------------------------------------------------

TEST_F(GameFlowTest, AMissionAcceptedTestWaitsForTheQueuedConversations)
{
    // Two conversations are queued and flag 1 set, then the `20` test, whose answer depends on
    // them, suspends the list at index 3 and pushes the first conversation at once.
    RecordingGameFlow& gf = screen(campaign());
    career->gameflowFlags.clear();
    career->missionAccepted = 0;
    run(gf, {{0, 1}, {0, 2}, {6, 1}, {20, 0}, {6, 2}, {31, 0}});
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 1"}));
    EXPECT_EQ(gf.resumeIndex, 3u);
    ASSERT_NE(gf.currentEffects, nullptr);
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{1}));

    // The conversation answers yes meanwhile; entries before the test do not run again.
    career->missionAccepted = 1;
    // Clearing flag 1 proves that the entries before the test are not run again when the list
    // resumes.
    career->gameflowFlags[1] = false;
    // This frame pushes the second conversation; the next one, with the queue now empty, resumes
    // at the test, finds the mission accepted and sets flag 2.
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 1", "conv 2"}));
    gf.runFrame();
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{2}));
    EXPECT_EQ(gf.currentEffects, nullptr);
    EXPECT_EQ(gf.resumeIndex, 0u);
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 1", "conv 2"}));
}

// The conversation is queued before the list runs, so even a test at index 0 suspends; on
// resuming, missionAccepted is still 0, so the `21` block sets flag 4.
TEST_F(GameFlowTest, ATestAtTheStartOfAListIsResumedToo)
{
    RecordingGameFlow& gf = screen(campaign());
    career->gameflowFlags.clear();
    career->missionAccepted = 0;
    gf.playConversation(5);
    run(gf, {{21, 0}, {6, 4}, {31, 0}});
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 5"}));
    EXPECT_TRUE(gf.suspended);
    gf.runFrame();
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{4}));
    EXPECT_FALSE(gf.suspended);
}

// The `20` test sits inside the false `10 50` block, so it neither suspends nor pushes; the queued
// conversation stays and `6 2`, after both closing entries, still runs.
TEST_F(GameFlowTest, AnInactiveAcceptedTestNeitherSuspendsNorPushes)
{
    RecordingGameFlow& gf = screen(campaign());
    career->gameflowFlags.clear();
    gf.playConversation(5);
    run(gf, {{10, 50}, {20, 0}, {6, 1}, {31, 0}, {31, 0}, {6, 2}});
    EXPECT_TRUE(engine->pushed.empty());
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{2}));
    EXPECT_EQ(gf.conversationQueue.size(), 1u);
}

// With a shot, a midgame and the pending mission all waiting, the list resumes only when mission 1
// starts; mission 1 has no effect list of its own, so the suspended one finishes and sets flag 7.
TEST_F(GameFlowTest, ASuspendedListResumesOnlyAfterEveryQueueAndThePendingMission)
{
    GameFlowSpec spec = campaign();
    spec.missions.push_back({1, 0, {}, {}});
    RecordingGameFlow& gf = screen(spec);
    career->gameflowFlags.clear();
    career->missionAccepted = 1;
    run(gf, {{0, 1}, {8, 2}, {2, 3}, {15, 0}, {20, 0}, {6, 7}, {31, 0}});
    career->nextMission = 1;
    gf.pendingMission = 1;
    gf.runFrame();  // shot
    gf.runFrame();  // midgame
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 1", "shot 2", "midgame 3"}));
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{}));
    // A mission without an effect list keeps the suspended list, and its
    // start resumes it.
    gf.runFrame();
    EXPECT_EQ(gf.currentMission, 1);
    EXPECT_FALSE(gf.suspended);
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{7}));
}

// --- Queues ---------------------------------------------------------------------------------

TEST_F(GameFlowTest, QueuesAreServedOnePerFrameShotsFirst)
{
    // One queue entry is served each frame: shots, then midgames, then conversations, then
    // flights.
    RecordingGameFlow& gf = screen(campaign());
    run(gf, {{0, 1}, {0, 2}, {8, 3}, {2, 4}});
    gf.flightQueue.push_back(std::make_unique<NamedActivity>("flight"));
    for (int i = 0; i < 5; ++i) gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"shot 3", "midgame 4", "conv 1", "conv 2", "flight"}));
    EXPECT_EQ(gf.stops, 0);
}

// The queued results page is not pushed; the ejection flag is cleared and conversation 252 is
// queued instead, then pushed on the following frame.
TEST_F(GameFlowTest, AnEjectionReplacesTheResultsPageByItsConversation)
{
    RecordingGameFlow& gf = screen(campaign());
    gf.shotQueue.push_back(std::make_unique<NamedActivity>("results"));
    career->playerEjected = 1;
    gf.runFrame();
    EXPECT_TRUE(engine->pushed.empty());
    EXPECT_EQ(career->playerEjected, 0);
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 252"}));
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 252"}));
    EXPECT_EQ(gf.stops, 0);
}

// The death midgame, 33, is queued in place of the results page; the next frame pushes it and ends
// the screen in that same frame, with playerDead left set.
TEST_F(GameFlowTest, ADeathPlaysTheDeathMidgameAndEndsTheScreen)
{
    RecordingGameFlow& gf = screen(campaign());
    gf.shotQueue.push_back(std::make_unique<NamedActivity>("results"));
    career->playerDead = 1;
    gf.runFrame();
    EXPECT_TRUE(engine->pushed.empty());
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"midgame 33"}));
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"midgame 33"}));
    EXPECT_EQ(gf.stops, 1);
    EXPECT_EQ(career->playerDead, 1);
}

// The conversation is pushed and the screen ends in the same frame.
TEST_F(GameFlowTest, BankruptcyEndsTheScreenAfterItsConversation)
{
    RecordingGameFlow& gf = screen(campaign());
    career->previousCash = -5;
    run(gf, {{29, 0}});
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 255"}));
    EXPECT_EQ(gf.stops, 1);
}

// The pending mission waits one frame for the queued "old" conversation; then mission 2 starts at
// scene 0, pendingMission is cleared and its list sets flag 11 and queues conversation 8.
TEST_F(GameFlowTest, ThePendingMissionStartsWhenTheQueuesAreEmpty)
{
    GameFlowSpec spec = campaign();
    spec.missions.push_back({2, 0, {{6, 11}, {0, 8}}, {{41, 0, {}}, {42, 0, {}}}});
    RecordingGameFlow& gf = screen(spec);
    career->gameflowFlags.clear();
    gf.conversationQueue.push_back(std::make_unique<NamedActivity>("old"));
    gf.pendingMission = 2;
    gf.sceneIndex = 1;
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"old"}));
    gf.runFrame();
    EXPECT_EQ(gf.currentMission, 2);
    EXPECT_EQ(gf.sceneIndex, 0);
    EXPECT_EQ(gf.pendingMission, 0);
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{11}));
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 8"}));
}

// Only the midgame queue survives a mission start; the pick and the pending mission are cleared.
TEST_F(GameFlowTest, StartingAMissionDropsQueuedActivitiesButKeepsMidgames)
{
    RecordingGameFlow& gf = screen(campaign());
    gf.conversationQueue.push_back(std::make_unique<NamedActivity>("c"));
    gf.shotQueue.push_back(std::make_unique<NamedActivity>("s"));
    gf.flightQueue.push_back(std::make_unique<NamedActivity>("f"));
    gf.midgameQueue.push_back(std::make_unique<NamedActivity>("m"));
    gf.selectedMissionFile = "X.IFF";
    gf.pendingMission = 3;
    gf.startMission();
    EXPECT_TRUE(gf.conversationQueue.empty());
    EXPECT_TRUE(gf.shotQueue.empty());
    EXPECT_TRUE(gf.flightQueue.empty());
    EXPECT_EQ(gf.midgameQueue.size(), 1u);
    EXPECT_FALSE(gf.selectedMissionFile.has_value());
    EXPECT_EQ(gf.pendingMission, 0);
}

// --- Restoring a career -----------------------------------------------------------------------

TEST_F(GameFlowTest, RestoringTakesTheSavedMissionSceneAndLastTuneModifier)
{
    // Mission 5 has scene ids 41, 42, 42: the saved id 42 gives index 1, the first match. The tune
    // modifier becomes 3 from the last `38` entry, even though it sits in the false `10 99` block;
    // no other entry runs, so no flags are set, nothing is called, and the saved pending mission 7
    // is not taken.
    GameFlowSpec spec = campaign();
    spec.missions.push_back({5, 0, {{38, 1}, {10, 99}, {38, 3}, {31, 0}, {6, 1}}, {{41, 0, {}}, {42, 0, {}}, {42, 0, {}}}});
    RecordingGameFlow& gf = screen(spec);
    career->gameflowFlags.clear();
    career->savedMission = 5;
    career->savedScene = 42;
    career->savedPendingMission = 7;
    career->tuneModifier = 0;
    gf.restoreFromCareer();
    EXPECT_EQ(gf.currentMission, 5);
    EXPECT_EQ(gf.sceneIndex, 1);
    EXPECT_EQ(career->tuneModifier, 3);
    EXPECT_EQ(gf.pendingMission, 0);
    EXPECT_TRUE(setFlags().empty());
    EXPECT_TRUE(gf.calls.empty());

    // An unknown scene id keeps the index.
    gf.sceneIndex = 2;
    // An id that is absent from the mission's scenes leaves sceneIndex untouched.
    career->savedScene = 77;
    gf.restoreFromCareer();
    EXPECT_EQ(gf.sceneIndex, 2);
}

// The save goes into a temporary working folder; resetState between save and load shows that the
// flag, mission and scene come back from the file, the scene id 42 mapping to index 1 again.
TEST_F(GameFlowTest, SavingRecordsThePositionAndLoadingRestoresIt)
{
    TempDir dir;
    ScopedChdir here(dir.path());
    GameFlowSpec spec = campaign();
    spec.missions.push_back({5, 0, {}, {{41, 0, {}}, {42, 0, {}}}});
    RecordingGameFlow& gf = screen(spec, 5);
    gf.sceneIndex = 1;
    gf.pendingMission = 6;
    career->gameflowFlags[12] = true;
    OutputCapture quiet;
    gf.onSavePicked("GAME1.SAV");
    EXPECT_EQ(career->savedMission, 5);
    EXPECT_EQ(career->savedScene, 42);
    EXPECT_EQ(career->savedPendingMission, 6);

    career->resetState();
    gf.currentMission = 0;
    gf.sceneIndex = 0;
    gf.currentEffects = &list;
    gf.onLoadPicked("GAME1.SAV");
    quiet.stop();
    EXPECT_TRUE(career->gameflowFlags[12]);
    EXPECT_EQ(gf.currentMission, 5);
    EXPECT_EQ(gf.sceneIndex, 1);
    // Loading drops any effect list that was running.
    EXPECT_EQ(gf.currentEffects, nullptr);
}

// --- End of mission ------------------------------------------------------------------------------

TEST_F(GameFlowTest, EndMissionTakesTheNextMissionWhenTheClickedSpritesRequirementsAllow)
{
    struct Case {
        const char* name;
        uint8_t clicked;
        Pairs requirements;
        // `requirements` pairs; per the cases, a pair whose first value is 1 lets the next mission
        // be taken.
        bool absent;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"no requirements", 0, {}, true, 9},
        {"empty requirements", 0, {}, false, 9},
        {"a kind-1 requirement", 0, {{2, 4}, {1, 5}}, false, 9},
        {"no kind-1 requirement", 0, {{2, 4}}, false, 0},
        {"another sprite clicked", 3, {}, true, 0},
    };
    // Example: with one sprite of id 0 and a list {2 4, 1 5}, the kind-1 entry lets endMission
    // take nextMission 9; with only {2 4} pendingMission stays 0, and a click on sprite 3 matches
    // no zone and also gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGameFlow& gf = screen(campaign());
        career->nextMission = 9;
        EffectList requirements = makeList(c.requirements);
        SpriteAnimation frames;
        frames.spriteId = 0;
        frames.requirements = c.absent ? nullptr : &requirements;
        AnimatedSprite sprite;
        sprite.animation = &frames;
        std::vector<AnimatedSprite*> zones{&sprite};
        gf.spriteZones = &zones;
        gf.lastClickedSprite = c.clicked;
        gf.endMission();
        EXPECT_EQ(gf.pendingMission, c.expected);
        // `zones` is local to the loop body, so the pointer is cleared before the vector goes out
        // of scope.
        gf.spriteZones = nullptr;
    }
}

// --- Midgames ---------------------------------------------------------------------------------------

class GameFlowMidgameTest : public ::testing::Test {
protected:
    // The conversation assets are initialised and the asset folder points at the temporary folder,
    // so midgame files are looked up there; TearDown empties the folder setting again.
    void SetUp() override
    {
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<PushRecordingEngine>());
        ConvAssetManager::instance()->init();
        setAssetBaseFolder(dir.path().string());
    }
    void TearDown() override { setAssetBaseFolder(""); }
    TempDir dir;
};

// Ids 4, 6, 35, 0 and 255 are not in the table: no load is tried and no message is printed. Id 34
// loads MID_4.IFF, the one file written here.
TEST_F(GameFlowMidgameTest, MidgamesComeFromTheirFilesAndUnknownIdsQueueNothing)
{
    AnimShotWriter shot;
    shot.timing(10);
    dir.write("MID_4.IFF", animFile({shot}));
    TKGameFlow gf;
    const std::string base = getAssetBaseFolder();

    OutputCapture capture;
    for (uint8_t id : {4, 6, 35, 0, 255}) gf.playMidgame(id);
    capture.stop();
    EXPECT_TRUE(gf.midgameQueue.empty());
    EXPECT_EQ(capture.out().find("nimation"), std::string::npos);

    OutputCapture loaded;
    gf.playMidgame(34);
    loaded.stop();
    ASSERT_EQ(gf.midgameQueue.size(), 1u);
    EXPECT_NE(loaded.out().find("Animation loaded from " + base + "MID_4.IFF\n"), std::string::npos);
    auto* player = dynamic_cast<TKAnimationPlayer*>(gf.midgameQueue.front().get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->shots().size(), 1u);

    // Every other id of the table names its own file, absent here.
    const std::vector<std::pair<uint8_t, const char*>> table = {
        {1, "MID_1.IFF"},   {2, "MID_2.IFF"},   {3, "MID_3.IFF"},   {5, "MID_5.IFF"},
        {12, "MID_12.IFF"}, {14, "MID_14.IFF"}, {15, "MID_15.IFF"}, {17, "MID_17.IFF"},
        {20, "MID_20.IFF"}, {33, "MID_33.IFF"}, {36, "MID_36.IFF"}};
    // Each of these ids tries its own file and prints a failure; a failed load queues nothing, so
    // the queue keeps its single player.
    for (const auto& [id, file] : table) {
        SCOPED_TRACE(file);
        OutputCapture failed;
        gf.playMidgame(id);
        failed.stop();
        EXPECT_NE(failed.out().find("Failed to load animation from " + base + file + "\n"), std::string::npos);
    }
    EXPECT_EQ(gf.midgameQueue.size(), 1u);
}

// A screen that records its end instead of fading.
class EndRecordingGameFlow : public TKGameFlow {
public:
    int stops = 0;

protected:
    // Unlike the recording screens, `running` is not cleared here; only the count is checked.
    void fadeAndStop() override { ++stops; }
};

// Without MID_33.IFF the death ends the screen in its first frame and nothing is pushed.
TEST_F(GameFlowMidgameTest, ADeathEndsTheScreenEvenWithoutItsAnimation)
{
    EndRecordingGameFlow gf;
    GameState::instance()->playerDead = 1;
    gf.shotQueue.push_back(std::make_unique<NamedActivity>("results"));
    OutputCapture quiet;
    gf.runFrame();
    quiet.stop();
    EXPECT_EQ(gf.stops, 1);
    EXPECT_TRUE(gf.midgameQueue.empty());
    EXPECT_TRUE(static_cast<PushRecordingEngine*>(GameEngine::current())->pushed.empty());

    // With its file, the animation is pushed first and the screen ends behind it.
    AnimShotWriter shot;
    shot.timing(10);
    // With the file present, the first frame queues the animation without stopping, and the second
    // pushes the player (recorded as "other") and then stops.
    dir.write("MID_33.IFF", animFile({shot}));
    EndRecordingGameFlow second;
    second.shotQueue.push_back(std::make_unique<NamedActivity>("results"));
    OutputCapture again;
    second.runFrame();
    EXPECT_EQ(second.stops, 0);
    second.runFrame();
    again.stop();
    EXPECT_EQ(second.stops, 1);
    EXPECT_EQ(static_cast<PushRecordingEngine*>(GameEngine::current())->pushed, (std::vector<std::string>{"other"}));
}

} // namespace

// --- The screen over a written campaign ------------------------------------------------

namespace {

// The screen with its fades recorded (they present frames).
class QuietGameFlow : public TKGameFlow {
public:
    // Counted instead of presenting frames.
    int fades = 0;
    int stops = 0;

protected:
    void fadeDisplay() override { ++fades; }
    void fadeAndStop() override
    {
        ++stops;
        running = false;
    }
};

class GameFlowScreenTest : public ::testing::Test {
protected:
    // The campaign archive also carries the mission world's files, and its loose files are written
    // next to the mount; the mixer is handed over before init so the sprites' tunes can play, and
    // the cursor is parked at (0, 199), where init's first frame hovers nothing.
    void SetUp() override
    {
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<PushRecordingEngine>());
        career = GameState::instance();
        career->resetState();
        cursor = MouseCursor::instance();
        display = PalettedDisplay::instance();
        TreWriter tre;
        campaign::write(tre);
        // The mission the campaign's "Fly" sprite picks, in a small world.
        MissionWorld world;
        world.mission("TEMPLATE", templateMission());
        for (const auto& [path, bytes] : world.files) tre.file(path, bytes);
        data = std::make_unique<MountedData>(tre);
        for (const auto& [path, bytes] : world.looseFiles) data->dir.write(path, bytes);
        AssetManager* assets = AssetManager::instance();
        // Relative folders with backslashes, as the asset manager resolves them against the
        // mounted data.
        assets->missionsFolder = "..\\..\\DATA\\MISSIONS\\";
        assets->intelFolder = "..\\..\\DATA\\INTEL\\";
        campaign::usePaths(assets);
        FontManager::instance()->loadFonts();
        prepareMountedMusic(mixer);
        mixer.selectBank(1);
        career->gameflowFlags[99] = false;
        OutputCapture quiet;
        screen = std::make_unique<QuietGameFlow>();
        screen->mixer = &mixer;
        screen->init();
        moveTo(0, 199);
    }
    void TearDown() override
    {
        // What was pushed goes before the process-wide services do.
        screen.reset();
        static_cast<PushRecordingEngine*>(GameEngine::current())->owned.clear();
    }

    // The mission file of the campaign's "Fly" sprite.
    virtual std::vector<uint8_t> templateMission() const { return flyableMission(); }

    // The button edge is set before the frame, so a single call can deliver a press or a release.
    void frame(int32_t edge = MouseCursor::kNoEdge)
    {
        cursor->firstButton = edge;
        screen->runFrame();
    }
    // A release alone is a click; the screen never needs to see the press.
    void click(int32_t x, int32_t y)
    {
        moveTo(x, y);
        frame(MouseCursor::kReleased);
    }
    void moveTo(int32_t x, int32_t y)
    {
        cursor->x = x;
        cursor->y = y;
    }
    // Reads the display's 320-wide, row-major indexed surface.
    uint8_t pixel(int x, int y) const { return display->surface().pixels()[y * 320 + x]; }
    // The leftmost column of the label band (rows 160 to 180) that is not the backdrop, or -1.
    int labelLeft() const
    {
        // Columns are scanned left to right, so the first hit is the label's leftmost column.
        for (int x = 0; x < 320; ++x)
            for (int y = 160; y <= 180; ++y)
                if (pixel(x, y) != campaign::kBackdropColour) return x;
        return -1;
    }
    // Whether anything but the backdrop lies below the label's line.
    bool belowLabelLine() const
    {
        for (int y = 181; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (pixel(x, y) != campaign::kBackdropColour) return true;
        return false;
    }

    GameState* career = nullptr;
    MouseCursor* cursor = nullptr;
    PalettedDisplay* display = nullptr;
    HXMixer mixer;
    std::unique_ptr<MountedData> data;
    std::unique_ptr<QuietGameFlow> screen;
};

// Init ran mission 0's list, which sets flag 10, and built the nine sprite zones of the first
// scene.
TEST_F(GameFlowScreenTest, InitRunsMissionZerosListAndShowsItsFirstScene)
{
    EXPECT_TRUE(career->gameflowFlags[10]);
    ASSERT_NE(screen->currentScene, nullptr);
    ASSERT_NE(screen->spriteZones, nullptr);
    EXPECT_EQ(screen->spriteZones->size(), 9u);
    EXPECT_EQ(screen->sceneIndex, 0);
    frame();
    EXPECT_EQ(pixel(5, 5), campaign::kBackdropColour);
    EXPECT_EQ(labelLeft(), -1) << "nothing hovered, no label";
}

// The label's left edge is (20 − length / 2) × 8 with integer division: "Briefing!!" has 10
// characters, (20 − 5) × 8 = 120; "Scene" has 5, (20 − 2) × 8 = 144.
TEST_F(GameFlowScreenTest, TheHoveredSpritesLabelIsDrawnCentredOnItsLength)
{
    moveTo(60, 60);
    frame();
    EXPECT_EQ(cursor->shapeState, 1);
    EXPECT_EQ(labelLeft(), 120) << "a 10-character label starts at (20 - 5) x 8";
    moveTo(160, 60);
    frame();
    EXPECT_EQ(labelLeft(), 144) << "'Scene' starts at (20 - 2) x 8";
    EXPECT_FALSE(belowLabelLine()) << "it stands on the line at y 180";
    moveTo(5, 150);
    frame();
    EXPECT_EQ(cursor->shapeState, 0);
    EXPECT_EQ(labelLeft(), -1);
}

// The sprite's edges do not hover: x 50 and 100 and y 50 and 80 are outside, while 51 and 99 in x
// and 79 in y are inside. (260, 20) lies on the hidden sprite.
TEST_F(GameFlowScreenTest, OnlyTheRectanglesInsideHovers)
{
    struct Case {
        int32_t x, y;
        bool hovered;
    };
    const Case cases[] = {{50, 60, false}, {51, 60, true}, {99, 79, true}, {100, 60, false}, {60, 50, false},
                          {60, 80, false}, {260, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        moveTo(c.x, c.y);
        frame();
        EXPECT_EQ(cursor->shapeState, c.hovered ? 1 : 0);
    }
}

// The click fades once, runs sprite 1's list, records the sprite and consumes the release, so the
// edge is back to none afterwards.
TEST_F(GameFlowScreenTest, AReleaseOverASpriteRunsItsListAfterAFade)
{
    click(60, 60);
    EXPECT_TRUE(career->gameflowFlags[1]);
    EXPECT_EQ(screen->fades, 1);
    EXPECT_EQ(screen->lastClickedSprite, 1);
    EXPECT_EQ(cursor->firstButton, MouseCursor::kNoEdge) << "the release is taken";
    EXPECT_EQ(screen->currentEffects, nullptr);
    // A press alone does nothing.
    moveTo(210, 110);
    frame(MouseCursor::kPressed);
    EXPECT_FALSE(career->gameflowFlags[4]);
}

// The new scene's single zone (id 7) is in place at once, while this frame's label still comes
// from the sprite that was clicked; (20, 20) in scene 2 leads back to scene 0.
TEST_F(GameFlowScreenTest, ASpriteListThatShowsAnotherSceneReplacesItAndTheOldOneLastsTheFrame)
{
    click(160, 60);
    EXPECT_EQ(screen->sceneIndex, 2);
    ASSERT_NE(screen->spriteZones, nullptr);
    ASSERT_EQ(screen->spriteZones->size(), 1u);
    EXPECT_EQ((*screen->spriteZones)[0]->id, 7);
    EXPECT_EQ(labelLeft(), 144) << "the clicked sprite's label is still drawn";
    frame();
    click(20, 20);
    EXPECT_EQ(screen->sceneIndex, 0);
    EXPECT_EQ(screen->spriteZones->size(), 9u);
}

// The dialog lists the working folder, so a temporary one keeps it empty.
TEST_F(GameFlowScreenTest, TheSaveDialogOfScene29UsesItsOwnArtAndTheLoadDialogTheScreens)
{
    TempDir dir;
    ScopedChdir here(dir.path());
    click(60, 110);
    ASSERT_NE(screen->fileRequester, nullptr);
    EXPECT_FALSE(screen->fileRequester->saveMode);
    EXPECT_EQ(screen->fileRequester->artBase, TKFileRequester::kGameFlowArt);
    EXPECT_TRUE(screen->fileRequester->active);

    // While the dialog is open the hover pass does not run.
    moveTo(60, 60);
    cursor->shapeState = 0;
    frame(MouseCursor::kNoEdge);
    EXPECT_EQ(cursor->shapeState, 0);
    EXPECT_FALSE(career->gameflowFlags[1]);

    // Closed, it goes on the next frame.
    screen->fileRequester->active = false;
    frame();
    EXPECT_EQ(screen->fileRequester, nullptr);

    screen->sceneIndex = 1;
    screen->showScene();
    click(20, 20);
    ASSERT_NE(screen->fileRequester, nullptr);
    EXPECT_TRUE(screen->fileRequester->saveMode);
    EXPECT_EQ(screen->fileRequester->artBase, TKFileRequester::kScene29Art);
}

// `16 0` reopens the dialog that already exists, with its load mode unchanged, instead of building
// a new one; any other value opens nothing.
TEST_F(GameFlowScreenTest, AnOpenDialogIsReusedInItsModeByTheOtherOpcode)
{
    TempDir dir;
    ScopedChdir here(dir.path());
    click(60, 110);
    ASSERT_NE(screen->fileRequester, nullptr);
    TKFileRequester* first = screen->fileRequester.get();
    first->active = false;
    EffectList list;
    EFCT save{16, 0};
    list.push_back(&save);
    screen->currentEffects = &list;
    screen->runEffects();
    EXPECT_EQ(screen->fileRequester.get(), first);
    EXPECT_TRUE(first->active);
    EXPECT_FALSE(first->saveMode);
    // A value other than 0 opens nothing.
    screen->fileRequester.reset();
    save.value = 1;
    screen->currentEffects = &list;
    screen->runEffects();
    EXPECT_EQ(screen->fileRequester, nullptr);
}

TEST_F(GameFlowScreenTest, ASpritesTunePlaysFromTheCampaignSetOfTheTuneModifier)
{
    // Bank 1 lists sets 0, 1 and 2 in turn; set n > 0 plays set 0's tunes
    // and then its own, so tune 4 of set 2 is the bank's seventh track.
    const struct {
        uint8_t modifier;
        int32_t bankTune;
    } cases[] = {{2, 7}, {1, 4}};
    // Example: modifier 2 asks for tune 4 of set 2, which comes after set 0's three tunes, so bank
    // track 3 + 4 = 7; modifier 1 gives track 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifier);
        mixer.stopMusic(false);
        career->tuneModifier = c.modifier;
        click(210, 110);
        EXPECT_TRUE(career->gameflowFlags[4]);
        EXPECT_EQ(mixer.currentTune(), c.bankTune);
    }
    // A modifier without a set plays nothing.
    mixer.stopMusic(false);
    career->tuneModifier = 9;
    click(210, 110);
    EXPECT_EQ(mixer.currentTune(), -1);
}

// Each special scene takes the screen of its option screen id and, when it is left through its
// exit point, gives back the nine-sprite scene.
TEST_F(GameFlowScreenTest, SpecialScenesShowOverTheirScreensAndLeaveBackToTheScene)
{
    struct Case {
        const char* name;
        int32_t x, y;
        uint8_t screenId;
        bool (*isKind)(TKScene*);
        int32_t exitX, exitY;
    };
    const Case cases[] = {
        {"ledger", 160, 160, 128, [](TKScene* s) { return dynamic_cast<LedgerScene*>(s) != nullptr; }, 15, 15},
        {"kill board", 210, 160, 30, [](TKScene* s) { return dynamic_cast<KillBoardScene*>(s) != nullptr; }, 300, 100},
        {"catalogue", 260, 160, 30, [](TKScene* s) { return dynamic_cast<CatalogueScene*>(s) != nullptr; }, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputCapture opening;
        click(c.x, c.y);
        opening.stop();
        ASSERT_NE(screen->currentScene, nullptr);
        EXPECT_TRUE(c.isKind(screen->currentScene.get()));
        ASSERT_NE(screen->currentScene->optionScreen, nullptr);
        EXPECT_EQ(screen->currentScene->optionScreen->id, c.screenId);
        // Only the ledger is handed the gameflow scene record.
        if (c.screenId == 128) {
            EXPECT_EQ(screen->currentScene->gameflowScene, screen->currentSceneRecord());
        }
        OutputCapture leaving;
        frame();
        click(c.exitX, c.exitY);
        frame();
        leaving.stop();
        EXPECT_FALSE(c.isKind(screen->currentScene.get()));
        ASSERT_NE(screen->spriteZones, nullptr);
        EXPECT_EQ(screen->spriteZones->size(), 9u);
    }
}

// Fly leads to the loadout scene (screen 15), with an emptied loadout and TEMPLATE.IFF picked. The
// loadout's exit queues the flight and clears the last replacement cost. Then frame by frame: the
// flight is pushed and the results page queued, the results page is pushed, and mission 1 starts,
// setting flag 20 and showing its single sprite.
TEST_F(GameFlowScreenTest, ACampaignStepFromTheLoadoutThroughTheFlightToTheNextMission)
{
    auto* engine = static_cast<PushRecordingEngine*>(GameEngine::current());
    career->loadout[1] = 3;
    OutputCapture quiet;
    click(110, 160);
    EXPECT_EQ(career->nextMission, 1);
    ASSERT_NE(dynamic_cast<WeaponLoadoutScene*>(screen->currentScene.get()), nullptr);
    EXPECT_EQ(screen->currentScene->optionScreen->id, 15);
    EXPECT_EQ(career->loadout[1], 0) << "the loadout starts empty";
    EXPECT_TRUE(screen->flightQueue.empty());
    EXPECT_EQ(screen->selectedMissionFile, "TEMPLATE.IFF");

    frame();
    career->replacementCost = 500000;
    click(300, 180);
    ASSERT_EQ(screen->flightQueue.size(), 1u);
    EXPECT_EQ(screen->pendingMission, 1);
    EXPECT_EQ(career->replacementCost, 0) << "a flight's start clears the last one's";
    frame();  // the flight
    ASSERT_EQ(engine->owned.size(), 1u);
    ASSERT_NE(dynamic_cast<TKVantor*>(engine->owned[0].get()), nullptr);
    EXPECT_EQ(static_cast<TKVantor*>(engine->owned[0].get())->missionName, "TEMPLATE.IFF");
    EXPECT_FALSE(static_cast<TKVantor*>(engine->owned[0].get())->refused());
    ASSERT_EQ(screen->shotQueue.size(), 1u);
    EXPECT_NE(dynamic_cast<EndMissionScene*>(screen->shotQueue.front().get()), nullptr);
    frame();  // the results page
    ASSERT_EQ(engine->owned.size(), 2u);
    EXPECT_NE(dynamic_cast<EndMissionScene*>(engine->owned[1].get()), nullptr);
    frame();  // the next mission
    quiet.stop();
    EXPECT_EQ(screen->currentMission, 1);
    EXPECT_TRUE(career->gameflowFlags[20]);
    ASSERT_NE(screen->spriteZones, nullptr);
    ASSERT_EQ(screen->spriteZones->size(), 1u);
    EXPECT_EQ((*screen->spriteZones)[0]->id, 7);
}

// Once the flight has been pushed, the ejection replaces the results page with conversation 252;
// after it, mission 1 still starts and the screen does not end.
TEST_F(GameFlowScreenTest, AnEjectionPlaysItsConversationInPlaceOfTheResultsThenGoesOn)
{
    auto* engine = static_cast<PushRecordingEngine*>(GameEngine::current());
    OutputCapture quiet;
    click(110, 160);
    frame();
    click(300, 180);
    frame();  // the flight, which ends with the player ejected
    ASSERT_EQ(engine->owned.size(), 1u);
    ASSERT_NE(dynamic_cast<TKVantor*>(engine->owned[0].get()), nullptr);
    EXPECT_FALSE(static_cast<TKVantor*>(engine->owned[0].get())->refused());
    career->playerEjected = 1;
    frame();
    EXPECT_EQ(engine->owned.size(), 1u) << "no results page";
    EXPECT_EQ(career->playerEjected, 0);
    ASSERT_EQ(screen->conversationQueue.size(), 1u);
    frame();
    ASSERT_EQ(engine->owned.size(), 2u);
    auto* conversation = dynamic_cast<TKConvPlayer*>(engine->owned[1].get());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationNumber, 252);
    frame();
    quiet.stop();
    EXPECT_EQ(screen->currentMission, 1);
    EXPECT_EQ(screen->stops, 0);
}

// The campaign's mission file cut short: the flight cannot be flown.
class GameFlowRefusedFlightTest : public GameFlowScreenTest {
protected:
    // Half the bytes of a mission that can otherwise be flown, so loading it fails.
    std::vector<uint8_t> templateMission() const override
    {
        std::vector<uint8_t> bytes = GameFlowScreenTest::templateMission();
        bytes.resize(bytes.size() / 2);
        return bytes;
    }
};

// A refused flight queues no results page and does not move to the next mission. Its first frame
// pushes a notice naming the file; after it, the screen is back in mission 0's scene 40 with the
// career exactly as before the flight, including the replacement cost, and Fly again opens the
// loadout of the same mission.
TEST_F(GameFlowRefusedFlightTest, ARefusedFlightShowsItsNoticeAndGivesBackTheSameMissionsRoomWithTheCareerAsItWas)
{
    auto* engine = static_cast<PushRecordingEngine*>(GameEngine::current());
    career->cash = 250000;
    career->previousCash = 240000;
    career->overhead = 10000;
    career->weaponsCost = 3000;
    career->replacementCost = 500000;
    career->weaponStock[1] = 4;
    career->weaponStock[3] = 2;
    const std::map<uint8_t, uint16_t> stockBefore(career->weaponStock.begin(), career->weaponStock.end());
    OutputCapture quiet;
    click(110, 160);
    ASSERT_NE(dynamic_cast<WeaponLoadoutScene*>(screen->currentScene.get()), nullptr);
    frame();
    click(300, 180);
    ASSERT_EQ(screen->flightQueue.size(), 1u);
    EXPECT_EQ(screen->pendingMission, 0) << "no move to the next mission";
    frame();  // the flight
    ASSERT_EQ(engine->owned.size(), 1u);
    auto* flight = dynamic_cast<TKVantor*>(engine->owned[0].get());
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(flight->refused());
    EXPECT_TRUE(screen->shotQueue.empty()) << "no results page queued";

    // The flight's first frame, as the engine runs it, puts up the notice.
    flight->runFrame();
    ASSERT_EQ(engine->owned.size(), 2u);
    auto* notice = dynamic_cast<NoticeScreen*>(engine->owned[1].get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->lines(), (std::vector<std::string>{"TEMPLATE.IFF is missing or damaged: the mission cannot be flown.",
                                                         NoticeScreen::kCopyTheFiles}));

    // Back on the campaign screen once the notice is read: the same room.
    for (int i = 0; i < 3; ++i) frame();
    quiet.stop();
    EXPECT_EQ(engine->owned.size(), 2u) << "nothing pushed after the notice: no results page";
    EXPECT_EQ(screen->currentMission, 0);
    EXPECT_FALSE(career->gameflowFlags[20]) << "mission 1 never started";
    EXPECT_EQ(dynamic_cast<WeaponLoadoutScene*>(screen->currentScene.get()), nullptr);
    ASSERT_NE(screen->currentSceneRecord(), nullptr);
    EXPECT_EQ(screen->currentSceneRecord()->id, 40);
    ASSERT_NE(screen->spriteZones, nullptr);
    EXPECT_EQ(screen->spriteZones->size(), 9u);
    EXPECT_EQ(career->cash, 250000);
    EXPECT_EQ(career->previousCash, 240000);
    EXPECT_EQ(career->weaponsCost, 3000);
    EXPECT_EQ(career->replacementCost, 500000) << "the last flight's, as the ledger shows it";
    const std::map<uint8_t, uint16_t> stockAfter(career->weaponStock.begin(), career->weaponStock.end());
    EXPECT_EQ(stockAfter, stockBefore);
    EXPECT_TRUE(career->missionSuccess.empty());
    EXPECT_EQ(career->playerDead, 0);
    EXPECT_EQ(career->playerEjected, 0);

    // The room's "Fly" leads to the loadout of the same mission again.
    OutputCapture again;
    click(110, 160);
    again.stop();
    EXPECT_NE(dynamic_cast<WeaponLoadoutScene*>(screen->currentScene.get()), nullptr);
    EXPECT_EQ(screen->selectedMissionFile, "TEMPLATE.IFF");
}

// The hidden sprite at (260, 20) neither changes the cursor shape nor runs its list, which would
// set flag 5.
TEST_F(GameFlowScreenTest, AHiddenSpriteIsNeitherHoveredNorClicked)
{
    click(260, 20);
    EXPECT_EQ(cursor->shapeState, 0);
    EXPECT_FALSE(career->gameflowFlags[5]);
}

} // namespace
