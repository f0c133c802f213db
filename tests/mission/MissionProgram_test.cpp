/*
 * Tests the mission script interpreter, MissionProgram::runOnce, by building small missions with
 * MissionWriter, mounting them, loading them into a TKMission with console output captured, and
 * then checking what scripts change. The Programs fixture calls runOnce directly with a
 * RecordingActor as the running actor, then reads flags, registers, scenes, order fields and the
 * actor's logged calls. The MissionProgramBounds tests feed self-calling, random and null input.
 * ProgramRunners and the destroy test instead step TKMission::update to see which program each
 * cast member runs, and when.
 */
#include <gtest/gtest.h>

#include "flight/Explosion.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "mission/MissionProgram.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"
#include "support/ThreadCpuTime.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace MissionProgram_test {

using namespace vftest;

namespace {

using Words = std::vector<uint32_t>;

// Packs one opcode/argument pair into a script word through scriptWord, so each test list reads as
// pairs; opcodes that take no argument get 0.
uint32_t w(uint8_t opcode, uint16_t argument = 0)
{
    return TKMissionActors::scriptWord(opcode, argument);
}

// Cast indices, in the order every fixture passes to cast() and parts().
constexpr uint8_t kPlayer = 0, kAlly = 1, kBandit = 2;
// SetUp writes kFlagCount - 1 flags yet asserts kFlagCount after loading, so the loaded list is
// expected to hold one flag more than the writer was given.
constexpr size_t kFlagCount = 8;

// An actor of its own that records what the scripts ask of it; its order
// bookkeeping is the base class's.
class RecordingActor : public TKMissionActors {
public:
    // Logs the call, then lets the base class record the order so the order tests can read order,
    // orderArg and orderArg2 afterwards; the returned orderAnswer is what runOnce is expected to
    // report as the command in progress.
    bool setOrder(int opcode, uint8_t argument) override
    {
        calls.push_back("order " + std::to_string(opcode) + " " + std::to_string(argument));
        TKMissionActors::setOrder(opcode, argument);
        return orderAnswer;
    }
    bool activate(uint8_t id) override
    {
        calls.push_back("activate " + std::to_string(id));
        return true;
    }
    bool deactivate(uint8_t id) override
    {
        calls.push_back("deactivate " + std::to_string(id));
        return true;
    }
    bool showMessage(uint8_t number) override
    {
        calls.push_back("message " + std::to_string(number));
        return true;
    }
    // Returns the preset inArea so a test can steer the branch that follows an area test.
    bool isInArea(uint8_t id) override
    {
        calls.push_back("area " + std::to_string(id));
        return inArea;
    }
    // The two distances are fixed and different (42 and 17), so a flag stored from the work
    // register shows which query ran.
    uint32_t distanceToTarget(uint8_t id) override
    {
        calls.push_back("distance to " + std::to_string(id));
        return 42;
    }
    uint32_t distanceToSpot(uint8_t spot) override
    {
        calls.push_back("distance to spot " + std::to_string(spot));
        return 17;
    }

    // Every actor query and order lands here in call order; FlagsWorkRegisterComparisonsAndJumps
    // requires it to stay empty.
    std::vector<std::string> calls;
    bool orderAnswer = true;
    bool inArea = false;
};

// A mission of three cast members (PLAYER, ALLY, BANDIT; none active), eight
// flags, two scenes and a few sub-programs, with a recording actor of its own
// for the scripts.
class Programs : public ::testing::Test {
protected:
    // Builds mission PROGS from three JET parts, the sub-programs below and two blank scenes. The
    // MountedMission is created before the TKMission that opens PROGS.IFF, and is held as a member
    // for the whole test.
    void SetUp() override
    {
        MissionSceneRecord scene;
        MissionWorld world;
        world.mission("PROGS", MissionWriter()
                                   .world(MissionWorld::kWorldName)
                                   .flags(std::vector<uint16_t>(kFlagCount - 1, 0))
                                   .cast({"PLAYER", "ALLY", "BANDIT"})
                                   .parts({missionPart(kPlayer, "JET", 0, 0, 1000), missionPart(kAlly, "JET", 0, 0, 1000),
                                           missionPart(kBandit, "JET", 0, 0, 1000, 255)})
                                   .programs(subPrograms())
                                   .scenes({scene, scene})
                                   .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("PROGS.IFF");
        quiet.stop();
        ASSERT_EQ(mission->missionData->flags.size(), kFlagCount);
        // The running actor is not one of the mission's cast: actorId 9 lies past the three cast
        // indices, and its part starts with eleven zero parameters, which the follow test
        // overwrites.
        self.mission = mission.get();
        self.actorId = 9;
        selfPart.parameters.assign(11, 0);
        self.part = &selfPart;
    }

    // Programs the sub-program tests call, by number.
    static std::vector<MissionScriptPairs> subPrograms()
    {
        // Program 1 sets cond equal and jumps to label 6, which it does not hold, so its final
        // flag write is skipped. Program 4 increments flag 1 only after its self-call returns, so
        // the count shows how many levels ran.
        return {
            {{16, 7}, {64, 9}},            // 0: work 7, cond less
            {{16, 0}, {64, 0}, {72, 6}, {82, 5}},  // 1: jumps over its own last word
            {{160, 5}},                    // 2: a wait: workFlag 1
            {{70, 1}, {82, 6}, {8, 1}},    // 3: flag 6 only when workFlag came in as 0
            {{2, 4}, {85, 1}},             // 4: calls itself
        };
    }

    // Runs the words once for the fixture's own actor, with id passed through as the program
    // number; the result is the command-in-progress flag at the end of the run.
    int32_t run(const Words& words, uint8_t id = 0)
    {
        return MissionProgram::runOnce(&self, words, mission.get(), id);
    }

    std::vector<int16_t>& flags() { return mission->missionData->flags; }
    TKMissionActors& actor(uint8_t id) { return *mission->actors[id]; }

    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;
    RecordingActor self;
    MissionPart selfPart;
};

// before lists only the flags a case sets; after gives all eight flags, so an unexpected write
// anywhere fails the case.
struct FlagCase {
    const char* what;
    Words words;
    std::map<size_t, int16_t> before;  // flags set before the run
    std::vector<int16_t> after;        // flags 0 to 7 after it
};

TEST_F(Programs, FlagsWorkRegisterComparisonsAndJumps)
{
    // Traces: in "comparison is signed", flag 3 holds -4, loaded into work with 17; compared with
    // 0 it is less, so 74 skips the write to flag 1. In "16-bit flags wrap", 32767 + 1 becomes
    // -32768 and -32768 - 1 becomes 32767. In "work to flag keeps the low byte", 0x1234 is stored
    // as 0x34 = 52. In "flags past the list", writes to flags 200 and 8 change nothing, and
    // reading flag 200 gives 0, which then overwrites flag 1's 9.
    const std::vector<FlagCase> cases = {
        {"equal branch taken",
         {w(16, 5), w(64, 5), w(72, 9), w(83, 1), w(8, 9), w(82, 2)}, {{1, 1}}, {0, 1, 1, 0, 0, 0, 0, 0}},
        {"equal branch not taken",
         {w(16, 4), w(64, 5), w(72, 9), w(83, 1), w(8, 9), w(82, 2)}, {{1, 1}}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"work below value is less",
         {w(16, 3), w(64, 5), w(74, 1), w(82, 1), w(8, 1), w(82, 2)}, {}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"less is not greater",
         {w(16, 3), w(64, 5), w(75, 1), w(82, 1), w(8, 1)}, {}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"value above work is greater",
         {w(16, 3), w(65, 5), w(75, 1), w(82, 1), w(8, 1), w(82, 2)}, {}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"comparison is signed",
         {w(17, 3), w(64, 0), w(74, 1), w(82, 1), w(8, 1), w(82, 2)}, {{3, -4}}, {0, 0, 1, -4, 0, 0, 0, 0}},
        {"label before the jump skips the rest",
         {w(8, 4), w(82, 1), w(16, 0), w(64, 0), w(72, 4), w(82, 2)}, {}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"not-equal after a clear flag",
         {w(69, 4), w(73, 1), w(82, 1), w(8, 1), w(82, 2)}, {}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"test of a set flag holds",
         {w(69, 4), w(72, 1), w(82, 1), w(8, 1), w(82, 2)}, {{4, -3}}, {0, 0, 1, 0, -3, 0, 0, 0}},
        {"computed jump to the work register",
         {w(16, 7), w(79), w(82, 1), w(8, 7), w(82, 2)}, {}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"computed jump with a negative work register skips the rest",
         {w(17, 3), w(79), w(82, 1), w(8, 0), w(82, 2)}, {{3, -1}}, {0, 0, 0, -1, 0, 0, 0, 0}},
        {"in-progress jump without a command in progress falls through",
         {w(70, 1), w(82, 1), w(8, 1)}, {}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"add, increment, decrement",
         {w(16, 5), w(35, 1), w(85, 2), w(85, 2), w(86, 3)}, {{1, 10}}, {0, 15, 2, -1, 0, 0, 0, 0}},
        {"16-bit flags wrap",
         {w(16, 1), w(35, 1), w(86, 2)}, {{1, 32767}, {2, -32768}}, {0, -32768, 32767, 0, 0, 0, 0, 0}},
        {"work to flag keeps the low byte",
         {w(16, 0x1234), w(80, 4)}, {}, {0, 0, 0, 0, 0x34, 0, 0, 0}},
        {"flag to work is sign-extended",
         {w(17, 1), w(64, 0), w(74, 2), w(82, 3), w(8, 2)}, {{1, -2}}, {0, -2, 0, 0, 0, 0, 0, 0}},
        {"multiply",
         {w(16, 3), w(46, 4), w(80, 5)}, {}, {0, 0, 0, 0, 0, 12, 0, 0}},
        {"exit ends the run",
         {w(82, 1), w(1), w(82, 2)}, {}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"opcode 0, 208 and opcodes without an entry do nothing",
         {w(0, 1), w(208, 1), w(3, 1), w(99, 1), w(200, 1), w(255, 1), w(9, 1), w(82, 1)}, {}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"flags past the list are left alone and read as 0",
         {w(82, 200), w(85, 8), w(16, 9), w(35, 300), w(17, 200), w(80, 1), w(69, 8), w(72, 3), w(82, 2), w(8, 3)},
         {{1, 9}}, {0, 0, 1, 0, 0, 0, 0, 0}},
    };
    // All cases share the fixture's mission, so every flag is cleared before each case. self.calls
    // is never cleared, so one stray actor call also fails every later case.
    for (const FlagCase& c : cases) {
        std::fill(flags().begin(), flags().end(), 0);
        for (const auto& [index, value] : c.before) flags()[index] = value;
        run(c.words);
        EXPECT_EQ(flags(), c.after) << c.what;
        EXPECT_TRUE(self.calls.empty()) << c.what;
    }
}

TEST_F(Programs, MultiplicationWrapsLikeA32BitRegister)
{
    // 0xFFFF^4 = 0xFFFC0001 modulo 2^32: low byte 1; the next multiply
    // brings it to 0xFFFC0001 * 2 = 0xFFF80002: low byte 2.
    run({w(16, 0xFFFF), w(46, 0xFFFF), w(46, 0xFFFF), w(46, 0xFFFF), w(80, 1), w(46, 2), w(80, 2), w(20, 3)});
    EXPECT_EQ(flags()[1], 1);
    EXPECT_EQ(flags()[2], 2);
    EXPECT_EQ(mission->registerValue(3), 2) << "registers keep the low 16 bits";
}

// Three distinct register numbers (7, 2, 0) are written, so three registers exist. Register 2
// holds -5 because flag 3 was loaded into work with 17 before the store.
TEST_F(Programs, RegistersAreCreatedWithTheWorkRegistersLow16Bits)
{
    flags()[3] = -5;
    run({w(16, 0x1234), w(20, 7), w(17, 3), w(20, 2), w(16, 1), w(20, 0)});
    EXPECT_EQ(mission->registers.size(), 3u);
    EXPECT_EQ(mission->registerValue(7), 0x1234);
    EXPECT_EQ(mission->registerValue(2), -5);
    EXPECT_EQ(mission->registerValue(0), 1);
}

TEST_F(Programs, ScenesAreArmedAndDisarmedByPosition)
{
    auto& scenes = mission->missionData->scenes;
    ASSERT_EQ(scenes.size(), 2u);
    // Arguments are zero-based positions in the scene list: 1 arms the second scene, while 2 and
    // 200 fall past the two scenes and change nothing. The second run arms the first scene with
    // 128 and disarms the second with 129.
    run({w(128, 1), w(128, 2), w(128, 200)});
    EXPECT_EQ(scenes[0]->sceneByte, 0);
    EXPECT_EQ(scenes[1]->sceneByte, 1);
    run({w(128, 0), w(129, 1)});
    EXPECT_EQ(scenes[0]->sceneByte, 1);
    EXPECT_EQ(scenes[1]->sceneByte, 0);
}

// orderArg2 is the second spot. 255 marks a land or way-point order that found no spot word after
// it. 200 is the preset value, and it shows that an order left the field alone.
struct OrderCase {
    const char* what;
    Words words;
    bool answer;
    std::vector<std::string> calls;
    int32_t workFlag;
    int order;
    uint8_t orderArg;
    uint8_t orderArg2;
};

TEST_F(Programs, OrdersTakeTheirAnswerAsTheCommandInProgress)
{
    // Land reads a following 9 word as its second spot (7); without one, or when the next word is
    // something else such as 82, it stores 255. The fly-to-area case logs the call, yet order
    // stays 0, and it still returns 1 from the earlier wait. 0x1FF reaches setOrder as its low
    // byte, 255.
    const std::vector<OrderCase> cases = {
        {"land with a second spot", {w(162, 3), w(9, 7)}, true, {"order 162 3"}, 1, 162, 3, 7},
        {"land alone", {w(162, 3)}, true, {"order 162 3"}, 1, 162, 3, 255},
        {"way point whose next word is no spot", {w(165, 3), w(82, 1), w(9, 7)}, false, {"order 165 3"}, 0, 165, 3, 255},
        {"take off done", {w(161, 2)}, false, {"order 161 2"}, 0, 161, 2, 200},
        {"destroy target", {w(167, 2)}, true, {"order 167 2"}, 1, 167, 2, 200},
        {"defend target", {w(168, 1)}, true, {"order 168 1"}, 1, 168, 1, 200},
        {"defend area", {w(169, 1)}, false, {"order 169 1"}, 0, 169, 1, 200},
        {"be", {w(190, 4)}, true, {"order 190 4"}, 1, 190, 4, 200},
        {"fly to area leaves the command flag alone", {w(160, 0), w(166, 4)}, false, {"order 166 4"}, 1, 0, 0, 200},
        {"the argument's low byte", {w(161, 0x1FF)}, true, {"order 161 255"}, 1, 161, 255, 200},
    };
    for (const OrderCase& c : cases) {
        // Every field an order touches is reset between cases, because the same actor serves them
        // all.
        self.calls.clear();
        self.order = 0;
        self.orderArg = 0;
        self.orderArg2 = 200;
        self.waitTimer = 0.0f;
        self.orderAnswer = c.answer;
        EXPECT_EQ(run(c.words), c.workFlag) << c.what;
        EXPECT_EQ(self.calls, c.calls) << c.what;
        EXPECT_EQ(self.order, c.order) << c.what;
        EXPECT_EQ(self.orderArg, c.orderArg) << c.what;
        EXPECT_EQ(self.orderArg2, c.orderArg2) << c.what;
    }
}

TEST_F(Programs, ASecondSpotIsOnlyReadForTheOrderTheActorTook)
{
    // An actor whose order is refused keeps its own order: no second spot.
    struct Refusing : RecordingActor {
        // It neither calls the base setOrder nor changes its own order, so a land word meets an
        // actor still holding 161, and the following spot word must not be read into orderArg2.
        bool setOrder(int, uint8_t) override { return true; }
    } refusing;
    refusing.mission = mission.get();
    refusing.order = 161;
    refusing.orderArg2 = 200;
    MissionProgram::runOnce(&refusing, {w(162, 3), w(9, 7)}, mission.get(), 0);
    EXPECT_EQ(refusing.order, 161);
    EXPECT_EQ(refusing.orderArg2, 200);
}

TEST_F(Programs, FollowAllyTakesTheLeaderAndFormationFromThePart)
{
    // The leader is at index 3 (kAlly). The offsets are signed 16-bit little-endian pairs:
    // 0x9C,0xFF gives 0xFF9C = -100; 20,0 gives 20; 0x2C,0x01 gives 0x012C = 300.
    selfPart.parameters = {0, 0, 1, kAlly, 0, 0x9C, 0xFF, 20, 0, 0x2C, 0x01};  // -100, 20, 300
    // Argument 255 makes the leader come from the part, so the order is logged with kAlly (1). An
    // explicit kBandit is passed through as 2.
    EXPECT_EQ(run({w(170, 255)}), 1);
    EXPECT_EQ(self.calls, std::vector<std::string>{"order 170 1"});
    EXPECT_EQ(self.formationOffset.x, -100.0f);
    EXPECT_EQ(self.formationOffset.y, 20.0f);
    EXPECT_EQ(self.formationOffset.z, 300.0f);
    EXPECT_EQ(self.hasFormationOffset, 1);

    self.calls.clear();
    self.hasFormationOffset = 0;
    self.orderAnswer = false;
    EXPECT_EQ(run({w(170, kBandit)}), 0);
    EXPECT_EQ(self.calls, std::vector<std::string>{"order 170 2"});
    EXPECT_EQ(self.hasFormationOffset, 1) << "set for the order the actor holds, done or not";

    // Without a part the leader is the argument and no offset is read.
    RecordingActor partless;
    partless.mission = mission.get();
    EXPECT_EQ(MissionProgram::runOnce(&partless, {w(170, 255)}, mission.get(), 0), 1);
    EXPECT_EQ(partless.calls, std::vector<std::string>{"order 170 255"});
    EXPECT_EQ(partless.hasFormationOffset, 0);
}

TEST_F(Programs, SlotOperationsGoThroughTheOwnActor)
{
    self.inArea = true;
    // Activate, deactivate, message, area test, distance to target and distance to spot each reach
    // the own actor once, in word order. The two distances are stored into flags 2 and 3 with 80.
    run({w(144, kAlly), w(145, kBandit), w(171, 6), w(146, 1), w(72, 1), w(82, 1), w(8, 1), w(149, 2), w(80, 2),
         w(151, 0), w(80, 3)});
    EXPECT_EQ(self.calls, (std::vector<std::string>{"activate 1", "deactivate 2", "message 6", "area 1",
                                                     "distance to 2", "distance to spot 0"}));
    EXPECT_EQ(flags()[1], 0) << "in the area: the branch is taken";
    EXPECT_EQ(flags()[2], 42);
    EXPECT_EQ(flags()[3], 17);

    self.inArea = false;
    run({w(146, 1), w(72, 1), w(82, 1), w(8, 1)});
    EXPECT_EQ(flags()[1], 1);
}

TEST_F(Programs, AliveAndActiveTestsAndTheInstantDestroy)
{
    // cond starts "equal" so that a test that leaves it alone shows.
    const Words aliveTest = {w(16, 0), w(64, 0), w(147, kBandit), w(72, 1), w(82, 1), w(8, 1)};
    // The alive test is expected to turn the preset equal into not-equal while the bandit lives,
    // so 72 falls through and flag 1 is set.
    run(aliveTest);
    EXPECT_EQ(flags()[1], 1) << "alive: the condition does not hold";

    // destroyed is preset to 1 to show that the instant destroy puts it back to 0, leaving the
    // death itself to the target's next frame.
    actor(kBandit).destroyed = 1;
    run({w(148, kBandit)});
    EXPECT_FALSE(actor(kBandit).part->alive);
    EXPECT_EQ(actor(kBandit).destroyed, 0) << "its next frame carries out the death";
    EXPECT_EQ(mission->actors[kBandit]->score, 0);
    ASSERT_EQ(mission->explosions.size(), 1u) << "the object's explosion";
    EXPECT_EQ(mission->explosions[0]->position, actor(kBandit).part->position);
    EXPECT_EQ(mission->explosions[0]->entity, actor(kBandit).part->entity->explosion->entity.get());

    flags()[1] = 0;
    run(aliveTest);
    EXPECT_EQ(flags()[1], 0) << "dead: the branch is taken";

    // cond is set to less, which 74 jumps on; an unknown actor (77) must leave it less, so flag 2
    // stays 0.
    run({w(16, 0), w(64, 1), w(147, 77), w(74, 2), w(82, 2), w(8, 2)});
    EXPECT_EQ(flags()[2], 0) << "no such actor: cond unchanged";
    run({w(148, 77)});
    EXPECT_EQ(mission->explosions.size(), 1u);

    const Words activeTest = {w(152, kAlly), w(72, 1), w(82, 3), w(8, 1)};
    flags()[3] = 0;
    run(activeTest);
    EXPECT_EQ(flags()[3], 1) << "inactive ally";
    actor(kAlly).active = 1;
    flags()[3] = 0;
    run(activeTest);
    EXPECT_EQ(flags()[3], 0) << "active ally";
    ASSERT_EQ(actor(kPlayer).active, 0);
    // The player actor is inactive, yet the jump on equal is taken, so flag 4 stays 0.
    run({w(152, kPlayer), w(72, 1), w(82, 4), w(8, 1)});
    EXPECT_EQ(flags()[4], 0) << "an inactive actor named PLAYER counts as active";
}

TEST_F(Programs, NavMapAndPlayerTeam)
{
    // 182 with 255 targets the running actor itself; 77 names no actor and is ignored. 183 with
    // 255 hides only the running actor's map entry.
    run({w(182, kAlly), w(182, 255), w(182, 77)});
    EXPECT_EQ(actor(kAlly).navMapVisible, 1);
    EXPECT_EQ(self.navMapVisible, 1);
    run({w(183, 255)});
    EXPECT_EQ(self.navMapVisible, 0);
    EXPECT_EQ(actor(kAlly).navMapVisible, 1);

    mission->teamActors.clear();
    // The second kBandit add is a duplicate and is dropped. 255 adds the running actor and 77 is
    // ignored, so the list keeps insertion order: bandit, then self. Removing kAlly, which is not
    // a member, changes nothing.
    run({w(184, kBandit), w(184, kBandit), w(184, 255), w(184, 77)});
    EXPECT_EQ(mission->teamActors, (std::vector<TKMissionActors*>{&actor(kBandit), &self}));
    run({w(185, kBandit), w(185, kAlly)});
    EXPECT_EQ(mission->teamActors, (std::vector<TKMissionActors*>{&self}));
}

TEST_F(Programs, WaitsCountDownAcrossRunsOnTheFrameDelta)
{
    // The stepped timer reports 1.0 s per frame, so the three-second wait counts down by whole
    // seconds.
    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 1.0f;
    timer.tick();
    // While the wait runs, 70 jumps to label 5 past the write to flag 1; that write happens only
    // on the run where the wait ends.
    const Words wait = {w(160, 3), w(70, 5), w(82, 1), w(8, 5)};

    // Trace: the first run arms 3.0 without counting down, the next two runs leave 2.0 and then
    // 1.0, and the fourth reaches 0.0, returns 0 and lets the write through.
    EXPECT_EQ(run(wait), 1);
    EXPECT_EQ(self.waitTimer, 3.0f) << "armed on the first run";
    EXPECT_EQ(flags()[1], 0);
    EXPECT_EQ(run(wait), 1);
    EXPECT_EQ(run(wait), 1);
    EXPECT_EQ(self.waitTimer, 1.0f);
    EXPECT_EQ(flags()[1], 0);
    EXPECT_EQ(run(wait), 0) << "ran out";
    EXPECT_EQ(self.waitTimer, 0.0f);
    EXPECT_EQ(flags()[1], 1);
    EXPECT_EQ(run(wait), 1) << "the next run arms it again";

    // Scene scripts wait on the mission's timer, not the actor's.
    self.waitTimer = 0.0f;
    // The final true argument marks a scene script.
    EXPECT_EQ(MissionProgram::runOnce(&self, wait, mission.get(), 0, true), 1);
    EXPECT_EQ(mission->sceneTimer, 3.0f);
    EXPECT_EQ(self.waitTimer, 0.0f);

    // A wait of 0 seconds is armed again with 0 on every run.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run({w(160, 0)}), 1);
}

TEST_F(Programs, WaitsEndWhenTheFramesReportNoTime)
{
    // No timer at all: every run counts as a frame of 1/30 s.
    Timer::instance().reset();
    // Without a timer the expected count is about 30 runs for one second. The 28 to 31 range
    // allows for float rounding, and the cap of 100 keeps the loop finite if the wait never ends.
    const Words wait = {w(160, 1)};
    run(wait);
    int runs = 0;
    while (run(wait) == 1 && runs < 100) ++runs;
    EXPECT_GE(runs, 28);
    EXPECT_LE(runs, 31);

    // A zero delta must still let the wait end within about 31 runs, so frames reporting no time
    // cannot stall a script.
    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 0.0f;
    timer.tick();
    run(wait);
    runs = 0;
    while (run(wait) == 1 && runs < 100) ++runs;
    EXPECT_LE(runs, 31);
}

TEST_F(Programs, SubProgramsKeepTheirOwnRegistersAndHandBackTheCommandFlag)
{
    // Program 0 leaves its own work 7 and cond "less"; the caller's stay.
    run({w(16, 5), w(64, 5), w(2, 0), w(72, 1), w(82, 1), w(8, 1), w(80, 2)});
    EXPECT_EQ(flags()[1], 0) << "the caller's cond is still equal";
    EXPECT_EQ(flags()[2], 5) << "the caller's work";

    // Program 1 jumps over its own last word; the caller goes on.
    run({w(2, 1), w(82, 3)});
    EXPECT_EQ(flags()[5], 0);
    EXPECT_EQ(flags()[3], 1);

    // Program 2 waits: its command flag comes back.
    EXPECT_EQ(run({w(2, 2), w(70, 1), w(82, 4), w(8, 1)}), 1);
    EXPECT_EQ(flags()[4], 0);

    // Program 3 sees the caller's command flag.
    self.waitTimer = 0.0f;
    // First run: the caller's wait is in progress when program 3 starts, so it jumps past the
    // write to flag 6. Second run: no wait word runs first, so the command flag starts at 0 and
    // flag 6 is set.
    run({w(160, 5), w(2, 3)});
    EXPECT_EQ(flags()[6], 0);
    run({w(2, 3)});
    EXPECT_EQ(flags()[6], 1);

    // A program past the list does nothing.
    run({w(2, 5), w(2, 300), w(82, 7)});
    EXPECT_EQ(flags()[7], 1);
}

TEST_F(Programs, ASelfCallingProgramStopsAtTheDepthLimit)
{
    // Each level increments flag 1 after its self-call returns; the test expects kMaxDepth - 1
    // increments.
    run({w(2, 4)});
    EXPECT_EQ(flags()[1], MissionProgram::kMaxDepth - 1) << "one run per level below the caller's";
}

TEST(MissionProgramBounds, ScriptsThatBranchIntoThemselvesEndQuickly)
{
    // Every word of program 0 calls program 0: without a bound that is 64
    // to the power of the depth limit runs.
    MissionScriptPairs fan(64, {2, 0});
    fan.push_back({85, 1});
    MissionWorld world;
    world.mission("FAN", MissionWriter()
                             .world(MissionWorld::kWorldName)
                             .flags({0, 0})
                             .cast({"PLAYER"})
                             .parts({missionPart(kPlayer, "JET", 0, 0, 1000)})
                             .programs({fan})
                             .build());
    MountedMission data(world.files, world.looseFiles);
    OutputCapture quiet;
    TKMission mission("FAN.IFF");
    quiet.stop();

    // Thread CPU time keeps the two-second bound independent of how busy the machine is.
    const double start = vftest::threadCpuSeconds();
    MissionProgram::runOnce(mission.player, MissionProgram::programWords(mission.missionData.get(), 0), &mission, 0);
    const double seconds = vftest::threadCpuSeconds() - start;
    EXPECT_LT(seconds, 2.0);
    EXPECT_GT(mission.missionData->flags[1], 0) << "the deepest runs finish";
}

TEST(MissionProgramBounds, RandomProgramsRunWithoutHarm)
{
    // Opcodes of the table and their neighbours, any arguments, for an actor
    // of a mission with few flags, no spots and no areas.
    const std::vector<uint8_t> opcodes = {0,   1,   2,   8,   9,   16,  17,  20,  35,  46,  64,  65,  69,  70,
                                          72,  73,  74,  75,  79,  80,  82,  83,  85,  86,  128, 129, 144, 145,
                                          146, 147, 148, 149, 151, 152, 160, 161, 162, 165, 166, 167, 168, 169,
                                          170, 171, 182, 183, 184, 185, 190, 208, 255};
    // A fixed seed gives the same programs on every run. Most arguments fall in 0 to 11, so they
    // hit existing flags, actors and labels; one in four is any byte.
    std::mt19937 random(1234);
    std::vector<MissionScriptPairs> programs(6);
    for (MissionScriptPairs& program : programs) {
        for (int i = 0; i < 40; ++i) {
            uint8_t argument = static_cast<uint8_t>(random() % 12);
            if (random() % 4 == 0) argument = static_cast<uint8_t>(random());
            program.push_back({opcodes[random() % opcodes.size()], argument});
        }
        // (0, 0) ends a program in the file.
        for (auto& [opcode, argument] : program)
            if (opcode == 0 && argument == 0) argument = 1;
    }
    MissionSceneRecord scene;
    MissionWorld world;
    world.mission("NOISE", MissionWriter()
                               .world(MissionWorld::kWorldName)
                               .flags({0, 0, 0})
                               .cast({"PLAYER", "ALLY", "BANDIT"})
                               .parts({missionPart(kPlayer, "JET", 0, 0, 1000), missionPart(kAlly, "JET", 0, 0, 1000),
                                       missionPart(kBandit, "JET", 0, 0, 1000, 255)})
                               .programs(programs)
                               .scenes({scene})
                               .build());
    MountedMission data(world.files, world.looseFiles);
    OutputCapture quiet;
    TKMission mission("NOISE.IFF");
    ASSERT_EQ(mission.missionData->scripts.size(), programs.size());
    const size_t flagCount = mission.missionData->flags.size();
    // Each program runs for every cast actor, in scene mode on odd rounds, and once more with no
    // actor. Afterwards the flag list and actor list must keep their sizes.
    for (int round = 0; round < 20; ++round) {
        for (size_t p = 0; p < programs.size(); ++p) {
            for (TKMissionActors* actor : mission.actors)
                MissionProgram::runOnce(actor, MissionProgram::programWords(mission.missionData.get(), p), &mission,
                                        static_cast<uint8_t>(p), round % 2 == 1);
            MissionProgram::runOnce(nullptr, MissionProgram::programWords(mission.missionData.get(), p), &mission, 0);
        }
    }
    quiet.stop();
    EXPECT_EQ(mission.missionData->flags.size(), flagCount) << "no flag is made by a write past the list";
    EXPECT_EQ(mission.actors.size(), 3u);
}

TEST(MissionProgramBounds, WithoutAMissionOrActorNothingIsTouched)
{
    const Words everything = {w(2, 0), w(17, 1), w(20, 1), w(82, 1), w(128, 0), w(144, 1), w(147, 1), w(148, 1),
                              w(160, 3), w(162, 1), w(9, 2), w(170, 255), w(171, 1), w(182, 255), w(184, 255)};
    // Expected to return 1: the three-second wait word still leaves the command marked in
    // progress, even with no mission and no actor.
    EXPECT_EQ(MissionProgram::runOnce(nullptr, everything, nullptr, 0), 1) << "the wait still counts as in progress";
    EXPECT_TRUE(MissionProgram::programWords(nullptr, 0).empty());
}

} // namespace

namespace {

// Who runs which program: the player at load, the home base every frame, a
// scripted site (a cast member without an aircraft) while active, its init
// program when activated and its on-destroy program at its death.
class ProgramRunners : public ::testing::Test {
protected:
    // Cast positions of the base and the scripted site; the player is kPlayer (0).
    static constexpr uint8_t kBase = 1, kSite = 2;

    void SetUp() override
    {
        MissionPartRecord player = missionPart(kPlayer, "JET", 0, 0, 1000);
        // Going by the programs comment below, slot 0 is init, slot 1 orders, slot 2 on-destroy
        // and slot 3 start; 255 fills slots that run nothing here.
        player.programs = {0, 255, 255, 1};
        MissionPartRecord base = missionPart(kBase, "BOX");
        base.programs = {255, 2, 255, 255};
        MissionPartRecord scripted = missionPart(kSite, "TANK", 100, 100, 0, 255);
        scripted.programs = {3, 4, 5, 255};
        MissionWorld world;
        world.profile("VANTBASE", ProfileWriter().version(1).info(0, "BASE", "Vantor Base").build());
        world.profile("SITE", ProfileWriter().version(1).info(0, "SITE", "SITE").build());
        world.mission("RUN", MissionWriter()
                                 .world(MissionWorld::kWorldName)
                                 .flags({0, 0, 0, 0, 0, 0, 0})
                                 .cast({"PLAYER", "VANTBASE", "SITE"})
                                 .parts({player, base, scripted})
                                 // 0 player init, 1 player start, 2 base orders, 3 site init,
                                 // 4 site orders, 5 site on-destroy
                                 .programs({{{85, 1}}, {{85, 2}, {17, 1}, {80, 3}}, {{85, 4}}, {{85, 5}}, {{85, 6}},
                                            {{85, 7}}})
                                 .build());
        data = std::make_unique<MountedMission>(world.files, world.looseFiles);
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("RUN.IFF");
        quiet.stop();
        ASSERT_EQ(mission->actors.size(), 3u);
        // The site has no aircraft, which the last runner test relies on to see it stop at once.
        ASSERT_EQ(site().plane, nullptr);
    }

    int16_t flag(size_t index) { return mission->missionData->flags[index]; }
    TKMissionActors& site() { return *mission->actors[kSite]; }
    void frames(int count)
    {
        // Steps the mission without installing a timer.
        for (int i = 0; i < count; ++i) mission->update();
    }

    std::unique_ptr<MountedMission> data;
    std::unique_ptr<TKMission> mission;
};

TEST_F(ProgramRunners, ThePlayersInitThenStartProgramRunOnceAtLoad)
{
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(flag(2), 1);
    EXPECT_EQ(flag(3), 1) << "the start program ran after the init program";
    EXPECT_EQ(mission->player->startDone, 1);
    frames(3);
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(flag(2), 1);
}

TEST_F(ProgramRunners, TheHomeBaseRunsItsOrdersEveryFrameEvenInactive)
{
    ASSERT_EQ(mission->actors[kBase]->active, 0);
    frames(4);
    // After four updates flag 4 is expected to be 3, and the next update adds one more even though
    // the base has a pending order.
    EXPECT_EQ(flag(4), 3);
    mission->actors[kBase]->pendingOrders = {TKMissionActors::scriptWord(161, 0)};
    frames(1);
    EXPECT_EQ(flag(4), 4) << "whatever its pending orders";
}

TEST_F(ProgramRunners, ACastMemberRunsItsOrdersWhileActiveAndItsInitAndOnDestroyProgramsOnce)
{
    frames(3);
    EXPECT_EQ(flag(6), 0) << "inactive";

    // Activation is expected to run the site's init program at once, before any frame.
    EXPECT_TRUE(mission->player->activate(kSite));
    EXPECT_EQ(flag(5), 1) << "init program";
    frames(3);
    EXPECT_EQ(flag(6), 3) << "the frame posted before the activation is delivered after it";

    site().pendingOrders = {TKMissionActors::scriptWord(161, 0)};
    frames(1);
    EXPECT_EQ(flag(6), 3) << "pending radio orders hold the orders program back";
    site().pendingOrders.clear();

    // Killing the part directly leaves the on-destroy run to the following frames, which must run
    // it only once and end the site's activity.
    site().part->alive = false;
    frames(3);
    EXPECT_EQ(flag(7), 1) << "the on-destroy program runs once";
    EXPECT_EQ(site().destroyed, 1);
    EXPECT_EQ(site().active, 0) << "without an aircraft it stops at once";
    EXPECT_EQ(flag(6), 3) << "the frame that saw the death ran nothing more";
}

} // namespace

// The home base gives the destroy order every frame, as a script that waits
// for the target's death does: the target dies once, goes up once, and its
// death (with its wreck) is carried out once.
TEST(MissionProgramDestroy, AnOrderGivenEveryFrameDestroysTheTargetOnce)
{
    // The base's orders slot holds program 0, a single instant destroy of the site, so it is given
    // on every frame.
    constexpr uint8_t kBase = 1, kSite = 2;
    MissionPartRecord base = missionPart(kBase, "BOX");
    base.programs = {255, 0, 255, 255};
    // secondName names the wreck that the dead site takes on; a reload would change
    // loadedEntityCount.
    MissionPartRecord site = missionPart(kSite, "JET", 100, 100, 0, 255);  // an object that names an explosion
    site.secondName = "WRECK";
    MissionWorld world;
    world.profile("VANTBASE", ProfileWriter().version(1).info(0, "BASE", "Vantor Base").build());
    world.profile("SITE", ProfileWriter().version(1).info(0, "SITE", "SITE").build());
    world.mission("KILL", MissionWriter()
                              .world(MissionWorld::kWorldName)
                              .cast({"PLAYER", "VANTBASE", "SITE"})
                              .parts({missionPart(kPlayer, "JET", 0, 0, 1000), base, site})
                              .programs({{{148, kSite}}})
                              .build());
    MountedMission data(world.files, world.looseFiles);
    std::unique_ptr<TKMission> mission;
    {
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("KILL.IFF");
    }
    // Each frame ticks the stepped timer by 1/30 s before updating the mission.
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Timer::instance()->tick();
            mission->update();
        }
    };
    TKMissionActors& target = *mission->actors[kSite];

    frames(3);
    ASSERT_FALSE(target.part->alive);
    ASSERT_EQ(target.destroyed, 1) << "its frame carried out the death";
    ASSERT_EQ(mission->explosions.size(), 1u);
    // The entity count after the first death is the baseline; later destroy orders must not load
    // the wreck again.
    const size_t loaded = mission->loadedEntityCount();

    frames(200);
    EXPECT_EQ(target.destroyed, 1) << "not set back for a death to run again";
    EXPECT_EQ(mission->explosions.size(), 1u) << "a wreck does not blow up again";
    EXPECT_EQ(mission->loadedEntityCount(), loaded) << "its wreck was loaded once";
}

}  // namespace MissionProgram_test
