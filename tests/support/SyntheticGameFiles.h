#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// The files of the synthetic data set that a flight and its screens read
// (objects, terrain, world, mission, intelligence, pilot, HUD, cockpit,
// plaques, navigation map, in-flight and campaign music) and a campaign's
// conversation (kSyntheticConversation of "CONV.PAK": a spoken question, a
// yes/no choice and an answer for each), beside the ones the menus and the
// intro read. Every one is made by our own writers.

// An archive path and the file's bytes.
using SyntheticFile = std::pair<std::string, std::vector<uint8_t>>;

// The files that go into the data set's main archive.
std::vector<SyntheticFile> syntheticFlightFiles();

// The terrain area, a file of its own beside the archives (the world names
// it: kSyntheticAreaName with ".PAK").
std::vector<uint8_t> syntheticArea();

// Names the files use for one another.
inline constexpr const char* kSyntheticAircraftName = "SYNJET";
inline constexpr const char* kSyntheticWreckName = "SYNWRECK";
inline constexpr const char* kSyntheticGroundName = "SYNTANK";
inline constexpr const char* kSyntheticMissileName = "SYNMSL";
inline constexpr const char* kSyntheticExplosionName = "SYNBOOM";
inline constexpr const char* kSyntheticWorldName = "SYNWORLD";
inline constexpr const char* kSyntheticAreaName = "SYNAREA";
inline constexpr const char* kSyntheticMissionName = "SYNMISN";
// The same mission under the name of the game's training mission.
inline constexpr const char* kSyntheticTrainingMissionName = "TEMPLATE";
inline constexpr const char* kSyntheticProfileName = "SYNPILOT";
// The mission's computer pilots (cast members 2 and 3, their profiles named
// alike) and the aircraft they fly.
inline constexpr const char* kSyntheticWingmanName = "SYNWING";
inline constexpr const char* kSyntheticEnemyName = "SYNFOE";
inline constexpr const char* kSyntheticComputerJetName = "SYNAIJET";
inline constexpr const char* kSyntheticCockpitPath = "..\\..\\DATA\\OBJECTS\\SYN-CKPT.IFF";
inline constexpr const char* kSyntheticHudPath = "..\\..\\DATA\\OBJECTS\\HUD.IFF";
inline constexpr const char* kSyntheticIntelPath = "..\\..\\DATA\\INTEL\\INTEL.IFF";
inline constexpr const char* kSyntheticPlaquesPath = "..\\..\\DATA\\COCKPITS\\PLAQUES.IFF";
inline constexpr const char* kSyntheticNavMapPath = "..\\..\\DATA\\COCKPITS\\NAVMAP.IFF";
// Palette entries of the two objects' faces.
inline constexpr int kSyntheticAircraftColour = 120;
inline constexpr int kSyntheticGroundColour = 130;
// The flight music: two tunes that move to one another through a
// transition (and back), the campaign music one tune.
inline constexpr int kSyntheticFlightTunes = 2;
inline constexpr int kSyntheticConversation = 0;

} // namespace vftest
