#pragma once
#include "engine/EFCT.h"

#include <cstdint>
#include <string>
#include <vector>

// The records of the gameflow file, built and owned by HXGameFlow. Lists are
// vectors of pointers in file order; a pointer that may be absent is null
// when the file did not give it. Every record starts zeroed.

// An effect list (run when a mission starts or a sprite is clicked) or a
// requirement list (deciding whether a sprite is shown).
using EffectList = std::vector<EFCT*>;

struct GameFlowSprite {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    EffectList* effects = nullptr;
    EffectList* requirements = nullptr;
};

struct GameFlowScene {
    uint8_t id = 0;  // also the id of the option screen that draws the scene
    uint8_t secondInfoByte = 0;
    std::vector<GameFlowSprite*> sprites;
};

struct GameFlowMission {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    EffectList* effects = nullptr;
    std::vector<GameFlowScene*> scenes;
};

struct GameFlowMapPoint {
    uint32_t x = 0;
    uint32_t y = 0;
    std::string label;
};

// The route a map shot travels along, with the bytes it was read from.
struct GameFlowMapPath {
    std::vector<uint8_t> bytes;
    std::vector<GameFlowMapPoint*> points;
};

struct GameFlowMap {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    std::vector<uint8_t>* speeds = nullptr;
    GameFlowMapPath* path = nullptr;
};

// The names of the mission files a flight loads, by mission-list index.
struct GameFlowMissionList {
    std::vector<std::string> missionFiles;
    std::vector<std::string> prtlNames;
};

struct GameFlowWing {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    std::vector<uint8_t> pilots;
};

// The operation byte of a career change: 0 add, 1 subtract, 2 set; any other
// value leaves its target alone.
struct GameFlowPilotChange {
    uint8_t operation = 0;
    uint8_t tallyKind = 0;
    uint8_t pilotId = 0;
    uint8_t value = 0;
};

struct GameFlowAmountChange {
    uint8_t operation = 0;
    int32_t amount = 0;  // thousands of dollars
};

struct GameFlowWeaponChange {
    uint8_t operation = 0;
    uint8_t weaponIndex = 0;  // 0 to 8, not yet a weapon id
    int16_t count = 0;
};

struct GameFlowChange {
    uint8_t id = 0;
    uint8_t secondInfoByte = 0;
    std::vector<GameFlowPilotChange*>* pilots = nullptr;
    GameFlowAmountChange* cash = nullptr;
    std::vector<GameFlowWeaponChange*>* weapons = nullptr;
    GameFlowAmountChange* overhead = nullptr;
};
