#pragma once
#include "flight/TKSimulatedObject.h"

// A decoy (chaff or flare): it stays where it was released, shows the frames
// of its object one after another, and is gone when its life runs out.
class DumbSimulatedObject : public TKSimulatedObject {
public:
    static constexpr float kLife = 5.0f;
    static constexpr float kMass = 0.2f;
    // Draws between frame changes.
    static constexpr int32_t kDrawsPerFrame = 12;

    DumbSimulatedObject();

    void simulate(int ticksPerSecond) override;
    void render() override;

    // Seconds of life left. A decoy never travels, so the distance every
    // object in flight counts holds its life instead.
    float lifeLeft() const { return distance; }
    void setLifeLeft(float seconds) { distance = seconds; }

    int32_t frameTicks = 0;
    int32_t frameIndex = 0;
};
