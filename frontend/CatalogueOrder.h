#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class GameState;

// The catalogue's fixed offer and the arithmetic of an order, apart from its
// drawing: thirteen items, each with the sprite that adds a unit and the one
// that takes it back, a price, where its count is drawn, and what one unit
// puts into the career's weapon stock.
struct CatalogueLine {
    uint8_t addSprite = 0;
    uint8_t removeSprite = 0;
    int32_t unitPrice = 0;  // whole dollars
    int32_t countX = 0;
    int32_t countY = 0;
    int32_t digitsEntry = 0;  // shapes archive entry holding the digits
    // (weapon id, rounds) per unit ordered.
    std::vector<std::pair<uint8_t, uint16_t>> delivery;
};

// What a catalogue page offers besides the items on it.
enum class CatalogueButton : uint8_t { Item, NextPage, PreviousPage, Inert };

namespace CatalogueSprite {
constexpr uint8_t PreviousPage = 87;
constexpr uint8_t NextPage = 88;
} // namespace CatalogueSprite

// The thirteen items in the order of their add sprites.
const std::vector<CatalogueLine>& catalogueLines();
// Pages 0 to 4: the sprites that are buttons on each page, in order.
const std::vector<std::vector<std::pair<uint8_t, CatalogueButton>>>& cataloguePages();
constexpr int kCataloguePageCount = 5;

// Units ordered, by add sprite.
using CatalogueCounts = std::map<uint8_t, uint8_t>;

// The price of the order, in dollars.
int64_t catalogueOrderTotal(const CatalogueCounts& counts);
// Puts the ordered weapons into the career's stock and books their price as
// weapons cost; the cash is left alone (the next mission's settlement takes
// the cost off). A stock count or the weapons cost that would pass its
// field's largest value stays at that value.
void deliverCatalogueOrder(GameState& career, const CatalogueCounts& counts);
