#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The rules of the weapon loadout screen, apart from its drawing: which
// weapon goes on which of the four stations, how many rounds a click mounts
// or takes off, and which station picture shows a mounted weapon.
//
// The loadout is the career's map from byte to byte: keys 1 to 4 hold the
// weapon shape id mounted on that station (0 when empty), and a key equal to
// a weapon shape id holds the rounds of that weapon on all stations together.
// Weapons go on and come off in pairs.
using Loadout = std::unordered_map<uint8_t, uint8_t>;

// The nine weapons by the shape id the loadout and the loadout screen use.
namespace LoadoutWeapon {
constexpr uint8_t AIM9J = 29;
constexpr uint8_t AIM9M = 30;
constexpr uint8_t AGM65D = 31;
constexpr uint8_t Durandal = 32;
constexpr uint8_t MK20 = 33;
constexpr uint8_t MK82 = 34;
constexpr uint8_t GBU15 = 35;
constexpr uint8_t LAU3 = 36;
constexpr uint8_t AIM120 = 116;
} // namespace LoadoutWeapon

// Per station, for each weapon it can carry: the indices of the station's
// pictures of that weapon among the loadout screen's extra shapes, and the
// sprite ids of the station's two buttons.
using LoadoutStation = std::map<int, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>>;

// Stations 1 to 4 at indices 0 to 3.
std::vector<LoadoutStation> makeLoadoutStations();

// Whether the shape id is one of the nine weapons.
bool isLoadoutWeapon(int shapeId);
// The most rounds of the weapon the aircraft carries; 0 for an unknown id.
int loadoutCapacity(int shapeId);
// The printf format of a station button's label ("AIM9M(%d)"), with the
// weapon's rounds as its one number; null for an unknown id.
const char* loadoutLabelFormat(int shapeId);

// Mounts one more pair of the weapon by the fixed station rules; true when
// the loadout changed. The career's stock is not consulted.
bool mountWeaponPair(Loadout& loadout, uint8_t shapeId);
// Takes one pair of the weapon off; when what is left fits on one station
// fewer, or nothing is left, the highest-numbered station holding the weapon
// is emptied.
void takeWeaponPairOff(Loadout& loadout, uint8_t shapeId);

// The extra-shape indices of the pictures that show station `station` (1 to
// 4) with what it holds: none for an empty station or a count no picture
// stands for, usually one, two for an AIM-120 load on station 3 that also
// spills over from station 2. Each picture comes with its own pair of
// station buttons.
std::vector<uint8_t> stationPictures(const Loadout& loadout, const std::vector<LoadoutStation>& stations,
                                     int station);

// `format` with the byte value as its one argument; throws
// std::runtime_error("Error during formatting.") when printf refuses it.
std::string stringFormat(const char* format, uint8_t value);
