/*
 * Checks the InputDevices singleton against events pushed onto SDL's queue and against SDL's
 * virtual pads. pollEvents drains the queue and updates pad records, mouse position, motion and
 * button mask, the per-poll press sets, the key-down list, the quit flag and the text callbacks.
 * The query methods then read that state until the next poll, which starts the per-poll results
 * empty. The instance is shared by every test, so the tests call init before polling.
 */
#include <gtest/gtest.h>

#include "input/InputDevices.h"
#include "support/SdlEventPush.h"
#include "support/VirtualPad.h"

#include <string>
#include <utility>
#include <vector>

// SDL events without a window: pushed events for the mouse, quit and text,
// SDL's virtual joystick driver for pads. Keys need a real window and are
// tested under Xvfb.
namespace {

using vftest::VirtualPad;
using vftest::pushEvent;
using vftest::pushKey;
using vftest::pushKeyDown;
using vftest::pushMouseButton;
using vftest::pushMouseMotion;

// Starts SDL's event subsystem before each test and holds the shared instance.
class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        devices = InputDevices::instance();
    }

    InputDevices* devices = nullptr;
};

TEST(InputDevicesDeadZone, RescalesFromTheEdgeOfTheDeadZone)
{
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.05f, 0.0f}, {-0.0999f, 0.0f}, {0.1f, 0.0f},
        {0.55f, 0.5f}, {-0.55f, -0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f},
    };
    for (const auto& [in, out] : cases)
        EXPECT_NEAR(InputDevices::applyDeadZone(in, 0.1f), out, 1e-6f) << in;
}

// Out-of-range pad numbers and slots, negatives included, read as released and 0, just like a
// missing pad.
TEST_F(InputDevicesTest, WithNoPadEveryPadQueryIsNeutral)
{
    devices->init();
    EXPECT_EQ(devices->deviceCount(), 0);
    for (const int n : {-1, 0, 1}) {
        for (const int slot : {-1, 0, 5, 20, 21}) {
            EXPECT_FALSE(devices->padButton(n, slot));
            EXPECT_EQ(devices->padAxis(n, slot), 0.0f);
        }
    }
}

TEST_F(InputDevicesTest, ControllerAxesFollowTheDeadZoneRule)
{
    // The virtual pad exists before init, so init opens it as device 0.
    VirtualPad pad = VirtualPad::controller();
    devices->init();
    ASSERT_EQ(devices->deviceCount(), 1);
    ASSERT_TRUE(devices->devices()[0].isController);
    EXPECT_EQ(devices->devices()[0].buttons.size(), 21u);
    EXPECT_EQ(devices->devices()[0].axes.size(), 6u);

    // Raw values are divided by 32768 before the 0.1 dead zone applies. 3276 / 32768 is about
    // 0.09998, inside the zone, and 3300 / 32768 about 0.1007, just outside. -32768 gives exactly
    // -1, while 32767 falls just short of 1.
    const std::pair<int16_t, float> table[] = {
        {-32768, -1.0f},
        {32767, (32767.0f / 32768.0f - 0.1f) / 0.9f},
        {3276, 0.0f},                                 // just inside the dead zone
        {3300, (3300.0f / 32768.0f - 0.1f) / 0.9f},  // just outside
        {16384, (0.5f - 0.1f) / 0.9f},
        {-16384, -(0.5f - 0.1f) / 0.9f},
        {0, 0.0f},
    };
    for (const auto& [raw, expected] : table) {
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, raw);
        devices->pollEvents();
        EXPECT_FLOAT_EQ(devices->padAxis(0, SDL_CONTROLLER_AXIS_LEFTY), expected) << raw;
    }
    // The last row set the axis back to 0.
    EXPECT_EQ(devices->padAxis(0, SDL_CONTROLLER_AXIS_LEFTY), 0.0f);

    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    devices->pollEvents();
    EXPECT_TRUE(devices->padButton(0, SDL_CONTROLLER_BUTTON_B));
    EXPECT_FALSE(devices->padButton(0, SDL_CONTROLLER_BUTTON_A));
    // There is no pad 1, so the same button reads false there.
    EXPECT_FALSE(devices->padButton(1, SDL_CONTROLLER_BUTTON_B));
    pad.setButton(SDL_CONTROLLER_BUTTON_B, false);
    devices->pollEvents();
    EXPECT_FALSE(devices->padButton(0, SDL_CONTROLLER_BUTTON_B));
}

TEST_F(InputDevicesTest, AControllerIgnoresItsOwnJoystickEventsAndAJoystickControllerEvents)
{
    // Opened first, the stick is record 0, and the controller follows as record 1. The controller
    // is still pad 0, because pad numbers count controllers only.
    VirtualPad stick = VirtualPad::joystick(3, 5);
    VirtualPad pad = VirtualPad::controller();
    devices->init();
    devices->pollEvents();
    ASSERT_EQ(devices->deviceCount(), 2);
    const InputDevice& stickRecord = devices->devices()[0];
    ASSERT_FALSE(stickRecord.isController);
    EXPECT_EQ(stickRecord.axes.size(), 3u);
    EXPECT_EQ(stickRecord.buttons.size(), 5u);

    // SDL turns a controller's joystick events into controller events of its
    // own numbering (here the trigger on joystick axis 4, whose range SDL
    // maps from -32768..32767 to 0..32767), queued before the joystick event.
    // Were the joystick event taken too, it would put the slot back to 0.
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = pad.instanceId();
    e.jaxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    e.jaxis.value = 0;
    pushEvent(e);
    e = {};
    // A controller button event naming the plain joystick must not touch the stick's buttons.
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = stick.instanceId();
    e.cbutton.button = 1;
    e.cbutton.state = SDL_PRESSED;
    pushEvent(e);
    devices->pollEvents();
    // Joystick value 0 becomes about half the trigger range, 0.5, which the 0.1 dead zone rescales
    // to about 0.444.
    EXPECT_NEAR(devices->padAxis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT), (0.5f - 0.1f) / 0.9f, 1e-4f);
    EXPECT_EQ(devices->devices()[0].buttons[1], 0);

    // The same controller through its own numbering, and the stick through its own.
    e = {};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = pad.instanceId();
    e.cbutton.button = 2;
    e.cbutton.state = SDL_PRESSED;
    pushEvent(e);
    stick.setButton(4, true);
    stick.setAxis(2, -32768);
    devices->pollEvents();
    EXPECT_TRUE(devices->padButton(0, 2));  // the controller is pad 0: joysticks do not count
    // The stick's record holds buttons as 0 or 1 and axes scaled to -1..1.
    EXPECT_EQ(devices->devices()[0].buttons[4], 1);
    EXPECT_EQ(devices->devices()[0].axes[2], -1.0f);
}

TEST_F(InputDevicesTest, EventsOfUnknownDevicesAndSlotsAreIgnored)
{
    // The stick has two axes and two buttons, so axis 200 is out of range, and an instance id 1000
    // higher names no open device; neither event may change the record.
    VirtualPad stick = VirtualPad::joystick(2, 2);
    devices->init();
    devices->pollEvents();
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = stick.instanceId();
    e.jaxis.axis = 200;
    e.jaxis.value = 32767;
    pushEvent(e);
    e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = stick.instanceId() + 1000;
    e.jbutton.button = 0;
    e.jbutton.state = SDL_PRESSED;
    pushEvent(e);
    devices->pollEvents();
    const InputDevice& record = devices->devices()[0];
    EXPECT_EQ(record.axes, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(record.buttons, (std::vector<uint8_t>{0, 0}));
}

TEST_F(InputDevicesTest, HotPlugReopensEveryDeviceFromZero)
{
    VirtualPad first = VirtualPad::controller();
    devices->init();
    first.setButton(SDL_CONTROLLER_BUTTON_A, true);
    first.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    devices->pollEvents();
    ASSERT_TRUE(devices->padButton(0, SDL_CONTROLLER_BUTTON_A));
    ASSERT_GT(devices->padAxis(0, SDL_CONTROLLER_AXIS_RIGHTX), 0.9f);

    // After the unplug, the poll drops the record, so the held A reads released.
    first.unplug();
    devices->pollEvents();
    EXPECT_EQ(devices->deviceCount(), 0);
    EXPECT_FALSE(devices->padButton(0, SDL_CONTROLLER_BUTTON_A));

    // The record follows the replacement's instance id and starts zeroed: nothing held on the
    // unplugged pad carries over.
    VirtualPad again = VirtualPad::controller();
    devices->pollEvents();
    ASSERT_EQ(devices->deviceCount(), 1);
    EXPECT_EQ(devices->devices()[0].instanceId, again.instanceId());
    for (int b = 0; b < InputDevices::kControllerButtons; ++b)
        EXPECT_FALSE(devices->padButton(0, b)) << b;
    for (int a = 0; a < InputDevices::kControllerAxes; ++a)
        EXPECT_EQ(devices->padAxis(0, a), 0.0f) << a;

    // A stick plugged in later does not take the controller's place.
    VirtualPad stick = VirtualPad::joystick(2, 2);
    // The stick arrives after the controller, yet pad 0 still names the controller, whose X press
    // is seen.
    again.setButton(SDL_CONTROLLER_BUTTON_X, true);
    devices->pollEvents();
    EXPECT_EQ(devices->deviceCount(), 2);
    EXPECT_TRUE(devices->padButton(0, SDL_CONTROLLER_BUTTON_X));
}

TEST_F(InputDevicesTest, MouseMotionIsSummedPerPoll)
{
    devices->init();
    // Two motion events in one poll: the position is the last one, (15, 18), and the motion is the
    // sum, 3 + 5 = 8 and -2 + -2 = -4.
    pushMouseMotion(10, 20, 3, -2);
    pushMouseMotion(15, 18, 5, -2);
    devices->pollEvents();
    int x = -1, y = -1, dx = 0, dy = 0;
    devices->mousePosition(x, y);
    devices->mouseMotion(dx, dy);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 18);
    EXPECT_EQ(dx, 8);
    EXPECT_EQ(dy, -4);

    // A poll with no motion resets the sum to zero but keeps the position.
    devices->pollEvents();
    devices->mouseMotion(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    devices->mousePosition(x, y);
    EXPECT_EQ(x, 15);
}

TEST_F(InputDevicesTest, MouseButtonsAreBitsOfAMask)
{
    devices->init();
    int x = -1, y = -1;
    // Before any event, the position reads (0, 0).
    devices->mousePosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    pushMouseButton(SDL_BUTTON_LEFT, true, 40, 30);
    // Button events also move the position, to the last event's coordinates.
    pushMouseButton(SDL_BUTTON_X2, true, 41, 31);
    devices->pollEvents();
    devices->mousePosition(x, y);
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, 31);
    // mouseButton takes SDL button numbers, and SDL_BUTTON_X2 is 5.
    EXPECT_TRUE(devices->mouseButton(1));
    EXPECT_TRUE(devices->mouseButton(33));  // the same bit
    EXPECT_TRUE(devices->mouseButton(5));
    EXPECT_FALSE(devices->mouseButton(3));
    EXPECT_FALSE(devices->mouseButton(-31));  // a number from a file, naming no button

    pushMouseButton(SDL_BUTTON_LEFT, false, 42, 32);
    // Releasing left clears only its bit; X2 stays down.
    devices->pollEvents();
    EXPECT_FALSE(devices->mouseButton(1));
    EXPECT_TRUE(devices->mouseButton(5));
}

// What went down in a poll is kept until the next one, so that a key or a
// button pressed and let go again between two polls is still seen; what
// went up and then down again is a new press of something held before.
// Only events count: a repeat of a held key is no new press.
TEST_F(InputDevicesTest, APollKeepsWhatWentDownAndWhatWasPressedAgain)
{
    devices->init();
    // kRepeat pushes a key-down marked as a repeat; all steps of a case are pushed before a single
    // poll.
    enum Step { kDown, kUp, kRepeat };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool wentDown;
        bool pressedAgain;
    };
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a press", {kDown}, true, false},
        {"a tap", {kDown, kUp}, true, false},
        {"let go", {kUp}, false, false},
        {"let go and pressed again", {kUp, kDown}, true, true},
        {"a tap and a press", {kDown, kUp, kDown}, true, true},
        {"a repeat", {kRepeat}, false, false},
    };
    for (const Case& c : cases) {
        for (const Step step : c.steps) {
            if (step == kRepeat) {
                pushKey(SDL_SCANCODE_R, true, true);
                continue;  // a mouse button has no repeats
            }
            // Each down or up goes to both the R key and the right mouse button, so both must
            // follow the same rules.
            pushKey(SDL_SCANCODE_R, step == kDown);
            pushMouseButton(SDL_BUTTON_RIGHT, step == kDown);
        }
        devices->pollEvents();
        EXPECT_EQ(devices->keyWentDown(SDL_SCANCODE_R), c.wentDown) << c.what;
        // pressedAgain needs an up followed by a down within the poll, as in "let go and pressed
        // again" and "a tap and a press".
        EXPECT_EQ(devices->keyPressedAgain(SDL_SCANCODE_R), c.pressedAgain) << c.what;
        EXPECT_FALSE(devices->keyWentDown(SDL_SCANCODE_E)) << c.what;
        EXPECT_EQ(devices->mouseButtonWentDown(SDL_BUTTON_RIGHT), c.wentDown) << c.what;
        EXPECT_EQ(devices->mouseButtonPressedAgain(SDL_BUTTON_RIGHT), c.pressedAgain) << c.what;
        EXPECT_FALSE(devices->mouseButtonWentDown(SDL_BUTTON_LEFT)) << c.what;
        // A negative button number reads false.
        EXPECT_FALSE(devices->mouseButtonWentDown(-3)) << c.what;

        devices->pollEvents();  // the next poll starts empty
        EXPECT_FALSE(devices->keyWentDown(SDL_SCANCODE_R)) << c.what;
        EXPECT_FALSE(devices->keyPressedAgain(SDL_SCANCODE_R)) << c.what;
        EXPECT_FALSE(devices->mouseButtonWentDown(SDL_BUTTON_RIGHT)) << c.what;
        EXPECT_FALSE(devices->mouseButtonPressedAgain(SDL_BUTTON_RIGHT)) << c.what;
    }

    // A flood of different keys is cut at the cap rather than kept.
    for (int code = 0; code < static_cast<int>(InputDevices::kFrameKeys) + 10; ++code)
        pushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_A + code), true);
    devices->pollEvents();
    // The keys go down in order from A, so the first kFrameKeys are kept; the key at index
    // kFrameKeys is the first one cut.
    EXPECT_TRUE(devices->keyWentDown(SDL_SCANCODE_A));
    EXPECT_FALSE(devices->keyWentDown(SDL_SCANCODE_A + static_cast<int>(InputDevices::kFrameKeys)));
}

TEST_F(InputDevicesTest, QuitRequestStaysSet)
{
    devices->init();
    EXPECT_FALSE(devices->quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    pushEvent(e);
    devices->pollEvents();
    EXPECT_TRUE(devices->quitRequested());
    devices->pollEvents();
    EXPECT_TRUE(devices->quitRequested());
}

TEST_F(InputDevicesTest, KeyStateOutsideTheArrayReadsReleased)
{
    EXPECT_FALSE(devices->keyHeld(SDL_SCANCODE_A));  // before init
    devices->init();
    // -1, SDL_NUM_SCANCODES (one past the last scancode) and a huge code all fall outside the key
    // array and read false.
    for (const int code : {-1, static_cast<int>(SDL_NUM_SCANCODES), 1 << 30})
        EXPECT_FALSE(devices->keyHeld(code));
}

TEST_F(InputDevicesTest, KeyDownReachesTheCallbackOnlyWhileTextInputIsOn)
{
    devices->init();
    std::vector<std::pair<int, int>> keys;
    // The callback gets the key code and modifier mask of each key-down.
    devices->setKeyCallback([&](int key, uint16_t mod) { keys.emplace_back(key, mod); });

    pushKeyDown(SDLK_a, 0);
    devices->pollEvents();
    // Text input is off, so the key-down is not passed on.
    EXPECT_TRUE(keys.empty());

    // Starting text input with a null rect is allowed.
    devices->startTextInput(nullptr);
    pushKeyDown(SDLK_BACKSPACE, KMOD_LSHIFT);
    pushKeyDown(SDLK_BACKSPACE, KMOD_LSHIFT);  // an auto-repeat counts again
    devices->pollEvents();
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{SDLK_BACKSPACE, KMOD_LSHIFT}, {SDLK_BACKSPACE, KMOD_LSHIFT}}));

    devices->stopTextInput();
    pushKeyDown(SDLK_b, 0);
    devices->pollEvents();
    // After stopTextInput, the callback is no longer called.
    EXPECT_EQ(keys.size(), 2u);
}

// Every key-down of a poll is kept for the screens that read keys
// themselves, text input on or off, until the next poll; a flood is cut at
// the cap rather than kept.
TEST_F(InputDevicesTest, APollKeepsItsKeyDownsInOrderUntilTheNextPoll)
{
    devices->init();
    pushKeyDown(SDLK_g);
    pushKeyDown(SDLK_BACKSPACE);
    pushKeyDown(SDLK_g);  // a repeat counts again
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushKeyDown(SDLK_KP_PLUS);
    // pollCount rises by one with each pollEvents call.
    const uint64_t polls = devices->pollCount();
    devices->pollEvents();
    EXPECT_EQ(devices->pollCount(), polls + 1);
    // Only key-downs are listed, as key codes in arrival order with repeats; the mouse press
    // between them is left out.
    EXPECT_EQ(devices->framePressedKeys(),
              (std::vector<int32_t>{SDLK_g, SDLK_BACKSPACE, SDLK_g, SDLK_KP_PLUS}));

    devices->pollEvents();
    EXPECT_TRUE(devices->framePressedKeys().empty());

    // The same key pushed past the cap fills the list to exactly kFrameKeys.
    for (size_t i = 0; i < InputDevices::kFrameKeys + 10; ++i) pushKeyDown(SDLK_a);
    devices->pollEvents();
    EXPECT_EQ(devices->framePressedKeys().size(), InputDevices::kFrameKeys);
}

TEST_F(InputDevicesTest, TextAndEditingEventsReachTheirCallbacks)
{
    devices->init();
    devices->startTextInput(nullptr);
    std::string typed;
    std::string composed;
    int start = -1, length = -1;
    devices->setTextCallback([&](const char* text) { typed += text; });
    // The editing callback receives the composition text with its start and length.
    devices->setEditingCallback([&](const char* text, int s, int l) {
        composed = text;
        start = s;
        length = l;
    });

    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Multibyte text reaches the callback unchanged, byte for byte.
    SDL_strlcpy(e.text.text, "\xC3\xA9t\xC3\xA9", sizeof e.text.text);
    pushEvent(e);
    e = {};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, "ka", sizeof e.edit.text);
    e.edit.start = 1;
    e.edit.length = 2;
    pushEvent(e);
    devices->pollEvents();
    EXPECT_EQ(typed, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(composed, "ka");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);

    // Replacing a callback drops the old one.
    bool oldCalled = false;
    devices->setTextCallback([&](const char*) { oldCalled = true; });
    devices->setTextCallback([](const char*) {});
    e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "x", sizeof e.text.text);
    pushEvent(e);
    devices->pollEvents();
    EXPECT_FALSE(oldCalled);
}

TEST_F(InputDevicesTest, TextInputStartsAndStopsOnce)
{
    devices->init();
    EXPECT_FALSE(devices->textInputOn());
    // Stopping when text input was never started leaves it off.
    devices->stopTextInput();
    EXPECT_FALSE(devices->textInputOn());

    SDL_Rect rect{10, 20, 100, 16};
    devices->startTextInput(nullptr);
    // A second start, this time with a rect, keeps text input on.
    devices->startTextInput(&rect);
    EXPECT_TRUE(devices->textInputOn());
    // SDL's own text-input state follows, not only the flag kept by InputDevices.
    EXPECT_TRUE(SDL_IsTextInputActive());
    devices->stopTextInput();  // one stop undoes both starts
    EXPECT_FALSE(devices->textInputOn());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

} // namespace
