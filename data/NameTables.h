#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// The game's fixed vocabulary, built before main from constant lists and then
// read by key. The maps are deliberately mutable: the HUD and the cockpit
// displays index them with operator[] (a missing id reads as an empty name
// and is added), and the kill board writes the player's own call sign under
// pilot id 0.

// Gameflow effect opcode -> name. Vocabulary only; nothing reads it.
extern std::unordered_map<int, std::string> gameflowOpcodeNames;
// HUD weapon mode 0..7 -> the HUD's mode label.
extern std::unordered_map<int, std::string> hudModeNames;
// Pilot id 1..7 -> radio call sign (the kill board's labels).
extern std::unordered_map<int, std::string> pilotCallSigns;
// Pilot name as the missions' cast lists it -> pilot id 1..7.
extern std::unordered_map<std::string, uint8_t> pilotIdsByName;
// Mission-script opcode -> name. Vocabulary only; nothing reads it.
extern std::unordered_map<int, std::string> missionOpcodeNames;
// Damage-diagram index 1..11 -> {section -> system}, one pair each: the part
// of the player's aircraft whose damage that diagram shape shows.
extern std::unordered_map<int, std::unordered_map<std::string, std::string>> damagePartSystems;
// Weapon id 1..9 -> the weapon's picture in the loadout screen's shape set.
extern std::unordered_map<int, int> weaponLoadoutShapes;
// Weapon id -> short name on the HUD and the weapons page.
extern std::unordered_map<int, std::string> weaponShortNames;
