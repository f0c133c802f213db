#pragma once
#include "flight/TKSimulatedObject.h"

// A ballistic object: gun rounds, bombs and the rockets of pods. It falls
// under gravity with a little drag, its velocity in metres per second; a
// round hits at most one actor, a bomb's blast reaches every live actor near
// where it lands.
class GunSimulatedObject : public TKSimulatedObject {
public:
    // Longest run of steps a ground-impact prediction makes before it gives
    // up (about an hour of flight at 30 steps a second).
    static constexpr int kMaxPredictionSteps = 100000;

    void simulate(int ticksPerSecond) override;
    // Draws the model, or a tracer streak when the model has no vertices.
    void render() override;
    // A massless object is given 0.2 kg (and keeps it).
    Trajectory computeTrajectory(int ticksPerSecond) override;

    // Flies the object (this one: callers fly a copy) until it is below the
    // ground and returns its velocity and position there; the last step
    // reached when it never gets there.
    Trajectory predictGroundImpact(int ticksPerSecond);
};
