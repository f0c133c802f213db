#include <gtest/gtest.h>

#include "input/InputDevices.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "support/PrivateXServer.h"
#include "support/XTestInput.h"

#include <X11/keysym.h>

#include <memory>

// Keyboard and mouse as a player uses them: X events made by XTest reach an
// SDL window, and SDL's own keyboard state and event queue carry them to the
// input devices, the action map and the text editor. Each test has an X
// server of its own, so that no other test's window takes the input.
namespace {

class InputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        server.use();
        // SDL drops a click that comes within a few milliseconds of the window
        // getting the focus (a player's click that focuses the window); the
        // test clicks sooner than any player could.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        input = std::make_unique<vftest::XTestInput>();
        ASSERT_TRUE(input->ok());
        keyboard = std::make_unique<Keyboard>();

        input->moveTo(160, 100);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != window; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), window);
        keyboard->update();  // take the window's own events out of the way
    }

    void TearDown() override
    {
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }

    // Waits until SDL has an event of that type in its queue (X delivers asynchronously).
    void waitFor(Uint32 type)
    {
        SDL_Event e;
        for (int i = 0; i < 400; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, type, type) > 0)
                return;
            SDL_Delay(5);
        }
        ADD_FAILURE() << "no event of type 0x" << std::hex << type << " arrived";
    }

    void press(unsigned long keysym)
    {
        input->key(keysym, true);
        waitFor(SDL_KEYDOWN);
    }

    void release(unsigned long keysym)
    {
        input->key(keysym, false);
        waitFor(SDL_KEYUP);
    }

    void tap(unsigned long keysym)
    {
        input->tap(keysym);
        waitFor(SDL_KEYUP);
    }

    vftest::PrivateXServer server;
    SDL_Window* window = nullptr;
    std::unique_ptr<vftest::XTestInput> input;
    std::unique_ptr<Keyboard> keyboard;
};

TEST_F(InputWindowTest, AnActionOnTwoKeysIsPressedOnceAndHeldWhileEitherIsDown)
{
    keyboard->bindKey(2022, SDL_SCANCODE_SPACE);
    keyboard->bindKey(2022, SDL_SCANCODE_A);
    struct Frame {
        unsigned long key;
        bool down;
        bool held;
        bool pressed;
    };
    const Frame frames[] = {
        {XK_space, true, true, true},
        {0, false, true, false},
        {XK_a, true, true, false},
        {XK_space, false, true, false},
        {XK_a, false, false, false},
        {XK_a, true, true, true},
        {XK_a, false, false, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        if (f.key != 0) {
            if (f.down)
                press(f.key);
            else
                release(f.key);
        }
        keyboard->update();
        EXPECT_EQ(keyboard->isActionHeld(2022), f.held) << "frame " << n;
        EXPECT_EQ(keyboard->isActionPressed(2022), f.pressed) << "frame " << n;
        EXPECT_EQ(keyboard->actionValue(2022), f.held ? 1.0f : 0.0f) << "frame " << n;
        ++n;
    }
}

TEST_F(InputWindowTest, KeysAreReadByScancode)
{
    press(XK_Escape);
    keyboard->update();
    EXPECT_TRUE(InputDevices::instance()->keyHeld(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(InputDevices::instance()->keyHeld(SDL_SCANCODE_SPACE));
    release(XK_Escape);
    keyboard->update();
    EXPECT_FALSE(InputDevices::instance()->keyHeld(SDL_SCANCODE_ESCAPE));
}

// A tap that falls between two polls, as at a slow frame rate, is one
// press: down for the next frame only. A held key let go and pressed again
// between two polls is pressed again.
TEST_F(InputWindowTest, AKeyTappedBetweenTwoPollsIsPressedInTheNextFrameOnly)
{
    keyboard->bindKey(8, SDL_SCANCODE_ESCAPE);
    tap(XK_Escape);
    keyboard->update();
    EXPECT_TRUE(keyboard->isActionPressed(8));
    EXPECT_TRUE(keyboard->isActionHeld(8));
    keyboard->update();
    EXPECT_FALSE(keyboard->isActionPressed(8));
    EXPECT_FALSE(keyboard->isActionHeld(8));

    press(XK_Escape);
    keyboard->update();
    EXPECT_TRUE(keyboard->isActionPressed(8));
    keyboard->update();
    EXPECT_FALSE(keyboard->isActionPressed(8));
    release(XK_Escape);
    // SDL takes a release and a press within 2 ms of each other for the
    // keyboard's own repeat; no hand is that quick.
    SDL_Delay(20);
    press(XK_Escape);
    keyboard->update();
    EXPECT_TRUE(keyboard->isActionPressed(8)) << "let go and pressed again";
    EXPECT_TRUE(keyboard->isActionHeld(8));
    release(XK_Escape);
    keyboard->update();
    EXPECT_FALSE(keyboard->isActionHeld(8));
}

TEST_F(InputWindowTest, TheMouseMovesAndClicksInWindowPixels)
{
    keyboard->bindMouseMotion(16, 0, 1.0f);
    keyboard->bindMouseMotion(17, 1, 1.0f);
    keyboard->bindMousePosition(4, 0, 1.0f);
    keyboard->bindMouseButton(1, 1);
    keyboard->bindMouseButton(2, 3);

    input->moveTo(100, 50);
    waitFor(SDL_MOUSEMOTION);
    keyboard->update();
    input->moveTo(130, 40);
    waitFor(SDL_MOUSEMOTION);
    keyboard->update();
    int x = 0, y = 0;
    keyboard->mousePosition(x, y);
    EXPECT_EQ(x, 130);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(keyboard->actionValue(4), 130.0f);
    EXPECT_EQ(keyboard->actionValue(16), 30.0f);
    EXPECT_EQ(keyboard->actionValue(17), -10.0f);

    keyboard->update();  // no motion this frame
    EXPECT_FALSE(keyboard->isActionHeld(16));
    EXPECT_EQ(keyboard->actionValue(17), 0.0f);

    input->button(3, true);
    waitFor(SDL_MOUSEBUTTONDOWN);
    keyboard->update();
    EXPECT_TRUE(keyboard->isActionPressed(2));
    EXPECT_FALSE(keyboard->isActionHeld(1));
    input->button(3, false);
    waitFor(SDL_MOUSEBUTTONUP);
    keyboard->update();
    EXPECT_FALSE(keyboard->isActionHeld(2));
}

TEST_F(InputWindowTest, TypingGoesIntoTheActiveEditor)
{
    auto editor = keyboard->createTextEditor();
    editor->setText("");
    SDL_Rect rect{10, 10, 200, 16};
    editor->setActive(true, &rect);
    const unsigned long keys[] = {XK_a, XK_b, XK_Left, XK_c, XK_BackSpace, XK_Home, XK_d, XK_End, XK_x};
    for (const unsigned long key : keys) {
        tap(key);
        keyboard->update();
    }
    EXPECT_EQ(editor->text, "dabx");
    EXPECT_EQ(editor->displayText(), "dabx_");
}

TEST_F(InputWindowTest, WhileTypingOnlyTheTextFieldActionsWork)
{
    keyboard->bindKey(2022, SDL_SCANCODE_SPACE);
    keyboard->bindKey(8, SDL_SCANCODE_ESCAPE);
    keyboard->bindKey(11, SDL_SCANCODE_RETURN);
    auto editor = keyboard->createTextEditor();
    editor->setActive(true, nullptr);

    press(XK_space);
    keyboard->update();
    EXPECT_FALSE(keyboard->isActionHeld(2022));
    EXPECT_EQ(keyboard->actionValue(2022), 0.0f);
    EXPECT_EQ(editor->text, " ");

    press(XK_Return);
    keyboard->update();
    EXPECT_TRUE(keyboard->isActionPressed(11));
    release(XK_Return);

    // Escape ends the typing; the space bar, still down, now fires the command.
    press(XK_Escape);
    keyboard->update();
    EXPECT_FALSE(editor->isActive());
    EXPECT_TRUE(keyboard->isActionPressed(8));
    EXPECT_TRUE(keyboard->isActionPressed(2022));
    release(XK_Escape);
    release(XK_space);
}

} // namespace
