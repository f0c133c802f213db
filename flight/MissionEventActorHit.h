#pragma once
#include "engine/EventMessage.h"

class TKMission;
class TKMissionActors;
class TKSimulatedObject;

// Posted by a weapon in flight when it hits an actor. The weapon's owner
// keeps it (it stays active) until the target's handler has spent it, so
// the object pointer holds for the message's delivery.
class MissionEventActorHit : public EventMessage {
public:
    MissionEventActorHit() = default;
    MissionEventActorHit(
        TKMissionActors* shooter,
        TKMissionActors* target,
        TKSimulatedObject* object,
        TKMission* mission)
        : shooter(shooter), target(target), object(object), mission(mission)
    {
    }

    const void* recipient() const override { return target; }

    TKMissionActors* shooter = nullptr;  // null when nobody fired it
    TKMissionActors* target = nullptr;  // the actor hit
    TKSimulatedObject* object = nullptr;  // the object in flight that hit
    TKMission* mission = nullptr;
};
