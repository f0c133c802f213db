/*
 * Tests Keyboard as a front end over the shared InputMap. Its bind calls add map bindings of fixed
 * types, its update refreshes the map, and its queries read the map's last update.
 * createTextEditor returns editors that, once active, take the map's key and text slots and switch
 * text mode on. Their edits work on bytes, with a cursor index that shows as an underscore while
 * the editor is active.
 */
#include <gtest/gtest.h>

#include "input/InputDevices.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "support/SdlEventPush.h"

#include <string>
#include <variant>
#include <vector>

namespace {

using vftest::pushEvent;
using vftest::pushKeyDown;

// The keyboard and the map pointer are built with the fixture, before SetUp starts SDL's event
// subsystem.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }

    // SDL_strlcpy cuts the text to the event's fixed buffer.
    void pushText(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        pushEvent(e);
    }

    Keyboard keyboard;
    InputMap* map = InputMap::instance();
};

// Keys use type 0, mouse button 1, motion 2, position 3, pad button 4 and pad axis 5. Keyboard and
// mouse bindings get device -1, pad bindings the given device, and all get scale 1 unless one is
// passed.
TEST_F(KeyboardTest, BindingsGoToTheMapWithTheirTypes)
{
    keyboard.registerAction(100);
    keyboard.bindKey(101, SDL_SCANCODE_ESCAPE);
    keyboard.bindMouseButton(102, 3);
    keyboard.bindMouseMotion(103, 1, 0.5f);
    keyboard.bindMousePosition(104, 0, 2.0f);
    keyboard.bindPadButton(105, 1, 6);
    keyboard.bindPadAxis(106, 0, 3, -1.0f);
    const auto& actions = map->actions();
    EXPECT_TRUE(actions.at(100).bindings.empty());
    EXPECT_EQ(actions.at(101).bindings, (std::vector<InputBinding>{{0, -1, SDL_SCANCODE_ESCAPE, 1}}));
    EXPECT_EQ(actions.at(102).bindings, (std::vector<InputBinding>{{1, -1, 3, 1}}));
    EXPECT_EQ(actions.at(103).bindings, (std::vector<InputBinding>{{2, -1, 1, 0.5f}}));
    EXPECT_EQ(actions.at(104).bindings, (std::vector<InputBinding>{{3, -1, 0, 2.0f}}));
    EXPECT_EQ(actions.at(105).bindings, (std::vector<InputBinding>{{4, 1, 6, 1}}));
    EXPECT_EQ(actions.at(106).bindings, (std::vector<InputBinding>{{5, 0, 3, -1}}));
}

TEST_F(KeyboardTest, QueriesComeFromTheMapsLastUpdate)
{
    keyboard.bindMouseButton(1, SDL_BUTTON_LEFT);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    // The button event's x and y are what mousePosition reports after update.
    e.button.x = 12;
    e.button.y = 34;
    pushEvent(e);
    keyboard.update();
    EXPECT_TRUE(keyboard.isActionPressed(1));
    EXPECT_TRUE(keyboard.isActionHeld(1));
    EXPECT_EQ(keyboard.actionValue(1), 1.0f);
    int x = 0, y = 0;
    keyboard.mousePosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // No new event arrives, so the button stays held but is no longer pressed.
    keyboard.update();
    EXPECT_FALSE(keyboard.isActionPressed(1));
}

// One step of an editing session: typed text or a key.
using Step = std::variant<const char*, int>;

// start is the text before editing. text, cursor and shown are the expected byte string, byte
// index and active display.
struct EditCase {
    const char* name;
    const char* start;
    std::vector<Step> steps;
    const char* text;
    int cursor;
    const char* shown;  // while active
};

// Each case starts a fresh editor with its start text, so the cursor begins at the end, and
// applies the steps in order. In "bytes, not characters", é is the two bytes C3 A9, so Backspace
// leaves C3 with the cursor at 1. Once the editor is inactive, the display is the bare text.
TEST_F(KeyboardTest, TheEditorsKeyTable)
{
    const EditCase cases[] = {
        {"typing appends", "", {"ab", "c"}, "abc", 3, "abc_"},
        {"home then a letter", "abc", {SDLK_HOME, "x"}, "xabc", 1, "x_abc"},
        {"end", "abc", {SDLK_HOME, SDLK_END, "d"}, "abcd", 4, "abcd_"},
        {"backspace", "abc", {SDLK_BACKSPACE}, "ab", 2, "ab_"},
        {"backspace at 0", "abc", {SDLK_HOME, SDLK_BACKSPACE}, "abc", 0, "_abc"},
        {"delete", "abc", {SDLK_HOME, SDLK_DELETE}, "bc", 0, "_bc"},
        {"delete at the end", "abc", {SDLK_DELETE}, "abc", 3, "abc_"},
        {"left and right", "abc", {SDLK_LEFT, SDLK_LEFT, "-", SDLK_RIGHT, "+"}, "a-b+c", 4, "a-b+_c"},
        {"left stops at 0", "ab", {SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, "<"}, "<ab", 1, "<_ab"},
        {"right stops at the end", "ab", {SDLK_RIGHT, SDLK_RIGHT, ">"}, "ab>", 3, "ab>_"},
        {"keys with no effect", "ab", {SDLK_TAB, SDLK_RETURN, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_UP, SDLK_DOWN},
         "ab", 2, "ab_"},
        {"bytes, not characters", "", {"\xC3\xA9", SDLK_BACKSPACE}, "\xC3", 1, "\xC3_"},
        {"cursor moves by bytes", "\xC3\xA9", {SDLK_LEFT, "x"}, "\xC3x\xA9", 2, "\xC3x_\xA9"},
        {"an empty editor", "", {}, "", 0, "_"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = keyboard.createTextEditor();
        editor->setText(c.start);
        editor->setActive(true, nullptr);
        for (const Step& step : c.steps) {
            if (std::holds_alternative<int>(step))
                editor->handleKey(std::get<int>(step));
            else
                editor->insertText(std::get<const char*>(step));
        }
        EXPECT_EQ(editor->text, c.text);
        EXPECT_EQ(editor->cursorPosition(), c.cursor);
        EXPECT_EQ(editor->displayText(), c.shown);
        editor->setActive(false, nullptr);
        EXPECT_EQ(editor->displayText(), c.text);
    }
}

TEST_F(KeyboardTest, TheTextHasNoLengthLimit)
{
    auto editor = keyboard.createTextEditor();
    editor->setActive(true, nullptr);
    // 100 chunks of 31 bytes give 3100 bytes, with the cursor at the end.
    const std::string chunk(31, 'w');  // the most one SDL text event carries
    for (int i = 0; i < 100; ++i)
        editor->insertText(chunk.c_str());
    EXPECT_EQ(editor->text.size(), 3100u);
    EXPECT_EQ(editor->cursorPosition(), 3100);
}

TEST_F(KeyboardTest, ANewEditorIsEmptyAndInactive)
{
    auto editor = keyboard.createTextEditor();
    EXPECT_FALSE(editor->isActive());
    EXPECT_EQ(editor->text, "");
    EXPECT_EQ(editor->cursorPosition(), 0);
    // setText puts the cursor at the end, 3 here, and an inactive editor shows no underscore.
    // Creating an editor leaves text mode at 0.
    editor->setText("abc");
    EXPECT_EQ(editor->cursorPosition(), 3);
    EXPECT_EQ(editor->displayText(), "abc");
    EXPECT_EQ(map->textMode(), 0);
}

TEST_F(KeyboardTest, SwitchingOnTakesTheSlotsAndStartsTextEntry)
{
    auto editor = keyboard.createTextEditor();
    editor->setActive(true, nullptr);
    EXPECT_EQ(map->textMode(), 1);
    EXPECT_TRUE(SDL_IsTextInputActive());

    // Real events through the device layer and the map's forwarders.
    pushText("hi");
    pushKeyDown(SDLK_LEFT);
    pushText("\xC3\xA9");
    pushKeyDown(SDLK_a);  // not an editing key: dropped by the map
    // "hi" leaves the cursor at 2 and Left moves it to 1. The two bytes of é go in there, giving
    // "h", é, "i" with the cursor at 3.
    keyboard.update();
    EXPECT_EQ(editor->text, "h\xC3\xA9i");
    EXPECT_EQ(editor->cursorPosition(), 3);

    editor->setActive(false, nullptr);
    EXPECT_EQ(map->textMode(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The slots still hold the editor's callbacks.
    ASSERT_TRUE(map->textCallback);
    // Deactivation ends text mode but keeps the slots filled, so this call still inserts at cursor
    // 3.
    map->textCallback("!");
    EXPECT_EQ(editor->text, "h\xC3\xA9!i");
}

TEST_F(KeyboardTest, EscapeSwitchesTheEditorOffOnce)
{
    auto editor = keyboard.createTextEditor();
    editor->setActive(true, nullptr);
    pushKeyDown(SDLK_ESCAPE);
    keyboard.update();
    EXPECT_FALSE(editor->isActive());
    EXPECT_EQ(map->textMode(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());

    // A second Escape changes nothing, even with text input started by someone else.
    map->setTextInput(1);
    editor->handleKey(SDLK_ESCAPE);
    EXPECT_EQ(map->textMode(), 1);
}

TEST_F(KeyboardTest, SwitchingOnTwiceDoesNothingTheSecondTime)
{
    auto editor = keyboard.createTextEditor();
    editor->setActive(true, nullptr);
    std::string other;
    map->textCallback = [&](const char* text) { other += text; };
    SDL_Rect rect{1, 2, 3, 4};
    // Activating an editor that is already active does not reinstall its callbacks, so the slot
    // set in between keeps receiving text.
    editor->setActive(true, &rect);
    map->textCallback("z");
    EXPECT_EQ(other, "z");  // the slot was not taken back
    EXPECT_EQ(editor->text, "");
}

TEST_F(KeyboardTest, MovingTheFocusHandsTheSlotsToTheChosenEditor)
{
    auto name = keyboard.createTextEditor();
    auto callsign = keyboard.createTextEditor();
    name->setActive(true, nullptr);
    name->setActive(false, nullptr);
    // Only the editor made active last receives the typed text, even though the other one was
    // active before it.
    callsign->setActive(true, nullptr);
    pushText("Ace");
    keyboard.update();
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(callsign->text, "Ace");
}

TEST_F(KeyboardTest, ADestroyedEditorIsNeverCalledBack)
{
    auto editor = keyboard.createTextEditor();
    editor->setActive(true, nullptr);
    ASSERT_TRUE(map->textCallback);
    ASSERT_TRUE(map->keyCallback);
    // Destroying the active editor ends text mode and SDL text input.
    editor.reset();

    // Text entry ended with it, and the slots reach nothing.
    EXPECT_EQ(map->textMode(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
    map->textCallback("x");
    map->keyCallback(SDLK_BACKSPACE);
    // With no editor behind the slots, the pushed Escape cannot switch off text mode set from
    // outside.
    map->setTextInput(1);
    pushText("y");
    pushKeyDown(SDLK_ESCAPE);
    keyboard.update();
    EXPECT_EQ(map->textMode(), 1);
}

TEST_F(KeyboardTest, TextChangedBehindTheEditorKeepsTheCursorInside)
{
    auto editor = keyboard.createTextEditor();
    editor->setText("abcdef");
    editor->setActive(true, nullptr);
    // The text shrinks behind the cursor, which was at 6. The cursor is shown at the end, and
    // Backspace and insertion act there.
    editor->text = "ab";
    EXPECT_EQ(editor->displayText(), "ab_");
    editor->handleKey(SDLK_BACKSPACE);
    EXPECT_EQ(editor->text, "a");
    editor->insertText("z");
    EXPECT_EQ(editor->text, "az");
}

} // namespace
