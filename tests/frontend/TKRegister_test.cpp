/*
 * Unit tests of the pilot registration screen with no window. SetUp mounts the register art
 * archive, points the asset manager at its option shape and palette packs, loads the fonts,
 * installs a stop-recording engine and parks the shared mouse cursor at (2, 2). open makes,
 * initialises and starts a screen that owns the three name editors, which are filled from the
 * GameState career singleton and written back to it. Tests call confirm, nextField, selectField
 * and handleInput directly, then check the career, the editors, the input map's text mode and
 * bindings, and the drawn surface.
 */
#include "frontend/TKRegister.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/AnimatedSprite.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "input/InputMap.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/RegisterArt.h"
#include "support/StopRecordingEngine.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace vftest;

namespace {

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreWriter tre;
        registerart::addRegisterFiles(tre);
        mountArchive(data, tre, "REGISTER");
        AssetManager::instance()->optShapesPakPath = registerart::kOptShapesPath;
        AssetManager::instance()->optPalettesPakPath = registerart::kOptPalettesPath;
        FontManager::instance()->loadFonts();
        GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
        career = GameState::instance();
        cursor = MouseCursor::instance();
        // Away from every box the press test uses.
        cursor->x = 2;
        cursor->y = 2;
    }

    // The screen is owned by the unique_ptr the test gets back, so a reset or the end of the scope
    // destroys it; the text mode test relies on that.
    std::unique_ptr<TKRegister> open()
    {
        auto screen = std::make_unique<TKRegister>();
        screen->init();
        screen->start();
        return screen;
    }
    // Only the current field's editor gets the text; the career sees it after the next
    // handleInput.
    static void type(TKRegister& screen, const char* text) { screen.editor(screen.currentField).insertText(text); }

    TempDir data;
    GameState* career = nullptr;
    MouseCursor* cursor = nullptr;
};

// Return with a name missing moves to the first empty field and changes
// nothing else; with all three filled it clears every gameflow flag and ends.
TEST_F(RegisterTest, ConfirmGoesToTheFirstEmptyFieldOrEndsWithTheFlagsCleared)
{
    struct Case {
        const char* first;
        const char* last;
        const char* callSign;
        // The field confirm is expected to select.
        int32_t field;  // -1: registration ends
    };
    // Fields are checked in the order first, last, call sign, so {"Jan", "", "Ace"} goes to 1.
    // Each case starts on field 2, so a result of 0 or 1 shows that confirm moved the selection.
    const Case cases[] = {
        {"", "", "", 0},          {"", "", "Ace", 0},  {"", "Doe", "Ace", 0}, {"Jan", "", "Ace", 1},
        {"Jan", "Doe", "", 2},    {"Jan", "", "", 1},  {"Jan", "Doe", "Ace", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last + "/" + c.callSign);
        career->firstName = c.first;
        career->lastName = c.last;
        career->callSign = c.callSign;
        career->gameflowFlags.clear();
        career->gameflowFlags[10] = true;  // set by the first mission's own list
        // Two flags make a kept map (size 2) easy to tell from the reset one (256 entries, all
        // false).
        career->gameflowFlags[200] = true;
        auto screen = open();
        screen->selectField(2);
        screen->confirm();
        if (c.field >= 0) {
            EXPECT_EQ(screen->currentField, c.field);
            EXPECT_TRUE(screen->isRunning());
            EXPECT_TRUE(screen->editor(c.field).isActive());
            EXPECT_EQ(career->gameflowFlags.size(), 2u);
            EXPECT_TRUE(career->gameflowFlags[10]);
        } else {
            EXPECT_FALSE(screen->isRunning());
            ASSERT_EQ(career->gameflowFlags.size(), 256u);
            EXPECT_TRUE(std::none_of(career->gameflowFlags.begin(), career->gameflowFlags.end(),
                                     [](const auto& flag) { return flag.second; }));
            for (int n = 0; n < 3; ++n) EXPECT_FALSE(screen->editor(n).isActive()) << n;
            // Ending the screen also leaves text entry.
            EXPECT_EQ(InputMap::instance()->textMode(), 0);
        }
        // confirm changes no name, whatever the case.
        EXPECT_EQ(career->firstName, c.first);
        EXPECT_EQ(career->lastName, c.last);
        EXPECT_EQ(career->callSign, c.callSign);
    }
}

TEST_F(RegisterTest, TabCyclesTheFieldsAndATypedNameIsInTheCareerAtOnce)
{
    career->firstName.clear();
    career->lastName = "Doe";
    career->callSign.clear();
    auto screen = open();
    EXPECT_EQ(screen->currentField, 0);
    EXPECT_TRUE(screen->editor(0).isActive());
    EXPECT_EQ(screen->editor(1).text, "Doe");

    type(*screen, "Jan");
    // handleInput copies the editor's text into the career.
    screen->handleInput();
    EXPECT_EQ(career->firstName, "Jan") << "stored every frame, before any confirmation";
    screen->nextField();
    EXPECT_EQ(screen->currentField, 1);
    EXPECT_FALSE(screen->editor(0).isActive());
    EXPECT_TRUE(screen->editor(1).isActive());
    screen->nextField();
    EXPECT_EQ(screen->currentField, 2);
    type(*screen, "Ace");
    // From the last field, nextField wraps to 0; the call sign is in the career by then.
    screen->nextField();
    EXPECT_EQ(screen->currentField, 0);
    EXPECT_EQ(career->callSign, "Ace");
    // Back in field 0: its name with the cursor at the end.
    EXPECT_EQ(screen->editor(0).text, "Jan");
    EXPECT_EQ(screen->editor(0).cursorPosition(), 3);
    EXPECT_EQ(screen->editor(0).displayText(), "Jan_");
}

TEST_F(RegisterTest, OutOfRangeFieldsAreIgnored)
{
    auto screen = open();
    screen->selectField(1);
    // Past the end, negative or far out: the selection and the active editor stay as they were.
    for (int32_t n : {3, -1, 1000}) {
        screen->selectField(n);
        EXPECT_EQ(screen->currentField, 1) << n;
        EXPECT_TRUE(screen->editor(1).isActive());
    }
}

// A box selects its field on the press, and only strictly inside it.
TEST_F(RegisterTest, APressInsideABoxSelectsItsField)
{
    struct Case {
        int32_t x, y;
        int32_t field;
    };
    // Hits land inside each field's box. (171,100) and (231,100) are one pixel left and right of
    // field 1's box, (172,99) and (172,105) one row above and below it, and (150,102) lies between
    // boxes.
    const Case cases[] = {
        {172, 100, 1}, {230, 104, 1}, {121, 106, 2}, {88, 100, 0},
        {171, 100, -1}, {231, 100, -1}, {172, 99, -1}, {172, 105, -1}, {150, 102, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto screen = open();
        // The starting field is never the expected one, so a hit has to change it.
        screen->selectField(c.field == 0 ? 2 : 0);
        const int32_t before = screen->currentField;
        cursor->x = c.x;
        cursor->y = c.y;
        cursor->firstButton = MouseCursor::kPressed;
        screen->handleInput();
        if (c.field >= 0) {
            EXPECT_EQ(screen->currentField, c.field);
            // A hit consumes the press and sets the cursor shape to 1; a miss leaves both as they
            // were.
            EXPECT_EQ(cursor->firstButton, MouseCursor::kNoEdge) << "the press is taken";
            EXPECT_EQ(cursor->shapeState, 1);
        } else {
            EXPECT_EQ(screen->currentField, before);
            EXPECT_EQ(cursor->firstButton, MouseCursor::kPressed);
            EXPECT_EQ(cursor->shapeState, 0);
        }
        // A release over a box selects nothing.
        cursor->firstButton = MouseCursor::kReleased;
        // Over field 1's box, with field 0 selected.
        cursor->x = 200;
        cursor->y = 102;
        screen->selectField(0);
        screen->handleInput();
        EXPECT_EQ(screen->currentField, 0);
        cursor->firstButton = MouseCursor::kNoEdge;
    }
}

TEST_F(RegisterTest, TheFrameShowsTheBoardInItsPaletteAndTheThreeNames)
{
    career->firstName = "Jan";
    career->lastName = "Doe";
    career->callSign = "Ace";
    auto screen = open();
    screen->runFrame();
    const IndexedSurface& surface = PalettedDisplay::instance()->surface();
    const uint8_t* pixels = surface.pixels();
    // The board's colour at (10,10) of the 320-wide surface.
    EXPECT_EQ(pixels[10 * 320 + 10], registerart::kBoardColour);
    const uint8_t* colour = PalettedDisplay::instance()->palette() + 4 * registerart::kRangeColour;
    // The range colour's 6-bit parts, scaled to 8 bits by 255/63.
    EXPECT_EQ(colour[0], registerart::kRangeRed * 255 / 63);
    EXPECT_EQ(colour[1], registerart::kRangeGreen * 255 / 63);
    EXPECT_EQ(colour[2], registerart::kRangeBlue * 255 / 63);

    // Letters stand on each field's line; the edited one shows its cursor mark.
    auto letterPixels = [&](int x0, int footY, int width) {
        // Counts non-board pixels in the 8 rows above footY, across width columns.
        int count = 0;
        for (int y = footY - 8; y < footY; ++y)
            for (int x = x0; x < x0 + width; ++x) count += pixels[y * 320 + x] != registerart::kBoardColour;
        return count;
    };
    const int firstWithCursor = letterPixels(88, 104, 40);
    EXPECT_GT(letterPixels(172, 104, 40), 0);
    EXPECT_GT(letterPixels(122, 110, 40), 0);
    screen->selectField(1);
    screen->runFrame();
    // Field 1 selected: the first name loses its cursor mark, and fewer pixels remain there,
    // though not none.
    EXPECT_GT(firstWithCursor, letterPixels(88, 104, 40)) << "the mark went with the editing";
    EXPECT_GT(letterPixels(88, 104, 40), 0);
}

TEST_F(RegisterTest, LeavingEndsTextEntryAndTheKeysStayBoundOnce)
{
    auto first = open();
    EXPECT_EQ(InputMap::instance()->textMode(), 1);
    // Destroying the screen turns text mode off.
    first.reset();
    EXPECT_EQ(InputMap::instance()->textMode(), 0);
    ASSERT_TRUE(InputMap::instance()->keyCallback);
    // The callback is still set after the screen is gone; a backspace sent to it must reach
    // nothing.
    InputMap::instance()->keyCallback(SDLK_BACKSPACE);  // reaches no editor

    // After a second open, each of these bindings is found once, so opening again adds no
    // duplicates.
    auto second = open();
    const auto& actions = InputMap::instance()->actions();
    ASSERT_TRUE(actions.count(TKRegister::kNextFieldAction));
    ASSERT_TRUE(actions.count(TKRegister::kConfirmAction));
    const auto count = [&](int action, const InputBinding& binding) {
        const auto& bindings = actions.at(action).bindings;
        return std::count(bindings.begin(), bindings.end(), binding);
    };
    EXPECT_EQ(count(TKRegister::kNextFieldAction, InputBinding{0, -1, 43, 1.0f}), 1);
    EXPECT_EQ(count(TKRegister::kConfirmAction, InputBinding{0, -1, 40, 1.0f}), 1);
    EXPECT_EQ(count(1, InputBinding{1, -1, 1, 1.0f}), 1);
}

TEST_F(RegisterTest, WithoutItsArtTheScreenStillRegisters)
{
    TempDir empty;
    // An empty archive: no board art.
    mountArchive(empty, TreWriter(), "EMPTY");
    career->firstName = "Jan";
    career->lastName = "Doe";
    career->callSign = "Ace";
    auto screen = open();
    EXPECT_FALSE(screen->board.hasData());
    screen->runFrame();
    // All three names are filled, so confirm still ends the screen.
    screen->confirm();
    EXPECT_FALSE(screen->isRunning());
}

} // namespace
