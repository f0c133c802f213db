#pragma once
#include "support/SparsePakWriter.h"
#include "support/SyntheticGameFiles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vftest {

// The art of the synthetic data set's screens that a career passes through
// besides the menu and the briefing room: the pilot registration, the kill
// board, the training menu and the save/load dialog, the fonts they write
// with, and the labelled buttons of the main menu. Every label is drawn
// into the art in the letter font (support/LetterFont.h), as a game's art
// carries its own words.

// Colours the dialog and the labels use, which the menu's and the room's
// palette ranges both give: the dialog's panel, its fields, its buttons, the
// light text of its buttons and selected name, and the dark ink of every
// label and of the names the dialog lists (the dialog writes in colour 49).
inline constexpr int kSyntheticDialogPanelColour = 44;
inline constexpr int kSyntheticDialogFieldColour = 45;
inline constexpr int kSyntheticDialogButtonColour = 46;
inline constexpr int kSyntheticLightInkColour = 48;
inline constexpr int kSyntheticLabelColour = 49;
// The registration board (its palette range gives colours 0 to 6): the ink
// of the typed names (the screen writes in colour 0 plus the glyph's value
// 0), the board, the fields and the board's own words.
inline constexpr int kSyntheticRegisterInkColour = 0;
inline constexpr int kSyntheticRegisterBoardColour = 1;
inline constexpr int kSyntheticRegisterFieldColour = 2;
inline constexpr int kSyntheticRegisterWordColour = 3;
// The call sign's field, a light colour apart from the names' fields.
inline constexpr int kSyntheticRegisterCallFieldColour = 6;
// The kill board's colours in the board's own palette.
inline constexpr int kSyntheticKillBoardInkColour = 0;
inline constexpr int kSyntheticKillBoardPaperColour = 1;
inline constexpr int kSyntheticKillBoardFrameColour = 2;
// The training menu's colours (its palette range gives colours 0 to 15).
inline constexpr int kSyntheticTrainingBackdropColour = 1;
inline constexpr int kSyntheticTrainingButtonColour = 3;

// 6-bit (red, green, blue) of colour `index` in the screens that change it,
// and in the data set's game palette for the others.
struct SyntheticRgb {
    int red, green, blue;
};
SyntheticRgb syntheticGamePaletteColour(int index);
// The game palette (PALETTE.IFF): 256 6-bit triples of the colours above.
std::vector<uint8_t> syntheticGamePalette();
SyntheticRgb syntheticRegisterColour(int index);
SyntheticRgb syntheticDialogColour(int index);

// A palette range from colour 44 up to `last`: the dialog's colours, the
// colours `own` gives (by index) and the game palette's for the others.
std::vector<uint8_t> syntheticDialogRange(int last, const std::map<int, SyntheticRgb>& own);

// The main menu's ten button images (five normal, five pressed) with their
// labels: CONTINUE, LOAD GAME, NEW GAME, TRAINING, OBJECT VIEWER.
std::vector<std::vector<uint8_t>> syntheticMenuButtons(uint8_t normalColour, uint8_t pressedColour);
inline constexpr const char* kSyntheticMenuLabels[5] = {"CONTINUE", "LOAD GAME", "NEW GAME", "TRAINING",
                                                       "OBJECT VIEWER"};

// A button image `width` x `height` in `face` with `label` centred in `ink`,
// its origin at (-x, -y) so that it lands at (x, y) of the frame.
std::vector<uint8_t> syntheticLabelledButton(int x, int y, int width, int height, uint8_t face, uint8_t ink,
                                             const std::string& label);

// Option shapes archive entries (the registration board, the kill board)
// and option palettes archive entries (the registration's range).
SparsePakWriter syntheticScreenShapes();
SparsePakWriter syntheticScreenPalettes();

// The files of those screens for the main archive: the fonts, the
// save/load dialog's art, the training menu's strip and the object viewer's
// art archive, which the training menu shares.
std::vector<SyntheticFile> syntheticScreenFiles(uint8_t viewerBackground, uint8_t viewerFrame, uint8_t viewerButton,
                                                uint8_t viewerHover);

} // namespace vftest
