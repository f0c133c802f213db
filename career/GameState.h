#pragma once
#include "career/SaveBounds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The player's career: the gameflow flags that steer the campaign, mission
// results, money, weapon stock and loadout, kill tallies and the names given
// at registration. One instance per process; everything that reads or
// changes the career holds a plain pointer to it and uses the members
// directly. The byte-keyed maps insert an absent key as 0 (false) when read
// through operator[], which the save writer, the flight's tally and the
// gameflow's career changes rely on.
//
// The career is saved as one 593-byte record in the working directory. Saving
// never destroys the previous save: the record goes to a temporary file beside
// it that replaces the old one only once it is safely on the disc. Loading
// never damages the career being played: a file that is missing, short,
// foreign or names what the campaign does not have is refused whole, with a
// message on standard error, before anything is changed.
class GameState {
public:
    static constexpr size_t kSaveSize = 593;
    // A shorter file still loads when it holds everything up to the reserved
    // word (files cut before the two trailing zero bytes).
    static constexpr size_t kMinSaveSize = 591;
    static constexpr size_t kMaxSaveNameLength = 32;
    using SaveRecord = std::array<uint8_t, kSaveSize>;

    // The process-wide career state, created on first use; never null.
    static GameState* instance();
    // Destroys the process-wide instance (at exit); the next instance() makes
    // a fresh one.
    static void destroyInstance();

    GameState() = default;
    ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Replaces the saved part of the career with the save file `name` (a bare
    // file name in the working directory). False, with the career exactly as it
    // was, when the name or the file is refused.
    bool loadGame(std::string name);
    // Writes the career to the save file `name`, replacing an earlier save of
    // that name. False when the name is refused or the file could not be
    // written; an earlier save of that name is then left as it was.
    bool saveGame(std::string name);
    // Clears the career for a new game.
    void resetState();

    // Whether `name` may name a save file: 1 to 32 letters, digits, '.', '_'
    // or '-', and neither "." nor "..". The dialog asks this of what is typed;
    // loadGame and saveGame check it again.
    static bool isSaveName(const std::string& name);

    // The record that saveGame writes. Reads the flag, success and pilot maps
    // through operator[], which leaves every flag up to the highest one set,
    // every success entry up to the highest one recorded and pilots 1 to 6
    // present in the maps.
    SaveRecord buildSaveRecord();
    // Takes a career from the bytes of a save file that `source` names in the
    // messages: the checks and the commit of loadGame after the file is read.
    bool loadSaveRecord(const uint8_t* data, size_t size, const std::string& source);

    // What a save may name, given by whoever knows the campaign; unset, only
    // the file's own form is checked.
    std::optional<SaveBounds> saveBounds;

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
    // Filled by the flight at the end of every mission: the mission's register
    // values. Not saved.
    std::vector<int64_t> registerList;
    // Aircraft abandoned by ejecting over the career. Not saved.
    int32_t planesLost = 0;

private:
    // Whether an existing file of that name may be replaced by a save: it is
    // absent, or it is a regular file that begins like a save.
    static bool mayOverwrite(const std::string& name);
};
