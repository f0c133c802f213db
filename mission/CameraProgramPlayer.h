#pragma once
#include "data/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CompInstruction;
struct CompProgram;
class TKPlane;

// Plays one camera program of the world around a plane. Instructions run
// one after another without time passing until one arms a timed action
// (hold, turn, look at the anchor, segment move, or the endless motion of
// mode 8); each tick then advances that action by the frame time,
// integrates the camera's motion and resumes the program once the action
// is done. The outputs are an eye position, an aim point and an up vector.
//
// Operands come in the file's axes (x, y, altitude): a vector (p, q, r) is
// the world vector (p, r, -q), an angle triple (p, q, r) the pitch p, yaw r
// and roll -q. Angles are degrees; the plane's attitude is in tenths.
//
// The program and the plane are not owned; both outlive the player.
class CameraProgramPlayer {
public:
    static constexpr int kStatusIdle = 0;
    static constexpr int kStatusRunning = 1;
    static constexpr int kStatusEnded = 2;
    static constexpr uint8_t kModeReady = 255;
    static constexpr uint8_t kModeHold = 1;
    static constexpr uint8_t kModeTurn = 4;
    static constexpr uint8_t kModeMotion = 8;
    static constexpr uint8_t kModeLookAtAnchor = 11;
    static constexpr uint8_t kModeSegment = 29;
    // A turn this close to its target angles (as a three-component length)
    // snaps onto them.
    static constexpr float kTurnSnap = 2.0f;
    static constexpr float kAimDistance = 10000.0f;

    CameraProgramPlayer();

    // Every vector, angle, rate, timer and distance to 0, the aim along -Z,
    // up along +Y, the program back at its first instruction, ready for it.
    // Program, plane and status are kept.
    void reset();
    // Begins a program (none: ended at once) and runs it up to its first
    // timed action.
    void start(const CompProgram* program, TKPlane* plane);
    // One frame of dt seconds; returns the status.
    int tick(float dt);

    Vector3& eyePosition() { return eye; }
    Vector3& aimPoint() { return aim; }
    Vector3& upVector() { return up; }
    const std::string& handoffName() const { return handoff; }

    // (0, 0, -1) turned by the player's angles.
    Vector3 forward() const;
    // A vector in the plane's frame turned into world axes (unchanged
    // without a plane).
    Vector3 toPlaneFrame(const Vector3& v) const;

    // This player's trace of its program (the listing at start, a line per
    // tick) on the standard output: a developer's switch that nothing in the
    // game sets. Each player, so each mission's camera, starts with it off.
    bool traceEnabled = false;
    // Ticks traced so far, numbering the tick lines.
    long tickTraceCount = 0;

    const CompProgram* program = nullptr;
    TKPlane* plane = nullptr;
    int status = kStatusIdle;
    uint64_t nextInstruction = 0;
    uint8_t mode = kModeReady;
    uint8_t followFlag = 0;
    uint8_t orbitFlag = 0;
    uint8_t startFlag = 0;  // set by its opcode; nothing reads it
    uint8_t lookAtFlag = 0;
    Vector3 eye;
    Vector3 angles;        // x pitch, y yaw, z roll
    Vector3 targetAngles;  // x pitch, y yaw, z roll
    Vector3 lookAtPoint;
    Vector3 anchorOffset;  // in the plane's frame
    // The point the eye circles in orbit mode; during a segment move the
    // eye's offset from the plane.
    Vector3 anchor;
    Vector3 velocity;
    Vector3 acceleration;
    Vector3 angularRate;    // x pitch, y yaw, z roll, degrees per second
    Vector3 segmentTarget;  // in the plane's frame
    float timer = 0.0f;
    float elapsed = 0.0f;
    float distance = 0.0f;
    float distanceToTravel = 0.0f;
    float distanceSpeed = 0.0f;
    float distanceAcceleration = 0.0f;
    float yawRate = 0.0f;
    float yawToTurn = 0.0f;
    Vector3 aim{0.0f, 0.0f, -1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    std::string handoff;
    float lastDt = 0.0f;

private:
    void runUntilWait();
    void execute(const CompInstruction& instruction);
    void integrate();
    void updateAim();
    Vector3 planePosition() const;
    void traceStart() const;
    void traceTick(uint8_t modeBefore);
};
