#pragma once
#include "flight/TKSimulatedObject.h"

#include <memory>

class HXEntity;

// The pilot under his parachute: from rest he sinks at a tenth of gravity
// until he is under the ground.
class EjectedPilotSimulatedObject : public TKSimulatedObject {
public:
    static constexpr const char* kChutePath = "..\\..\\DATA\\OBJECTS\\CHUTE.IFF";
    static constexpr float kMass = 20.0f;
    static constexpr float kSink = 0.98f;

    // Reads the parachute object; without the file nothing is drawn.
    EjectedPilotSimulatedObject();
    ~EjectedPilotSimulatedObject() override;

    void simulate(int ticksPerSecond) override;
    void render() override;

    std::unique_ptr<HXEntity> parachuteEntity;
};
