#include "frontend/TKGameFlow.h"

#include "data/IffSaxLexer.h"
#include "display/PalettedDisplay.h"
#include "engine/AnimatedSprite.h"
#include "engine/Clock.h"
#include "engine/GameEngine.h"
#include "flight/TKVantor.h"
#include "frontend/ConvAssetManager.h"
#include "frontend/GameState.h"
#include "frontend/TKAnimationPlayer.h"
#include "support/AnimWriter.h"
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
    explicit NamedActivity(std::string name) : name(std::move(name)) {}
    void init() override {}
    void runFrame() override {}
    std::string name;
};

// Keeps what the screen pushes, in order, instead of running it.
class PushRecordingEngine : public GameEngine {
public:
    void addActivity(IActivity* activity) override
    {
        auto* named = dynamic_cast<NamedActivity*>(activity);
        pushed.push_back(named ? named->name : "other");
        owned.emplace_back(activity);
    }
    std::vector<std::string> pushed;
    std::vector<std::unique_ptr<IActivity>> owned;
};

// The screen with its operations recorded: each queueing operation queues a
// named stand-in, each other one is written down.
class RecordingGameFlow : public TKGameFlow {
public:
    std::vector<std::string> calls;
    int fades = 0;
    int stops = 0;
    // Flags as they stood when flyMission ran.
    std::unordered_map<uint8_t, bool> flagsAtFlight;

    void showMap(std::vector<GameFlowMapPoint*>* points) override
    {
        calls.push_back("map " + std::to_string(points->size()));
        shotQueue.push_back(std::make_unique<NamedActivity>("map"));
    }
    void flyMission() override
    {
        calls.push_back("fly " + selectedMissionFile.value_or("-"));
        flagsAtFlight = gameState->gameflowFlags;
        TKGameFlow::flyMission();
    }
    void playShot(uint8_t id) override
    {
        calls.push_back("shot " + std::to_string(id));
        shotQueue.push_back(std::make_unique<NamedActivity>("shot " + std::to_string(id)));
    }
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
    void endMission() override
    {
        calls.push_back("end");
        TKGameFlow::endMission();
    }
    bool selectMission(uint8_t n) override
    {
        calls.push_back("select " + std::to_string(n));
        return TKGameFlow::selectMission(n);
    }
    void showLedger() override { calls.push_back("ledger"); }
    void showKillBoard() override { calls.push_back("killboard"); }
    void showCatalogue() override { calls.push_back("catalogue"); }

protected:
    void fadeDisplay() override { ++fades; }
    void fadeAndStop() override
    {
        ++stops;
        running = false;
    }
};

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(true);
        GameEngine::setCurrent(std::make_unique<PushRecordingEngine>());
        engine = static_cast<PushRecordingEngine*>(GameEngine::current());
        career = GameState::instance();
    }

    // A screen over a gameflow file read from `spec`, at mission `mission`.
    RecordingGameFlow& screen(const GameFlowSpec& spec, uint8_t mission = 0)
    {
        bytes = GameFlowWriter::write(spec);
        OutputCapture quiet;
        flow = std::make_unique<RecordingGameFlow>();
        flow->gameflow.parse(bytes.data(), bytes.size());
        flow->currentMission = mission;
        return *flow;
    }

    // A campaign whose mission 0 has one scene (id 40) unless `withScenes` is false.
    static GameFlowSpec campaign(bool withScenes = true)
    {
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
        list = makeList(pairs);
        OutputCapture capture;
        screen.currentEffects = &list;
        screen.runEffects();
        capture.stop();
        return capture.out();
    }

    EffectList makeList(const Pairs& pairs)
    {
        EffectList out;
        for (const auto& [opcode, value] : pairs) {
            records.push_back(std::make_unique<EFCT>(EFCT{opcode, value}));
            out.push_back(records.back().get());
        }
        return out;
    }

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
    std::unique_ptr<RecordingGameFlow> flow;
    std::vector<std::unique_ptr<EFCT>> records;
    EffectList list;
};

// --- Conditions ----------------------------------------------------------------

struct FlagCase {
    const char* name;
    Pairs effects;
    std::vector<uint8_t> before;  // flags set beforehand
    std::vector<uint8_t> after;   // flags set afterwards
};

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
        career->resetState();
        career->gameflowFlags.clear();
        for (uint8_t f : c.before) career->gameflowFlags[f] = true;
        RecordingGameFlow& gf = screen(campaign());
        run(gf, c.effects);
        EXPECT_EQ(setFlags(), c.after);
        EXPECT_EQ(gf.currentEffects, nullptr);
        EXPECT_EQ(gf.resumeIndex, 0u);
    }
}

TEST_F(GameFlowTest, AnIfInsideAFalseBlockDoesNotReadItsFlag)
{
    RecordingGameFlow& gf = screen(campaign());
    run(gf, {{10, 5}, {10, 6}, {9, 7}, {32, 8}, {31, 0}, {31, 0}, {31, 0}, {31, 0}});
    EXPECT_EQ(career->gameflowFlags.count(6), 0u);
    EXPECT_EQ(career->gameflowFlags.count(7), 0u);
    EXPECT_EQ(career->missionSuccess.count(8), 0u);
    EXPECT_EQ(career->gameflowFlags.count(5), 1u);
}

struct CareerTestCase {
    const char* name;
    Pairs effects;
    uint8_t accepted;
    std::map<uint8_t, bool> success;
    uint8_t lastMission;
    std::vector<uint8_t> after;
};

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
    GameFlowSpec spec = campaign();
    spec.maps.push_back({0, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}, {3, 4, "B"}, {5, 6, "C"}}});
    spec.maps.push_back({1, 0, {}, std::nullopt});
    RecordingGameFlow& gf = screen(spec);
    run(gf, {{0, 4}, {2, 2}, {8, 7}, {18, 0}, {18, 1}, {18, 2}, {19, 0}, {23, 0}, {25, 0}, {22, 0},
             {10, 1}, {0, 9}, {8, 9}, {19, 0}, {31, 0}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 4", "midgame 2", "shot 7", "map 3", "killboard", "catalogue",
                                                  "ledger", "end"}));
    EXPECT_EQ(gf.conversationQueue.size(), 1u);
    EXPECT_EQ(gf.shotQueue.size(), 2u);
    EXPECT_EQ(gf.midgameQueue.size(), 1u);
    EXPECT_TRUE(engine->pushed.empty());
}

TEST_F(GameFlowTest, AMapIdWithinTheCountButAbsentShowsNothing)
{
    GameFlowSpec spec = campaign();
    spec.maps.push_back({0, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}}});
    spec.maps.push_back({5, 0, {}, std::vector<GameFlowSpec::Point>{{1, 2, "A"}}});
    RecordingGameFlow& gf = screen(spec);
    run(gf, {{18, 1}, {18, 2}, {18, 5}});
    EXPECT_TRUE(gf.calls.empty());
}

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

TEST_F(GameFlowTest, OpcodeThreePicksTheMissionThroughTheSecondOperation)
{
    RecordingGameFlow& gf = screen(campaign(false));
    run(gf, {{3, 1}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 1", "fly MIS2.IFF"}));
    EXPECT_EQ(career->lastMission, 1);
}

TEST_F(GameFlowTest, APickedMissionInAMissionWithScenesDoesNotFlyAtOnce)
{
    RecordingGameFlow& gf = screen(campaign(true));
    run(gf, {{12, 1}, {15, 0}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 1"}));
    EXPECT_EQ(gf.selectedMissionFile, "MIS2.IFF");
    EXPECT_EQ(gf.pendingMission, 0);
}

TEST_F(GameFlowTest, AMissionIndexBeyondTheListFliesNothing)
{
    RecordingGameFlow& gf = screen(campaign(false));
    const std::string out = run(gf, {{12, 2}});
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"select 2"}));
    EXPECT_EQ(career->lastMission, 2);
    EXPECT_FALSE(gf.selectedMissionFile.has_value());
    EXPECT_NE(out.find("no mission file 2"), std::string::npos);
}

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
    const char* name;
    GameFlowSpec::Change change;
    int32_t cashBefore, previousBefore, overheadBefore;
    int32_t cashAfter, previousAfter, overheadAfter;
};

TEST_F(GameFlowTest, CareerChangesApplyMoneyInThousands)
{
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
    career->gameflowFlags[1] = false;
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 1", "conv 2"}));
    gf.runFrame();
    EXPECT_EQ(setFlags(), (std::vector<uint8_t>{2}));
    EXPECT_EQ(gf.currentEffects, nullptr);
    EXPECT_EQ(gf.resumeIndex, 0u);
    EXPECT_EQ(gf.calls, (std::vector<std::string>{"conv 1", "conv 2"}));
}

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
    RecordingGameFlow& gf = screen(campaign());
    run(gf, {{0, 1}, {0, 2}, {8, 3}, {2, 4}});
    gf.flightQueue.push_back(std::make_unique<NamedActivity>("flight"));
    for (int i = 0; i < 5; ++i) gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"shot 3", "midgame 4", "conv 1", "conv 2", "flight"}));
    EXPECT_EQ(gf.stops, 0);
}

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

TEST_F(GameFlowTest, BankruptcyEndsTheScreenAfterItsConversation)
{
    RecordingGameFlow& gf = screen(campaign());
    career->previousCash = -5;
    run(gf, {{29, 0}});
    gf.runFrame();
    EXPECT_EQ(engine->pushed, (std::vector<std::string>{"conv 255"}));
    EXPECT_EQ(gf.stops, 1);
}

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
    career->savedScene = 77;
    gf.restoreFromCareer();
    EXPECT_EQ(gf.sceneIndex, 2);
}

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
    EXPECT_EQ(gf.currentEffects, nullptr);
}

// --- End of mission ------------------------------------------------------------------------------

TEST_F(GameFlowTest, EndMissionTakesTheNextMissionWhenTheClickedSpritesRequirementsAllow)
{
    struct Case {
        const char* name;
        uint8_t clicked;
        Pairs requirements;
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
        gf.spriteZones = nullptr;
    }
}

// --- Midgames ---------------------------------------------------------------------------------------

class GameFlowMidgameTest : public ::testing::Test {
protected:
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

TEST_F(GameFlowMidgameTest, MidgamesComeFromTheirFilesAndUnknownIdsQueueNothing)
{
    AnimShotWriter shot;
    shot.timing(10);
    dir.write("MID_4.IFF", animFile({shot}));
    TKGameFlow gf;
    const std::string base = getAssetBaseFolder();

    OutputCapture capture;
    gf.playMidgame(4);
    capture.stop();
    EXPECT_TRUE(gf.midgameQueue.empty());
    EXPECT_EQ(capture.out().find("nimation"), std::string::npos);

    OutputCapture second;
    gf.playMidgame(34);
    gf.playMidgame(2);
    second.stop();
    ASSERT_EQ(gf.midgameQueue.size(), 1u);
    EXPECT_NE(second.out().find("Animation loaded from " + base + "MID_4.IFF\n"), std::string::npos);
    EXPECT_NE(second.out().find("Failed to load animation from " + base + "MID_2.IFF\n"), std::string::npos);
    auto* player = dynamic_cast<TKAnimationPlayer*>(gf.midgameQueue.front().get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->shots().size(), 1u);
}

} // namespace
