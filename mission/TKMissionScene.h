#pragma once
#include <cstdint>

class EventMessage;
class MissionUpdateEvent;
class TKMission;
class TKMissionActors;
struct MissionSceneDef;

// A group of cast members that a mission brings into play together when the
// player reaches a place, with the scripts that go with it. A script arms the
// scene (its pending byte); while it is armed and the player is in its area
// the mission posts its activation, and the scene then brings in its cast,
// runs its activation script once and disarms. While it is not armed and the
// player is in its area, it runs its two idle scripts every frame.
//
// Every script of a scene runs for the mission's player actor and waits on
// the mission's scene timer.
class TKMissionScene {
public:
    // Subscribes the scene to the bus.
    TKMissionScene(TKMission* mission, MissionSceneDef* definition);
    ~TKMissionScene();
    TKMissionScene(const TKMissionScene&) = delete;
    TKMissionScene& operator=(const TKMissionScene&) = delete;

    void onEvent(const EventMessage& message);

    int64_t busSubscription = -1;
    TKMission* mission = nullptr;
    MissionSceneDef* definition = nullptr;

private:
    void idleStep(const MissionUpdateEvent& event);
    void activate();
    // Brings in the first inactive actor (not the player) of the part at
    // position `partIndex`.
    void bringIn(uint8_t partIndex);
    void place(TKMissionActors& actor);
    // Runs the mission program `index` for the player; -1 or an index past
    // the mission's programs runs nothing.
    void runScript(int16_t index);
};
