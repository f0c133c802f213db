/*
 * Drives the camera program player through hand-built programs and checks its public fields after
 * start or after a number of ticks. start loads a program and runs its setting instructions at
 * once, stopping at the first instruction that needs time or at the end; each tick then advances
 * that action by dt and, once it completes, runs the instructions after it. sameState compares
 * whole players, so a test can show that a step changed nothing. Operands from the file (p, q, r)
 * land in the world as (p, r, -q), and cameraPlane takes a position and then pitch, yaw and roll
 * in tenths of degrees.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "mission/CameraProgramPlayer.h"
#include "support/CameraRig.h"
#include "support/OutputCapture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CameraProgramPlayer_test {

using namespace vftest;

namespace {

using P = CameraProgramPlayer;

// Builds one instruction from an opcode, up to four operands, a name and an extra byte; extra 1 is
// what selects the accelerated form of opcode 13 below.
CompInstruction op(uint8_t opcode, std::initializer_list<float> arguments = {}, const std::string& name = "",
                   uint8_t extra = 0)
{
    return compInstruction(opcode, arguments, name, extra);
}

// An end instruction: its name is what handoffName reports once the program stops on it.
CompInstruction end(const std::string& name = "CHASE")
{
    return op(kCompOpcodeEnd, {}, name);
}

// Each test clears the bus afterwards so that messages posted by one test never reach the next.
class CameraProgramPlayerTest : public ::testing::Test {
protected:
    void TearDown() override { EventBus::instance()->clear(); }
};

// Everything the player holds besides program and plane, to tell "changes
// nothing" from a change.
bool sameState(const P& a, const P& b)
{
    // nextInstruction is compared as well, so a test that expects a skipped instruction has to
    // line the two counters up before calling this.
    return a.status == b.status && a.nextInstruction == b.nextInstruction && a.mode == b.mode &&
           a.followFlag == b.followFlag && a.orbitFlag == b.orbitFlag && a.startFlag == b.startFlag &&
           a.lookAtFlag == b.lookAtFlag && a.eye == b.eye && a.angles == b.angles &&
           a.targetAngles == b.targetAngles && a.lookAtPoint == b.lookAtPoint && a.anchorOffset == b.anchorOffset &&
           a.anchor == b.anchor && a.velocity == b.velocity && a.acceleration == b.acceleration &&
           a.angularRate == b.angularRate && a.segmentTarget == b.segmentTarget && a.timer == b.timer &&
           a.elapsed == b.elapsed && a.distance == b.distance && a.distanceToTravel == b.distanceToTravel &&
           a.distanceSpeed == b.distanceSpeed && a.distanceAcceleration == b.distanceAcceleration &&
           a.yawRate == b.yawRate && a.yawToTurn == b.yawToTurn && a.aim == b.aim && a.up == b.up &&
           a.handoff == b.handoff && a.lastDt == b.lastDt;
}

} // namespace

// A new player is in the state a reset leaves behind: one that has run part
// of a program and is reset matches it in everything but program, plane and
// status, which the reset keeps.
TEST_F(CameraProgramPlayerTest, ConstructionIsTheResetState)
{
    // A default-constructed player is the baseline that the used and idle players below are held
    // against.
    const P fresh;
    EXPECT_EQ(fresh.program, nullptr);
    EXPECT_EQ(fresh.plane, nullptr);

    // Eye, rotation rate, angles and velocity are set before the hold of 5 s, so two ticks of 0.1
    // s move eye and angles away from the fresh state.
    const CompProgram program =
        compProgram("P", {op(2, {1, 2, 3}), op(5, {1, 2, 3}), op(17, {10, 20, 30}), op(6, {1, 2, 3}), op(8, {5})});
    auto plane = cameraPlane({100, 200, 300});
    P used;
    used.start(&program, plane.get());
    used.tick(0.1f);
    used.tick(0.1f);
    // Without this check the equality after the reset would prove nothing.
    ASSERT_FALSE(sameState(used, fresh)) << "the run changed the player";
    used.reset();
    // The reset keeps status (still running here), so only status is copied over before the
    // comparison.
    used.status = fresh.status;
    EXPECT_TRUE(sameState(used, fresh));

    // A player never started ticks without doing anything.
    P idle;
    // With no program loaded a tick returns idle and leaves every field as built.
    EXPECT_EQ(idle.tick(0.5f), P::kStatusIdle);
    EXPECT_TRUE(sameState(idle, fresh));
}

TEST_F(CameraProgramPlayerTest, ResetKeepsProgramPlaneAndStatus)
{
    const CompProgram program = compProgram("P", {op(6, {1, 2, 3}), op(8, {5})});
    auto plane = cameraPlane({0, 0, 0});
    P p;
    p.start(&program, plane.get());
    // Reset clears motion, mode and timer but leaves the loaded program and plane in place, so the
    // same run can continue from a clean state.
    p.reset();
    EXPECT_EQ(p.program, &program);
    EXPECT_EQ(p.plane, plane.get());
    EXPECT_EQ(p.status, P::kStatusRunning);
    EXPECT_EQ(p.velocity, Vector3());
    EXPECT_EQ(p.mode, P::kModeReady);
    EXPECT_EQ(p.timer, 0.0f);
}

// Each setting instruction, alone before the end instruction, leaves its
// mark; file operands (p, q, r) land as world (p, r, -q).
struct SettingCase {
    // Names the case in the SCOPED_TRACE output.
    const char* what;
    // Instructions that set up the state this case changes, such as angles for a forward velocity
    // or an eye for a distance.
    std::vector<CompInstruction> before;  // run first
    CompInstruction instruction;
    bool withPlane;
    std::function<void(const P&)> check;
    // Only the plane's-attitude case needs a plane with nonzero pitch and roll; the rest keep it
    // level so rotated results stay easy to check.
    bool tilted = false;  // the plane pitched and rolled as well
};

TEST_F(CameraProgramPlayerTest, SettingInstructions)
{
    // The plane: at (100, 200, 300), turned 90 degrees left (yaw 900 tenths),
    // moving at (7, 8, 9); when tilted, also pitched -5 and rolled -12
    // degrees.
    const std::vector<SettingCase> cases = {
        {"absolute eye", {}, op(2, {1, 2, 3}), false, [](const P& p) { EXPECT_EQ(p.eye, Vector3(1, 3, -2)); }},
        {"level", {op(17, {10, 20, 30})}, op(3), false, [](const P& p) { EXPECT_EQ(p.angles, Vector3()); }},
        {"rotation rate", {}, op(5, {1, 2, 3}), false,
         [](const P& p) { EXPECT_EQ(p.angularRate, Vector3(1, 3, -2)); }},
        {"velocity", {}, op(6, {1, 2, 3}), false, [](const P& p) { EXPECT_EQ(p.velocity, Vector3(1, 3, -2)); }},
        {"distance, no plane", {}, op(9, {7}), false,
         [](const P& p) {
             // Without a plane the distance is stored but neither follow nor orbit is switched on.
             EXPECT_EQ(p.distance, 7.0f);
             EXPECT_EQ(p.followFlag, 0);
             EXPECT_EQ(p.orbitFlag, 0);
         }},
        {"distance with plane", {}, op(9, {7}), true,
         [](const P& p) {
             EXPECT_EQ(p.distance, 7.0f);
             EXPECT_EQ(p.followFlag, 1);
             EXPECT_EQ(p.orbitFlag, 1);
         }},
        {"anchor", {}, op(10, {1, 2, 3}), false, [](const P& p) { EXPECT_EQ(p.anchor, Vector3(1, 3, -2)); }},
        {"orbit distance", {op(19)}, op(12, {9}), false,
         [](const P& p) {
             EXPECT_EQ(p.distance, 9.0f);
             EXPECT_EQ(p.followFlag, 0);
             EXPECT_EQ(p.orbitFlag, 1);
         }},
        {"distance change, accelerated", {}, op(13, {100, 4, 5}, "", 1), false,
         [](const P& p) {
             // The operands are distance 100, time 4 and start speed 5.
             EXPECT_EQ(p.distanceToTravel, 100.0f);
             EXPECT_EQ(p.timer, 4.0f);
             EXPECT_EQ(p.distanceSpeed, 5.0f);
             // The acceleration that covers the distance in the time from the start speed: 2 x
             // (100 - 5 x 4) / 4^2 = 10.
             EXPECT_FLOAT_EQ(p.distanceAcceleration, 2.0f * (100 - 20) / 16);
         }},
        {"distance change, accelerated, no time", {}, op(13, {100, 0, 5}, "", 1), false,
         [](const P& p) {
             EXPECT_EQ(p.distanceSpeed, 5.0f);
             // With no time the acceleration is 200 and the start speed is kept.
             EXPECT_EQ(p.distanceAcceleration, 200.0f);
         }},
        {"distance change, steady", {}, op(13, {100, 4, 5}), false,
         [](const P& p) {
             // The steady form covers the distance evenly: 100 / 4 = 25 m/s, with no acceleration.
             EXPECT_EQ(p.distanceSpeed, 25.0f);
             EXPECT_EQ(p.distanceAcceleration, 0.0f);
         }},
        {"distance change, steady, no time", {}, op(13, {100, 0, 5}), false,
         [](const P& p) {
             // With no time the steady form keeps the start speed 5 and leaves the timer at 0
             // rather than dividing by it.
             EXPECT_EQ(p.distanceSpeed, 5.0f);
             EXPECT_EQ(p.distanceAcceleration, 0.0f);
             EXPECT_EQ(p.timer, 0.0f);
         }},
        {"eye by the plane", {}, op(14, {10, 0, 5}), true,
         [](const P& p) { EXPECT_TRUE(near(p.eye, Vector3(100, 205, 290))); }},
        {"eye by no plane", {}, op(14, {10, 0, 5}), false,
         [](const P& p) { EXPECT_EQ(p.eye, Vector3(10, 5, 0)); }},
        {"approach turn", {}, op(15, {12, 40}), false,
         [](const P& p) {
             // The approach turn stores the rate and the angle still to turn but does not start a
             // mode of its own: the player stays ready.
             EXPECT_EQ(p.yawRate, 12.0f);
             EXPECT_EQ(p.yawToTurn, 40.0f);
             EXPECT_EQ(p.mode, P::kModeReady);
         }},
        {"plane's attitude", {}, op(16), true, [](const P& p) { EXPECT_TRUE(near(p.angles, Vector3(-5, 90, -12))); },
         true},
        {"no plane's attitude", {op(17, {1, 2, 3})}, op(16), false,
         [](const P& p) { EXPECT_EQ(p.angles, Vector3(1, 3, -2)); }},
        {"angles add up", {op(17, {1, 2, 3})}, op(17, {1, 2, 3}), false,
         [](const P& p) { EXPECT_EQ(p.angles, Vector3(2, 6, -4)); }},
        {"anchor offset", {}, op(18, {1, 2, 3}), false,
         [](const P& p) { EXPECT_EQ(p.anchorOffset, Vector3(1, 3, -2)); }},
        {"follow", {op(12, {1})}, op(19), false,
         [](const P& p) {
             EXPECT_EQ(p.followFlag, 1);
             EXPECT_EQ(p.orbitFlag, 0);
         }},
        // Yaw 90 turns the forward (0, 0, -1) onto (-1, 0, 0).
        {"velocity forward", {op(17, {0, 0, 90})}, op(20, {50}), false,
         [](const P& p) { EXPECT_TRUE(near(p.velocity, Vector3(-50, 0, 0))); }},
        {"acceleration", {}, op(21, {1, 2, 3}), false,
         [](const P& p) { EXPECT_EQ(p.acceleration, Vector3(1, 3, -2)); }},
        {"acceleration forward", {op(17, {0, 0, 90})}, op(22, {4}), false,
         [](const P& p) { EXPECT_TRUE(near(p.acceleration, Vector3(-4, 0, 0))); }},
        {"velocity divided", {op(6, {2, 4, 6})}, op(23, {2}), false,
         [](const P& p) { EXPECT_EQ(p.velocity, Vector3(1, 3, -2)); }},
        {"velocity divided by 0", {op(6, {2, 4, 6})}, op(23, {0}), false,
         [](const P& p) { EXPECT_EQ(p.velocity, Vector3(2, 6, -4)); }},
        {"plane's velocity", {}, op(24), true, [](const P& p) { EXPECT_EQ(p.velocity, Vector3(7, 8, 9)); }},
        {"no plane's velocity", {op(6, {2, 4, 6})}, op(24), false,
         [](const P& p) { EXPECT_EQ(p.velocity, Vector3(2, 6, -4)); }},
        // Body x (right) of a plane yawed 90 degrees left points to -z.
        {"velocity in the plane's frame", {op(6, {10, 0, 0})}, op(25), true,
         [](const P& p) { EXPECT_TRUE(near(p.velocity, Vector3(0, 0, -10))); }},
        {"acceleration in the plane's frame", {op(21, {10, 0, 0})}, op(26), true,
         [](const P& p) { EXPECT_TRUE(near(p.acceleration, Vector3(0, 0, -10))); }},
        {"acceleration without a plane", {op(21, {10, 0, 0})}, op(26), false,
         [](const P& p) { EXPECT_EQ(p.acceleration, Vector3(10, 0, 0)); }},
        {"start flag", {}, op(27), false, [](const P& p) { EXPECT_EQ(p.startFlag, 1); }},
        {"distance to the plane", {op(2, {103, -300, 204})}, op(28), true,
         [](const P& p) {
             // The eye (103, 204, 300) lies 3 m and 4 m off the plane at (100, 200, 300), so the
             // distance is sqrt(9 + 16) = 5, and follow and orbit are both switched on.
             EXPECT_FLOAT_EQ(p.distance, 5.0f);
             EXPECT_EQ(p.followFlag, 1);
             EXPECT_EQ(p.orbitFlag, 1);
         }},
        {"distance to no plane", {}, op(28), false,
         [](const P& p) {
             // Without a plane the distance is reset to 0 and orbit stays off.
             EXPECT_EQ(p.distance, 0.0f);
             EXPECT_EQ(p.orbitFlag, 0);
         }},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh plane, so no case can see changes left by another.
        auto plane = cameraPlane({100, 200, 300}, c.tilted ? -50 : 0, 900, c.tilted ? -120 : 0);
        plane->velocity = Vector3(7, 8, 9);
        std::vector<CompInstruction> list = c.before;
        list.push_back(c.instruction);
        list.push_back(end("TARGET"));
        CompProgram program;
        program.instructions = list;
        P p;
        p.start(&program, c.withPlane ? plane.get() : nullptr);
        // Every case ends within start, because the list holds only setting instructions before
        // the end.
        EXPECT_EQ(p.status, P::kStatusEnded);
        EXPECT_EQ(p.handoffName(), "TARGET");
        // After the end instruction has run, nextInstruction points one past the last instruction.
        EXPECT_EQ(p.nextInstruction, list.size());
        c.check(p);
    }
}

TEST_F(CameraProgramPlayerTest, InstructionsWithoutEffectChangeNothing)
{
    auto plane = cameraPlane({1, 2, 3}, 10, 20, 30);
    // Opcodes that set nothing, including ones beyond the known range; they are given every
    // operand, a name and extra 1 so that none of these can have an effect either.
    for (const uint8_t opcode : {0, 7, 30, 31, 100, 253, 255}) {
        SCOPED_TRACE(static_cast<int>(opcode));
        const CompProgram reference = compProgram("R", {op(6, {1, 2, 3}), op(8, {4})});
        const CompProgram program =
            compProgram("R", {op(6, {1, 2, 3}), op(opcode, {9, 9, 9, 9}, "NAME", 1), op(8, {4})});
        P a;
        P b;
        a.start(&reference, plane.get());
        b.start(&program, plane.get());
        // The extra instruction only moves nextInstruction on by one; once the counters are lined
        // up, the two players must match field for field.
        EXPECT_EQ(b.nextInstruction, a.nextInstruction + 1);
        b.nextInstruction = a.nextInstruction;
        EXPECT_TRUE(sameState(a, b));
    }
}

TEST_F(CameraProgramPlayerTest, SettingsOnlyProgramEndsWithinStart)
{
    const CompProgram program = compProgram("P", {op(2, {1, 2, 3}), op(17, {0, 0, 90}), end("COCKPIT")});
    P p;
    p.start(&program, nullptr);
    EXPECT_EQ(p.status, P::kStatusEnded);
    EXPECT_EQ(p.handoffName(), "COCKPIT");
    // The aim is already along the angles.
    EXPECT_TRUE(near(p.aimPoint(), Vector3(1, 3, -2) + Vector3(-10000, 0, 0), 0.01f));
    // Once ended, ticks change nothing.
    const P before = p;
    // An ended player returns ended on every further tick.
    EXPECT_EQ(p.tick(1.0f), P::kStatusEnded);
    EXPECT_TRUE(sameState(p, before));
}

TEST_F(CameraProgramPlayerTest, ProgramsWithoutEnd)
{
    P none;
    // A null program ends at once with an empty hand-off name, like the empty instruction list
    // below.
    none.start(nullptr, nullptr);
    EXPECT_EQ(none.status, P::kStatusEnded);
    EXPECT_TRUE(none.handoffName().empty());

    const CompProgram empty;
    P p;
    p.start(&empty, nullptr);
    EXPECT_EQ(p.status, P::kStatusEnded);

    // The list runs out after a hold: the program ends on the tick the hold
    // is over, without a hand-off name.
    const CompProgram cut = compProgram("CUT", {op(6, {1, 0, 0}), op(1, {1})});
    P q;
    q.start(&cut, nullptr);
    EXPECT_EQ(q.status, P::kStatusRunning);
    // Tick 1 brings elapsed to 1 s, which is the hold's length; tick 2 finds the hold over, runs
    // out of instructions and ends.
    EXPECT_EQ(q.tick(1.0f), P::kStatusRunning);
    EXPECT_EQ(q.tick(1.0f), P::kStatusEnded);
    EXPECT_TRUE(q.handoffName().empty());
}

TEST_F(CameraProgramPlayerTest, HoldsCountTheProgramsWholeTime)
{
    // Opcode 1 holds until the program's total elapsed time reaches its operand, so the second
    // hold waits until 5 s in all, not 5 s more.
    const CompProgram program = compProgram("P", {op(1, {2}), op(2, {9, 9, 9}), op(1, {5}), end()});
    P p;
    p.start(&program, nullptr);
    std::vector<int> changes;  // ticks on which the next instruction ran
    // Records the ticks on which nextInstruction advances, which are the ticks on which a hold
    // completed.
    uint64_t next = p.nextInstruction;
    for (int tick = 1; tick <= 20 && p.status == P::kStatusRunning; ++tick) {
        p.tick(0.5f);
        if (p.nextInstruction != next) changes.push_back(tick);
        next = p.nextInstruction;
    }
    // Hold 2 is over when 2 s have run (tick 5), hold 5 when 5 s have run
    // in all (tick 12), not 7.
    EXPECT_EQ(changes, (std::vector<int>{5, 12}));
    EXPECT_EQ(p.status, P::kStatusEnded);
    // Elapsed stops at 5.0 and not 6.0, because the two ticks that complete a hold add no time.
    EXPECT_EQ(p.elapsed, 5.0f);
}

TEST_F(CameraProgramPlayerTest, TheTickThatCompletesAnActionNeitherMovesNorCounts)
{
    // Moving at 10 m/s along x, holding 1 s, then moving along z.
    const CompProgram program = compProgram("P", {op(6, {10, 0, 0}), op(1, {1}), op(6, {0, -10, 0}), op(8, {9})});
    P p;
    p.start(&program, nullptr);
    p.tick(0.5f);
    // Two ticks of 0.5 s at 10 m/s move the eye 10 m along x.
    p.tick(0.5f);
    EXPECT_TRUE(near(p.eye, Vector3(10, 0, 0)));
    EXPECT_EQ(p.elapsed, 1.0f);
    p.tick(0.5f);  // the hold ends: the next velocity is set, nothing moves
    EXPECT_TRUE(near(p.eye, Vector3(10, 0, 0)));
    EXPECT_EQ(p.elapsed, 1.0f);
    EXPECT_EQ(p.mode, P::kModeMotion);
    // The file's (0, -10, 0) becomes world (0, 0, 10).
    EXPECT_EQ(p.velocity, Vector3(0, 0, 10));
    p.tick(0.5f);
    // The fourth tick moves the eye 0.5 s x 10 m/s = 5 m along +z.
    EXPECT_TRUE(near(p.eye, Vector3(10, 0, 5)));
    EXPECT_EQ(p.elapsed, 1.5f);
}

struct TurnCase {
    const char* what;
    float seconds;
    float targetYaw;
    float startYaw;
    float dt;
    // The yaw expected after each tick, including the tick on which the turn gives way to motion.
    std::vector<float> yaws;  // after each tick
    // The 1-based tick on which the mode first leaves turn; it is one tick after the target is
    // reached, because the completing tick only hands over.
    int ticksToReady;
};

TEST_F(CameraProgramPlayerTest, TurnsReachTheirTargetInTheirTime)
{
    // 90 degrees in 1 s by steps of 0.25 s is 22.5 per tick; 1.5 degrees to go and a turn time of
    // 0 both reach the target on the first tick.
    const std::vector<TurnCase> cases = {
        {"four steps", 1.0f, 90.0f, 0.0f, 0.25f, {22.5f, 45.0f, 67.5f, 90.0f, 90.0f}, 5},
        {"backwards", 1.0f, -40.0f, 0.0f, 0.5f, {-20.0f, -40.0f, -40.0f}, 3},
        {"close enough snaps", 10.0f, 91.5f, 90.0f, 0.1f, {91.5f}, 1},
        {"no time snaps", 0.0f, 45.0f, 0.0f, 0.1f, {45.0f}, 1},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        // a1..a3 of the turn are (pitch, roll, yaw) in the file's order.
        const CompProgram program =
            compProgram("T", {op(17, {0, 0, c.startYaw}), op(4, {c.seconds, 0, 0, c.targetYaw}), op(8, {0})});
        P p;
        p.start(&program, nullptr);
        // The turn begins within start, so the mode is already turn before any tick.
        EXPECT_EQ(p.mode, P::kModeTurn);
        // The target is stored as (pitch, yaw, roll), the target yaw landing in y.
        EXPECT_EQ(p.targetAngles, Vector3(0, c.targetYaw, 0));
        int ready = 0;
        for (size_t i = 0; i < c.yaws.size(); ++i) {
            p.tick(c.dt);
            EXPECT_NEAR(p.angles.y, c.yaws[i], 1e-4f) << "tick " << i + 1;
            if (!ready && p.mode != P::kModeTurn) ready = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(ready, c.ticksToReady);
        EXPECT_EQ(p.mode, P::kModeMotion);
    }
}

TEST_F(CameraProgramPlayerTest, LookAtTheAnchorNeedsAPlane)
{
    auto plane = cameraPlane({0, 0, 0});
    const CompProgram program = compProgram("L", {op(10, {5, 6, 7}), op(11, {1}), op(2, {1, 1, 1}), op(8, {9})});
    P p;
    p.start(&program, plane.get());
    p.tick(0.5f);
    // On the first tick, with a plane, the player looks at the anchor, which the file gave as (5,
    // 6, 7) and which lies at (5, 7, -6) in the world.
    EXPECT_EQ(p.lookAtFlag, 1);
    EXPECT_EQ(p.aimPoint(), Vector3(5, 7, -6));
    EXPECT_EQ(p.upVector(), Vector3(0, 1, 0));
    p.tick(0.5f);
    EXPECT_EQ(p.mode, P::kModeLookAtAnchor);
    // The look-at lasts one second: it still holds after 1.0 s, and on the third tick the next
    // instruction runs.
    p.tick(0.5f);  // the timer has run out
    EXPECT_EQ(p.mode, P::kModeMotion);
    EXPECT_EQ(p.lookAtFlag, 0);

    P alone;
    alone.start(&program, nullptr);
    alone.tick(0.5f);
    // Without a plane the look-at is skipped on the first tick and the eye instruction after it
    // runs at once.
    EXPECT_EQ(alone.mode, P::kModeMotion);
    EXPECT_EQ(alone.lookAtFlag, 0);
    EXPECT_EQ(alone.eye, Vector3(1, 1, -1));
}

TEST_F(CameraProgramPlayerTest, SegmentMoveGoesFromTheEyeToTheOffsetInItsTime)
{
    // The plane yawed 90 degrees left: the segment's offset, 40 m to the
    // plane's right and 10 m up, is 40 m toward -z.
    auto plane = cameraPlane({1000, 500, 0}, 0, 900, 0);
    // Opcode 29 takes a time of 2 s and the file offset (40, 0, 10), which is world (40, 10, 0) in
    // the plane's frame.
    const CompProgram program = compProgram("S", {op(2, {1000, 0, 600}), op(29, {2, 40, 0, 10}), op(8, {9})});
    P p;
    p.start(&program, plane.get());
    EXPECT_EQ(p.mode, P::kModeSegment);
    EXPECT_EQ(p.anchor, Vector3(0, 100, 0));
    const Vector3 start(1000, 600, 0);
    // The start is the file eye (1000, 0, 600) in world axes; the goal is the plane plus the
    // turned offset: (1000, 500, 0) + (0, 10, -40).
    const Vector3 goal(1000, 510, -40);
    p.tick(0.5f);
    // After 0.5 s of a 2 s move the eye is a quarter of the way along.
    EXPECT_TRUE(near(p.eyePosition(), start + (goal - start) * 0.25f));
    for (int i = 0; i < 3; ++i) p.tick(0.5f);
    EXPECT_TRUE(near(p.eyePosition(), goal));
    EXPECT_EQ(p.mode, P::kModeSegment);
    // The fifth tick only hands over to motion, and the eye stays at the goal.
    p.tick(0.5f);
    EXPECT_EQ(p.mode, P::kModeMotion);
    EXPECT_TRUE(near(p.eyePosition(), goal));

    // Without a plane the move ends on its first tick, the eye at the anchor.
    P alone;
    alone.start(&program, nullptr);
    alone.tick(0.5f);
    EXPECT_EQ(alone.mode, P::kModeMotion);
    // Without a plane the eye ends at the anchor, which is still at the origin here.
    EXPECT_EQ(alone.eye, Vector3());
}

TEST_F(CameraProgramPlayerTest, OrbitAroundThePlane)
{
    // Distance 100 around the plane plus an offset 10 m up, yaw turning at
    // 30 degrees a second for 45 degrees.
    auto plane = cameraPlane({0, 1000, 0});
    const CompProgram program =
        compProgram("O", {op(18, {0, 0, 10}), op(9, {100}), op(15, {30, 45}), op(8, {99})});
    P p;
    p.start(&program, plane.get());
    struct Row {
        float yaw;
        float yawLeft;
    };
    // 30 degrees a second over 0.5 s adds 15 degrees per tick until the 45 degrees are used up;
    // after that the yaw stays where it is.
    const std::vector<Row> rows = {{15, 30}, {30, 15}, {45, 0}, {45, 0}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        p.tick(0.5f);
        EXPECT_FLOAT_EQ(p.angles.y, rows[i].yaw);
        EXPECT_FLOAT_EQ(p.yawToTurn, rows[i].yawLeft);
        EXPECT_EQ(p.anchor, Vector3(0, 1010, 0));
        // The eye sits behind the forward direction, looking at the anchor.
        const float a = rows[i].yaw * 0.017453292f;
        EXPECT_TRUE(near(p.eye, Vector3(100 * std::sin(a), 1010, 100 * std::cos(a)), 0.01f));
        // The aim point lies 100 times the eye-to-anchor distance along the line from the eye
        // through the anchor.
        EXPECT_TRUE(near(p.aim, p.eye + (Vector3(0, 1010, 0) - p.eye) * 100.0f, 0.5f));
    }
    // The anchor follows the plane.
    plane->position = Vector3(50, 1000, 0);
    p.tick(0.5f);
    // The anchor is taken again from the plane's position on each tick, not fixed once at start.
    EXPECT_EQ(p.anchor, Vector3(50, 1010, 0));
}

TEST_F(CameraProgramPlayerTest, DistanceChangeStopsWithItsTimer)
{
    auto plane = cameraPlane({0, 0, 0});
    // Steady: 50 m in 1 s; the endless mode keeps the same timer.
    const CompProgram program = compProgram("D", {op(12, {100}), op(13, {50, 1, 0}), op(8, {1})});
    P p;
    p.start(&program, plane.get());
    const std::vector<float> distances = {87.5f, 75.0f, 62.5f, 50.0f, 50.0f, 50.0f};
    for (size_t i = 0; i < distances.size(); ++i) {
        p.tick(0.25f);
        EXPECT_FLOAT_EQ(p.distance, distances[i]) << "tick " << i + 1;
    }
    // The final opcode 8 keeps the program running, so only the distance change's timer can have
    // stopped the change.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(p.tick(0.25f), P::kStatusRunning);
    EXPECT_EQ(p.mode, P::kModeMotion);
    EXPECT_FLOAT_EQ(p.distance, 50.0f);

    // Accelerated from rest: 2 x 50 / 1 = 100 m/s^2, covering 50 m in 1 s
    // (by steps of 0.25 s the sum runs a little over).
    const CompProgram faster = compProgram("F", {op(12, {100}), op(13, {50, 1, 0}, "", 1), op(8, {1})});
    P q;
    q.start(&faster, plane.get());
    // 2 x 50 / 1^2 = 100 m/s^2 from a start speed of 0.
    EXPECT_EQ(q.distanceAcceleration, 100.0f);
    q.tick(0.25f);
    EXPECT_FLOAT_EQ(q.distanceSpeed, 25.0f);
    // The speed is raised first (0 + 100 x 0.25 = 25), and the new speed then moves the distance:
    // 100 - 6.25 = 93.75.
    EXPECT_FLOAT_EQ(q.distance, 100.0f - 25.0f * 0.25f);
}

TEST_F(CameraProgramPlayerTest, MotionIsIntegratedVelocityFirst)
{
    // Velocity then acceleration: the eye moves by the old velocity.
    const CompProgram program = compProgram("M", {op(6, {10, 0, 0}), op(21, {2, 0, 0}), op(5, {0, 0, 20}), op(8, {0})});
    P p;
    p.start(&program, nullptr);
    p.tick(1.0f);
    // Velocity 10 is applied for 1 s before the acceleration 2 raises it to 12; the angles turn by
    // the rate 20 each second.
    EXPECT_EQ(p.eye, Vector3(10, 0, 0));
    EXPECT_EQ(p.velocity, Vector3(12, 0, 0));
    EXPECT_EQ(p.angles, Vector3(0, 20, 0));
    p.tick(1.0f);
    // The second second moves the eye by the raised velocity: 10 + 12 = 22.
    EXPECT_EQ(p.eye, Vector3(22, 0, 0));
    EXPECT_EQ(p.angles, Vector3(0, 40, 0));
    // A zero timer is not counted down below 0.
    EXPECT_EQ(p.timer, 0.0f);
    EXPECT_EQ(p.elapsed, 2.0f);
}

TEST_F(CameraProgramPlayerTest, FollowWithoutOrbitLooksAtThePlane)
{
    auto plane = cameraPlane({30, 40, 50});
    const CompProgram program = compProgram("F", {op(2, {0, 0, 0}), op(19), op(8, {0})});
    P p;
    p.start(&program, plane.get());
    // Follow only sets the flag; the look-at is switched on by the first tick.
    EXPECT_EQ(p.lookAtFlag, 0);
    p.tick(0.1f);
    EXPECT_EQ(p.lookAtFlag, 1);
    // Following without orbit aims at the plane's position, with world up.
    EXPECT_EQ(p.aimPoint(), Vector3(30, 40, 50));
    EXPECT_EQ(p.upVector(), Vector3(0, 1, 0));
}

struct AimCase {
    float pitch, yaw, roll;
    Vector3 aimDirection;
    Vector3 up;
};

TEST_F(CameraProgramPlayerTest, AimAndUpFollowTheAngles)
{
    // With eye (5, 0, 0), each case checks the forward direction, the aim point 10000 m along it
    // and the up vector.
    const std::vector<AimCase> cases = {
        {0, 0, 0, {0, 0, -1}, {0, 1, 0}},
        {0, 90, 0, {-1, 0, 0}, {0, 1, 0}},
        {0, 180, 0, {0, 0, 1}, {0, 1, 0}},
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {-30, 0, 0, {0, -0.5f, -0.8660254f}, {0, 0.8660254f, -0.5f}},
        {0, 0, 90, {0, 0, -1}, {-1, 0, 0}},
        // Roll acts first, then pitch, then yaw.
        {0, 90, 90, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw << " " << c.roll);
        // The angle triple of the file is (pitch, -roll, yaw).
        const CompProgram program = compProgram("A", {op(2, {5, 0, 0}), op(17, {c.pitch, -c.roll, c.yaw}), end()});
        P p;
        p.start(&program, nullptr);
        EXPECT_TRUE(near(p.forward(), c.aimDirection));
        EXPECT_TRUE(near(p.aimPoint(), Vector3(5, 0, 0) + c.aimDirection * 10000.0f, 0.05f));
        EXPECT_TRUE(near(p.upVector(), c.up));
    }
}

TEST_F(CameraProgramPlayerTest, HostileProgramsNeverHangOrCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Edge values for operands and dt: zero, huge, tiny, NaN and both infinities.
    const std::vector<float> values = {0, 1, -1, 0.5f, 1e30f, -1e30f, nan, inf, -inf, 1e-30f, 90, 360};
    // A fixed seed makes each run of the test draw the same 300 programs.
    std::mt19937 random(4242);
    auto plane = cameraPlane({1, 2, 3}, 100, 200, 300);
    for (int round = 0; round < 300; ++round) {
        CompProgram program;
        const size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i) {
            // Mostly known opcodes, sometimes anything.
            const uint8_t opcode = random() % 4 ? static_cast<uint8_t>(random() % 30) : static_cast<uint8_t>(random());
            program.instructions.push_back(op(opcode,
                                              {values[random() % values.size()], values[random() % values.size()],
                                               values[random() % values.size()], values[random() % values.size()]},
                                              "X", static_cast<uint8_t>(random() % 2)));
        }
        P p;
        // Odd rounds run with the plane, even rounds without.
        p.start(&program, round % 2 ? plane.get() : nullptr);
        for (int t = 0; t < 60; ++t) {
            const int status = p.tick(values[random() % values.size()]);
            ASSERT_TRUE(status == P::kStatusRunning || status == P::kStatusEnded);
            // Whatever the operands, a tick only ever returns running or ended, and
            // nextInstruction never runs past the list.
            ASSERT_LE(p.nextInstruction, program.instructions.size());
        }
    }
}

TEST_F(CameraProgramPlayerTest, TraceSwitchPrintsListingStartAndTicks)
{
    const CompProgram program =
        compProgram("STARTCAM", {op(2, {1, 2, 3}), op(29, {2, 4, 5, 6}), op(8, {1}), end("CHASE")});
    P quiet;
    {
        OutputCapture capture;
        quiet.start(&program, nullptr);
        quiet.tick(0.1f);
        capture.stop();
        // Without traceEnabled neither start nor tick prints anything.
        EXPECT_EQ(capture.out(), "");
    }
    auto plane = cameraPlane({0, 0, 0});
    P p;
    p.traceEnabled = true;
    OutputCapture capture;
    p.start(&program, plane.get());
    p.tick(0.5f);
    p.tick(0.5f);
    capture.stop();
    {
        // The switch is the traced player's own: another player (another
        // mission's camera) stays quiet.
        OutputCapture other;
        quiet.start(&program, plane.get());
        quiet.tick(0.5f);
        P later;
        later.start(&program, plane.get());
        later.tick(0.5f);
        other.stop();
        // Players that never had traceEnabled set stay quiet, even while another player is
        // tracing.
        EXPECT_EQ(other.out(), "");
    }
    const std::string& out = capture.out();
    // The expected text is searched for piece by piece, so the test does not depend on the order
    // or number of other lines in the trace.
    EXPECT_NE(out.find("[COMP program] STARTCAM  (4 instr, handoff='CHASE')\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     1: OP_IA_ARM_MOVE_SEGMENT     argc=4  fichier[2.000, 4.000, 5.000, 6.000]  name=''\n"
                       "        -> scalaire=2.0  helionyx vec (x=4.0, y_alt=6.0, z=-5.0)\n"),
              std::string::npos)
        << out;
    // The start trace shows the segment mode that opcode 29 has just entered, its time operand as
    // a0, and the plane's position.
    EXPECT_NE(out.find("[COMP start     ] mode=1D elapsed=0.00 a0=2.00 dist=0.00\n    plane  = (0.000, 0.000, 0.000)"),
              std::string::npos)
        << out;
    // Each tick prints its frame count, its dt and the elapsed time after that tick.
    EXPECT_NE(out.find("[COMP qui devrait pas] f=1 dt=0.50000 elapsed=0.5000"), std::string::npos) << out;
    EXPECT_NE(out.find("[COMP qui devrait pas] f=2 dt=0.50000 elapsed=1.0000"), std::string::npos) << out;
}

}  // namespace CameraProgramPlayer_test
