#pragma once
#include "engine/EventMessage.h"

#include <cstdint>
#include <string>
#include <utility>

class TKMission;

// Posted by the mission once per update; drives the mission, the camera
// director, the scenes and the actors.
class MissionUpdateEvent : public EventMessage {
public:
    MissionUpdateEvent() = default;
    MissionUpdateEvent(
        int32_t id,
        float frameDelta,
        std::string text1,
        std::string text2,
        uint8_t areaId,
        uint8_t extra,
        TKMission* mission)
        : id(id)
        , frameDelta(frameDelta)
        , text1(std::move(text1))
        , text2(std::move(text2))
        , areaId(areaId)
        , extra(extra)
        , mission(mission)
    {
    }

    int32_t id = 0;            // number of the update (one more per mission update)
    float frameDelta = 0.0f;   // the frame's delta, in seconds
    std::string text1;         // the two texts are empty when the mission posts
    std::string text2;
    uint8_t areaId = 255;      // area of the player's position, 255 when none
    uint8_t extra = 0;         // 0 when the mission posts
    TKMission* mission = nullptr;
};
