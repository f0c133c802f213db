// Pilot registration on a real window over a real engine, on an X server of
// the test's own: names typed through XTest go through SDL's text input into
// the editors and the career, Tab and Return are the bound keys, a press on
// a field's box selects it, Escape only stops the typing.
#include "frontend/TKRegister.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "engine/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "frontend/GameState.h"
#include "game/Startup.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PrivateXServer.h"
#include "support/RegisterArt.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace vftest;

namespace {

class RegisterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        server.use();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

        TreWriter tre;
        registerart::addRegisterFiles(tre);
        mountArchive(data, tre, "REGISTER");
        AssetManager::instance()->optShapesPakPath = registerart::kOptShapesPath;
        AssetManager::instance()->optPalettesPakPath = registerart::kOptPalettesPath;

        auto owned = std::make_unique<HXScreen>();
        screen = owned.get();
        Startup::createServices(std::move(owned));
        screen->init(640, 400, false);
        ASSERT_NE(screen->window(), nullptr);
        input = std::make_unique<XTestInput>();
        ASSERT_TRUE(input->ok());
        {
            OutputCapture quiet;
            FontManager::instance()->loadFonts();
        }
        engine = GameEngine::current();
        engine->init();
        engine->absoluteMouse = true;
        SDL_RaiseWindow(screen->window());
        SDL_SetWindowInputFocus(screen->window());
        for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != screen->window(); ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), screen->window());

        GameState* career = GameState::instance();
        career->resetState();
        career->firstName.clear();
        career->lastName.clear();
        career->callSign.clear();
        career->gameflowFlags[5] = true;
        registration = new TKRegister();
        registration->init();
        engine->addActivity(registration);
        frame();
    }

    void frame()
    {
        engine->pumpEvents();
        registration->focus();
        registration->runFrame();
        screen->present();
        MouseCursor::instance()->clearFrameButtons();
    }
    void waitFor(Uint32 type)
    {
        SDL_Event event;
        for (int i = 0; i < 400; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, type, type) > 0) return;
            SDL_Delay(5);
        }
        ADD_FAILURE() << "no event of type 0x" << std::hex << type << " arrived";
    }
    // A key held over one frame and let go over the next, as a player presses it.
    void press(unsigned long keysym)
    {
        input->key(keysym, true);
        waitFor(SDL_KEYDOWN);
        frame();
        input->key(keysym, false);
        waitFor(SDL_KEYUP);
        frame();
    }
    void typeText(const char* text)
    {
        for (const char* p = text; *p; ++p) press(static_cast<unsigned long>(*p));
    }
    void pointAt(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(screen->window(), &wx, &wy);
        for (int nudge : {1, 0}) {
            input->moveTo(wx + 2 * x + nudge, wy + 2 * y);
            waitFor(SDL_MOUSEMOTION);
            frame();
        }
        ASSERT_EQ(MouseCursor::instance()->x, x);
        ASSERT_EQ(MouseCursor::instance()->y, y);
    }

    PrivateXServer server;
    TempDir data;
    TempDir work;  // the engine writes its bindings file here
    ScopedChdir inWork{work.path()};
    HXScreen* screen = nullptr;
    GameEngine* engine = nullptr;
    TKRegister* registration = nullptr;
    std::unique_ptr<XTestInput> input;
};

TEST_F(RegisterWindow, ThreeNamesTypedWithTabAndAClickAreConfirmedWithReturn)
{
    GameState* career = GameState::instance();
    typeText("jan");
    EXPECT_EQ(career->firstName, "jan") << "in the career as it is typed";
    press(XK_Return);
    EXPECT_EQ(registration->currentField, 1) << "the last name is still empty";
    typeText("doe");
    press(XK_Tab);
    EXPECT_EQ(registration->currentField, 2);
    typeText("ace");

    // The first name's box, pressed: field 0 again with its name and the cursor at the end.
    pointAt(117, 102);
    input->button(1, true);
    waitFor(SDL_MOUSEBUTTONDOWN);
    frame();
    EXPECT_EQ(registration->currentField, 0);
    EXPECT_EQ(registration->editor(0).displayText(), "jan_");
    input->button(1, false);
    waitFor(SDL_MOUSEBUTTONUP);
    frame();
    typeText("e");

    EXPECT_TRUE(registration->isRunning());
    press(XK_Return);
    EXPECT_FALSE(registration->isRunning());
    EXPECT_EQ(career->firstName, "jane");
    EXPECT_EQ(career->lastName, "doe");
    EXPECT_EQ(career->callSign, "ace");
    ASSERT_EQ(career->gameflowFlags.size(), 256u);
    EXPECT_TRUE(std::none_of(career->gameflowFlags.begin(), career->gameflowFlags.end(),
                             [](const auto& flag) { return flag.second; }));
}

TEST_F(RegisterWindow, EscapeOnlyStopsTheTypingUntilAFieldIsSelectedAgain)
{
    GameState* career = GameState::instance();
    typeText("ab");
    press(XK_Escape);
    EXPECT_TRUE(registration->isRunning()) << "no leave key";
    typeText("c");
    EXPECT_EQ(career->firstName, "ab");
    press(XK_Tab);
    typeText("d");
    EXPECT_EQ(career->lastName, "d");
    EXPECT_TRUE(registration->isRunning());
}

} // namespace
