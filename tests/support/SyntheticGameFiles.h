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
// The height in metres of the area's ground at a world position (x, z), as
// its vertices have it wherever they lie.
int16_t syntheticGroundHeight(float x, float z);

// Names the files use for one another.
inline constexpr const char* kSyntheticAircraftName = "SYNJET";
inline constexpr const char* kSyntheticWreckName = "SYNWRECK";
inline constexpr const char* kSyntheticGroundName = "SYNTANK";
inline constexpr const char* kSyntheticMissileName = "SYNMSL";
inline constexpr const char* kSyntheticExplosionName = "SYNBOOM";
inline constexpr const char* kSyntheticWorldName = "SYNWORLD";
inline constexpr const char* kSyntheticAreaName = "SYNAREA";
inline constexpr const char* kSyntheticMissionName = "SYNMISN";
// The campaign's second flight.
inline constexpr const char* kSyntheticSecondMissionName = "SYNMIS2";
// The same mission under the name of the game's training mission.
inline constexpr const char* kSyntheticTrainingMissionName = "TEMPLATE";
inline constexpr const char* kSyntheticProfileName = "SYNPILOT";
// The mission's computer pilots (cast members 2 and 3, their profiles named
// alike) and the aircraft they fly. The wingman bears the name of one of the
// campaign's pilots, so that the career keeps its kills in that pilot's row
// of the tallies (a name the career does not know would add them to the
// player's).
inline constexpr const char* kSyntheticWingmanName = "DUKE";
inline constexpr const char* kSyntheticEnemyName = "SYNFOE";
inline constexpr const char* kSyntheticComputerJetName = "SYNAIJET";
// The enemy's own jet: the same with a gun.
inline constexpr const char* kSyntheticEnemyJetName = "SYNFOEJT";
// The cockpit layout, at the name the synthetic aircraft gives its cockpit;
// its 3D model is kSyntheticCockpitModel.
inline constexpr const char* kSyntheticCockpitModel = "F16PIT3D";
inline constexpr const char* kSyntheticCockpitPath = "..\\..\\DATA\\OBJECTS\\F16CKPT.IFF";
inline constexpr const char* kSyntheticHudPath = "..\\..\\DATA\\OBJECTS\\HUD.IFF";
inline constexpr const char* kSyntheticIntelPath = "..\\..\\DATA\\INTEL\\INTEL.IFF";
inline constexpr const char* kSyntheticPlaquesPath = "..\\..\\DATA\\COCKPITS\\PLAQUES.IFF";
inline constexpr const char* kSyntheticNavMapPath = "..\\..\\DATA\\COCKPITS\\NAVMAP.IFF";
// Palette entries of the two objects' faces.
inline constexpr int kSyntheticAircraftColour = 120;
inline constexpr int kSyntheticGroundColour = 130;
// The computer pilots' jets: the aircraft's shape all in one entry each, a
// violet for the wingman's, a deep blue for the enemy's. In the game
// palette (whose colours repeat every 64 entries) nothing else a flight
// draws has these hues (the terrain, the sky, the HUD and cockpit art, the
// other objects, the smoke), so that a picture of the flight finds each
// jet by its colour however its faces are lit.
inline constexpr int kSyntheticWingmanJetColour = 160;
inline constexpr int kSyntheticEnemyJetColour = 136;
// The flight music: the tunes a flight asks for (the mission's tune + 1,
// combat 5, calm 12, the base's call 13), each one note, moving to one
// another through a transition; the campaign music one tune.
inline constexpr int kSyntheticFlightTunes = 14;
// The note of each flight tune: the mission's (4) A at 220 Hz, combat E at
// 329.6 Hz, calm C at 261.6 Hz, the others their own.
constexpr int syntheticFlightTuneKey(int tune)
{
    return tune == 4 ? 57 : tune == 5 ? 64 : tune == 12 ? 60 : 40 + tune;
}
inline constexpr int kSyntheticFlightTuneKey = syntheticFlightTuneKey(4);
inline constexpr int kSyntheticConversation = 0;
// How long the conversation's question is spoken, and so stays on the screen.
inline constexpr double kSyntheticQuestionSeconds = 4.0;
// The conversation the front end plays after an ejection.
inline constexpr int kSyntheticEjectionConversation = 252;

} // namespace vftest
