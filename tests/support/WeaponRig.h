#pragma once
#include "data/Vector3.h"
#include "flight/StoreLaunch.h"
#include "flight/TrajectoryProbe.h"
#include "formats/MissionPart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HXEntity;
class TKJetpPlane;
class TKMissionActors;
class TKSimulatedObject;
struct EntityWeapon;

namespace vftest {

// What a weapon object's data record says, for weapons made in memory.
struct WeaponSpec {
    uint8_t id = 1;
    uint8_t releaseClass = 9;
    uint8_t seeker = 0;
    int32_t range = 5000;  // metres
    uint8_t cone = 30;     // degrees
    float reload = 1.5f;   // seconds
    int16_t hitRadius = 5;
    uint32_t kind = 6;     // the entity kind (6 missile, 7 bomb, 8 tracer)
    int32_t mass = 85;
    bool withData = true;
};
std::unique_ptr<HXEntity> weaponEntity(const WeaponSpec& spec);
// A loadout entry of `count` of that weapon, named `name`.
std::unique_ptr<EntityWeapon> loadoutEntry(const std::string& name, int32_t count, std::unique_ptr<HXEntity> weapon);

// The hardpoint kinds of the test aircraft: 0 the gun, then mirrored pairs.
inline const std::vector<uint8_t> kNineStations{0, 4, 1, 2, 3, 3, 2, 1, 4};

// An aircraft entity with hardpoints of these kinds (at x = 100 * index).
std::unique_ptr<HXEntity> stationsEntity(const std::vector<uint8_t>& kinds);

// A plane flying an entity through its mission part, at rest at `at` with
// its nose along -z, nothing loaded yet.
struct ArmedPlane {
    explicit ArmedPlane(std::unique_ptr<HXEntity> aircraft, const Vector3& at = {0.0f, 1000.0f, 0.0f});
    ~ArmedPlane();
    std::unique_ptr<HXEntity> entity;
    MissionPart part;
    std::unique_ptr<TKJetpPlane> plane;
};

// Installs launch and probe makers that record what they are given. Every
// launch returns a token object (never looked into) that the dispose maker
// counts back; uninstalled again on destruction.
class LaunchRecorder {
public:
    LaunchRecorder();
    ~LaunchRecorder();
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;

    std::vector<StoreLaunch> launches;
    std::vector<TKSimulatedObject*> tokens;
    int disposed = 0;
    std::vector<StoreLaunch> probes;  // the launches the predictor asked to fly

private:
    std::vector<std::unique_ptr<int>> storage_;
};

// A probe that flies straight at its launch velocity (metres per second)
// and ends when it goes below `groundY`: paths a test can work out by hand.
class StraightProbe : public TrajectoryProbe {
public:
    StraightProbe(const Vector3& start, const Vector3& velocity, float groundY);
    void simulate(int ticksPerSecond) override;
    Vector3 currentPosition() const override { return position_; }
    bool isActive() const override { return active_; }

private:
    Vector3 position_;
    Vector3 velocity_;
    float groundY_;
    bool active_ = true;
};

// An actor standing for a target: at a part's place, or flying a plane.
struct TargetActor {
    TargetActor(const Vector3& at, uint8_t targetType = 1);
    ~TargetActor();
    // Gives the actor a plane at its place, flying with `velocity`.
    TKJetpPlane& fly(const Vector3& velocity, int32_t throttle = 0);

    std::unique_ptr<HXEntity> entity;
    MissionPart part;
    std::unique_ptr<TKMissionActors> actor;
    std::unique_ptr<TKJetpPlane> plane;
};

} // namespace vftest
