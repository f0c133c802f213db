#pragma once
#include "data/IffChunk.h"
#include "formats/GameFlowRecords.h"
#include "formats/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Reads the gameflow file, which joins the campaign together: its missions
// with their effect lists, scenes and scene sprites, the mission maps that map
// shots travel along, the list of mission files that flights load, the wing
// lists, and the career changes. The reader owns every record it builds; the
// gameflow screen, its scenes and shots hold plain pointers to them while the
// reader lives.
//
// The file is walked level by level, each level knowing only its own tags;
// anything else is reported by the lexer ("<tag> not handled") and skipped.
// Bodies too short for their fields leave the record's list or sub-record
// absent, and nothing a damaged file holds stops the walk before the end.
class HXGameFlow {
public:
    HXGameFlow() = default;
    HXGameFlow(const HXGameFlow&) = delete;
    HXGameFlow& operator=(const HXGameFlow&) = delete;

    // Reads a whole file into the containers below. Called once per reader.
    void parse(const uint8_t* data, size_t size);

    // By mission id; a later mission with the same id replaces an earlier one.
    std::unordered_map<uint8_t, GameFlowMission*> missions;
    // By map id; likewise.
    std::unordered_map<uint8_t, GameFlowMap*> maps;
    // The LOAD byte lists, in file order.
    std::vector<std::vector<uint8_t>*> loadLists;
    // The last mission list read, or null when the file has none.
    GameFlowMissionList* missionList = nullptr;
    std::vector<GameFlowWing*> wings;
    // By change id; a later change with the same id replaces an earlier one.
    std::unordered_map<uint8_t, GameFlowChange*> changes;

private:
    void parseGame(const IffChunk& chunk);
    void parseMission(const IffChunk& chunk);
    void parseEffectChunk(GameFlowMission* mission, const IffChunk& chunk);
    // One EFCT record per complete byte pair; null for a body under 2 bytes.
    EffectList* parseEffects(const IffChunk& chunk);

    void parseScene(GameFlowMission* mission, const IffChunk& chunk);
    void parseSprite(GameFlowScene* scene, const IffChunk& chunk);
    void parseWorld(const IffChunk& chunk);
    void parseMap(const IffChunk& chunk);
    void parseMapPath(GameFlowMap* map, const IffChunk& chunk);
    void parseLoad(const IffChunk& chunk);
    void parseMissionList(const IffChunk& chunk);
    void parseWings(const IffChunk& chunk);
    void parseWing(const IffChunk& chunk);
    void parseStat(const IffChunk& chunk);
    void parseChange(const IffChunk& chunk);
    void parsePilotChanges(GameFlowChange* change, const IffChunk& chunk);
    void parseWeaponChanges(GameFlowChange* change, const IffChunk& chunk);
    // CASH and OVER: an operation and a signed 24-bit amount; null for a body under 4 bytes.
    GameFlowAmountChange* parseAmountChange(const uint8_t* data, size_t size);

    // A byte list of the whole body, owned by the reader.
    std::vector<uint8_t>* byteList(const uint8_t* data, size_t size);

    RecordStore store_;
};
