#pragma once
#include "engine/EventMessage.h"

#include <cstdint>

class TKPlane;

// Flight controls from the AI pilot for the plane it names.
class PlaneControlEvent : public EventMessage {
public:
    PlaneControlEvent() = default;
    PlaneControlEvent(
        TKPlane* plane,
        float throttle,
        float stickX,
        float stickY,
        float rudder,
        int32_t flaps,
        int32_t airBrake,
        int16_t gear,
        uint8_t analog)
        : plane(plane)
        , throttle(throttle)
        , stickX(stickX)
        , stickY(stickY)
        , rudder(rudder)
        , flaps(flaps)
        , airBrake(airBrake)
        , gear(gear)
        , analog(analog)
    {
    }

    const void* recipient() const override { return plane; }

    TKPlane* plane = nullptr;
    float throttle = 0.0f;  // percent, 0..100
    // Stick values: -1..1 when `analog` is set, else whole commands -160..160.
    float stickX = 0.0f;
    float stickY = 0.0f;
    float rudder = 0.0f;  // the AI pilot sends 0
    int32_t flaps = 0;
    int32_t airBrake = 0;
    int16_t gear = 0;
    uint8_t analog = 0;  // 1: the stick values are fractions to scale
};
