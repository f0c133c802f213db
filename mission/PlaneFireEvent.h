#pragma once
#include "engine/EventMessage.h"

#include <cstdint>

class TKMission;
class TKMissionActors;
class TKPlane;

// Fires a store of the named plane (AI pilot).
class PlaneFireEvent : public EventMessage {
public:
    PlaneFireEvent() = default;
    PlaneFireEvent(TKPlane* plane, int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
        : plane(plane), hardpointIndex(hardpointIndex), target(target), mission(mission)
    {
    }

    const void* recipient() const override { return plane; }

    TKPlane* plane = nullptr;
    int32_t hardpointIndex = 0;  // into the plane's loaded hardpoints
    TKMissionActors* target = nullptr;  // may be null
    TKMission* mission = nullptr;  // the firing actor's mission
};
