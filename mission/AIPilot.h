#pragma once
#include "data/Vector3.h"

#include <cstdint>

class TKMissionActors;
class TKPlane;

// The autopilot of one computer-flown aircraft. It sits between the AI,
// which decides what the aircraft should do, and the plane, which it never
// writes: every control input, kinematic movement, weapon release and the
// wreck notice reach the plane as bus messages, handled at the next dispatch.
//
// Steering modes: 0 cruise (hold the cruise altitude and heading), 1 fly
// toward a vector, 2 pitch hold, 3 direct (the caller sets the roll and
// pitch commands). Manual controls override every mode; a scripted approach
// moves the plane kinematically along a turning circle onto a line.
//
// Stick commands are kept in -16..16 (16 = full deflection) and sent either
// as analog values (x 1/16) or as digital values in -160..160. Angles are
// degrees unless said to be tenths.
class AIPilot {
public:
    static constexpr float kAiStep = 0.04f;  // seconds of one AI step
    static constexpr int kLogEvery = 25;     // steer steps between log lines

    AIPilot() = default;

    // One autopilot step; the owner calls it after the plane's simulation step.
    void update();

    // ---- Manual controls ----
    void enableManualControls() { manualControls = 1; }
    void disableManualControls() { manualControls = 0; }
    // throttleTenths outside 0..10 gives 0 percent.
    void setManualControls(float pitch, int throttleTenths, int flapsValue, int gearValue, int airBrakeValue);
    void raiseGear() { gear = 0; }

    // ---- Modes ----
    void setCruiseMode();
    // `vector` is the offset from the plane to the destination now; it is
    // not followed as the plane moves.
    void setFlyToPoint(const Vector3& vector);
    void setPitchHold(float pitchDegrees, float tolerance);
    void setDirectMode();

    // ---- Direct commands ----
    void setRollCommand(float v);
    void setPitchCommand(float v);
    void setThrottleTarget(int tenths);

    // ---- One-step laws at the AI's step; true when the goal is met ----
    bool flyToPoint(const Vector3& vector);
    bool holdPitch(float pitchDegrees, float tolerance);
    bool holdBank(float bankDegrees, float tolerance);

    // ---- Attitude ----
    float bankDegrees() const;   // positive banked right (negative roll)
    float pitchDegrees() const;  // of the nose
    // The angle of `direction` about the nose axis, 0 on the body up side.
    float relativeBearing(const Vector3& direction) const;

    // ---- Scripted approach ----
    void startApproach(const Vector3& point, const Vector3& velocity);
    void updateApproach(const Vector3& point, const Vector3& velocity);
    void cancelApproach();
    bool approachRunning() const { return approachSide >= 0; }

    // ---- Kinematic placement ----
    void setKinematicMotion(uint8_t kinematicMode, const Vector3& velocity, const Vector3& direction, float pitch);
    void placePlane(const Vector3& position, const Vector3& direction, float pitch);

    // ---- Weapons ----
    // Fires from the first loaded hardpoint with rounds whose weapon id w
    // (1..16) has bit w-1 set in the mask; at most one message per call.
    void fireWeapon(uint16_t weaponMask, TKMissionActors* target);

    // ---- Steps and laws (the AI calls some of them directly) ----
    float stepSeconds() const;
    void sendControls(bool analog);
    void steer(float dt);
    bool flyTowardStep(Vector3 d, float dt);
    bool steerToward(float h, float v, float r, float dt);
    bool holdPitchStep(float target, float tolerance, float dt);
    bool holdBankStep(float bank, float tolerance, float dt);
    bool bankToward(float r, float tolerance, float dt);
    float rollRateCommand(float e, float dt) const;
    float limitPitch(float x) const;
    void approachStep(float dt);

    // ---- State ----
    uint8_t active = 1;
    float stickX = 0.0f;
    float stickY = 0.0f;
    float throttle = 0.0f;
    int32_t flaps = 0;
    int32_t gear = 1;
    int32_t airBrake = 0;
    // -1 no approach, 0 started, 1 or 2 the side of the turning circle.
    int32_t approachSide = -1;
    Vector3 approachPoint;
    Vector3 approachVelocity;
    Vector3 pathVelocity;
    uint8_t approachAligned = 0;
    float pathSpeed = 0.0f;
    int32_t throttleTarget = -1;
    uint8_t manualControls = 0;
    float manualPitch = 0.0f;
    int32_t manualThrottle = 0;
    int32_t mode = 0;
    Vector3 flyVector;
    float pitchTarget = 0.0f;
    float pitchTolerance = 0.0f;
    float rollCommand = 0.0f;
    float pitchCommand = 0.0f;
    int32_t logCounter = 0;
    float logHeading = 0.0f;
    float logVertical = 0.0f;
    float logRoll = 0.0f;
    // Without a target speed the throttle opens while the body speed per
    // tick is above this (-20 airborne start, 0 on the ground).
    int32_t throttleThreshold = 0;
    float targetSpeed = 0.0f;  // m/s, 0 none
    int32_t cruiseAltitude = 0;  // metres, 0 on the ground
    float cruiseHeading = 0.0f;  // tenths
    TKPlane* plane = nullptr;
    TKMissionActors* actor = nullptr;

private:
    void groundRoll(float dt);
    void postKinematicStop();
    // The aircraft's load factor, roll acceleration, turn rate and minimum
    // speed from its flight-model record; 0 without one.
    float loadFactor() const;
    float rollAcceleration() const;
    float maxTurnRate() const;
    float minimumSpeed() const;
};

// The elevation of v in degrees.
float elevationDegrees(const Vector3& v);
// The heading, in tenths, a kinematic message gives a plane flying along v.
float headingTenthsOfVector(const Vector3& v);
// Yaw, pitch and roll in tenths of the attitude with these forward and
// body-right vectors.
void attitudeFromVectors(const Vector3& forward, const Vector3& up, float& yaw, float& pitch, float& roll);
