#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class HXEntity;
class TKMission;
class TKMissionActors;
class TKSimulatedObject;

// Flies a throw-away copy of a weapon ahead of time, tick by tick, to see
// how close it would pass its target, and turns the launch direction a
// little toward the target when the miss is small. A plane keeps one and
// uses it for its aimed releases.
class GunTrajectoryPredictor {
public:
    static constexpr int32_t kMaxSteps = 120;
    static constexpr int kTicksPerSecond = 30;
    // Misses at or beyond this distance, in metres, are left uncorrected.
    static constexpr float kCorrectionReach = 50.0f;

    GunTrajectoryPredictor();
    ~GunTrajectoryPredictor();
    GunTrajectoryPredictor(const GunTrajectoryPredictor&) = delete;
    GunTrajectoryPredictor& operator=(const GunTrajectoryPredictor&) = delete;

    // The unit launch direction for a weapon fired from `start` with
    // `launchVelocity` at `target` (may be null): the launch velocity's own
    // direction unless the copy passes near the target without hitting it.
    Vector3 predict(HXEntity* weapon, TKMissionActors* shooter, TKMissionActors* target, const Vector3& start,
                    const Vector3& launchVelocity, TKMission* mission);

    std::vector<Vector3> path;  // the start, then one point per tick flown
    int32_t maxSteps = kMaxSteps;
    std::unique_ptr<TKSimulatedObject> probe;  // the copy of the last prediction
    float quality = 0.0f;                    // 0..1 confidence of the last prediction
};
