#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class HXMission;
struct MissionPart;
class TKMission;
class TKMissionActors;

// One run of a mission script for one actor. Scripts are short lists of
// words (opcode in the low byte, argument in the upper 16 bits) that test
// and set the mission's flags, compute in one work register, branch forward
// to labels, arm scenes, activate and destroy actors, give orders, queue
// messages and write the mission's result registers. A run goes from the
// first word to the last (or to an exit); scripts that wait or repeat are run
// again on later frames and keep their state in the mission's flags, the
// actor's order fields and the wait timers, never in the program object.
//
// Data scripts are untrusted: a run only ever moves forward, so it visits
// each word at most once, and sub-programs are bounded in depth and in the
// number of words the whole run may execute.
class MissionProgram {
public:
    MissionProgram(TKMissionActors* actor, std::vector<uint32_t> words, TKMission* mission, uint8_t programId);

    // Runs the program once from its first word.
    void run();

    // Makes a program over a copy of `words`, runs it once and returns its
    // workFlag: how every caller runs an actor's or a scene's script.
    static int32_t runOnce(TKMissionActors* actor, const std::vector<uint32_t>& words, TKMission* mission,
                           uint8_t programId, bool useSceneTimer = false);

    // The words of program `index` of a mission file; empty when it has no
    // such program.
    static std::vector<uint32_t> programWords(const HXMission* missionData, size_t index);

    enum Opcode : uint8_t {
        kExit = 1,
        kExecSubProgram = 2,
        kLabel = 8,
        kSpotData = 9,
        kMoveValueToWork = 16,
        kMoveFlagToWork = 17,
        kSaveWorkToRegister = 20,
        kAddWorkToFlag = 35,
        kMultiplyWork = 46,
        kCompareWorkWithValue = 64,
        kCompareValueWithWork = 65,
        kTestFlag = 69,
        kGotoIfInProgress = 70,
        kBranchIfEqual = 72,
        kBranchIfNotEqual = 73,
        kBranchIfLess = 74,
        kBranchIfGreater = 75,
        kExecuteCall = 79,
        kMoveWorkToFlag = 80,
        kSetFlag = 82,
        kClearFlag = 83,
        kIncrementFlag = 85,
        kDecrementFlag = 86,
        kActivateScene = 128,
        kDeactivateScene = 129,
        kActivateObject = 144,
        kDeactivateObject = 145,
        kIfTargetInArea = 146,
        kIsTargetAlive = 147,
        kInstantDestroyTarget = 148,
        kDistanceToTarget = 149,
        kDistanceToSpot = 151,
        kIsTargetActive = 152,
        kWaitForSeconds = 160,
        kTakeOff = 161,
        kLand = 162,
        kFlyToWayPoint = 165,
        kFlyToArea = 166,
        kDestroyTarget = 167,
        kDefendTarget = 168,
        kDefendArea = 169,
        kFollowAlly = 170,
        kSetMessage = 171,
        kShowOnNavMap = 182,
        kHideFromNavMap = 183,
        kJoinPlayerTeam = 184,
        kLeavePlayerTeam = 185,
        kBe = 190,
    };

    // Results of the tests: bit 1 equal (the condition holds), 2 less, 4
    // greater; a failed test sets "less and greater".
    static constexpr uint8_t kEqual = 1;
    static constexpr uint8_t kLess = 2;
    static constexpr uint8_t kGreater = 4;
    static constexpr uint8_t kFalse = kLess | kGreater;

    // How deep sub-programs may call each other, and how many words one run
    // with all its sub-programs may look at (executed, skipped or copied
    // for a sub-program); a script that calls itself stops there instead of
    // running away. Data scripts are a few dozen words.
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxWordsPerRun = 1u << 20;

    TKMissionActors* actor = nullptr;
    std::vector<uint32_t> words;
    TKMission* mission = nullptr;
    uint8_t programId = 0;
    int32_t workFlag = 0;
    uint8_t useSceneTimer = 0;

private:
    // What one run (and its sub-programs) may still spend.
    struct Budget {
        size_t wordsLeft = kMaxWordsPerRun;
    };
    // The registers of one run; a sub-program gets its own.
    struct RunState {
        bool executing = true;
        int64_t label = 0;
        int32_t work = 0;
        uint8_t cond = 0;
        size_t position = 0;
    };

    void run(int depth, Budget& budget);
    // Executes the word at state.position; false ends the run.
    bool execute(uint8_t opcode, uint16_t argument, RunState& state, int depth, Budget& budget);
    void jumpTo(RunState& state, int64_t label) const;
    void runSubProgram(uint16_t index, int depth, Budget& budget);
    void waitForSeconds(uint16_t seconds);
    void giveOrder(int opcode, uint16_t argument, const RunState& state);
    void followAlly(uint16_t argument);

    // An explosion of the part's object where the part is, when the object
    // names one that was found.
    void explodeAt(const MissionPart& part) const;
    int16_t* flag(uint16_t index) const;
    TKMissionActors* actorWithId(uint16_t id) const;
    // The actor with id `id`, or this program's own actor for 255.
    TKMissionActors* actorOrSelf(uint16_t id) const;
};
