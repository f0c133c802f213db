/*
 * Tests formatAmount and the two-page ledger scene. The LedgerTest fixture mounts only the scene's
 * font and describes screen 128 with four sprites whose art entry is absent. It also gives the
 * shape archive three 10 by 10 page-turn boxes in colours 101, 102 and 103. open builds a fresh
 * scene from a scene of mission 1. frame ticks the timer when one is installed, fills the surface
 * with kFill and renders. Tests compare that surface with a frame printed in the same font on the
 * same fill.
 */
#include "frontend/LedgerScene.h"

#include "data/FontManager.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "support/FontWriter.h"
#include "support/MountedData.h"
#include "support/SceneSource.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace LedgerScene_test {

using namespace vftest;

namespace {

constexpr uint8_t kMission = 1;
// The scene most tests open the ledger from; screen 128 has a sprite with this id.
constexpr uint8_t kOpenedFrom = 20;
// A scene of the same mission for which screen 128 has no sprite.
constexpr uint8_t kForeignScene = 33;
// Background colour: any other value on the surface was drawn by the ledger.
constexpr uint8_t kFill = 200;

// formatAmount pads the digits with zeros up to the minimum count, groups them in threes from the
// right with spaces, and puts the sign in front. With a minimum of 4, 12 becomes 0012 and then "0
// 012", and -5 becomes "-0 005". The most negative 32- and 64-bit values print in full, and a
// minimum of 1 or 0 leaves 7 as "7".
TEST(FormatAmount, DigitsInGroupsOfThreeWithAtLeastTheMinimum)
{
    const std::pair<int64_t, const char*> table[] = {
        {0, "0 000"},
        {12, "0 012"},
        {999, "0 999"},
        {1000, "1 000"},
        {10000, "10 000"},
        {250000, "250 000"},
        {300000, "300 000"},
        {-10000, "-10 000"},
        {-5, "-0 005"},
        {1234567, "1 234 567"},
        {INT32_MIN, "-2 147 483 648"},
        {INT64_MIN, "-9 223 372 036 854 775 808"},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(formatAmount(value, 4), text) << value;
    EXPECT_EQ(formatAmount(7, 1), "7");
    EXPECT_EQ(formatAmount(7, 0), "7");
}

// A timer whose every frame lasts `delta` seconds.
class SteppedTimer : public Timer {
public:
    // Every tick records the same frame length, so page-turn timing does not depend on the wall
    // clock.
    explicit SteppedTimer(float delta) : delta_(delta) {}
    void tick() override { recordFrame(delta_); }

private:
    float delta_;
};

class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(true);
        // These are static members, so a turn left running by an earlier test would otherwise
        // carry into this one.
        LedgerScene::turnClock = LedgerScene::lastTurnStep = 0.0;
        TreWriter tre;
        tre.file(LedgerScene::kFontPath, writeFontPak(128));
        data = std::make_unique<MountedData>(tre);
        FontManager::instance()->loadFonts();
        font = FontManager::instance()->getFont(LedgerScene::kFontPath);
        ASSERT_NE(font, nullptr);

        // Screen 128: the exit for scene 20, the two page-turn sprites and
        // one sprite the ledger never shows; their art is absent, so that the
        // frame holds the text alone.
        OptionsSpec::Foreground fore;
        for (uint8_t id : {uint8_t{127}, uint8_t{kOpenedFrom}, uint8_t{50}, uint8_t{126}}) {
            OptionsSpec::Sprite sprite;
            sprite.id = id;
            sprite.shapeEntry = 60;
            // Each box starts at x = id and is 20 pixels wide, so the four sprites have distinct
            // rectangles.
            sprite.rect = std::array<uint16_t, 4>{id, 10, static_cast<uint16_t>(id + 20), 30};
            fore.sprites.push_back(sprite);
        }
        OptionsSpec options;
        options.screens.push_back({128, 0, std::nullopt, std::nullopt, std::nullopt, fore, {}});
        GameFlowSpec::Mission mission;
        mission.id = kMission;
        mission.scenes = {{kOpenedFrom, 0, {}}, {kForeignScene, 0, {}}};
        GameFlowSpec gameflow;
        gameflow.missions.push_back(mission);
        // Three box shapes in colours 101, 102 and 103, each covering (0, 0) to (10, 10), so the
        // pixel at (5, 5) tells which one is drawn.
        source = std::make_unique<SceneSource>(
            std::map<size_t, std::vector<uint8_t>>{
                {LedgerScene::kPageTurnEntry, boxShapes({{0, 0, 10, 10, 101}, {0, 0, 10, 10, 102}, {0, 0, 10, 10, 103}})}},
            50, std::map<size_t, std::vector<uint8_t>>{}, 1, options, gameflow);
    }

    // Each call replaces the scene; from picks the gameflow scene the ledger is opened from.
    void open(uint8_t from = kOpenedFrom)
    {
        ledger = std::make_unique<LedgerScene>(&source->shapes, &source->palettes);
        list = ledger->init(source->scene(kMission, from), source->screen(128),
                            [this](std::vector<EFCT*>* effects, uint8_t id) { returns.emplace_back(effects, id); });
    }

    void frame()
    {
        // Time advances only when a Timer is installed, which the page-turn test does with one
        // stepping 0.05 s.
        if (Timer::instance()) Timer::instance()->tick();
        // Refilled every frame, so pixels from an earlier frame cannot match the expected frame by
        // chance.
        surface().fill(kFill);
        ledger->render();
    }

    IndexedSurface& surface() { return PalettedDisplay::instance()->surface(); }

    // The frame expected from the lines given: (x, y, text), on the fill.
    std::vector<uint8_t> expectedFrame(const std::vector<std::tuple<int, int, std::string>>& lines)
    {
        IndexedSurface expected(PalettedDisplay::kWidth, PalettedDisplay::kHeight);
        expected.fill(kFill);
        for (const auto& [x, y, text] : lines) expected.printString(font, {x, y}, text.c_str(), 0);
        return {expected.pixels(), expected.pixels() + PalettedDisplay::kWidth * PalettedDisplay::kHeight};
    }
    std::vector<uint8_t> shownFrame()
    {
        return {surface().pixels(), surface().pixels() + PalettedDisplay::kWidth * PalettedDisplay::kHeight};
    }
    // The x at which text must start to end at right, measured with the same font.
    int rightAligned(const std::string& text, int right) { return right - surface().textWidth(font, text.c_str()); }

    // Record ids of the sprites in the list.
    std::vector<int> spriteIds()
    {
        std::vector<int> ids;
        // -1 marks a sprite without an animation record.
        for (AnimatedSprite* sprite : *list) ids.push_back(sprite->animation ? sprite->animation->spriteId : -1);
        return ids;
    }
    AnimatedSprite* sprite(uint8_t id)
    {
        for (AnimatedSprite* s : *list)
            if (s->animation && s->animation->spriteId == id) return s;
        return nullptr;
    }
    // Pixels drawn on the rows the pages write on.
    size_t textPixels()
    {
        // Counts non-fill pixels in rows 50 to 129, where page lines are written. The page-turn
        // boxes at the top left lie outside this band, so the count tells whether page text shows.
        const std::vector<uint8_t> shown = shownFrame();
        return static_cast<size_t>(
            std::count_if(shown.begin() + 50 * 320, shown.begin() + 130 * 320, [](uint8_t p) { return p != kFill; }));
    }

    std::unique_ptr<MountedData> data;
    ShapeFont* font = nullptr;
    std::unique_ptr<SceneSource> source;
    std::unique_ptr<LedgerScene> ledger;
    std::vector<AnimatedSprite*>* list = nullptr;
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> returns;
};

// Rows 1, 2, 3 and 5 print previous cash, replacement cost, weapons cost and overhead. Row 4 is
// cash minus weapons cost, and row 6 is row 4 minus overhead. After an order, 800000 - 250000 =
// 550000, then 550000 - 300000 = 250000; in debt, -10000 - 0 = -10000, then -10000 - 5000 =
// -15000.
TEST_F(LedgerTest, TheMoneyPageShowsEveryRowWithItsAmountEndingAtX244)
{
    struct Case {
        const char* name;
        int32_t previous, replacement, weapons, cash, overhead;
        std::array<const char*, 6> amounts;
    };
    // In the last case, -2000000000 - 2000000000 = -4000000000 and a further -2000000000 gives
    // -6000000000. Neither fits in int32_t, so the sums are held wider.
    const Case cases[] = {
        {"new career", 0, 0, 0, 0, 0, {"0 000", "0 000", "0 000", "0 000", "0 000", "0 000"}},
        {"after an order", 0, 0, 250000, 800000, 300000, {"0 000", "0 000", "250 000", "550 000", "300 000", "250 000"}},
        {"after an ejection", 1200000, 500000, 0, 700000, 300000,
         {"1 200 000", "500 000", "0 000", "700 000", "300 000", "400 000"}},
        {"in debt", 10000, 0, 0, -10000, 5000, {"10 000", "0 000", "0 000", "-10 000", "5 000", "-15 000"}},
        // Sums past the 32-bit range show as they are.
        {"past 32 bits", 0, 0, 2000000000, -2000000000, 2000000000,
         {"0 000", "0 000", "2 000 000 000", "-4 000 000 000", "2 000 000 000", "-6 000 000 000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState* career = GameState::instance();
        career->previousCash = c.previous;
        career->replacementCost = c.replacement;
        career->weaponsCost = c.weapons;
        career->cash = c.cash;
        career->overhead = c.overhead;
        open();
        frame();
        std::vector<std::tuple<int, int, std::string>> lines;
        // Labels start at x 67, and amounts end at x 244.
        for (const LedgerScene::MoneyRow& row : LedgerScene::kMoneyRows) lines.emplace_back(67, row.y, row.label);
        for (size_t i = 0; i < 6; ++i)
            lines.emplace_back(rightAligned(c.amounts[i], 244), LedgerScene::kMoneyRows[i].y, c.amounts[i]);
        EXPECT_EQ(shownFrame(), expectedFrame(lines));
        EXPECT_EQ(career->cash, c.cash) << "the ledger changes nothing";
    }
}

// Weapons with a stock of 0, a negative stock (0xFFFF), or an id the page does not list are
// skipped, and the lines after them move up. The "all ten" case fixes the page's order by id: 2,
// 1, 3, 7, 5, 6, 4, 8, 9, 12.
TEST_F(LedgerTest, TheWeaponsPageListsTheWeaponsInStockInItsOrderWithoutGaps)
{
    struct Case {
        const char* name;
        std::unordered_map<uint8_t, uint16_t> stock;
        std::vector<std::pair<const char*, const char*>> lines;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"only cannon shells", {{12, 3}}, {{"20MM", "3"}}},
        {"mixed, with empty and negative stocks and an unknown weapon",
         {{9, 10}, {2, 4}, {7, 0}, {5, 0xFFFF}, {12, 1}, {99, 5}},
         {{"AIM-9J", "4"}, {"AIM-120", "10"}, {"20MM", "1"}}},
        {"all ten",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {12, 12}},
         {{"AIM-9J", "2"},
          {"AIM-9M", "1"},
          {"AGM-65D", "3"},
          {"DURANDAL", "7"},
          {"MK-20", "5"},
          {"MK-82", "6"},
          {"LAU-3", "4"},
          {"GBU-15", "8"},
          {"AIM-120", "9"},
          {"20MM", "12"}}},
    };
    // Positions belong to line slots, not to weapons: the first weapon listed always takes y 65.
    const int lineY[] = {65, 70, 76, 82, 87, 93, 99, 105, 111, 116};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState::instance()->weaponStock = c.stock;
        open();
        // The page is set directly, with no turn animation.
        ledger->page = LedgerScene::kWeaponsPage;
        frame();
        std::vector<std::tuple<int, int, std::string>> lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            lines.emplace_back(67, lineY[i], c.lines[i].first);
            // Names start at x 67, and counts are right-aligned to end at x 220.
            lines.emplace_back(rightAligned(c.lines[i].second, 220), lineY[i], c.lines[i].second);
        }
        EXPECT_EQ(shownFrame(), expectedFrame(lines));
        // Looking up weapons must not insert them into the stock map.
        EXPECT_EQ(GameState::instance()->weaponStock.size(), c.stock.size()) << "nothing inserted";
    }
}

TEST_F(LedgerTest, TheExitSpriteIsTheOpeningScenesAndCallsTheGameflowBack)
{
    open();
    // Of screen 128's four sprites, only the exit for the opening scene and the forward page-turn
    // sprite 126 appear on the money page.
    EXPECT_EQ(spriteIds(), (std::vector<int>{kOpenedFrom, 126}));
    for (AnimatedSprite* s : *list) {
        EXPECT_TRUE(s->visible);
        EXPECT_EQ(s->id, 0);
        EXPECT_EQ(s->animation->effects, nullptr);
    }
    // Clicking the exit returns to the scene the ledger came from, with no effects.
    sprite(kOpenedFrom)->click();
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0], std::make_pair(static_cast<std::vector<EFCT*>*>(nullptr), kOpenedFrom));

    // Opened from a scene the screen has no sprite for: no way out.
    open(kForeignScene);
    // Opened from kForeignScene, only sprite 126 remains.
    EXPECT_EQ(spriteIds(), (std::vector<int>{126}));
}

TEST_F(LedgerTest, PageTurnsPlayTheAnimationForwardsThenBackwardsOneShapePerTwelfthOfASecond)
{
    // Each frame lasts 0.05 s, so a twelfth of a second spans one and two-thirds frames.
    Timer::instance() = std::make_unique<SteppedTimer>(0.05f);
    GameState::instance()->weaponStock = {{12, 3}};  // so that the weapons page shows a line
    open();
    ASSERT_EQ(ledger->pageTurnShapes->count(), 3u);
    frame();
    // Before any turn, the money page's text shows.
    EXPECT_GT(textPixels(), 0u);

    struct Shown {
        int corner;  // the pixel where the page-turn shapes draw
        bool text;
        bool operator==(const Shown&) const = default;
    };
    // Clicks the given sprite, then records six frames of the corner pixel and whether text shows.
    auto turn = [&](uint8_t id) {
        AnimatedSprite* button = sprite(id);
        EXPECT_NE(button, nullptr);
        if (!button) return std::vector<Shown>{};
        button->click();
        std::vector<Shown> shown;
        for (int i = 0; i < 6; ++i) {
            frame();
            shown.push_back({surface().pixels()[5 * 320 + 5], textPixels() > 0});
        }
        return shown;
    };

    const std::vector<Shown> forwards = turn(126);
    // Forwards, the three shapes show in order for one or two frames each, with no text. The sixth
    // frame shows the weapons page and no shape.
    EXPECT_EQ(forwards, (std::vector<Shown>{{101, false}, {102, false}, {102, false}, {103, false}, {103, false},
                                            {kFill, true}}));
    EXPECT_EQ(ledger->page, LedgerScene::kWeaponsPage);
    EXPECT_FALSE(ledger->turning);
    // On the weapons page, 127 takes the place of 126.
    EXPECT_EQ(spriteIds(), (std::vector<int>{kOpenedFrom, 127}));

    const std::vector<Shown> backwards = turn(127);
    // Backwards, the shapes run 103, 102, 101 and the money page follows.
    EXPECT_EQ(backwards, (std::vector<Shown>{{103, false}, {102, false}, {102, false}, {101, false}, {101, false},
                                             {kFill, true}}));
    EXPECT_EQ(ledger->page, LedgerScene::kMoneyPage);
    EXPECT_EQ(spriteIds(), (std::vector<int>{kOpenedFrom, 126}));
}

TEST_F(LedgerTest, WithoutPageTurnShapesThePageTurnsAtOnce)
{
    source->shapes.parse("OPTSHPS.PAK", source->shapeBytes.data(), 4);  // an archive without entries
    open();
    EXPECT_EQ(ledger->pageTurnShapes->count(), 0u);
    // Called directly, as a click on sprite 126 would; with no shapes, the page changes by the
    // next frame.
    ledger->onPageTurn(nullptr, 126);
    frame();
    EXPECT_FALSE(ledger->turning);
    EXPECT_EQ(ledger->page, LedgerScene::kWeaponsPage);
    ledger->onPageTurn(nullptr, 127);
    frame();
    EXPECT_FALSE(ledger->turning);
    // The turn back to the money page is just as immediate, and its text shows.
    EXPECT_GT(textPixels(), 0u);
}

} // namespace

}  // namespace LedgerScene_test
