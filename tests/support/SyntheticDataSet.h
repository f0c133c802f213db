#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vftest {

// What writeSyntheticDataSet put where.
struct SyntheticDataSet {
    // The archive files written, and the number of entries in each.
    std::vector<std::pair<std::string, size_t>> archives;
};

// Writes a small game data set made only by our own writers into `folder`
// (the game's "./assets"): "BIGTRE.TRE" with the game palette, the four mouse
// cursor shapes, two shape fonts and the main menu's board and buttons;
// "LILTRE.TRE" and "VOCLIST.TRE" with a few small files. Enough for the
// program to start, show its menu and draw its cursor without the game's
// own data.
SyntheticDataSet writeSyntheticDataSet(const std::filesystem::path& folder);

// Colour indices the data set draws with (entries of its palette).
inline constexpr int kSyntheticBoardColour = 40;
inline constexpr int kSyntheticButtonColour = 52;
inline constexpr int kSyntheticPressedColour = 60;
inline constexpr int kSyntheticCursorColour = 15;

} // namespace vftest
