#pragma once
#include "mission/TKMissionActors.h"

struct NavEntry;

// The cast member "PLAYER": its orders become the player's navigation
// objectives, each listed once, and its messages the texts of the current
// order's objective.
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
    // The label of the objective an order makes; null for the orders that
    // make none.
    static const char* objectiveLabel(int opcode);
    // The listed objective at spot `index` with `label`, or null.
    NavEntry* findObjective(uint8_t index, const char* label) const;
    // The objective of the current order; the newest one when the current
    // order made none.
    NavEntry* currentObjective() const;
    // Lists an objective at spot `index` unless it is listed already; false
    // when the mission has no such spot.
    bool addNavEntry(uint8_t index, const char* label);
};
