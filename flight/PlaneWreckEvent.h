#pragma once
#include "engine/EventMessage.h"

class TKPlane;

// Posted by the AI pilot when its plane is dead.
class PlaneWreckEvent : public EventMessage {
public:
    PlaneWreckEvent() = default;
    explicit PlaneWreckEvent(TKPlane* plane)
        : plane(plane)
    {
    }

    const void* recipient() const override { return plane; }

    TKPlane* plane = nullptr;
};
