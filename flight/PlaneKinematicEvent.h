#pragma once
#include "engine/EventMessage.h"

#include <cstdint>

class TKPlane;

// Sets the named plane's motion directly (AI pilot and formation code).
class PlaneKinematicEvent : public EventMessage {
public:
    PlaneKinematicEvent() = default;
    PlaneKinematicEvent(
        TKPlane* plane,
        uint8_t mode,
        float velocityX,
        float velocityY,
        float velocityZ,
        float yaw,
        float pitch,
        float roll,
        uint8_t positionGiven,
        float positionX,
        float positionY,
        float positionZ)
        : plane(plane)
        , mode(mode)
        , velocityX(velocityX)
        , velocityY(velocityY)
        , velocityZ(velocityZ)
        , yaw(yaw)
        , pitch(pitch)
        , roll(roll)
        , positionGiven(positionGiven)
        , positionX(positionX)
        , positionY(positionY)
        , positionZ(positionZ)
    {
    }

    const void* recipient() const override { return plane; }

    TKPlane* plane = nullptr;
    // 1: the plane follows the given motion instead of its flight model;
    // 0: back to the flight model.
    uint8_t mode = 0;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float velocityZ = 0.0f;  // m/s
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;  // tenths of a degree
    uint8_t positionGiven = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float positionZ = 0.0f;  // used only when positionGiven is set
};
