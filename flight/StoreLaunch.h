#pragma once
#include "data/Vector3.h"

#include <cstdint>

class HXEntity;
class TKMission;
class TKMissionActors;

// Everything an object in flight starts from when a store leaves an
// aircraft: which kind of flight it makes, where, how fast and at whom.
struct StoreLaunch {
    // How the object flies: a powered, possibly guided missile (velocity in
    // metres per tick) or a ballistic round, bomb or rocket (metres per
    // second).
    enum class Flight : uint8_t { Missile, Ballistic };

    Flight flight = Flight::Missile;
    HXEntity* weapon = nullptr;  // the object's entity (a pod's rocket for a pod)
    Vector3 position;
    // Tenths of a degree (the plane's own attitude) for a plain release,
    // radians for an aimed one.
    float heading = 0.0f;
    float pitch = 0.0f;
    Vector3 velocity;
    float mass = 1.0f;
    bool guided = true;
    TKMissionActors* target = nullptr;
    TKMissionActors* shooter = nullptr;
    TKMission* mission = nullptr;
    // A throw-away copy flown ahead of time by the trajectory predictor: it
    // must leave the mission as it found it (no hits, no sounds, no
    // explosions, no missile warnings).
    bool prediction = false;
};
