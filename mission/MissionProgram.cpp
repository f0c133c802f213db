/*
 * Interprets one mission script for one actor, word by word. run walks the words forward once and
 * hands each word to execute, which dispatches its opcode against the RunState registers (work,
 * cond, label, position), while a single Budget caps the words looked at across all nested
 * sub-programs. Flags, registers, scenes, team and actors live in the TKMission and the actor, so
 * a script's effects outlast the program object. Only workFlag travels back to the caller and
 * between a program and its sub-programs. Branches never go back: jumpTo only switches execution
 * off until the matching label comes up further on.
 */
#include "mission/MissionProgram.h"

#include "engine/Timer.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <utility>

namespace {

// A frame that reports no time (no timer, a stepped clock, a head-mounted
// display whose timer is not fed) counts as the aircraft count it, so that
// waits still end.
constexpr float kDefaultFrameDelta = 1.0f / 30.0f;

// Timer::instance may be null and a reading may be zero or negative; either gives
// kDefaultFrameDelta, so a 2-second wait still ends after about 60 runs.
float frameDelta()
{
    const std::unique_ptr<Timer>& timer = Timer::instance();
    const float dt = timer ? timer->frameDelta() : 0.0f;
    return dt > 0.0f ? dt : kDefaultFrameDelta;
}

// Word layout: opcode in bits 0-7, argument in bits 16-31, as programWords packs them; bits 8-15
// are never read.
uint8_t opcodeOf(uint32_t word)
{
    return static_cast<uint8_t>(word & 0xFF);
}

uint16_t argumentOf(uint32_t word)
{
    return static_cast<uint16_t>(word >> 16);
}

// Returns a single cond bit: compare(3, 5) gives kLess, so kBranchIfLess jumps and kBranchIfEqual
// does not. Both operands are 64-bit, so an argument of 65535 is never taken as negative.
uint8_t compare(int64_t left, int64_t right)
{
    if (left == right) return MissionProgram::kEqual;
    return left < right ? MissionProgram::kLess : MissionProgram::kGreater;
}

// Keeps the low 16 bits as a signed value: 32767 + 1 gives -32768, and 70000 gives 4464.
int16_t wrap16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

} // namespace

MissionProgram::MissionProgram(TKMissionActors* owner, std::vector<uint32_t> programWords, TKMission* runningMission,
                               uint8_t id)
    : actor(owner), words(std::move(programWords)), mission(runningMission), programId(id)
{
}

// The program copies `words`, so the caller's vector is left untouched; a nonzero result means a
// wait or an order reported itself still in progress.
int32_t MissionProgram::runOnce(TKMissionActors* actor, const std::vector<uint32_t>& words, TKMission* mission,
                                uint8_t programId, bool useSceneTimer)
{
    MissionProgram program(actor, words, mission, programId);
    program.useSceneTimer = useSceneTimer ? 1 : 0;
    program.run();
    return program.workFlag;
}

// Missing mission data, an index past the scripts or an empty slot all give an empty vector, which
// runs as a no-op.
std::vector<uint32_t> MissionProgram::programWords(const HXMission* missionData, size_t index)
{
    std::vector<uint32_t> result;
    if (!missionData || index >= missionData->scripts.size()) return result;
    const std::unique_ptr<MissionScript>& script = missionData->scripts[index];
    if (!script) return result;
    result.reserve(script->words.size());
    for (const MissionScriptWord& word : script->words)
        result.push_back(uint32_t{word.opcode} | (uint32_t{word.argument} << 16));
    return result;
}

void MissionProgram::run()
{
    // Each top-level run starts with a fresh budget of kMaxWordsPerRun words, shared with all its
    // sub-programs.
    Budget budget;
    run(0, budget);
}

void MissionProgram::run(int depth, Budget& budget)
{
    RunState state;
    // position is advanced only here, so each word is visited at most once; giveOrder may peek at
    // position + 1 but never moves it.
    for (state.position = 0; state.position < words.size(); ++state.position) {
        // Skipped words count too: what bounds a run is the words it looks at.
        if (budget.wordsLeft == 0) return;
        --budget.wordsLeft;
        const uint32_t word = words[state.position];
        const uint8_t opcode = opcodeOf(word);
        const uint16_t argument = argumentOf(word);
        // While skipping to a label, only that label runs.
        if (!state.executing && !(opcode == kLabel && argument == state.label)) continue;
        if (!execute(opcode, argument, state, depth, budget)) return;
    }
}

void MissionProgram::jumpTo(RunState& state, int64_t label) const
{
    // Labels are only searched forward; one that does not follow ends up
    // skipping the rest of the program.
    state.label = label;
    // run compares the label with 16-bit arguments, so a label outside 0..65535 never matches.
    state.executing = false;
}

bool MissionProgram::execute(uint8_t opcode, uint16_t a, RunState& state, int depth, Budget& budget)
{
    switch (opcode) {
    case kExit:
        return false;
    case kExecSubProgram:
        runSubProgram(a, depth, budget);
        break;
    // Reached while executing, a label is a no-op; reached while skipping, it is the awaited one
    // (run lets no other through), and execution resumes.
    case kLabel:
        state.executing = true;
        break;
    case kMoveValueToWork:
        // Arguments are unsigned, so this loads 0..65535; negative work only comes from flags,
        // distances or multiplication.
        state.work = a;
        break;
    case kMoveFlagToWork:
        // A flag that does not exist reads as 0.
        if (const int16_t* f = flag(a)) state.work = *f;
        else state.work = 0;
        break;
    case kSaveWorkToRegister:
        // The register key is the argument read as signed 16-bit (65535 gives -1); the value is
        // work truncated to 16 bits.
        if (mission) mission->registers[static_cast<int16_t>(a)] = wrap16(state.work);
        break;
    case kAddWorkToFlag:
        // The sum is taken at full width and then wrapped: flag 100 plus work 65500 gives 65600,
        // stored as 64.
        if (int16_t* f = flag(a)) *f = wrap16(*f + state.work);
        break;
    case kMultiplyWork:
        // Wraps like the 32-bit register it stands for.
        state.work = static_cast<int32_t>(static_cast<uint32_t>(state.work) * uint32_t{a});
        break;
    case kCompareWorkWithValue:
        state.cond = compare(state.work, a);
        break;
    case kCompareValueWithWork:
        state.cond = compare(a, state.work);
        break;
    case kTestFlag: {
        const int16_t* f = flag(a);
        // A missing flag counts as zero, so the test fails and cond becomes kFalse.
        state.cond = f && *f != 0 ? kEqual : kFalse;
        break;
    }
    case kGotoIfInProgress:
        // workFlag is 0 at the start of runOnce and is then set by any earlier wait, order or
        // sub-program in this same run.
        if (workFlag != 0) jumpTo(state, a);
        break;
    case kBranchIfEqual:
        if (state.cond & kEqual) jumpTo(state, a);
        break;
    case kBranchIfNotEqual:
        // Before any test cond is 0, so this branch is taken and the equal branch is not.
        if (!(state.cond & kEqual)) jumpTo(state, a);
        break;
    case kBranchIfLess:
        if (state.cond & kLess) jumpTo(state, a);
        break;
    case kBranchIfGreater:
        if (state.cond & kGreater) jumpTo(state, a);
        break;
    case kExecuteCall:
        // A negative work register names no label: the rest is skipped.
        jumpTo(state, state.work);
        break;
    case kMoveWorkToFlag:
        // Only the low byte is stored: work 300 leaves 44 in the flag, and -1 leaves 255.
        if (int16_t* f = flag(a)) *f = static_cast<int16_t>(state.work & 0xFF);
        break;
    case kSetFlag:
        if (int16_t* f = flag(a)) *f = 1;
        break;
    case kClearFlag:
        if (int16_t* f = flag(a)) *f = 0;
        break;
    case kIncrementFlag:
        if (int16_t* f = flag(a)) *f = wrap16(*f + 1);
        break;
    case kDecrementFlag:
        if (int16_t* f = flag(a)) *f = wrap16(*f - 1);
        break;
    case kActivateScene:
    case kDeactivateScene:
        // An index past the scene list is ignored.
        if (mission && mission->missionData && a < mission->missionData->scenes.size())
            mission->missionData->scenes[a]->sceneByte = opcode == kActivateScene ? 1 : 0;
        break;
    case kActivateObject:
        if (actor) actor->activate(static_cast<uint8_t>(a));
        break;
    case kDeactivateObject:
        if (actor) actor->deactivate(static_cast<uint8_t>(a));
        break;
    case kIfTargetInArea:
        // Without an actor, cond keeps its previous value.
        if (actor) state.cond = actor->isInArea(static_cast<uint8_t>(a)) ? kEqual : kFalse;
        break;
    case kIsTargetAlive:
        // The condition holds when the target is dead.
        if (const TKMissionActors* target = actorWithId(a); target && target->part)
            state.cond = target->part->alive ? kFalse : kEqual;
        break;
    case kInstantDestroyTarget:
        // The target's next frame carries out the death; nobody scores. A
        // target that is dead already is left as it is: its death has run
        // (or is about to), and a script giving the order every frame must
        // neither run it again nor blow the wreck up once a frame.
        if (TKMissionActors* target = actorWithId(a); target && target->part && target->part->alive) {
            target->part->alive = false;
            target->destroyed = 0;
            explodeAt(*target->part);
        }
        break;
    case kDistanceToTarget:
        if (actor) state.work = static_cast<int32_t>(actor->distanceToTarget(static_cast<uint8_t>(a)));
        break;
    case kDistanceToSpot:
        if (actor) state.work = static_cast<int32_t>(actor->distanceToSpot(static_cast<uint8_t>(a)));
        break;
    case kIsTargetActive:
        if (const TKMissionActors* target = actorWithId(a))
            state.cond = target->active || target->isPlayer() ? kEqual : kFalse;
        break;
    case kWaitForSeconds:
        waitForSeconds(a);
        break;
    case kTakeOff:
    case kLand:
    case kFlyToWayPoint:
    case kDestroyTarget:
    case kDefendTarget:
    case kDefendArea:
    case kBe:
        giveOrder(opcode, a, state);
        break;
    case kFlyToArea:
        // The only order whose answer does not say whether it is in progress.
        if (actor) actor->setOrder(opcode, static_cast<uint8_t>(a));
        break;
    case kFollowAlly:
        followAlly(a);
        break;
    case kSetMessage:
        if (actor) actor->showMessage(static_cast<uint8_t>(a));
        break;
    case kShowOnNavMap:
    case kHideFromNavMap:
        // Argument 255 means this program's own actor.
        if (TKMissionActors* target = actorOrSelf(a)) target->navMapVisible = opcode == kShowOnNavMap ? 1 : 0;
        break;
    case kJoinPlayerTeam:
        if (TKMissionActors* member = actorOrSelf(a); member && mission) {
            std::vector<TKMissionActors*>& team = mission->teamActors;
            // An actor already on the team is not added twice.
            if (std::find(team.begin(), team.end(), member) == team.end()) team.push_back(member);
        }
        break;
    case kLeavePlayerTeam:
        if (TKMissionActors* member = actorOrSelf(a); member && mission) {
            std::vector<TKMissionActors*>& team = mission->teamActors;
            // Removes every copy of the actor, and nothing when it is absent.
            team.erase(std::remove(team.begin(), team.end(), member), team.end());
        }
        break;
    default:
        // Opcode 0, the spot data read by the orders, and every opcode the
        // table has no entry for.
        break;
    }
    return true;
}

void MissionProgram::runSubProgram(uint16_t index, int depth, Budget& budget)
{
    // The top-level run is depth 0, so sub-programs reach at most depth 15; a deeper call is
    // skipped without spending any words.
    if (depth + 1 >= kMaxDepth) return;
    if (!mission || !mission->missionData || index >= mission->missionData->scripts.size()) return;
    std::vector<uint32_t> subWords = programWords(mission->missionData.get(), index);
    // Copying the words is work of the run as well.
    if (subWords.size() > budget.wordsLeft) {
        // An over-large sub-program empties the budget, so the caller's loop stops at its next
        // word as well.
        budget.wordsLeft = 0;
        return;
    }
    budget.wordsLeft -= subWords.size();
    MissionProgram sub(actor, std::move(subWords), mission, static_cast<uint8_t>(index));
    // workFlag passes into the sub-program and back out, so a wait or order inside it counts for
    // the caller.
    sub.workFlag = workFlag;
    sub.useSceneTimer = useSceneTimer;
    sub.run(depth + 1, budget);
    workFlag = sub.workFlag;
}

// Scene scripts use the mission's scene timer, others the actor's. A timer at 0 is armed with the
// seconds and the run reports in progress. Each later run subtracts one frame; once it reaches 0
// it is reset, so the next wait can arm again, and workFlag drops to 0.
void MissionProgram::waitForSeconds(uint16_t seconds)
{
    float* timer = nullptr;
    if (useSceneTimer) timer = mission ? &mission->sceneTimer : nullptr;
    else timer = actor ? &actor->waitTimer : nullptr;
    workFlag = 1;
    if (!timer) return;
    if (*timer == 0.0f) {
        *timer = static_cast<float>(seconds);
        return;
    }
    *timer -= frameDelta();
    if (*timer <= 0.0f) {
        *timer = 0.0f;
        workFlag = 0;
    }
}

void MissionProgram::giveOrder(int opcode, uint16_t argument, const RunState& state)
{
    if (!actor) return;
    const uint8_t target = static_cast<uint8_t>(argument);
    // workFlag is whatever setOrder answers for this order.
    workFlag = actor->setOrder(opcode, target) ? 1 : 0;
    if (opcode != kLand && opcode != kFlyToWayPoint) return;
    // The second spot is only written when the actor's current order matches this opcode and
    // target.
    if (actor->order != opcode || actor->orderArg != target) return;
    // A second spot rides in the word that follows.
    const size_t next = state.position + 1;
    // The spot data word is still visited by run afterwards and does nothing there; 255 is stored
    // when no such word follows.
    if (next < words.size() && opcodeOf(words[next]) == kSpotData)
        actor->orderArg2 = static_cast<uint8_t>(argumentOf(words[next]));
    else
        actor->orderArg2 = 255;
}

void MissionProgram::followAlly(uint16_t argument)
{
    if (!actor) return;
    MissionPart* part = actor->part;
    uint8_t leader = static_cast<uint8_t>(argument);
    // Argument 255 takes the leader from parameter byte 3 of the actor's part, when the part has
    // that many bytes.
    if (argument == 255 && part && part->parameters.size() > 3) leader = part->parameters[3];
    workFlag = actor->setOrder(kFollowAlly, leader) ? 1 : 0;
    if (!part || actor->order != kFollowAlly || actor->orderArg != leader) return;
    const std::vector<uint8_t>& p = part->parameters;
    // Reads a little-endian signed 16-bit value: bytes 0x38, 0xFF give -200, and a pair that runs
    // past the end gives 0.
    const auto signedWord = [&p](size_t at) -> float {
        if (at + 1 >= p.size()) return 0.0f;
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[at] | (p[at + 1] << 8))));
    };
    // The offset components come from parameter bytes 5-6, 7-8 and 9-10.
    actor->formationOffset = Vector3(signedWord(5), signedWord(7), signedWord(9));
    actor->hasFormationOffset = 1;
}

void MissionProgram::explodeAt(const MissionPart& part) const
{
    const HXEntity* entity = part.entity;
    if (!mission || !entity || !entity->explosion || !entity->explosion->entity) return;
    mission->addExplosion(entity->explosion->entity.get(), part.position);
}

int16_t* MissionProgram::flag(uint16_t index) const
{
    // Scripts must stay within the mission's flags; a mission without a
    // FLAG chunk has none at all.
    if (!mission || !mission->missionData) return nullptr;
    std::vector<int16_t>& flags = mission->missionData->flags;
    return index < flags.size() ? &flags[index] : nullptr;
}

TKMissionActors* MissionProgram::actorWithId(uint16_t id) const
{
    // Ids above 255 find nobody; otherwise the first actor in the mission's list with that id is
    // returned.
    if (!mission || id > 255) return nullptr;
    for (TKMissionActors* candidate : mission->actors)
        if (candidate->actorId == id) return candidate;
    return nullptr;
}

TKMissionActors* MissionProgram::actorOrSelf(uint16_t id) const
{
    return id == 255 ? actor : actorWithId(id);
}
