/*
 * Exercises the shared InputMap through real SDL event state without a window. Mouse events are
 * pushed into SDL's queue, and SDL virtual pads stand in for a joystick and a game controller. A
 * test usually calls init, registers bindings per action id, queues events, then calls update;
 * isHeld, isPressed and actionValue then report what that update computed. The tests cover how
 * each binding type is evaluated, how several bindings of one action merge, press edges inside one
 * frame, text mode with its key and text slots, and the bindings file format with its messages.
 */
#include <gtest/gtest.h>

#include "input/InputDevices.h"
#include "input/InputMap.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"
#include "support/TempDir.h"
#include "support/VirtualPad.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The map over real SDL state without a window: pushed mouse events and SDL's
// virtual pads. Keyboard bindings are tested under Xvfb.
namespace {

using vftest::VirtualPad;
using vftest::pushEvent;
using vftest::pushKey;
using vftest::pushKeyDown;
using vftest::pushMouseButton;
using vftest::pushMouseMotion;

float rescale(float v)
{
    return std::fabs(v) < 0.1f ? 0.0f : std::copysign((std::fabs(v) - 0.1f) / 0.9f, v);
}

// SetUp starts only SDL's event subsystem, and the fixture keeps a pointer to the InputMap
// instance without owning it.
class InputMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        map = InputMap::instance();
    }

    InputMap* map = nullptr;
};

TEST_F(InputMapTest, EveryBindingTypeEvaluatesFromTheDeviceState)
{
    // Device order: the stick first, so that it is device 0 and has instance
    // id 0, and the controller is controller 0 but device 1.
    VirtualPad stick = VirtualPad::joystick(2, 3);
    VirtualPad pad = VirtualPad::controller();
    // The type 6 and 7 cases below reach the stick with device 0 and find it by instance id, so
    // this id has to be 0.
    ASSERT_EQ(stick.instanceId(), 0);
    // init runs after both pads exist, and the device count is checked only once update has run.
    map->init();
    stick.setButton(2, true);
    // 16384 is half of 32768, the value that half and the rescale cases are derived from.
    stick.setAxis(1, 16384);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pushMouseButton(SDL_BUTTON_RIGHT, true);
    // This pushes position 100, 50 with relative motion 3, -1, as the type 2 and type 3 cases read
    // them back.
    pushMouseMotion(100, 50, 3, -1);
    map->update();
    ASSERT_EQ(InputDevices::instance()->deviceCount(), 2);

    // rescale(0.5) ≈ 0.444. A controller axis binding rescales that value once more, giving (0.444
    // - 0.1)/0.9 ≈ 0.383.
    const float half = rescale(16384.0f / 32768.0f);  // the device layer's value
    struct Case {
        InputBinding binding;
        bool active;
        float value;
    };
    // Each binding is {type, device, code, scale}. Types 0 to 7 are key, mouse button, motion,
    // position, controller button, controller axis, joystick button and joystick axis, and 8 and
    // -1 are unknown. Worked cases: motion y -1 times scale 2 gives -2. LEFTX at scale -2 gives
    // rescale(-0.889) ≈ -0.877. Joystick axis 1 at scale -3 gives rescale(-1.50005) ≈ -1.556.
    const Case cases[] = {
        {{0, -1, SDL_SCANCODE_A, 1}, false, 0.0f},      // no key is down
        {{0, -1, -5, 1}, false, 0.0f},
        {{1, -1, 3, 1}, true, 1.0f},                    // right button
        {{1, -1, 35, 7}, true, 1.0f},                   // the same bit; scale unused
        {{1, -1, 1, 1}, false, 0.0f},
        {{2, -1, 0, 1}, true, 3.0f},                    // motion x
        {{2, -1, 1, 2}, true, -2.0f},                   // motion y, scaled
        {{2, -1, 0, 0.02f}, false, 0.06f},              // inside the dead zone: inactive
        {{2, -1, 2, 1}, false, 0.0f},                   // no such axis
        {{3, -1, 0, 5}, true, 100.0f},                  // position x, scale unused
        {{3, -1, 9, 1}, true, 50.0f},                   // any other code is y
        {{4, 0, SDL_CONTROLLER_BUTTON_A, 1}, true, 1.0f},
        {{4, -3, SDL_CONTROLLER_BUTTON_A, 1}, true, 1.0f},  // negative counts as 0
        {{4, 0, SDL_CONTROLLER_BUTTON_B, 1}, false, 0.0f},
        {{4, 1, SDL_CONTROLLER_BUTTON_A, 1}, false, 0.0f},  // below the device count, but no second controller
        {{4, 2, SDL_CONTROLLER_BUTTON_A, 1}, false, 0.0f},
        {{5, 0, SDL_CONTROLLER_AXIS_LEFTX, 1}, true, rescale(half)},  // rescaled twice: about 0.383
        {{5, 0, SDL_CONTROLLER_AXIS_LEFTX, -2}, true, rescale(-2 * half)},
        {{5, 0, SDL_CONTROLLER_AXIS_LEFTY, -1}, true, 1.0f},
        {{5, 0, SDL_CONTROLLER_AXIS_LEFTX, 0.2f}, false, 0.0f},  // 0.089 falls in the dead zone
        {{5, 0, SDL_CONTROLLER_AXIS_RIGHTX, 1}, false, 0.0f},
        {{5, 2, SDL_CONTROLLER_AXIS_LEFTX, 1}, false, 0.0f},
        {{6, 0, 2, 1}, true, 1.0f},                     // the stick, by instance id
        {{6, -1, 2, 1}, true, 1.0f},
        {{6, 0, 0, 1}, false, 0.0f},
        {{6, 0, -1, 1}, false, 0.0f},                   // SDL would read before its array
        {{6, 0, 3, 1}, false, 0.0f},
        {{6, 77, 2, 1}, false, 0.0f},                   // no joystick has that id
        {{7, 0, 1, 1}, true, rescale(16384.0f / 32767.0f)},  // 32767, not 32768
        {{7, 0, 1, -3}, true, rescale(-3 * 16384.0f / 32767.0f)},
        {{7, 0, 0, 1}, false, 0.0f},
        {{7, 0, -2, 1}, false, 0.0f},
        {{7, 0, 2, 1}, false, 0.0f},
        {{7, 77, 1, 1}, false, 0.0f},
        {{8, -1, 1, 1}, false, 0.0f},
        {{-1, -1, 1, 1}, false, 0.0f},
    };
    EXPECT_NEAR(rescale(half), 0.383f, 1e-3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.binding.type << " device " << c.binding.device
                                        << " code " << c.binding.code << " scale " << c.binding.scale);
        // Seeding the output with -99 shows that every case writes the value, including the
        // inactive ones; the dead-zone motion case even leaves 0.06.
        float value = -99.0f;
        EXPECT_EQ(map->evaluateBinding(c.binding, value), c.active);
        EXPECT_NEAR(value, c.value, 1e-5f);
    }
}

// Only one controller is open, so a binding to controller 1 never reads as held, even though
// button A is down on controller 0.
TEST_F(InputMapTest, APadBindingIsBoundedByTheOpenDevices)
{
    VirtualPad pad = VirtualPad::controller();
    map->init();
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    map->addBinding(40, {4, 1, SDL_CONTROLLER_BUTTON_A, 1});
    map->addBinding(41, {4, 0, SDL_CONTROLLER_BUTTON_A, 1});
    map->update();
    EXPECT_FALSE(map->isHeld(40));
    EXPECT_TRUE(map->isHeld(41));
}

// Action 50 ties the left button (1) with LEFTY (-1) and keeps the first, so it reads 1. Action 51
// has the same pair reversed and reads -1. In action 52, LEFTY at scale 2 gives rescale(-2) ≈
// -2.111, which beats 1. In action 53, RIGHTY rests at 0 and is inactive whatever its scale, and
// the middle button is up, so the left button's 1 wins.
TEST_F(InputMapTest, TheLargestMagnitudeWinsAndTheFirstWinsATie)
{
    VirtualPad pad = VirtualPad::controller();
    map->init();
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // -1 after both rescales
    pushMouseButton(SDL_BUTTON_LEFT, true);

    map->addBinding(50, {1, -1, 1, 1});
    map->addBinding(50, {5, 0, SDL_CONTROLLER_AXIS_LEFTY, 1});
    map->addBinding(51, {5, 0, SDL_CONTROLLER_AXIS_LEFTY, 1});
    map->addBinding(51, {1, -1, 1, 1});
    map->addBinding(52, {1, -1, 1, 1});
    map->addBinding(52, {5, 0, SDL_CONTROLLER_AXIS_LEFTY, 2});
    map->addBinding(53, {5, 0, SDL_CONTROLLER_AXIS_RIGHTY, 9});  // inactive, whatever its scale
    map->addBinding(53, {1, -1, 1, 1});
    map->addBinding(53, {1, -1, 2, 1});
    map->update();

    EXPECT_EQ(map->actionValue(50), 1.0f);
    EXPECT_EQ(map->actionValue(51), -1.0f);
    EXPECT_NEAR(map->actionValue(52), rescale(-2.0f), 1e-6f);
    EXPECT_EQ(map->actionValue(53), 1.0f);
    EXPECT_TRUE(map->isHeld(53));
}

TEST_F(InputMapTest, PressedOnlyInTheFirstFrameEitherBindingGoesDown)
{
    map->init();
    map->addBinding(30, {1, -1, SDL_BUTTON_LEFT, 1});
    map->addBinding(30, {1, -1, SDL_BUTTON_RIGHT, 1});
    struct Frame {
        int button;
        bool down;
        bool held;
        bool pressed;
    };
    // Each row gives the button event queued before that frame's update (0 means none) and the
    // expected state. Right going down while left is still down is no new press. After both
    // buttons are up, right going down presses again.
    const Frame frames[] = {
        {0, false, false, false},
        {SDL_BUTTON_LEFT, true, true, true},
        {0, false, true, false},
        {SDL_BUTTON_RIGHT, true, true, false},
        {SDL_BUTTON_LEFT, false, true, false},
        {SDL_BUTTON_RIGHT, false, false, false},
        {SDL_BUTTON_RIGHT, true, true, true},
    };
    int n = 0;
    for (const Frame& f : frames) {
        if (f.button != 0)
            pushMouseButton(f.button, f.down);
        map->update();
        EXPECT_EQ(map->isHeld(30), f.held) << "frame " << n;
        EXPECT_EQ(map->isPressed(30), f.pressed) << "frame " << n;
        EXPECT_EQ(map->actionValue(30), f.held ? 1.0f : 0.0f) << "frame " << n;
        ++n;
    }
}

// A key or button that went down and up again between two frames is down
// for that one frame: the action is pressed once, then neither held nor
// pressed, so a tap toggles a page while a held action does not stick on.
// A button let go and pressed again between two frames is pressed again.
TEST_F(InputMapTest, WhatWentDownBetweenTwoFramesIsPressedInTheNext)
{
    map->init();
    map->addBinding(40, {0, -1, SDL_SCANCODE_R, 1});
    map->addBinding(41, {1, -1, SDL_BUTTON_LEFT, 1});
    enum Step { kKeyDown, kKeyUp, kButtonDown, kButtonUp };
    struct Frame {
        std::vector<Step> steps;
        bool keyPressed;     // the key's action: pressed, and held for the frame
        bool buttonHeld;
        bool buttonPressed;
    };
    const Frame frames[] = {
        {{kKeyDown, kKeyUp, kButtonDown, kButtonUp}, true, true, true},  // taps
        {{}, false, false, false},
        {{kKeyDown, kKeyUp, kKeyDown, kKeyUp}, true, false, false},  // two taps in a frame: one press
        {{}, false, false, false},
        {{kButtonDown}, false, true, true},
        {{}, false, true, false},
        {{kButtonUp, kButtonDown}, false, true, true},  // let go and pressed again
        {{kButtonUp}, false, false, false},
        {{kButtonDown, kButtonUp}, false, true, true},
        {{}, false, false, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        // All of a frame's steps are queued before its single update, so the map sees only what
        // they add up to at that update.
        for (const Step step : f.steps) {
            if (step == kKeyDown || step == kKeyUp)
                pushKey(SDL_SCANCODE_R, step == kKeyDown);
            else
                pushMouseButton(SDL_BUTTON_LEFT, step == kButtonDown);
        }
        map->update();
        EXPECT_EQ(map->isPressed(40), f.keyPressed) << "frame " << n;
        EXPECT_EQ(map->isHeld(40), f.keyPressed) << "frame " << n;
        EXPECT_EQ(map->actionValue(40), f.keyPressed ? 1.0f : 0.0f) << "frame " << n;
        EXPECT_EQ(map->isHeld(41), f.buttonHeld) << "frame " << n;
        EXPECT_EQ(map->isPressed(41), f.buttonPressed) << "frame " << n;
        ++n;
    }
}

// Action 60 is registered with no bindings and action 61 never is. Both read released, and
// querying 61 does not register it.
TEST_F(InputMapTest, UnregisteredAndEmptyActionsReadReleased)
{
    map->init();
    map->ensureAction(60);
    map->update();
    for (const int id : {60, 61}) {
        EXPECT_FALSE(map->isHeld(id));
        EXPECT_FALSE(map->isPressed(id));
        EXPECT_EQ(map->actionValue(id), 0.0f);
    }
    EXPECT_EQ(map->actions().count(61), 0u);
}

// A second equal binding is stored again, and ensureAction on an existing action leaves its two
// bindings in place.
TEST_F(InputMapTest, EnsureActionKeepsAPresentOneAndEqualBindingsAreNotMerged)
{
    map->init();
    const InputBinding binding{0, -1, 41, 1};
    map->addBinding(8, binding);
    map->addBinding(8, binding);
    map->ensureAction(8);
    ASSERT_EQ(map->actions().at(8).bindings.size(), 2u);
}

// A screen opened again and again binds its keys each time: the action ends
// up with each binding once, in the order first given, beside the bindings
// that were there before.
TEST_F(InputMapTest, BindOnceAddsEachBindingOnlyOnce)
{
    map->init();
    const InputBinding file{1, -1, 3, 1.0f};
    const InputBinding escape{0, -1, 41, 1.0f};
    const InputBinding n{0, -1, 17, 1.0f};
    map->addBinding(9, file);
    for (int opened = 0; opened < 100; ++opened) {
        map->bindOnce(9, escape);
        map->bindOnce(9, n);
        map->bindOnce(10, escape);
    }
    // After 100 rounds, action 9 still holds its earlier binding followed by escape and n, each
    // once. Action 10 was created by bindOnce itself.
    EXPECT_EQ(map->actions().at(9).bindings, (std::vector<InputBinding>{file, escape, n}));
    EXPECT_EQ(map->actions().at(10).bindings, (std::vector<InputBinding>{escape})) << "registered on the way";
    // The scale is part of the equality bindOnce checks, so escape at scale 2 is added as a fourth
    // binding.
    map->bindOnce(9, InputBinding{0, -1, 41, 2.0f});
    EXPECT_EQ(map->actions().at(9).bindings.size(), 4u) << "another scale is another binding";
}

// A position binding reads as active (the table above shows it active with its coordinate as
// value). Its action therefore goes from released to held at the first update and is pressed only
// then.
TEST_F(InputMapTest, AMousePositionActionIsPressedOnlyInItsFirstUpdate)
{
    map->init();
    map->addBinding(70, {3, -1, 0, 1});
    map->update();
    EXPECT_TRUE(map->isPressed(70));
    map->update();
    EXPECT_TRUE(map->isHeld(70));
    EXPECT_FALSE(map->isPressed(70));
}

TEST_F(InputMapTest, TextModeEvaluatesOnlyTheTextFieldActions)
{
    map->init();
    for (const int id : {1, 2, 4, 5, 8, 10, 11, 12, 2022})
        map->addBinding(id, {1, -1, SDL_BUTTON_LEFT, 1});
    // This update runs before the click is queued, so the button goes down in the first update
    // made in text mode.
    map->update();
    pushMouseButton(SDL_BUTTON_LEFT, true);

    map->setTextInput(1);
    EXPECT_EQ(map->textMode(), 1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    map->update();
    // Actions 1, 4, 5, 8, 10 and 11 are still evaluated in text mode. Actions 2, 12 and 2022 are
    // skipped there and read as released with value 0.
    for (const int id : {1, 4, 5, 8, 10, 11})
        EXPECT_TRUE(map->isPressed(id)) << id;
    for (const int id : {2, 12, 2022}) {
        EXPECT_FALSE(map->isHeld(id)) << id;
        EXPECT_EQ(map->actionValue(id), 0.0f) << id;
    }

    map->setTextInput(0);
    EXPECT_EQ(map->textMode(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
    map->update();
    // The skipped actions only now see the button down, so they count as pressed. Action 1 was
    // already held in the previous update, so it is not.
    for (const int id : {2, 12, 2022})
        EXPECT_TRUE(map->isPressed(id)) << id;  // the button never went up
    // Action 1 was already held in the text-mode update, so it reads as held but not pressed here.
    EXPECT_FALSE(map->isPressed(1));
}

// In text mode the key slot receives the editing keys in the order pushed, and the text slot
// receives SDL text input.
TEST_F(InputMapTest, TextModeHandsOnlyTheEditingKeysToTheKeySlot)
{
    map->init();
    std::vector<int> keys;
    std::string typed;
    map->keyCallback = [&](int key) { keys.push_back(key); };
    map->textCallback = [&](const char* text) { typed += text; };
    map->setTextInput(1);

    const std::vector<int> editing = {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_DELETE,
                                      SDLK_HOME, SDLK_PAGEUP, SDLK_END, SDLK_PAGEDOWN, SDLK_RIGHT,
                                      SDLK_LEFT, SDLK_DOWN, SDLK_UP};
    pushKeyDown(SDLK_a);
    for (const int key : editing) {
        pushKeyDown(key);
        // F1 between each pair, like a before them and Insert after, must not reach the slot, so
        // the expected list equals editing exactly.
        pushKeyDown(SDLK_F1);
    }
    pushKeyDown(SDLK_INSERT);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "qz", sizeof e.text.text);
    pushEvent(e);
    map->update();
    EXPECT_EQ(keys, editing);
    EXPECT_EQ(typed, "qz");

    // Off: SDL text input stops and keys no longer reach the slot.
    map->stopTextInput();
    EXPECT_EQ(map->textMode(), 0);
    // Once text mode is off, a pushed Backspace adds nothing to the recorded keys.
    pushKeyDown(SDLK_BACKSPACE);
    map->update();
    EXPECT_EQ(keys.size(), editing.size());
}

TEST_F(InputMapTest, ForwardersSkipEmptySlots)
{
    map->init();
    map->setTextInput(1);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "x", sizeof e.text.text);
    pushEvent(e);
    e = {};
    e.type = SDL_TEXTEDITING;
    pushEvent(e);
    pushKeyDown(SDLK_BACKSPACE);
    map->update();  // nothing to call: the events are used up all the same
    EXPECT_EQ(map->textMode(), 1);
    // Peeking with a null buffer counts every queued event, so 0 shows that update drained the
    // text, editing and key events even with no callbacks set.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);

    // Slots set afterwards get only what comes after, nothing held over.
    std::vector<int> keys;
    std::string typed;
    map->keyCallback = [&](int key) { keys.push_back(key); };
    map->textCallback = [&](const char* text) { typed += text; };
    // An update with nothing queued calls neither new slot, so nothing from before they were set
    // reaches them.
    map->update();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(typed, "");
    e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "y", sizeof e.text.text);
    pushEvent(e);
    map->update();
    EXPECT_EQ(typed, "y");
}

TEST_F(InputMapTest, SettingTheSameTextModeAgainChangesNothing)
{
    map->init();
    map->setTextInput(0);
    // After init, setting mode 0 leaves the device layer's text input off.
    EXPECT_FALSE(InputDevices::instance()->textInputOn());
    map->setTextInput(1);
    SDL_StopTextInput();  // behind the map's back
    // The mode is already 1, so this call does nothing and SDL text input stays stopped.
    map->setTextInput(1);
    EXPECT_FALSE(SDL_IsTextInputActive());  // not started again

    // The rectangle call starts SDL text input without touching the mode.
    map->setTextInput(0);
    SDL_Rect rect{0, 0, 50, 10};
    // The rectangle call turns SDL text input on while the map's mode stays 0. stopTextInput then
    // turns it off.
    map->setTextInputRect(&rect);
    EXPECT_EQ(map->textMode(), 0);
    EXPECT_TRUE(SDL_IsTextInputActive());
    map->stopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Bindings files.

std::map<int, std::vector<InputBinding>> bindingsOf(const InputMap& map)
{
    // Copies each action's bindings keyed by id. An action without bindings maps to an empty
    // vector, so the result also records registered but empty actions.
    std::map<int, std::vector<InputBinding>> out;
    for (const auto& [id, action] : map.actions())
        out[id] = action.bindings;
    return out;
}

// This test calls no init; it compares the map's actions before a save and after a load.
TEST_F(InputMapTest, SavedBindingsLoadBackTheSame)
{
    vftest::TempDir dir;
    map->addBinding(8, {0, -1, 41, 1});
    map->addBinding(2056, {5, 0, 1, -1});
    map->addBinding(2056, {0, -1, 82, 0.5f});
    map->addBinding(16, {2, -1, 0, 1.25f});
    map->addBinding(-4, {7, 3, 2, -0.75f});
    map->ensureAction(99);
    const auto before = bindingsOf(*map);
    const std::string path = (dir / "bindings.cfg").string();
    ASSERT_TRUE(map->saveBindings(path));
    // The file has one line per binding as id, type, device, code, scale. Ids come in ascending
    // order (-4 first), each action's bindings in the order added, and scales in short form such
    // as 1 and -0.75. Action 99 has no bindings and writes no line.
    EXPECT_EQ(vftest::readFileText(path), "-4,7,3,2,-0.75\n8,0,-1,41,1\n16,2,-1,0,1.25\n2056,5,0,1,-1\n2056,0,-1,82,0.5\n");

    // This extra binding must be gone after the load, which shows the load replaces the bindings
    // rather than adding to them.
    map->addBinding(8, {1, -1, 1, 1});
    ASSERT_TRUE(map->loadBindings(path));
    // Action 99 is still present after the load, since the load keeps existing actions and empties
    // their lists.
    EXPECT_EQ(bindingsOf(*map), before);
}

TEST_F(InputMapTest, ALoadedFileReplacesEveryBinding)
{
    vftest::TempDir dir;
    map->init();
    map->addBinding(1, {1, -1, 1, 1});
    map->addBinding(8, {0, -1, 41, 1});
    pushMouseButton(SDL_BUTTON_LEFT, true);
    map->update();
    ASSERT_TRUE(map->isHeld(1));

    // The file ends its line in CRLF and still parses. Actions 1 and 8 keep their entries with
    // empty lists, and action 9 is created.
    ASSERT_TRUE(map->loadBindings(dir.write("b.cfg", "9,0,-1,41,1\r\n").string()));
    const auto after = bindingsOf(*map);
    EXPECT_EQ(after.at(1), std::vector<InputBinding>{});
    EXPECT_EQ(after.at(8), std::vector<InputBinding>{});
    EXPECT_EQ(after.at(9), (std::vector<InputBinding>{{0, -1, 41, 1}}));
    // The load touches only bindings; held states are recomputed at the next update.
    EXPECT_TRUE(map->isHeld(1));  // states stay until the next update
    map->update();
    EXPECT_FALSE(map->isHeld(1));
}

TEST_F(InputMapTest, AFileOfEmptyLinesLeavesNoBindings)
{
    vftest::TempDir dir;
    map->addBinding(8, {0, -1, 41, 1});
    // Lines that are empty or hold only CR add nothing and print nothing, and the load still
    // succeeds.
    ASSERT_TRUE(map->loadBindings(dir.write("empty.cfg", "\n\r\n\n").string()));
    EXPECT_TRUE(map->actions().at(8).bindings.empty());
}

TEST_F(InputMapTest, AFileThatDoesNotOpenChangesNothing)
{
    vftest::TempDir dir;
    map->addBinding(8, {0, -1, 41, 1});
    // A file that does not open makes load return false and leaves the existing binding alone. A
    // save into a folder that does not exist also returns false.
    EXPECT_FALSE(map->loadBindings((dir / "missing.cfg").string()));
    EXPECT_EQ(map->actions().at(8).bindings.size(), 1u);
    EXPECT_FALSE(map->saveBindings((dir / "no-such-folder" / "out.cfg").string()));
}

TEST_F(InputMapTest, JunkLinesAreSkippedWithAMessage)
{
    vftest::TempDir dir;
    const std::string path = dir.write("junk.cfg",
        "# made by hand\n"
        "8,0,-1,41,1\n"
        "2022,0,-1\n"
        "2022,0,-1,44,1\n"
        "2023,0,-1,99999999999,1\n"
        + std::string(5000, 'x') + "\n"
        "2024,1,-1,1,nan\n").string();
    // The capture records what loadBindings prints. It is stopped before the output is compared,
    // and the file still counts as loaded.
    vftest::OutputCapture capture;
    ASSERT_TRUE(map->loadBindings(path));
    capture.stop();
    const auto loaded = bindingsOf(*map);
    EXPECT_EQ(loaded, (std::map<int, std::vector<InputBinding>>{{8, {{0, -1, 41, 1}}}, {2022, {{0, -1, 44, 1}}}}));
    EXPECT_EQ(capture.out(),
        "InputMap: " + path + ": line 1: no action id, binding ignored\n"
        "InputMap: " + path + ": line 3: missing or invalid field, binding ignored\n"
        "InputMap: " + path + ": line 5: value out of range, binding ignored\n"
        "InputMap: " + path + ": line 6: line too long, binding ignored\n"
        "InputMap: " + path + ": line 7: value out of range, binding ignored\n");
}

} // namespace
