#pragma once
#include "data/Vector3.h"
#include "formats/MissionPart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HXEntity;
class TKJetpPlane;
class TKMissionActors;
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

// An actor standing for a target: at a part's place, or flying a plane.
struct TargetActor {
    // `player`: the actor is the player's own (TKMissionActorsPlayer).
    TargetActor(const Vector3& at, uint8_t targetType = 1, bool player = false);
    ~TargetActor();
    // Gives the actor a plane at its place, flying with `velocity`.
    TKJetpPlane& fly(const Vector3& velocity, int32_t throttle = 0);

    std::unique_ptr<HXEntity> entity;
    MissionPart part;
    std::unique_ptr<TKMissionActors> actor;
    std::unique_ptr<TKJetpPlane> plane;
};

} // namespace vftest
