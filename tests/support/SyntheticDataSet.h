#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vftest {

// What writeSyntheticDataSet put where.
struct SyntheticDataSet {
    // The archive files written, and the number of entries in each.
    std::vector<std::pair<std::string, size_t>> archives;
    // The files written beside the archives.
    std::vector<std::string> looseFiles;
};

// Writes a small game data set made only by our own writers into `folder`
// (the game's "./assets"): "BIGTRE.TRE" with the game palette, the four mouse
// cursor shapes, two shape fonts and the main menu's board and buttons;
// "LILTRE.TRE" and "VOCLIST.TRE" with a few small files; the intro
// "MID_1.IFF" with the pictures, palettes, voice and texts it draws from;
// the timbre bank and the menu and animation music.
// Enough for the program to start, play its intro, show its menu and draw
// its cursor without the game's own data. The option archives also hold the
// result page's pictures and the mission map's pieces with their palettes. BIGTRE.TRE also holds a cube
// object ("CUBE.IFF" in the objects folder) and a smoke set file with two
// smoke types, the menu's backdrop (sky, hills and a cloud), the object
// viewer's list (the cube, then a second cube "BLOCK.IFF" nearer and in
// another colour, then the aircraft and the ground object of the flight
// files) with its art, and the files of a flight (see
// SyntheticGameFiles.h): an aircraft and a ground object, a world, mission,
// intelligence and pilot file, the HUD, a cockpit, the plaques, the
// navigation map, the texture packs and the flight and campaign music; the
// terrain area it names is written beside the archives. VOCLIST.TRE holds
// two voice clips.
SyntheticDataSet writeSyntheticDataSet(const std::filesystem::path& folder);

// Copies the font of the loading and notice screens into `folder` (the
// game's "./assets") under the name the game opens, "fonts/" and the file
// name of Loader::fontPath: Unifont, of the Debian package fonts-unifont, a
// general-purpose font and no file of the game's. Throws std::runtime_error
// when that font is not on the machine.
void writeNoticeFont(const std::filesystem::path& folder);

// The intro of the data set with shots of these many ticks: a plane crossing
// the sky with its tune and a voice, then dusk over the ground rising into view.
std::vector<uint8_t> syntheticIntro(int firstShotTicks, int secondShotTicks);
// The death animation (midgame 33) of the data set, one page of this many
// ticks that says the pilot was killed and the career is over.
std::vector<uint8_t> syntheticDeathAnimation(int ticks);
inline constexpr int kSyntheticDeathTicks = 100;

// Colour indices the data set draws with (entries of its palette).
inline constexpr int kSyntheticBoardColour = 40;
inline constexpr int kSyntheticButtonColour = 52;
inline constexpr int kSyntheticPressedColour = 60;
inline constexpr int kSyntheticCursorColour = 15;
inline constexpr int kSyntheticCubeColour = 40;
inline constexpr int kSyntheticBlockColour = 10;
// The menu's backdrop, whose colours its palette ranges give.
inline constexpr int kSyntheticMenuSkyColour = 90;
inline constexpr int kSyntheticMenuHillColour = 91;
inline constexpr int kSyntheticMenuCloudColour = 92;
// The object viewer: its art in the game palette's colours; the distance
// its camera keeps from each object (a radius of distance / 150 around it).
inline constexpr int kSyntheticViewerBackgroundColour = 80;
inline constexpr int kSyntheticViewerFrameColour = 81;
inline constexpr int kSyntheticViewerButtonColour = 82;
inline constexpr double kSyntheticCubeDistance = 900.0;
inline constexpr double kSyntheticBlockDistance = 600.0;
// The aircraft (6.6 m from its centre to a wing tip) and the tank (4.2 m
// to a corner) from farther off, so that each shows whole between the
// frame's bars while the camera turns round it.
inline constexpr double kSyntheticJetDistance = 3600.0;
inline constexpr double kSyntheticTankDistance = 2400.0;

// The intro: two shots of these many ticks (about 70 ms each). The first
// shows the sky with a plane crossing it and starts the tune; the second the
// dusk with the ground rising into view. Texts in the intro font's colour.
// Each shot lasts a few seconds, long enough to be seen after the slow
// first frames of a start.
inline constexpr int kSyntheticIntroShotTicks[2] = {50, 45};
inline constexpr int kSyntheticIntroTune = 1;
// The music: a timbre bank and the menu bank's tunes (up to the result
// pages' 27 and the training menu's 28), each a single note
// of the sine timbre. The intro's tune sounds A at 220 Hz, the menu's tune
// (23, played while the menu has the focus) A at 440 Hz.
inline constexpr int kSyntheticMenuTunes = 29;
inline constexpr int kSyntheticIntroTuneKey = 57;
inline constexpr int kSyntheticMenuTune = 23;
inline constexpr int kSyntheticMenuTuneKey = 69;
// The object viewer's tune (25), E at 329.6 Hz.
inline constexpr int kSyntheticViewerTune = 25;
inline constexpr int kSyntheticViewerTuneKey = 64;
// The result page: its backdrop and blinking box (two colours), the page of
// tally marks and its seven marks (the colours after it); the mission map's
// land and sea (its trail is drawn in 246).
inline constexpr int kSyntheticResultColour = 210;
inline constexpr int kSyntheticResultBlinkColour = 211;
inline constexpr int kSyntheticTallyPageColour = 213;
inline constexpr int kSyntheticMapLandColour = 221;
inline constexpr int kSyntheticMapSeaColour = 222;
inline constexpr int kSyntheticIntroSkyColour = 200;
inline constexpr int kSyntheticIntroPlaneColour = 201;
inline constexpr int kSyntheticIntroDuskColour = 202;
inline constexpr int kSyntheticIntroGroundColour = 203;
inline constexpr int kSyntheticIntroTextColour = 204;

} // namespace vftest
