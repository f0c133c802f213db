/*
 * Tests the catalogue's order arithmetic without any scene. For a table of orders keyed by
 * add-sprite id, catalogueOrderTotal prices the order, and deliverCatalogueOrder adds its weapons
 * to the career stock and its price to weaponsCost while cash stays as it was. A second test
 * pushes both fields close to their limits to show they saturate instead of wrapping. A third
 * checks that each catalogue line's add sprite is offered on exactly one page, and that the page
 * buttons lead both ways.
 */
#include "frontend/CatalogueOrder.h"

#include "career/GameState.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// One scenario: ordered counts per add sprite, the nonzero stock before and after delivery, and
// the expected price.
struct DeliveryCase {
    const char* name;
    CatalogueCounts counts;
    std::map<uint8_t, uint16_t> stockBefore;
    std::map<uint8_t, uint16_t> stockAfter;
    int64_t total;
};

TEST(CatalogueOrder, LeavingPutsTheOrderIntoTheStockAndBooksItsPriceAsWeaponsCost)
{
    // Worked examples from the table: sprite 84 once adds 6 to each of weapons 1 and 2, so a held
    // 3 and 1 become 9 and 7. Sprite 85 three times plus 77 once gives 31 of weapon 3, so one of
    // those bundles holds 10. Sprite 86 twelve times gives 144 of weapon 2.
    const std::vector<DeliveryCase> cases = {
        {"nothing ordered", {{73, 0}}, {{1, 4}}, {{1, 4}}, 0},
        {"two AIM-120", {{75, 2}}, {}, {{9, 2}}, 400000},
        {"one of the GBU-15 and Mk-82 bundle", {{83, 1}}, {}, {{8, 2}, {6, 24}}, 250000},
        {"the mixed Sidewinder bundle onto stock held before", {{84, 1}}, {{1, 3}, {2, 1}}, {{1, 9}, {2, 7}}, 450000},
        {"three AGM-65D bundles and one AGM-65D", {{85, 3}, {77, 1}}, {}, {{3, 31}}, 2500000},
        {"every single weapon once",
         {{73, 1}, {74, 1}, {75, 1}, {76, 1}, {77, 1}, {78, 1}, {79, 1}, {80, 1}, {81, 1}},
         {},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}},
         560000},
        {"twelve AIM-9J bundles", {{86, 12}}, {}, {{2, 144}}, 3600000},
    };
    for (const DeliveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState career;
        career.cash = 1000000;
        career.weaponsCost = 5000;
        for (const auto& [weapon, count] : c.stockBefore) career.weaponStock[weapon] = count;

        // The total is checked before delivery, so it depends on the counts alone and not on the
        // career.
        EXPECT_EQ(catalogueOrderTotal(c.counts), c.total);
        deliverCatalogueOrder(career, c.counts);

        // Zero entries are dropped so the comparison holds whether or not delivery writes zero
        // counts into the map.
        std::map<uint8_t, uint16_t> stock;
        for (const auto& [weapon, count] : career.weaponStock)
            if (count != 0) stock[weapon] = count;
        EXPECT_EQ(stock, c.stockAfter);
        // The price is added to the 5000 already booked, and cash is unchanged: the order is
        // booked as cost, not taken from cash.
        EXPECT_EQ(career.weaponsCost, 5000 + c.total);
        EXPECT_EQ(career.cash, 1000000);
    }
}

// A career that has ordered very much keeps the largest stock and cost its
// fields hold instead of wrapping to a small or negative amount.
TEST(CatalogueOrder, StockAndCostStopAtTheLargestValueTheirFieldsHold)
{
    GameState career;
    career.weaponStock[6] = 65000;
    career.weaponsCost = std::numeric_limits<int32_t>::max() - 100000;
    // Sprite 83 adds 24 of weapon 6 and 2 of weapon 8 per unit. 65000 + 255 * 24 = 71120 clamps to
    // 65535, while 510 of weapon 8 fits. 255 * 250000 added to the cost passes the int32 maximum
    // and clamps there.
    deliverCatalogueOrder(career, {{83, 255}});
    EXPECT_EQ(career.weaponStock[6], 65535);
    EXPECT_EQ(career.weaponStock[8], 510);
    EXPECT_EQ(career.weaponsCost, std::numeric_limits<int32_t>::max());
}

TEST(CatalogueOrder, EveryItemIsOfferedOnExactlyOnePageAndThePageButtonsLeadBothWays)
{
    const auto& pages = cataloguePages();
    ASSERT_EQ(pages.size(), static_cast<size_t>(kCataloguePageCount));
    std::multiset<uint8_t> offered;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        bool next = false;
        bool previous = false;
        for (const auto& [sprite, button] : pages[page]) {
            if (button == CatalogueButton::Item) offered.insert(sprite);
            // A page counts as having a next button only when both the button role and the sprite
            // are the next-page ones.
            next |= button == CatalogueButton::NextPage && sprite == CatalogueSprite::NextPage;
            previous |= button == CatalogueButton::PreviousPage && sprite == CatalogueSprite::PreviousPage;
            // Inert buttons may sit only on sprite 82, which the scene shows but which orders
            // nothing.
            if (button == CatalogueButton::Inert) {
                EXPECT_EQ(sprite, 82);
            }
        }
        EXPECT_EQ(next, page + 1 < pages.size());
        EXPECT_EQ(previous, page > 0);
    }
    std::multiset<uint8_t> items;
    for (const CatalogueLine& line : catalogueLines()) items.insert(line.addSprite);
    // Comparing multisets catches an item offered on two pages as well as one offered on none.
    EXPECT_EQ(offered, items);
    EXPECT_EQ(items.size(), 13u);
}

} // namespace
