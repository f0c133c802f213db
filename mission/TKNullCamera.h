#pragma once
#include "mission/TKProceduralCamera.h"

// The camera director's fallback while the in-flight activity shows one of
// its own views: it never moves, so the director's vectors keep their last
// values.
class TKNullCamera : public TKProceduralCamera {
public:
    uint8_t kind() const override { return 0; }
    void activate(TKMissionActors*, TKMissionActors*) override {}
    void tick(float, Vector3&, Vector3&, Vector3&) override {}
};
