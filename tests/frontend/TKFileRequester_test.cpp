#include "frontend/TKFileRequester.h"

#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "engine/AnimatedSprite.h"
#include "engine/ClickZone.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "input/InputDevices.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/SaveLoadArt.h"
#include "support/SdlEventPush.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKFileRequester_test {

using namespace vftest;

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kBackground = 7;

// The dialog over the synthetic art, opened in a working folder of its own.
class FileRequesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreWriter tre;
        saveload::addDialogFiles(tre);
        mountArchive(data, tre, "SAVELOAD");
        FontManager::instance()->loadFonts();
        cursor = MouseCursor::instance();
        park();
    }

    std::unique_ptr<TKFileRequester> open(bool save, int32_t artBase = TKFileRequester::kGameFlowArt)
    {
        auto dialog = std::make_unique<TKFileRequester>([this](std::string name) { picked.push_back(name); },
                                                        artBase, save);
        dialog->scanDirectory();
        return dialog;
    }

    // The cursor away from everything the dialog reacts to.
    void park()
    {
        cursor->x = 2;
        cursor->y = 2;
        cursor->firstButton = MouseCursor::kNoEdge;
    }
    // One frame of the dialog on a fresh target.
    void frame(TKFileRequester& dialog)
    {
        target.fill(kBackground);
        dialog.draw(target);
    }
    // A press and a release of the first button at (x, y), a frame each.
    void clickAt(TKFileRequester& dialog, int32_t x, int32_t y)
    {
        cursor->x = x;
        cursor->y = y;
        cursor->firstButton = MouseCursor::kPressed;
        frame(dialog);
        cursor->firstButton = MouseCursor::kReleased;
        frame(dialog);
        park();
    }
    // The first button pressed (not released) over a button, for one frame.
    void pressOn(TKFileRequester& dialog, size_t button)
    {
        const ClickZone& zone = *dialog.buttons.at(button);
        cursor->x = zone.x + 3;
        cursor->y = zone.y + 3;
        cursor->firstButton = MouseCursor::kPressed;
        frame(dialog);
    }
    void clickButton(TKFileRequester& dialog, size_t button)
    {
        const ClickZone& zone = *dialog.buttons.at(button);
        clickAt(dialog, zone.x + zone.width / 2, zone.y + zone.height / 2);
    }
    // A click on the middle of listed row k, as the list is scrolled now.
    void clickRow(TKFileRequester& dialog, int k)
    {
        clickAt(dialog, dialog.left() + 32 + 60, dialog.top() + 40 + 8 * k + 4 + dialog.scroll);
    }
    // Pixels in the rows [y0, y1) of the name column that are not the panel's colour.
    int textPixels(int y0, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 69 + 34; x < 69 + 150; ++x) count += target.pixels()[y * 320 + x] != saveload::colour(0);
        return count;
    }
    uint8_t at(int x, int y) const { return target.pixels()[y * 320 + x]; }
    void touch(const std::string& name, const std::string& text = "x") const { work.write(name, text); }

    TempDir data;
    TempDir work;
    ScopedChdir inWork{work.path()};
    MouseCursor* cursor = nullptr;
    IndexedSurface target{320, 200};
    std::vector<std::string> picked;
};

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileRequesterNames, OnlyPlainSaveNamesEndingInLowerOrUpperSavAreListed)
{
    const std::pair<std::string, bool> cases[] = {
        {"A.SAV", true},      {"b.sav", true},         {"GAME_1-x.SAV", true}, {".sav", true},
        {"C.Sav", false},     {"D.SAVE", false},       {"E.SAV.BAK", false},   {"SAV", false},
        {"my game.sav", false}, {"caf\xc3\xa9.sav", false}, {"a\\b.SAV", false},
        {std::string(28, 'N') + ".SAV", true}, {std::string(29, 'N') + ".SAV", false},
    };
    for (const auto& [name, listed] : cases) EXPECT_EQ(TKFileRequester::isListedName(name), listed) << name;
}

TEST_F(FileRequesterTest, TheListHoldsTheRegularSaveFilesWithAHitBoxEach)
{
    for (const char* name : {"A.SAV", "B.sav", "C.Sav", "D.SAVE", "E.SAV.BAK", "two words.SAV", "GAME1"}) touch(name);
    fs::create_directory("X.SAV");
    auto dialog = open(false);

    EXPECT_EQ(sorted(dialog->fileNames), (std::vector<std::string>{"A.SAV", "B.sav"}));
    ASSERT_EQ(dialog->fileEntries.size(), 2u);
    // The origin centres the 182 x 131 panel of shape 0.
    EXPECT_EQ(dialog->left(), 69);
    EXPECT_EQ(dialog->top(), 34);
    for (size_t k = 0; k < 2; ++k) {
        const AnimatedSprite& entry = *dialog->fileEntries[k];
        EXPECT_EQ(entry.id, k);
        EXPECT_EQ(entry.x, 69 + 32);
        EXPECT_EQ(entry.y, 34 + 40 + 8 * static_cast<int>(k));
        EXPECT_EQ(entry.width, 120);
        EXPECT_EQ(entry.height, 9);
        EXPECT_TRUE(entry.visible);
    }

    // A scan again sees the folder as it is now.
    fs::remove("A.SAV");
    touch("Z.SAV");
    dialog->scanDirectory();
    EXPECT_EQ(sorted(dialog->fileNames), (std::vector<std::string>{"B.sav", "Z.SAV"}));
    EXPECT_EQ(dialog->fileEntries.size(), 2u);
}

TEST_F(FileRequesterTest, AnEmptyFolderGivesAnEmptyListAndTheDialogStillDraws)
{
    auto dialog = open(false);
    EXPECT_TRUE(dialog->fileNames.empty());
    EXPECT_TRUE(dialog->fileEntries.empty());
    EXPECT_TRUE(dialog->active);
    EXPECT_EQ(dialog->selected, -1);
    EXPECT_EQ(dialog->scroll, 0);
    EXPECT_EQ(dialog->textColour, 49);
    clickAt(*dialog, 69 + 40, 34 + 44);  // where a first row would be
    EXPECT_EQ(dialog->selected, -1);
    EXPECT_EQ(at(69 + 5, 34 + 5), saveload::colour(0));
}

TEST_F(FileRequesterTest, KeysEditTheNameLine)
{
    struct Case {
        std::vector<int32_t> keys;
        std::string name;
    };
    const Case cases[] = {
        {{SDLK_g, SDLK_a, SDLK_m, SDLK_e, SDLK_1}, "GAME1"},
        {{SDLK_a, SDLK_PERIOD, SDLK_s, SDLK_a, SDLK_v}, "A.SAV"},
        {{SDLK_0, SDLK_9, SDLK_BACKSPACE, SDLK_7}, "07"},
        {{SDLK_x, SDLK_y, SDLK_DELETE}, "X"},
        {{SDLK_BACKSPACE, SDLK_DELETE}, ""},
        // Nothing that could make a path or a name the save code refuses.
        {{SDLK_SLASH, SDLK_BACKSLASH, SDLK_SPACE, SDLK_COLON, SDLK_LSHIFT, SDLK_RETURN, SDLK_F1, 0x2F, 0xE9}, ""},
        {{SDLK_KP_1, SDLK_KP_PERIOD, SDLK_b}, "B"},
    };
    for (const Case& c : cases) {
        auto dialog = open(true);
        for (int32_t key : c.keys) dialog->handleKey(key);
        EXPECT_EQ(dialog->typedName, c.name);
        EXPECT_TRUE(dialog->active);
        EXPECT_TRUE(picked.empty());
    }
}

TEST_F(FileRequesterTest, TheNameStopsAtTheLongestNameASaveMayHave)
{
    auto dialog = open(true);
    for (int i = 0; i < 40; ++i) dialog->handleKey(SDLK_a + i % 26);
    EXPECT_EQ(dialog->typedName.size(), GameState::kMaxSaveNameLength);
    EXPECT_TRUE(GameState::isSaveName(dialog->typedName));
    dialog->handleKey(SDLK_BACKSPACE);
    dialog->handleKey(SDLK_z);
    EXPECT_EQ(dialog->typedName.back(), 'Z');
}

TEST_F(FileRequesterTest, KeypadPlusAndMinusChangeTheTextColourWrappingAsAByte)
{
    auto dialog = open(false);
    dialog->handleKey(SDLK_KP_PLUS);
    EXPECT_EQ(dialog->textColour, 50);
    dialog->handleKey(SDLK_KP_MINUS);
    dialog->handleKey(SDLK_KP_MINUS);
    EXPECT_EQ(dialog->textColour, 48);
    dialog->textColour = 255;
    dialog->handleKey(SDLK_KP_PLUS);
    EXPECT_EQ(dialog->textColour, 0);
    dialog->handleKey(SDLK_KP_MINUS);
    EXPECT_EQ(dialog->textColour, 255);
}

TEST_F(FileRequesterTest, EscapeAndCancelCloseWithoutTheCompletion)
{
    auto byKey = open(true);
    byKey->handleKey(SDLK_a);
    byKey->handleKey(SDLK_ESCAPE);
    EXPECT_FALSE(byKey->active);

    auto byButton = open(false);
    byButton->handleKey(SDLK_a);
    clickButton(*byButton, 1);
    EXPECT_FALSE(byButton->active);

    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(byKey->pickedName.empty());
    EXPECT_TRUE(byButton->pickedName.empty());
}

// Keys typed in one frame reach the dialog one a frame, in order, each once;
// keys of a frame before the dialog opened are not its own.
TEST_F(FileRequesterTest, TypedKeysArriveOneAFrameEachOnce)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    InputDevices* devices = InputDevices::instance();
    pushKeyDown(SDLK_q);
    devices->pollEvents();
    auto dialog = open(true);
    dialog->handleInput();
    EXPECT_EQ(dialog->typedName, "");

    for (SDL_Keycode key : {SDLK_g, SDLK_a, SDLK_m}) pushKeyDown(key);
    devices->pollEvents();
    dialog->handleInput();
    EXPECT_EQ(dialog->typedName, "G");
    // A frame without a poll takes nothing again but the waiting keys.
    dialog->handleInput();
    EXPECT_EQ(dialog->typedName, "GA");
    pushKeyDown(SDLK_e);
    devices->pollEvents();
    dialog->handleInput();
    dialog->handleInput();
    devices->pollEvents();
    dialog->handleInput();
    dialog->handleInput();
    EXPECT_EQ(dialog->typedName, "GAME");
    SDL_Quit();
}

TEST_F(FileRequesterTest, ClickingAFileFillsTheNameAndConfirmHandsOverThatExactName)
{
    for (const char* name : {"ALPHA.SAV", "beta.sav", "GAMMA.SAV"}) touch(name);
    auto dialog = open(false);
    ASSERT_EQ(dialog->fileNames.size(), 3u);
    dialog->handleKey(SDLK_x);

    clickRow(*dialog, 1);
    EXPECT_EQ(dialog->selected, 1);
    EXPECT_EQ(dialog->typedName, dialog->fileNames[1]);
    frame(*dialog);
    // The highlight: a band of colour 0 across the row.
    const int rowTop = 34 + 40 + 8;
    EXPECT_EQ(at(69 + 32 + 1, rowTop + 2), 0);
    EXPECT_EQ(at(69 + 32 + 120, rowTop + 10), 0);
    EXPECT_NE(at(69 + 32 + 121, rowTop + 5), 0);

    clickButton(*dialog, 0);
    EXPECT_FALSE(dialog->active);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], dialog->fileNames[1]);
    EXPECT_EQ(dialog->pickedName, dialog->fileNames[1]);
}

TEST_F(FileRequesterTest, APressAloneDoesNothingAndTheReleaseIsTheDialogs)
{
    auto dialog = open(true);
    dialog->handleKey(SDLK_a);
    pressOn(*dialog, 0);
    EXPECT_TRUE(dialog->active);
    EXPECT_EQ(dialog->buttons[0]->pressed, 1);
    EXPECT_EQ(cursor->shapeState, 1);
    // Moving off before the release lets go of the button.
    cursor->x = 2;
    cursor->firstButton = MouseCursor::kReleased;
    frame(*dialog);
    EXPECT_TRUE(dialog->active);
    EXPECT_EQ(dialog->buttons[0]->pressed, 0);
    EXPECT_EQ(cursor->shapeState, 0);
    EXPECT_EQ(cursor->firstButton, MouseCursor::kReleased);

    clickButton(*dialog, 0);
    EXPECT_EQ(picked, (std::vector<std::string>{"A"}));
    EXPECT_EQ(cursor->firstButton, MouseCursor::kNoEdge);
}

TEST_F(FileRequesterTest, AnEmptyNameIsHandedOnUnchanged)
{
    auto dialog = open(true);
    clickButton(*dialog, 0);
    EXPECT_EQ(picked, (std::vector<std::string>{""}));
}

TEST_F(FileRequesterTest, SixNamesShowAtOnceAndTheLowerButtonScrollsToTheSeventh)
{
    for (int i = 0; i < 7; ++i) touch("F" + std::to_string(i) + ".SAV");
    auto dialog = open(false);
    ASSERT_EQ(dialog->fileNames.size(), 7u);
    // Row k's letters stand on the line 34 + 48 + 8k + scroll.
    auto rowShown = [&](int k) {
        const int foot = 34 + 48 + 8 * k + dialog->scroll;
        return textPixels(foot - 8, foot) > 0;
    };
    frame(*dialog);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(rowShown(k)) << k;
    EXPECT_FALSE(rowShown(6));

    clickButton(*dialog, 4);
    EXPECT_EQ(dialog->scroll, -8);
    frame(*dialog);
    EXPECT_FALSE(rowShown(0));
    for (int k = 1; k < 7; ++k) EXPECT_TRUE(rowShown(k)) << k;
    // The seventh row is clicked where it now shows.
    clickRow(*dialog, 6);
    EXPECT_EQ(dialog->selected, 6);
    EXPECT_EQ(dialog->typedName, dialog->fileNames[6]);

    clickButton(*dialog, 3);
    clickButton(*dialog, 3);
    EXPECT_EQ(dialog->scroll, 8);
    // A row scrolled out of the window is neither drawn nor clicked.
    clickAt(*dialog, 69 + 32 + 60, 34 + 40 + 8 * 5 + 4 + 8);
    EXPECT_EQ(dialog->selected, 6);
    EXPECT_TRUE(dialog->active);
    EXPECT_TRUE(rowShown(4));
    EXPECT_FALSE(rowShown(5));
}

TEST_F(FileRequesterTest, TheThirdButtonShowsItsPressedImageAndDoesNothing)
{
    touch("ONE.SAV");
    auto dialog = open(false);
    dialog->handleKey(SDLK_a);
    const ClickZone& third = *dialog->buttons[2];
    pressOn(*dialog, 2);
    EXPECT_EQ(at(third.x + 30, third.y + 6), saveload::colour(9));
    cursor->firstButton = MouseCursor::kReleased;
    frame(*dialog);
    EXPECT_EQ(at(third.x + 30, third.y + 6), saveload::colour(8));
    EXPECT_TRUE(dialog->active);
    EXPECT_EQ(dialog->typedName, "A");
    EXPECT_EQ(dialog->scroll, 0);
    EXPECT_TRUE(picked.empty());
}

// The art of each mode and set: the panel and where it goes, the load title,
// and the images of the five buttons.
TEST_F(FileRequesterTest, EachModeAndSetDrawsItsOwnArt)
{
    struct Case {
        bool save;
        int32_t artBase;
        int panelX, panelY;
    };
    const Case cases[] = {
        {false, TKFileRequester::kGameFlowArt, 69, 34},
        {true, TKFileRequester::kGameFlowArt, 69, 34},
        {false, TKFileRequester::kScene29Art, 70, 35},
        {true, TKFileRequester::kMainMenuArt, 69, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.artBase) + (c.save ? " save" : " load"));
        auto dialog = open(c.save, c.artBase);
        frame(*dialog);
        const int base = c.artBase;
        EXPECT_EQ(at(c.panelX + 150, c.panelY + 20), saveload::colour(base));
        EXPECT_EQ(at(c.panelX - 1, c.panelY + 20), kBackground);
        // The title, 107 x 12 at (Lp + 107 / 2 - 18, Tp + 12 / 2 + 1), in the load dialog only.
        const int titleX = c.panelX + 53 - 18;
        const int titleY = c.panelY + 7;
        EXPECT_EQ(at(titleX + 100, titleY + 5), c.save ? saveload::colour(base) : saveload::colour(base + 1));
        // The buttons stand where the origin of shape 0 puts them.
        const int confirm = c.save ? 2 : 4;
        const int offsets[] = {confirm, 6, 8, 10, 12};
        for (size_t b = 0; b < 5; ++b) {
            const ClickZone& zone = *dialog->buttons[b];
            EXPECT_EQ(at(zone.x + 3, zone.y + 3), saveload::colour(base + offsets[b])) << b;
        }
        const int places[5][2] = {{54, 97}, {10, 112}, {95, 112}, {9, 41}, {9, 83}};
        for (size_t b = 0; b < 5; ++b) {
            EXPECT_EQ(dialog->buttons[b]->x, 69 + places[b][0]);
            EXPECT_EQ(dialog->buttons[b]->y, 34 + places[b][1]);
        }
        // Pressed: the confirm button's other image.
        const ClickZone& zone = *dialog->buttons[0];
        pressOn(*dialog, 0);
        EXPECT_EQ(at(zone.x + 40, zone.y + 6), saveload::colour(base + confirm + 1));
        park();
    }
}

TEST_F(FileRequesterTest, TheNameLineAndTheListFollowTheTextColour)
{
    touch("ONE.SAV");
    auto dialog = open(false);
    for (SDL_Keycode key : {SDLK_w, SDLK_w, SDLK_w}) dialog->handleKey(key);
    frame(*dialog);
    EXPECT_GT(textPixels(34 + 27, 34 + 35), 0);
    IndexedSurface before(320, 200);
    std::copy_n(target.pixels(), 320 * 200, before.pixels());
    dialog->handleKey(SDLK_KP_PLUS);
    frame(*dialog);
    // Each letter pixel moved one colour on; nothing else changed.
    int moved = 0;
    for (int i = 0; i < 320 * 200; ++i) {
        if (before.pixels()[i] == target.pixels()[i]) continue;
        EXPECT_EQ(static_cast<uint8_t>(before.pixels()[i] + 1), target.pixels()[i]) << i;
        ++moved;
    }
    EXPECT_GT(moved, 0);
}

TEST_F(FileRequesterTest, MissingArtAndFontLeaveAWorkingDialog)
{
    TempDir empty;
    mountArchive(empty, TreWriter(), "EMPTY");
    FontManager::destroyInstance();
    touch("ONE.SAV");
    TKFileRequester dialog([this](std::string name) { picked.push_back(name); }, TKFileRequester::kMainMenuArt, true);
    // With no art the dialog sits in the middle of the frame (of a blank 1 x 1 panel).
    EXPECT_EQ(dialog.left(), 159);
    EXPECT_EQ(dialog.top(), 99);
    dialog.scanDirectory();
    dialog.handleKey(SDLK_a);
    frame(dialog);
    clickButton(dialog, 0);
    EXPECT_EQ(picked, (std::vector<std::string>{"A"}));
}

// The whole round through the game's save code: what the dialog hands over
// is written or read exactly under that name, and never costs a file that
// is not a save.
TEST_F(FileRequesterTest, ASaveIsWrittenUnderTheTypedNameAndOnlyListedWhenItEndsInSav)
{
    GameState* career = GameState::instance();
    career->cash = 1234000;
    auto save = [&](TKFileRequester& dialog) {
        clickButton(dialog, 0);
        ASSERT_FALSE(picked.empty());
        OutputCapture quiet;
        career->saveGame(picked.back());
    };

    auto first = open(true);
    for (SDL_Keycode key : {SDLK_g, SDLK_a, SDLK_m, SDLK_e, SDLK_1}) first->handleKey(key);
    save(*first);
    ASSERT_TRUE(fs::is_regular_file("GAME1"));
    EXPECT_EQ(fs::file_size("GAME1"), GameState::kSaveSize);

    auto second = open(true);
    EXPECT_TRUE(second->fileNames.empty());
    for (SDL_Keycode key : {SDLK_g, SDLK_PERIOD, SDLK_s, SDLK_a, SDLK_v}) second->handleKey(key);
    save(*second);
    ASSERT_TRUE(fs::is_regular_file("G.SAV"));

    career->cash = 0;
    auto load = open(false);
    ASSERT_EQ(load->fileNames, (std::vector<std::string>{"G.SAV"}));
    clickRow(*load, 0);
    clickButton(*load, 0);
    ASSERT_EQ(picked.back(), "G.SAV");
    OutputCapture quiet;
    EXPECT_TRUE(career->loadGame(picked.back()));
    EXPECT_EQ(career->cash, 1234000);
}

TEST_F(FileRequesterTest, SavingOverAListedFileThatIsNotASaveLeavesIt)
{
    touch("NOTES.SAV", "shopping list");
    fs::create_directory("DIR.SAV");
    GameState* career = GameState::instance();
    for (const char* name : {"NOTES.SAV", "DIR.SAV"}) {
        auto dialog = open(true);
        for (const char* p = name; *p; ++p)
            dialog->handleKey(*p == '.' ? SDLK_PERIOD : SDLK_a + (*p - 'A'));
        clickButton(*dialog, 0);
        ASSERT_EQ(picked.back(), name);
        OutputCapture quiet;
        EXPECT_FALSE(career->saveGame(picked.back())) << name;
    }
    EXPECT_EQ(readFileText(work / "NOTES.SAV"), "shopping list");
    EXPECT_TRUE(fs::is_directory("DIR.SAV"));
}

} // namespace

}  // namespace TKFileRequester_test
