#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class HXGameFlow;

// What a saved career may name: the campaign's missions with the ids of
// their scenes, and how many tune tables the campaign music has. A save that
// names anything else would send the gameflow screen to a mission or scene
// that does not exist, or its music past the end of its tables.
struct SaveBounds {
    // Mission id -> the ids of the mission's scenes, in the gameflow file's order.
    std::unordered_map<uint8_t, std::vector<uint8_t>> missionScenes;
    // Tune modifiers below this count are accepted; 0 when the music is not
    // known, which leaves the modifier unchecked.
    size_t tuneTables = 0;

    static SaveBounds fromGameFlow(const HXGameFlow& gameflow, size_t tuneTables);

    // Whether the mission is one of the campaign's.
    bool hasMission(uint8_t mission) const { return missionScenes.count(mission) != 0; }
    // Whether a save may resume the mission at that scene: the id of one of
    // its scenes, or 0 for a mission without scenes.
    bool hasScene(uint8_t mission, uint8_t scene) const;
    bool hasTuneTable(uint8_t tuneModifier) const { return tuneTables == 0 || tuneModifier < tuneTables; }
};
