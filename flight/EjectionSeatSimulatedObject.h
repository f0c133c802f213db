#pragma once
#include "flight/TKSimulatedObject.h"

#include <memory>

class HXEntity;

// The ejection seat with the pilot in it: a rocket lifts it at 50 m/s^2,
// fading to nothing in five seconds, while its horizontal speed stays as it
// was. It is over when it is back under the ground.
class EjectionSeatSimulatedObject : public TKSimulatedObject {
public:
    static constexpr const char* kSeatPath = "..\\..\\DATA\\OBJECTS\\EJECSEAT.IFF";
    static constexpr const char* kPilotPath = "..\\..\\DATA\\OBJECTS\\EJGUY.IFF";
    static constexpr float kMass = 150.0f;
    static constexpr float kRocketStart = 50.0f;
    // Fall of the rocket's push per second.
    static constexpr float kRocketFade = 10.0f;

    // Reads the seat and pilot objects; a missing file leaves that one out.
    EjectionSeatSimulatedObject();
    ~EjectionSeatSimulatedObject() override;

    void simulate(int ticksPerSecond) override;
    // The seat, and the pilot in it while it still climbs.
    void render() override;

    std::unique_ptr<HXEntity> seatEntity;
    std::unique_ptr<HXEntity> pilotInSeatEntity;
    float rocketAcceleration = kRocketStart;
};
