#pragma once
#include "engine/EventMessage.h"

class TKPlane;

// Sets the named plane's attitude (AI maneuvers).
class PlaneAttitudeEvent : public EventMessage {
public:
    PlaneAttitudeEvent() = default;
    PlaneAttitudeEvent(TKPlane* plane, float yaw, float pitch, float roll)
        : plane(plane), yaw(yaw), pitch(pitch), roll(roll)
    {
    }

    const void* recipient() const override { return plane; }

    TKPlane* plane = nullptr;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;  // tenths of a degree
};
