#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <string>
#include <utility>

class TKMissionActors;

// Asks the camera director for a view: from the view commands, at mission
// start ("STARTCAM"), and when a camera program ends.
class CameraViewRequest : public EventMessage {
public:
    CameraViewRequest() = default;
    CameraViewRequest(
        int32_t viewId,
        std::string name,
        uint8_t kind,
        TKMissionActors* subject,
        TKMissionActors* target)
        : viewId(viewId), name(std::move(name)), kind(kind), subject(subject), target(target)
    {
    }

    int32_t viewId = 0;
    std::string name;  // camera name; empty: choose the camera by kind
    uint8_t kind = 0;  // camera kind (3 chase, 9 target)
    TKMissionActors* subject = nullptr;  // null: the default subject
    TKMissionActors* target = nullptr;
};
