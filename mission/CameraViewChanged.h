#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <string>
#include <utility>

// Posted by the camera director after it switched views.
class CameraViewChanged : public EventMessage {
public:
    CameraViewChanged() = default;
    CameraViewChanged(int32_t viewId, std::string name)
        : viewId(viewId), name(std::move(name))
    {
    }

    int32_t viewId = 0;
    std::string name;
};
