#pragma once
#include <string>

struct MissionSpot;

// One of the player's navigation objectives, made by the player's orders in
// the order the scripts give them. The cockpit steers to the current entry's
// spot and shows its label and message.
struct NavEntry {
    MissionSpot* spot = nullptr;       // a spot of the mission file
    const std::string* message = nullptr;  // a mission message string; null until the player is told one
    std::string label;                 // "take off", "landing", "Fly to\nWay Point" or "Fly to\nWay Area"
};
