#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// The player's career: the gameflow flags that steer the campaign, mission
// results, money, weapon stock and loadout, kill tallies and the names given
// at registration. One instance per process; everything that reads or
// changes the career holds a plain pointer to it and uses the members
// directly.
class GameState {
public:
    // The process-wide career state, created on first use; never null.
    static GameState* instance();
    // Destroys the process-wide instance (at exit); the next instance() makes
    // a fresh one.
    static void destroyInstance();

    GameState() = default;
    ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    std::unordered_map<uint8_t, bool> gameflowFlags;
    std::unordered_map<uint8_t, bool> missionSuccess;
    std::unordered_map<uint8_t, uint8_t> loadout;
    std::unordered_map<uint8_t, std::unordered_map<uint8_t, uint16_t>> pilotTallies;
    std::unordered_map<uint8_t, uint8_t> pilotReserved;
    std::unordered_map<uint8_t, uint16_t> weaponStock;
    uint8_t missionAccepted = 0;
    uint8_t savedMission = 0;
    uint8_t savedScene = 0;
    uint8_t nextMission = 0;
    uint8_t savedPendingMission = 0;
    uint8_t lastMission = 0;
    uint8_t tuneModifier = 1;
    int32_t previousCash = 0;
    int32_t cash = 0;
    int32_t overhead = 0;
    int32_t weaponsCost = 0;
    int32_t replacementCost = 0;
    std::string firstName;
    std::string callSign;
    std::string lastName;
    std::string wingmanCallSign;
    uint32_t reservedWord = 0;
    int32_t playerGroundKills = 0;
    int32_t playerAirKills = 0;
    uint8_t playerDead = 0;
    uint8_t playerEjected = 0;
};
