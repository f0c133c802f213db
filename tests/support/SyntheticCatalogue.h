#pragma once
#include "support/OptionsWriter.h"
#include "support/SparsePakWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vftest {

// The weapons catalogue of the synthetic data set, on the option screen the
// catalogue shares with the kill board: an order form over the menu's sky.
// The left column holds the page's items (a button each, its name and
// price on it, which adds a unit), under them PREVIOUS PAGE and NEXT PAGE;
// BACK at the bottom right puts the order into the stock. The form names
// the cash, the order's total and what would be left beside the figures the
// catalogue writes in its cash font, and each item's count beside the place
// where the catalogue draws it, with a small "-" button after it (shown
// while the count is not 0) that takes a unit back.

// The catalogue's sprites (the item, page and take-back buttons; the exit is
// the special scenes' BACK), to append to the screen's foreground.
std::vector<OptionsSpec::Sprite> syntheticCatalogueSprites();
// Its order form, a background shape entry to add to the screen's layers.
inline constexpr uint8_t kSyntheticCatalogueFormEntry = 122;
// The option shapes archive's entries of the form, the buttons, the page
// turn, the digits and the exit's art.
SparsePakWriter syntheticCatalogueShapes();
// BACK's art entry, and where it stands: x1, y1, x2, y2.
uint8_t syntheticCatalogueBackArt();
inline constexpr std::array<uint16_t, 4> kSyntheticCatalogueBackRect = {250, 172, 310, 190};

} // namespace vftest
