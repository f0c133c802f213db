#pragma once
#include "data/Vector3.h"

// A store flown tick by tick for the trajectory predictor, without touching
// the mission: it only moves and says where it is and whether it still flies.
class TrajectoryProbe {
public:
    virtual ~TrajectoryProbe() = default;
    virtual void simulate(int ticksPerSecond) = 0;
    virtual Vector3 currentPosition() const = 0;
    // False once the probe has ended (ground, end of its flight).
    virtual bool isActive() const = 0;
};
