/*
 * Drives a CatalogueScene over synthetic assets. Every option sprite is a one-pixel column, the
 * page turn is three flat-coloured frames, and each digit of entries 155 to 157 has its own
 * colour, so a single pixel tells which entry and digit were drawn. The fixture builds a fresh
 * SceneSource and scene on each open and clicks sprites by id through the list that init returns.
 * It steps the manual clock and the timer, redraws onto a cleared display, and compares the money
 * corner against text rendered with the same font. The tests cover which sprites each page shows,
 * page turning and its timing, count digits, money lines, delivery on leaving, and count
 * saturation.
 */
#include "frontend/CatalogueScene.h"

#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"
#include "support/FontWriter.h"
#include "support/MountedData.h"
#include "support/SceneSource.h"
#include "support/SceneWindow.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CatalogueScene_test {

using namespace vftest;

namespace {

// The mission whose single flow scene the catalogue is opened from.
constexpr uint8_t kMission = 1;
constexpr uint8_t kScreen = 30;
// Used both as the flow scene id and as an option sprite id. That sprite becomes the exit, so
// opening from another id such as 41 leaves the catalogue without one.
constexpr uint8_t kOpenedFrom = 40;
constexpr uint8_t kSpriteArt = 1;
constexpr size_t kShapeCount = 160;

// The page turn: three frames of their own colour, drawn at the origin.
constexpr uint8_t kTurnColour = 150;
// Digit d of digits entry 155 + k is a 3x5 box of colour 160 + 10k + d.
constexpr int kDigitWidth = 3;
constexpr int kDigitHeight = 5;
// Colour of digit d in entry e: for example entry 157, digit 1 gives 160 + 20 + 1 = 181. Entries
// 155 to 157 span colours 160 to 189, apart from the turn colours 150 to 152 and the sprite art
// colour 9.
uint8_t digitColour(int entry, int digit)
{
    return static_cast<uint8_t>(160 + 10 * (entry - 155) + digit);
}

// The exit, the page buttons 87 and 88, then 73 to 102, which cover the add sprites and their
// remove sprites (91 removes what 75 adds).
std::vector<uint8_t> optionIds()
{
    std::vector<uint8_t> ids = {kOpenedFrom, 87, 88};
    for (uint8_t id = 73; id <= 102; ++id) ids.push_back(id);
    return ids;
}

OptionsSpec catalogueScreen()
{
    OptionsSpec::Screen screen;
    screen.id = kScreen;
    OptionsSpec::Foreground fore;
    for (const uint8_t id : optionIds()) {
        OptionsSpec::Sprite sprite;
        sprite.id = id;
        sprite.shapeEntry = kSpriteArt;
        // Each sprite's rect is the single pixel column at x = id on row 0, so no two sprites
        // share a hit area.
        sprite.rect = std::array<uint16_t, 4>{id, 0, static_cast<uint16_t>(id + 1), 1};
        sprite.label = "item";
        // A click animation and a sequence that the catalogue does not use.
        sprite.click = id == 88;
        if (id == 87) sprite.sequence = {1, 1};
        fore.sprites.push_back(sprite);
    }
    screen.foreground = fore;
    OptionsSpec spec;
    spec.screens.push_back(screen);
    return spec;
}

std::map<size_t, std::vector<uint8_t>> shapeEntries()
{
    // The sprite art is a 2x2 box at (300, 190), outside the money corner rows and the digit
    // positions the tests read. The three turn frames cover (10, 10).
    std::map<size_t, std::vector<uint8_t>> entries = {
        {kSpriteArt, boxShapes({{300, 190, 2, 2, 9}})},
        {CatalogueScene::kPageTurnEntry,
         boxShapes({{0, 0, 20, 20, kTurnColour}, {0, 0, 20, 20, kTurnColour + 1}, {0, 0, 20, 20, kTurnColour + 2}})},
    };
    for (int entry = 155; entry <= 157; ++entry) {
        std::vector<Box> digits;
        for (int d = 0; d < 10; ++d) digits.push_back({0, 0, kDigitWidth, kDigitHeight, digitColour(entry, d)});
        entries[static_cast<size_t>(entry)] = boxShapeList(digits);
    }
    return entries;
}

// Each tick records a fixed 0.05 s frame, independent of the wall clock, so the turn frames
// advance the same way on every run.
class SteppedTimer : public Timer {
public:
    void tick() override { recordFrame(nextDelta); }
    float nextDelta = 0.05f;
};

class CatalogueSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a manual clock, each frame() advances exactly 20 ms.
        Clock::setManual(true);
        // The display is a shared singleton, so it is cleared to keep pixels from an earlier test
        // out of this one.
        display->surface().fill(0);
        TreWriter tre;
        // The font pak must be mounted before loadFonts, or the scene would find no font.
        tre.file(CatalogueScene::kFontPath, writeFontPak(96));
        data = std::make_unique<MountedData>(tre);
        FontManager::instance()->loadFonts();
        career->cash = 1000000;
    }

    // Builds everything anew, so a test may change the career before calling this. The return
    // callback records every (effects, id) pair the scene hands back when it is left.
    void open(uint8_t sceneId = kOpenedFrom)
    {
        source = std::make_unique<SceneSource>(shapeEntries(), kShapeCount, std::map<size_t, std::vector<uint8_t>>{}, 1,
                                               catalogueScreen(), singleSceneFlow(kMission, sceneId));
        scene = std::make_unique<CatalogueScene>(&source->shapes, &source->palettes);
        GameFlowScene* record = source->scene(kMission, sceneId);
        ASSERT_NE(record, nullptr);
        list = scene->init(record, source->screen(kScreen), [this](std::vector<EFCT*>* effects, uint8_t id) {
            returns.emplace_back(effects, id);
        });
        // init returns the scene's own sprite list; the helpers below read the shown sprites
        // through it.
        ASSERT_EQ(list, &scene->sprites);
    }

    std::vector<uint8_t> shownIds() const
    {
        std::vector<uint8_t> ids;
        for (const AnimatedSprite* sprite : *list) {
            // Every listed sprite must be visible, so the list holds exactly the sprites the
            // current page shows, in the order they are compared.
            EXPECT_TRUE(sprite->visible);
            ids.push_back(sprite->animation->spriteId);
        }
        return ids;
    }
    AnimatedSprite* sprite(uint8_t id) const
    {
        for (AnimatedSprite* s : *list)
            if (s->animation->spriteId == id) return s;
        return nullptr;
    }
    void click(uint8_t id)
    {
        AnimatedSprite* s = sprite(id);
        // Clicking a sprite that is not shown fails the test instead of silently doing nothing.
        ASSERT_NE(s, nullptr) << "sprite " << int{id} << " is not shown";
        s->click();
    }
    void frame()
    {
        Clock::advanceMs(20);
        // Only the page-turn test installs a timer; the other tests render without ticking one.
        if (Timer::instance()) Timer::instance()->tick();
        // Clearing before each render means every pixel read reflects this frame alone.
        display->surface().fill(0);
        scene->render();
    }
    uint8_t pixel(int x, int y) { return display->surface().pixels()[y * PalettedDisplay::kWidth + x]; }
    // Whether the money corner of the display (x from 250, rows 0 to 59)
    // shows exactly these lines, each set at (257, y) as the catalogue font
    // sets it, and nothing else; no lines: the corner is blank.
    bool showsMoney(const std::vector<std::pair<std::string, int>>& lines)
    {
        // Draws the expected lines onto a blank surface in colour 1 and requires an exact pixel
        // match over columns 250 and up, rows 0 to 59.
        IndexedSurface expected(PalettedDisplay::kWidth, PalettedDisplay::kHeight);
        expected.fill(0);
        for (const auto& [text, y] : lines) expected.printStringHeightAdvance(scene->font, {257, y}, text.c_str(), 1);
        bool inked = false;
        for (int row = 0; row < 60; ++row)
            for (int x = 250; x < PalettedDisplay::kWidth; ++x) {
                const uint8_t want = expected.pixels()[row * PalettedDisplay::kWidth + x];
                inked |= want != 0;
                if (pixel(x, row) != want) return false;
            }
        // Also requires that the expected lines inked something, or that the corner is blank when
        // no lines are given.
        return inked == !lines.empty();
    }

    GameState* career = GameState::instance();
    PalettedDisplay* display = PalettedDisplay::instance();
    std::unique_ptr<MountedData> data;
    std::unique_ptr<SceneSource> source;
    std::unique_ptr<CatalogueScene> scene;
    std::vector<AnimatedSprite*>* list = nullptr;
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> returns;
};

TEST_F(CatalogueSceneTest, OpeningShowsPageZeroWithTheExitAndTheCash)
{
    open();
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 73, 74, 75, 76, 88}));
    ASSERT_NE(scene->font, nullptr);
    for (const AnimatedSprite* s : *list) {
        EXPECT_EQ(s->animation->mode, 0) << "no click animation";
        EXPECT_EQ(s->animation->frames, nullptr) << "no sequence";
    }
    frame();
    // The cash is printed as eight zero-padded digits: 1000000 gives "01000000".
    EXPECT_TRUE(showsMoney({{"01000000", 33}})) << "the cash alone, no order lines";
}

TEST_F(CatalogueSceneTest, AddedItemsShowTheirRemoveSpriteOnEveryPageUntilTakenBack)
{
    open();
    click(75);
    click(75);
    EXPECT_EQ(scene->items.at(75).count, 2);
    // Remove sprite 91 appears once sprite 75 has a count, and page turns keep it shown.
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 73, 74, 75, 76, 88, 91}));
    click(88);
    EXPECT_EQ(scene->page, 1);
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 77, 78, 79, 80, 87, 88, 91}));
    click(91);
    EXPECT_EQ(scene->items.at(75).count, 1);
    click(91);
    EXPECT_EQ(scene->items.at(75).count, 0);
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 77, 78, 79, 80, 87, 88}));

    click(88);
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 81, 82, 87, 88}));
    // Sprite 82 is shown but orders nothing.
    EXPECT_FALSE(sprite(82)->callback);
    // Snapshot taken so that a click on the inert sprite can be shown to change no count.
    const CatalogueCounts before = scene->counts();
    click(82);
    EXPECT_EQ(scene->counts(), before);
}

TEST_F(CatalogueSceneTest, PageButtonsStopAtTheFirstAndLastPageYetStillTurn)
{
    open();
    for (int i = 0; i < 4; ++i) click(88);
    EXPECT_EQ(scene->page, 4);
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{kOpenedFrom, 85, 86, 87}));
    // The last page shows no next button; asked anyway, it keeps the page.
    scene->turning = scene->direction = scene->turnFrame = 0;
    scene->onNextPage(nullptr, 88);
    EXPECT_EQ(scene->page, 4);
    EXPECT_EQ(scene->turning, 1);
    EXPECT_EQ(scene->direction, -1);
    // A next turn starts at frame 2 and counts down; a previous turn, checked below, starts at 0
    // and counts up. Both turns run even when the page cannot move.
    EXPECT_EQ(scene->turnFrame, 2);
    for (int i = 0; i < 4; ++i) click(87);
    EXPECT_EQ(scene->page, 0);
    scene->turning = scene->direction = 0;
    scene->turnFrame = 2;
    scene->onPreviousPage(nullptr, 87);
    EXPECT_EQ(scene->page, 0);
    EXPECT_EQ(scene->turning, 1);
    EXPECT_EQ(scene->direction, 1);
    EXPECT_EQ(scene->turnFrame, 0);
}

// Each turn frame lasts until more than 1/12 s of frame time has passed; the
// turn hides the money lines and the counts, and the frame that ends it
// draws them again.
TEST_F(CatalogueSceneTest, APageTurnPlaysItsFramesEveryTwelfthOfASecondAndHidesThePage)
{
    // Installed before open so the scene runs on this stepped timer.
    Timer::instance() = std::make_unique<SteppedTimer>();
    open();
    click(75);
    struct Turn {
        uint8_t button;
        std::vector<int> frames;  // the turn shape per frame, -1: the page
    };
    // A next turn shows shapes 2, 1, 0 and a previous turn 0, 1, 2, each after the first holding
    // for two 0.05 s ticks. The last frame shows the page again.
    for (const Turn& turn : {Turn{88, {2, 1, 1, 0, 0, -1}}, Turn{87, {0, 1, 1, 2, 2, -1}}}) {
        SCOPED_TRACE(int{turn.button});
        click(turn.button);
        for (size_t f = 0; f < turn.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            frame();
            if (turn.frames[f] >= 0) {
                EXPECT_EQ(pixel(10, 10), kTurnColour + turn.frames[f]);
                EXPECT_TRUE(showsMoney({}));
                // (94, 188) is where the count for sprite 75 is drawn; during a turn it stays
                // blank.
                EXPECT_EQ(pixel(94, 188), 0);
            } else {
                EXPECT_EQ(pixel(10, 10), 0);
                // The lines are the cash, the order of 200000 and the remainder 1000000 − 200000.
                EXPECT_TRUE(showsMoney({{"01000000", 33}, {"00200000", 40}, {"00800000", 47}}));
                EXPECT_EQ(pixel(94, 188), digitColour(155, 1));
                EXPECT_EQ(scene->turning, 0);
            }
        }
    }
}

TEST_F(CatalogueSceneTest, CountsAreDrawnWithTheDigitsOfTheirItemAndTheOrderIsTotalled)
{
    open();
    click(75);
    click(75);
    for (int i = 0; i < 12; ++i) click(73);
    click(76);
    frame();

    struct Digit {
        int x, y;
        uint8_t colour;
    };
    const Digit digits[] = {
        {94, 188, digitColour(155, 2)},  // two AIM-120
        {35, 192, digitColour(155, 2)},  // twelve AIM-9J: units
        {30, 193, digitColour(155, 1)},  // and tens
        {176, 169, digitColour(157, 1)},  // one LAU-3, with the other digits
    };
    for (const Digit& d : digits) {
        SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.y));
        EXPECT_EQ(pixel(d.x, d.y), d.colour);
        EXPECT_EQ(pixel(d.x + kDigitWidth - 1, d.y + kDigitHeight - 1), d.colour);
        // The column just past the digit, and the one before it, must be blank, so a count under
        // ten is drawn as one digit with no padding.
        EXPECT_EQ(pixel(d.x + kDigitWidth, d.y + 2), 0) << "one digit wide";
        EXPECT_EQ(pixel(d.x - 1, d.y + 2), 0);
    }
    // The remainder line shows 1000000 − 770000 = 230000.
    EXPECT_TRUE(showsMoney({{"01000000", 33}, {"00770000", 40}, {"00230000", 47}}));
}

TEST_F(CatalogueSceneTest, AnOrderPastTheCashShowsANegativeRemainder)
{
    career->cash = 100000;
    open();
    click(75);
    frame();
    // 100000 − 200000 = −100000: the sign takes the place of the first zero, keeping eight
    // characters.
    EXPECT_TRUE(showsMoney({{"00100000", 33}, {"00200000", 40}, {"-0100000", 47}}));
}

TEST_F(CatalogueSceneTest, LeavingDeliversTheOrderOnceAndHandsBackTheExitId)
{
    career->weaponStock = {{6, 10}};
    career->weaponsCost = 1000;
    open();
    click(75);
    for (int i = 0; i < 3; ++i) click(88);
    click(83);
    click(kOpenedFrom);
    ASSERT_EQ(returns.size(), 1u);
    // Leaving returns once, with no effects and the exit sprite's id.
    EXPECT_EQ(returns[0], (std::pair<std::vector<EFCT*>*, uint8_t>{nullptr, kOpenedFrom}));
    EXPECT_EQ(career->weaponStock[8], 2);
    // 10 held plus the 24 that sprite 83 adds. Sprite 83 also adds 2 of weapon 8, and sprite 75
    // adds 1 of weapon 9.
    EXPECT_EQ(career->weaponStock[6], 34);
    EXPECT_EQ(career->weaponStock[9], 1);
    EXPECT_EQ(career->weaponsCost, 1000 + 250000 + 200000);
    EXPECT_EQ(career->cash, 1000000);
}

TEST_F(CatalogueSceneTest, OpenedFromAScreenWithoutItsSpriteTheCatalogueHasNoExit)
{
    open(41);
    EXPECT_EQ(shownIds(), (std::vector<uint8_t>{73, 74, 75, 76, 88}));
}

// 256 clicks on an item leave the most a count holds instead of an empty order.
TEST_F(CatalogueSceneTest, ACountStopsAtTheLargestAByteHolds)
{
    open();
    for (int i = 0; i < 256; ++i) click(74);
    EXPECT_EQ(scene->items.at(74).count, 255);
    // 256 clicks stop at 255, which also shows that sprite 74 is priced at 60000 each.
    EXPECT_EQ(catalogueOrderTotal(scene->counts()), int64_t{255} * 60000);
}

} // namespace

}  // namespace CatalogueScene_test
