#pragma once
#include "engine/EventMessage.h"

class TKMission;

// Posted by the mission once per whole 0.04 s of accumulated frame time; runs
// one AI step of every computer-flown actor.
class AIRefreshEvent : public EventMessage {
public:
    AIRefreshEvent() = default;
    explicit AIRefreshEvent(TKMission* mission)
        : mission(mission)
    {
    }

    TKMission* mission = nullptr;
};
