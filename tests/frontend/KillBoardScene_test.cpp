/*
 * Checks the kill board scene against frames drawn independently of it. compareKillTotals is
 * tested alone with a table of pilot pairs. The KillBoardTest fixture mounts an archive holding
 * only the scene's font and builds a scene source whose shape archive may or may not hold the
 * board picture. It then opens the scene on scene 5 of mission 1 and screen 30. Each test sets the
 * call sign and pilot tallies in GameState, renders, and compares the whole display surface with a
 * frame printed in the same font at the board's positions.
 */
#include "frontend/KillBoardScene.h"

#include "data/FontManager.h"
#include "data/NameTables.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/PointInPolygon.h"
#include "career/GameState.h"
#include "support/FontWriter.h"
#include "support/MountedData.h"
#include "support/PaletteWriter.h"
#include "support/SceneSource.h"
#include "support/ShapeListWriter.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace KillBoardScene_test {

using namespace vftest;

namespace {

// Colour of the board box; the first test also reads this palette entry back from the display.
constexpr uint8_t kBoardColour = 77;
// The board picture: a box clear of the lines of text.
constexpr Box kBoard{0, 0, 50, 40, kBoardColour};

// Each case asks whether a outranks b by the sum of its two tallies. For example, 3 + 0 = 3
// against 1 + 1 = 2 is greater, while 1 + 1 against 0 + 2 is not. In the fourth case the sums are
// 65534 and -65536, which only compare this way when the addition is wider than 16 bits.
TEST(CompareKillTotals, TheSumOfBothSignedTalliesDecides)
{
    struct Case {
        PilotKills a, b;
        bool greater;
    };
    const Case cases[] = {
        {{1, 3, 0}, {2, 1, 1}, true},
        {{1, 1, 1}, {2, 0, 2}, false},  // equal totals
        {{1, 0, 0}, {2, -1, 0}, true},
        {{1, 32767, 32767}, {2, -32768, -32768}, true},  // no 16-bit wrap
        {{1, 0, 1}, {2, 0, 2}, false},
    };
    // The message prints both pairs, so a failing case can be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(compareKillTotals(c.a, c.b), c.greater) << c.a.air << "+" << c.a.ground << " vs " << c.b.air << "+"
                                                          << c.b.ground;
}

class KillBoardTest : public ::testing::Test {
protected:
    // The clock is put in manual mode. Then an archive holding only the font pak at the scene's
    // font path is mounted and kept alive in data, so the font manager can load it. Every print in
    // expectedFrame needs this font, hence the fatal assert.
    void SetUp() override
    {
        Clock::setManual(true);
        TreWriter tre;
        tre.file(KillBoardScene::kFontPath, writeFontPak(128));
        data = std::make_unique<MountedData>(tre);
        FontManager::instance()->loadFonts();
        font = FontManager::instance()->getFont(KillBoardScene::kFontPath);
        ASSERT_NE(font, nullptr);
    }

    // With withBoard, the shape archive gets one box shape plus a palette form built from the
    // writer's ramp at the board entry; without it that entry is absent. The callback passed to
    // init only records each (effects, id) pair in returns, so tests can check what a click asks
    // of the gameflow.
    void open(bool withBoard = true)
    {
        std::map<size_t, std::vector<uint8_t>> shapes;
        if (withBoard)
            shapes[KillBoardScene::kBoardEntry] =
                ShapeListWriter().shape(boxShape(kBoard)).palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm()).build();
        OptionsSpec options;
        options.screens.push_back({30, 0, {}, {}, {}, {}, {}});
        GameFlowSpec::Mission mission;
        mission.id = 1;
        mission.scenes = {{5, 0, {}}};
        GameFlowSpec gameflow;
        gameflow.missions.push_back(mission);
        source = std::make_unique<SceneSource>(shapes, withBoard ? 124 : 100, std::map<size_t, std::vector<uint8_t>>{}, 1, options,
                                               gameflow);
        board = std::make_unique<KillBoardScene>(&source->shapes, &source->palettes);
        list = board->init(source->scene(1, 5), source->screen(30),
                           [this](std::vector<EFCT*>* effects, uint8_t id) { returns.emplace_back(effects, id); });
    }

    std::vector<uint8_t> shownFrame()
    {
        const uint8_t* p = PalettedDisplay::instance()->surface().pixels();
        return {p, p + PalettedDisplay::kWidth * PalettedDisplay::kHeight};
    }

    // The frame expected: cleared, the board box, the headers and these rows
    // of (call sign, ground, air).
    std::vector<uint8_t> expectedFrame(const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                                       bool withBoard = true)
    {
        // The expected frame starts from a cleared surface of the display's size. Headers sit on y
        // 60 and rows start at y 72, 12 pixels apart, with call signs at x 80, ground at 210 and
        // air at 240.
        IndexedSurface expected(PalettedDisplay::kWidth, PalettedDisplay::kHeight);
        expected.clear();
        if (withBoard)
            for (int y = kBoard.y; y < kBoard.y + kBoard.height; ++y)
                for (int x = kBoard.x; x < kBoard.x + kBoard.width; ++x) expected.pixels()[y * 320 + x] = kBoardColour;
        expected.printString(font, {152, 60}, "GROUND", 0);
        expected.printString(font, {240, 60}, "AIR", 0);
        int y = 72;
        for (const auto& [callSign, ground, air] : rows) {
            expected.printString(font, {80, y}, callSign.c_str(), 0);
            expected.printString(font, {210, y}, ground.c_str(), 0);
            expected.printString(font, {240, y}, air.c_str(), 0);
            y += 12;
        }
        return {expected.pixels(), expected.pixels() + PalettedDisplay::kWidth * PalettedDisplay::kHeight};
    }

    std::unique_ptr<MountedData> data;
    ShapeFont* font = nullptr;
    std::unique_ptr<SceneSource> source;
    std::unique_ptr<KillBoardScene> board;
    std::vector<AnimatedSprite*>* list = nullptr;
    // Every call of the init callback, in order.
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> returns;
};

TEST_F(KillBoardTest, ACareerWithoutTalliesShowsTheBoardAndTheHeadersOnly)
{
    GameState::instance()->pilotTallies.clear();
    open();
    // Filled with 0 before rendering, so the match with a cleared expected frame shows what render
    // itself draws.
    PalettedDisplay::instance()->surface().fill(0);
    board->render();
    EXPECT_EQ(shownFrame(), expectedFrame({}));
    // The board's palette is shown: entry 77 of the ramp is (13, 26, 50) in 6 bits.
    const uint8_t* shown = PalettedDisplay::instance()->palette();
    // The palette holds four bytes per entry, and each 6-bit value is widened as v * 255 / 63,
    // truncated: 13 gives 52, 26 gives 105 and 50 gives 202.
    EXPECT_EQ((std::array<uint8_t, 3>{shown[4 * 77], shown[4 * 77 + 1], shown[4 * 77 + 2]}),
              (std::array<uint8_t, 3>{52, 105, 202}));
}

TEST_F(KillBoardTest, PilotsAreListedBestTotalFirstEqualTotalsByIdWithSignedTallies)
{
    GameState* career = GameState::instance();
    career->callSign = "ACE";
    pilotCallSigns[2] = "VIPER";
    pilotCallSigns[4] = "BANDIT";
    pilotCallSigns[5] = "LOSER";
    // With no name for pilot 6, its row prints an empty call sign.
    pilotCallSigns.erase(6);
    // Key 0 is the air tally and key 1 the ground tally, as ACE's row shows: {0, 2} and {1, 1}
    // print air 2 and ground 1. 0xFFFF is read as a signed 16-bit value, so LOSER's total is -1.
    career->pilotTallies = {
        {0, {{0, 2}, {1, 1}}},  // 3
        {4, {{0, 7}}},          // 7, ground tally absent
        {2, {{1, 7}}},          // 7, air tally absent
        {5, {{0, 0xFFFF}}},     // -1
        {6, {}},                // 0, no call sign
    };
    open();
    EXPECT_EQ(pilotCallSigns[0], "ACE") << "the player's call sign as pilot 0";
    board->render();
    // VIPER and BANDIT tie at 7, and the lower id (2) comes first. Then come ACE at 3, pilot 6 at
    // 0, and LOSER at -1 last.
    EXPECT_EQ(shownFrame(), expectedFrame({
                                {"VIPER", "7", "0"},
                                {"BANDIT", "0", "7"},
                                {"ACE", "1", "2"},
                                {"", "0", "0"},
                                {"LOSER", "0", "-1"},
                            }));
    // Rendering reads an absent tally as 0 without inserting it into the map.
    EXPECT_EQ(career->pilotTallies[4].count(1), 0u) << "absent tallies stay absent";

    // The board follows the tallies frame by frame.
    career->pilotTallies[5][0] = 9;
    // LOSER's total is now 9, so it moves to the top on the next render without reopening the
    // scene.
    board->render();
    EXPECT_EQ(shownFrame(), expectedFrame({
                                {"LOSER", "0", "9"},
                                {"VIPER", "7", "0"},
                                {"BANDIT", "0", "7"},
                                {"ACE", "1", "2"},
                                {"", "0", "0"},
                            }));
}

TEST_F(KillBoardTest, AClickAnywhereInTheFrameReturnsToTheGameflowScene)
{
    open();
    // The scene's only sprite carries no animation, just a label and a click polygon.
    ASSERT_EQ(list->size(), 1u);
    AnimatedSprite* sprite = (*list)[0];
    EXPECT_TRUE(sprite->visible);
    EXPECT_EQ(sprite->animation, nullptr);
    ASSERT_NE(sprite->label, nullptr);
    EXPECT_EQ(*sprite->label, "Return to base");
    ASSERT_NE(sprite->polygon, nullptr);
    // The corners and middle of the 320 by 200 frame are inside the polygon; x 320 is outside it.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{160, 100}, std::pair{319, 199}, std::pair{1, 198}})
        EXPECT_TRUE(pointInPolygon({x, y}, *sprite->polygon)) << x << "," << y;
    EXPECT_FALSE(pointInPolygon({320, 100}, *sprite->polygon));
    sprite->click();
    ASSERT_EQ(returns.size(), 1u);
    // A click asks the gameflow for no effects and id 0.
    EXPECT_EQ(returns[0], std::make_pair(static_cast<std::vector<EFCT*>*>(nullptr), uint8_t{0}));
}

TEST_F(KillBoardTest, WithoutTheBoardEntryTheLinesAreDrawnInThePaletteShownBefore)
{
    GameState::instance()->callSign = "ACE";
    GameState::instance()->pilotTallies = {{0, {{0, 1}}}};
    // 1024 bytes: four per entry, like the palette read back at the end.
    std::vector<uint8_t> before(1024, 9);
    PalettedDisplay::instance()->setPalette(before.data());
    open(false);
    // Without the board entry the scene has no background to draw, and the palette shown before
    // must survive rendering.
    EXPECT_TRUE(board->backgrounds.empty());
    board->render();
    EXPECT_EQ(shownFrame(), expectedFrame({{"ACE", "0", "1"}}, false));
    EXPECT_EQ(std::vector<uint8_t>(PalettedDisplay::instance()->palette(), PalettedDisplay::instance()->palette() + 1024),
              before);
}

} // namespace

}  // namespace KillBoardScene_test
