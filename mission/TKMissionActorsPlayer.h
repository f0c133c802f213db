#pragma once
#include "mission/TKMissionActors.h"

// The cast member "PLAYER": its orders become the player's navigation
// objectives, and its messages the objectives' texts.
class TKMissionActorsPlayer : public TKMissionActors {
public:
    bool showMessage(uint8_t number) override;
    bool setOrder(int opcode, uint8_t argument) override;
    // As any actor's hit, but a dead player takes no more hits, and the
    // player sends no death call.
    void takeHit(TKSimulatedObject* object, TKMissionActors* shooter) override;
    bool isPlayer() const override { return true; }

    static constexpr const char* kTakeOffLabel = "take off";
    static constexpr const char* kLandingLabel = "landing";
    static constexpr const char* kWayPointLabel = "Fly to\nWay Point";
    static constexpr const char* kWayAreaLabel = "Fly to\nWay Area";

private:
    // Appends an objective at spot `index`; false when the mission has no
    // such spot.
    bool addNavEntry(uint8_t index, const char* label);
};
