#pragma once
#include "support/SparsePakWriter.h"
#include "support/SyntheticGameFiles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vftest {

// The campaign of the synthetic data set: one briefing room (gameflow scene
// 40, drawn over the main menu's sky and hills) with six labelled buttons in
// a column at the left: BRIEFING plays the data set's conversation and, when
// the player answers yes, picks the campaign mission's flight and opens the
// weapon loadout, whose TAKE OFF flies it; LEDGER, KILL BOARD and CATALOGUE
// open their scenes; SAVE and LOAD the dialog. After the first flight (its
// result pages first), campaign mission 1 shows the same room with 500 000
// more in cash, whose briefing flies the second flight; after that, mission
// 2 pays again and its briefing only talks: the campaign is flown.
inline constexpr int kSyntheticCampaignFlights = 2;

// Where the buttons are, top first: x 20 to 120, 18 pixels tall, 25 apart.
inline constexpr int kSyntheticCampaignButtonLeft = 20;
inline constexpr int kSyntheticCampaignButtonTop = 30;
inline constexpr int kSyntheticCampaignButtonStep = 25;
inline constexpr int kSyntheticCampaignButtons = 6;
// Their colour, which the scene's palette range gives with the sky and hills.
inline constexpr int kSyntheticCampaignButtonColour = 93;
// The option shapes archive's entries of the buttons (one per button, then
// the special scenes' exit and take-off buttons), and the option palettes
// archive's entry of the scene's range.
inline constexpr size_t kSyntheticCampaignFirstShape = 100;
inline constexpr size_t kSyntheticCampaignPalette = 22;

// "GAMEFLOW.IFF" and "OPTIONS.IFF".
std::vector<SyntheticFile> syntheticCampaignFiles();
// The option shapes archive's entries of the buttons, by entry.
SparsePakWriter syntheticCampaignShapes();
// The scene's palette range: sky, hills, cloud and buttons.
std::vector<uint8_t> syntheticCampaignPalette();

} // namespace vftest
