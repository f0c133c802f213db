#pragma once
#include "engine/EventMessage.h"

struct MissionSceneDef;
class TKMission;

// Posted by the mission for each armed scene of the player's area (or of no
// particular area).
class MissionEventSceneActivated : public EventMessage {
public:
    MissionEventSceneActivated() = default;
    MissionEventSceneActivated(MissionSceneDef* scene, TKMission* mission)
        : scene(scene), mission(mission)
    {
    }

    MissionSceneDef* scene = nullptr;  // the scene's record in the mission file
    TKMission* mission = nullptr;
};
