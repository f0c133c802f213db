/*
 * Holds the catalogue's fixed tables and the arithmetic of an order over them. catalogueLines
 * lists each item's sprites, price, count position, digits entry and delivery. cataloguePages
 * lists the buttons of each page. The order total and the delivery both walk the lines and look up
 * each add sprite in the counts. Both tables are built once, on first call.
 */
#include "frontend/CatalogueOrder.h"

#include "career/GameState.h"

#include <algorithm>
#include <limits>

// Each line reads add sprite, remove sprite, unit price, count x and y, digits entry, then the
// (weapon, rounds) pairs one unit delivers; for example, one unit of item 83 gives 2 of weapon 8
// and 24 of weapon 6.
const std::vector<CatalogueLine>& catalogueLines()
{
    // Weapon ids: 1 AIM-9M, 2 AIM-9J, 3 AGM-65D, 4 LAU-3, 5 MK-20, 6 MK-82,
    // 7 Durandal, 8 GBU-15, 9 AIM-120. The last four items are bundles.
    static const std::vector<CatalogueLine> lines = {
        {73, 89, 30000, 35, 192, 155, {{2, 1}}},
        {74, 90, 60000, 98, 174, 155, {{1, 1}}},
        {75, 91, 200000, 94, 188, 155, {{9, 1}}},
        {76, 93, 10000, 176, 169, 157, {{4, 1}}},
        {77, 92, 100000, 178, 155, 155, {{3, 1}}},
        {78, 97, 100000, 258, 148, 155, {{8, 1}}},
        {79, 94, 20000, 163, 185, 155, {{5, 1}}},
        {80, 95, 10000, 260, 129, 155, {{6, 1}}},
        {81, 96, 30000, 259, 137, 155, {{7, 1}}},
        {83, 99, 250000, 255, 94, 156, {{8, 2}, {6, 24}}},
        {84, 100, 450000, 238, 88, 157, {{2, 6}, {1, 6}}},
        {85, 101, 800000, 245, 78, 157, {{3, 10}}},
        {86, 102, 300000, 235, 67, 157, {{2, 12}}},
    };
    return lines;
}

// Each pair is a sprite id and what clicking it does; the first page has no previous button and
// the last has no next button.
const std::vector<std::vector<std::pair<uint8_t, CatalogueButton>>>& cataloguePages()
{
    using B = CatalogueButton;
    constexpr uint8_t next = CatalogueSprite::NextPage;
    constexpr uint8_t previous = CatalogueSprite::PreviousPage;
    static const std::vector<std::vector<std::pair<uint8_t, CatalogueButton>>> pages = {
        {{next, B::NextPage}, {73, B::Item}, {74, B::Item}, {75, B::Item}, {76, B::Item}},
        {{next, B::NextPage}, {previous, B::PreviousPage}, {77, B::Item}, {78, B::Item}, {79, B::Item}, {80, B::Item}},
        // Sprite 82 is shown and hovered, but orders nothing.
        {{next, B::NextPage}, {previous, B::PreviousPage}, {81, B::Item}, {82, B::Inert}},
        {{next, B::NextPage}, {previous, B::PreviousPage}, {83, B::Item}, {84, B::Item}},
        {{previous, B::PreviousPage}, {85, B::Item}, {86, B::Item}},
    };
    return pages;
}

int64_t catalogueOrderTotal(const CatalogueCounts& counts)
{
    int64_t total = 0;
    for (const CatalogueLine& line : catalogueLines()) {
        const auto found = counts.find(line.addSprite);
        // Units are a byte and prices an int32, so the product is widened first; three units of
        // item 85 cost 3 * 800000 = 2400000. An add sprite missing from the counts adds nothing.
        if (found != counts.end()) total += int64_t{found->second} * line.unitPrice;
    }
    return total;
}

void deliverCatalogueOrder(GameState& career, const CatalogueCounts& counts)
{
    for (const CatalogueLine& line : catalogueLines()) {
        const auto found = counts.find(line.addSprite);
        // Items not ordered, or ordered zero times, leave the stock as it is.
        if (found == counts.end() || found->second == 0) continue;
        for (const auto& [weapon, rounds] : line.delivery) {
            uint16_t& stock = career.weaponStock[weapon];
            // The sum is taken in 64 bits and clamped: a stock of 65530 plus 2 units of item 83 at
            // 24 rounds gives 65578, which is held at 65535.
            const int64_t total = int64_t{stock} + int64_t{found->second} * rounds;
            stock = static_cast<uint16_t>(std::min<int64_t>(total, std::numeric_limits<uint16_t>::max()));
        }
    }
    // The price of the whole order is added once, after every delivery, in 64 bits, then clamped
    // to the largest int32.
    const int64_t cost = int64_t{career.weaponsCost} + catalogueOrderTotal(counts);
    career.weaponsCost = static_cast<int32_t>(std::min<int64_t>(cost, std::numeric_limits<int32_t>::max()));
}
