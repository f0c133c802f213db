/*
 * Plays a camera program, a list of numbered instructions that set the eye position, the angles,
 * velocity, acceleration and an orbit around the plane. start resets the state and runs
 * instructions until one leaves a waiting mode (hold, turn, endless motion, look-at or segment).
 * tick advances that mode, integrates the motion and, once the mode is ready again, runs the next
 * instructions in the same call. The eye, angles, anchor and velocities persist between
 * instructions, so each instruction builds on the earlier ones. After every step updateAim turns
 * the state into an aim point and an up vector; running past the last instruction or reaching an
 * end instruction ends the program.
 */
#include "mission/CameraProgramPlayer.h"

#include "flight/TKPlane.h"
#include "formats/CompProgram.h"
#include "mission/CameraAngles.h"

#include <cmath>
#include <cstdio>

namespace {

// Operands in the file's axes (x, y, altitude) as world axes (x, Y up, -Z
// along the file's y). Angle triples (pitch, roll, yaw in the file's order)
// come out as (pitch, yaw, roll) by the same rule.
Vector3 worldOperand(const CompInstruction& ins, size_t first)
{
    // Reads three arguments from `first` on; for example file arguments (1, 2, 3) give (1, 3, -2),
    // so an angle triple (p, r, y) gives (p, y, -r).
    return {ins.arguments[first], ins.arguments[first + 2], -ins.arguments[first + 1]};
}

bool isZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

CameraProgramPlayer::CameraProgramPlayer()
{
    reset();
}

// Leaves plane, program, status and the trace settings alone; start sets the first three. The
// default aim looks down -Z with +Y up.
void CameraProgramPlayer::reset()
{
    nextInstruction = 0;
    mode = kModeReady;
    followFlag = orbitFlag = startFlag = lookAtFlag = 0;
    eye = angles = targetAngles = lookAtPoint = anchorOffset = anchor = Vector3();
    velocity = acceleration = angularRate = segmentTarget = Vector3();
    timer = elapsed = distance = distanceToTravel = distanceSpeed = distanceAcceleration = 0.0f;
    yawRate = yawToTurn = 0.0f;
    aim = Vector3(0.0f, 0.0f, -1.0f);
    up = Vector3(0.0f, 1.0f, 0.0f);
    handoff.clear();
    lastDt = 0.0f;
}

void CameraProgramPlayer::start(const CompProgram* newProgram, TKPlane* newPlane)
{
    // A null program ends the player at once. Otherwise the first waiting instruction is reached
    // and the aim is computed here, so the camera is valid before the first tick.
    reset();
    plane = newPlane;
    program = newProgram;
    if (!program) {
        status = kStatusEnded;
        return;
    }
    status = kStatusRunning;
    if (traceEnabled) program->dump();
    runUntilWait();
    updateAim();
    if (traceEnabled) traceStart();
}

Vector3 CameraProgramPlayer::forward() const
{
    // The camera's view direction is -Z turned by the current angles.
    return turnByAngles(Vector3(0.0f, 0.0f, -1.0f), angles.x, angles.y, angles.z);
}

Vector3 CameraProgramPlayer::toPlaneFrame(const Vector3& v) const
{
    if (!plane) return v;
    // The plane stores its attitude in tenths of a degree, hence the division by 10. Without a
    // plane, offsets stay in world axes.
    return turnByAngles(v, plane->pitch / 10.0f, plane->yaw / 10.0f, plane->roll / 10.0f);
}

Vector3 CameraProgramPlayer::planePosition() const
{
    return plane ? plane->position : Vector3();
}

void CameraProgramPlayer::runUntilWait()
{
    // Every pass consumes one instruction, so a program of any content
    // ends this loop within its length.
    do {
        if (!program || nextInstruction >= program->instructions.size()) {
            status = kStatusEnded;
            return;
        }
        const CompInstruction& ins = program->instructions[nextInstruction];
        ++nextInstruction;
        execute(ins);
    } while (status != kStatusEnded && mode == kModeReady);
}

// Only opcodes 1, 4, 8, 11 and 29 change the mode, so they are the only instructions that stop
// runUntilWait; every other instruction takes effect immediately.
void CameraProgramPlayer::execute(const CompInstruction& ins)
{
    const auto& a = ins.arguments;
    switch (ins.opcode) {
    case 1:  // hold
        timer = a[0];
        mode = kModeHold;
        break;
    case 2:  // absolute eye position
        eye = worldOperand(ins, 0);
        break;
    case 3:  // level the camera
        angles = Vector3();
        break;
    case 4:  // turn to angles
        timer = a[0];
        targetAngles = worldOperand(ins, 1);
        mode = kModeTurn;
        break;
    case 5:
        angularRate = worldOperand(ins, 0);
        break;
    case 6:
        velocity = worldOperand(ins, 0);
        break;
    case 8:  // endless motion: the program never resumes
        timer = a[0];
        mode = kModeMotion;
        break;
    case 9:
        distance = a[0];
        // Without a plane only the distance is stored and no orbit starts.
        if (plane) followFlag = orbitFlag = 1;
        break;
    case 10:
        anchor = worldOperand(ins, 0);
        break;
    case 11:
        timer = a[0];
        mode = kModeLookAtAnchor;
        break;
    case 12:
        distance = a[0];
        followFlag = 0;
        orbitFlag = 1;
        break;
    case 13:  // a distance change of a0 in a1 seconds from the speed a2
        distanceToTravel = a[0];
        timer = a[1];
        distanceSpeed = a[2];
        if (ins.extra != 0) {
            // Solves s = v0 t + a t^2 / 2 for the acceleration; for example a0 = 10, a1 = 2, a2 =
            // 3 gives 2 * (10 - 6) / 4 = 2, and 3 * 2 + 0.5 * 2 * 4 = 10. A zero time leaves the
            // acceleration as 2 * (a0 - a2 * a1).
            distanceAcceleration = 2.0f * (a[0] - a[2] * a[1]);
            const float squared = a[1] * a[1];
            if (squared != 0.0f) distanceAcceleration /= squared;
        } else {
            // Constant speed covering a0 in a1 seconds; with a1 zero the speed stays a2.
            if (a[1] != 0.0f) distanceSpeed = a[0] / a[1];
            distanceAcceleration = 0.0f;
        }
        break;
    case 14:
        eye = planePosition() + toPlaneFrame(worldOperand(ins, 0));
        break;
    case 15:  // a yaw turn during the orbit; the program goes on
        yawRate = a[0];
        yawToTurn = a[1];
        break;
    case 16:
        if (plane) angles = Vector3(plane->pitch / 10.0f, plane->yaw / 10.0f, plane->roll / 10.0f);
        break;
    case 17:
        angles += worldOperand(ins, 0);
        break;
    case 18:
        anchorOffset = worldOperand(ins, 0);
        break;
    case 19:
        followFlag = 1;
        orbitFlag = 0;
        break;
    case 20:
        velocity = forward() * a[0];
        break;
    case 21:
        acceleration = worldOperand(ins, 0);
        break;
    case 22:
        acceleration = forward() * a[0];
        break;
    case 23:
        // Divides the velocity by a0; zero is skipped rather than dividing.
        if (a[0] != 0.0f) velocity = velocity * (1.0f / a[0]);
        break;
    case 24:
        if (plane) velocity = plane->velocityVector();
        break;
    case 25:
        if (plane) velocity = toPlaneFrame(velocity);
        break;
    case 26:
        if (plane) acceleration = toPlaneFrame(acceleration);
        break;
    case 27:
        startFlag = 1;
        break;
    case 28:
        if (plane) {
            distance = (plane->position - eye).length();
            followFlag = orbitFlag = 1;
        }
        break;
    case 29:  // move to an offset from the plane
        timer = a[0];
        segmentTarget = worldOperand(ins, 1);
        // The segment starts from the eye's current offset from the plane.
        if (plane) anchor = eye - plane->position;
        mode = kModeSegment;
        break;
    case kCompOpcodeEnd:
        handoff = ins.name;
        status = kStatusEnded;
        break;
    default:  // 7 binds nothing; unknown opcodes do nothing either
        break;
    }
}

int CameraProgramPlayer::tick(float dt)
{
    // Ended or idle players report their status without advancing.
    if (status != kStatusRunning) return status;
    lastDt = dt;
    const uint8_t modeBefore = mode;

    switch (mode) {
    case kModeReady:
        runUntilWait();
        updateAim();
        return status;
    case kModeHold:
        // Holds count the program's whole running time, not their own.
        if (elapsed >= timer) mode = kModeReady;
        break;
    case kModeTurn:
        if (timer <= 0.0f) {
            angles = targetAngles;
            mode = kModeReady;
        } else {
            const Vector3 d = targetAngles - angles;
            if (d.length() < kTurnSnap) {
                angles = targetAngles;
                mode = kModeReady;
            } else {
                // The fraction dt/timer grows as the timer shrinks, so the turn finishes when the
                // timer runs out: 30 degrees with a timer of 1 and ticks of 0.5 moves 15, then the
                // remaining 15.
                angles += d * (dt / timer);
            }
        }
        break;
    case kModeLookAtAnchor:
        // While the timer runs the camera keeps looking at the anchor; ending, or having no plane,
        // clears the look-at.
        if (plane && timer > 0.0f) {
            lookAtPoint = anchor;
            lookAtFlag = 1;
        } else {
            mode = kModeReady;
            lookAtFlag = 0;
        }
        break;
    case kModeSegment:
        if (plane && timer > 0.0f) {
            const Vector3 s = toPlaneFrame(segmentTarget);
            // Same proportional approach as a turn, with the target offset re-turned by the
            // plane's current attitude each tick.
            anchor += (s - anchor) * (dt / timer);
            eye = plane->position + anchor;
        } else {
            eye = planePosition() + anchor;
            mode = kModeReady;
        }
        break;
    default:  // mode 8 and anything else: only the motion below
        break;
    }

    if (mode == kModeReady) {
        // The finished action's tick runs what follows it but neither moves
        // the camera nor counts as time of the program.
        runUntilWait();
        updateAim();
        return status;
    }

    integrate();
    // Endless motion still counts its timer down but never leaves its mode.
    if (timer > 0.0f && mode != kModeHold) timer -= dt;
    elapsed += dt;
    updateAim();
    if (traceEnabled) traceTick(modeBefore);
    return status;
}

void CameraProgramPlayer::integrate()
{
    const float dt = lastDt;
    // The eye moves with the velocity before this tick's acceleration is applied.
    if (!isZero(velocity)) eye += velocity * dt;
    if (!isZero(acceleration)) velocity += acceleration * dt;
    if (!isZero(angularRate)) angles += angularRate * dt;

    if (orbitFlag && plane) {
        // The anchor tracks the plane plus an offset turned into the plane's frame.
        if (followFlag) anchor = plane->position + toPlaneFrame(anchorOffset);
        // Speed is updated before it moves the distance; a positive speed shortens the distance.
        if (distanceToTravel > 0.0f && timer > 0.0f) {
            distanceSpeed += distanceAcceleration * dt;
            distanceToTravel -= distanceSpeed * dt;
            distance -= distanceSpeed * dt;
        }
        if (yawToTurn > 0.0f) {
            angles.y += yawRate * dt;
            // The absolute value lets negative yaw rates use up the remaining turn too.
            yawToTurn -= std::fabs(yawRate * dt);
        }
        // Puts the eye `distance` behind the anchor along the view direction, overwriting any
        // velocity motion above, so the camera keeps facing the anchor.
        eye = anchor - forward() * distance;
    } else if (followFlag && plane) {
        // Following without an orbit keeps the eye where it is and aims at the plane.
        lookAtFlag = 1;
        lookAtPoint = plane->position;
    }
}

void CameraProgramPlayer::updateAim()
{
    // A look-at target uses world up; otherwise the aim lies a fixed distance ahead and up turns
    // with the camera.
    if (lookAtFlag) {
        aim = lookAtPoint;
        up = Vector3(0.0f, 1.0f, 0.0f);
    } else {
        aim = eye + forward() * kAimDistance;
        up = turnByAngles(Vector3(0.0f, 1.0f, 0.0f), angles.x, angles.y, angles.z);
    }
}

void CameraProgramPlayer::traceStart() const
{
    const Vector3 p = planePosition();
    const Vector3 offset = eye - p;
    std::printf("[COMP %-10s] mode=%02X elapsed=%.2f a0=%.2f dist=%.2f\n"
                "    plane  = (%.3f, %.3f, %.3f)\n"
                "    angles = (%.3f, %.3f, %.3f)   (pitch,yaw,roll deg)\n"
                "    rel    = (%.3f, %.3f, %.3f)\n"
                "    campos = (%.3f, %.3f, %.3f)\n"
                "    aim    = (%.3f, %.3f, %.3f)\n"
                "    offset = (%.2f, %.2f, %.2f)   |offset|=%.2f\n",
                "start", mode, elapsed, timer, distance, p.x, p.y, p.z, angles.x, angles.y, angles.z, anchor.x,
                anchor.y, anchor.z, eye.x, eye.y, eye.z, aim.x, aim.y, aim.z, offset.x, offset.y, offset.z,
                offset.length());
}

void CameraProgramPlayer::traceTick(uint8_t modeBefore)
{
    // Counts traced ticks and reports when this tick changed the mode.
    ++tickTraceCount;
    std::printf("[COMP qui devrait pas] f=%ld dt=%.5f elapsed=%.4f yaw=%.4f dist=%.3f campos=(%.3f, %.3f, %.3f) "
                "aim=(%.3f, %.3f, %.3f)\n",
                tickTraceCount, lastDt, elapsed, angles.y, distance, eye.x, eye.y, eye.z, aim.x, aim.y, aim.z);
    if (mode != modeBefore) std::printf("[COMP]   ^ mode %02X -> %02X\n", modeBefore, mode);
}
